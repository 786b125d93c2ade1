#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/headless.h"
#include "textui/field_editors.h"

namespace quelvor::testing {

// A fresh console on a headless front-end for each test, fed by a key script.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto frontend = std::make_unique<HeadlessFrontend>();
        frontend_ = frontend.get();
        console().setFrontend(std::move(frontend));
        console().reset();
        resetKeyInput();
    }

    void TearDown() override {
        console().setFrontend(nullptr);
        resetKeyInput();
    }

    void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(frontend_->addScript(script, error)) << error;
    }

    static std::string text(int row, int col, int length) { return console().screen().textAt(row, col, length); }
    static std::string row(int r) { return console().screen().rowTextUtf8(r); }
    static uint8_t attr(int row, int col) { return console().screen().attributeAt(row, col); }
    std::string dump() const { return console().screen().dump(); }

    HeadlessFrontend* frontend_ = nullptr;
};

}  // namespace quelvor::testing
