/*
 * Gives each test a console drawn by a headless front-end, with helpers to feed keys and read the
 * screen back. SetUp hands the front-end to the console and keeps a raw pointer to it. keys()
 * queues a key script through that pointer and fails the test on a bad script. text, row, attr and
 * dump read what the UI drew.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/headless.h"
#include "textui/field_editors.h"
#include "textui/text_ui.h"

namespace quelvor::testing {

// A fresh console on a headless front-end for each test, fed by a key script.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto frontend = std::make_unique<HeadlessFrontend>();
        frontend_ = frontend.get();
        console_.setFrontend(std::move(frontend));
    }

    void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(frontend_->addScript(script, error)) << error;
    }

    std::string text(int row, int col, int length) const { return console_.screen().textAt(row, col, length); }
    std::string row(int r) const { return console_.screen().rowTextUtf8(r); }
    uint8_t attr(int row, int col) const { return console_.screen().attributeAt(row, col); }
    std::string dump() const { return console_.screen().dump(); }

    Console console_;
    // Declared after console_, so the console is already built when ui_ is constructed from it.
    TextUi ui_{console_};
    HeadlessFrontend* frontend_ = nullptr;
};

}  // namespace quelvor::testing
