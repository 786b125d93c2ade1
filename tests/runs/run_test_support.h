// A run as the dispatcher starts it, on the headless console, with its numbered output
// going to a scratch directory of the test's own.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/headless.h"
#include "runs/run_dispatcher.h"
#include "tests/test_support.h"

namespace quelvor::testing {

class RunContextTest : public ::testing::Test {
protected:
    // Called first by the SetUp of each fixture; dirPrefix names its scratch directories.
    void startRunContext(const std::string& dirPrefix) {
        dir_ = freshTestDirectory(dirPrefix);
        console().reset();
        auto frontend = std::make_unique<HeadlessFrontend>();
        frontend_ = frontend.get();
        console().setFrontend(std::move(frontend));
        ctx_ = std::make_unique<RunContext>(settings_, now_, console());
        ctx_->outputDirectory = dir_.string();
    }
    void TearDown() override {
        console().reset();
        std::filesystem::remove_all(dir_);
    }
    // Loads a satellite of a file in tests/data and makes that file the run's element file.
    void load(const std::string& file, const std::string& name) {
        const std::string path = std::string(QUELVOR_TEST_DATA_DIR) + "/" + file;
        SatelliteFile satelliteFile;
        char found[13] = {};
        ElementSet elements;
        ASSERT_EQ(loadSatellite(satelliteFile, path, name, 'Y', found, elements), 0) << path;
        ctx_->loadSatellite(elements);
        ctx_->elementFile = path;
    }
    void script(const std::string& keys) {
        std::string error;
        ASSERT_TRUE(frontend_->addScript(keys, error)) << error;
    }
    int16_t run() { return runSimulation(request_, *ctx_); }

    std::filesystem::path dir_;
    Settings settings_;
    CurrentTime now_;
    std::unique_ptr<RunContext> ctx_;
    HeadlessFrontend* frontend_ = nullptr;
    RunRequest request_;
};

}  // namespace quelvor::testing
