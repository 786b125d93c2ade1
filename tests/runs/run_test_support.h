// A run as the dispatcher starts it, on the headless console, with its numbered output
// going to a scratch directory of the test's own.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/headless.h"
#include "runs/run_dispatcher.h"
#include "runs/run_progress.h"
#include "tests/test_support.h"
#include "textui/run_progress_box.h"

namespace quelvor::testing {

// Every progress report of a run, one text each.
class RecordingProgress : public RunProgress {
public:
    void started(std::string_view name, std::optional<int32_t> total) override {
        calls.push_back(fmt::format("started {} {}", name, total ? std::to_string(*total) : "-"));
    }
    void satellite(int32_t record, int32_t total, std::string_view name) override {
        calls.push_back(fmt::format("satellite {}/{} {}", record, total, name));
    }
    void record(int32_t number) override { calls.push_back(fmt::format("record {}", number)); }
    void finished(std::optional<double> seconds) override {
        // The time taken varies from run to run: only whether it is told.
        calls.push_back(!seconds ? "finished" : *seconds >= 0.0 ? "finished, timed" : "finished, negative time");
    }
    std::vector<std::string> calls;
};

// The multi-satellite list of the settings: these names (at most six, 12 characters each).
inline void setMultiTrackNames(Settings& settings, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        std::fill(std::begin(settings.multiTrackNames[i]), std::end(settings.multiTrackNames[i]), '\0');
        names[i].copy(settings.multiTrackNames[i], 12);
    }
    settings.multiTrackCount = static_cast<uint8_t>(names.size());
}

class RunContextTest : public ::testing::Test {
protected:
    // Called first by the SetUp of each fixture; dirPrefix names its scratch directories.
    void startRunContext(const std::string& dirPrefix) {
        dir_ = freshTestDirectory(dirPrefix);
        auto frontend = std::make_unique<HeadlessFrontend>();
        frontend_ = frontend.get();
        console_.setFrontend(std::move(frontend));
        ctx_ = std::make_unique<RunContext>(settings_, now_, console_);
        ctx_->outputDirectory = dir_.string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Loads a satellite of a file in tests/data and makes that file the run's element file.
    void load(const std::string& file, const std::string& name) {
        const std::string path = std::string(QUELVOR_TEST_DATA_DIR) + "/" + file;
        SatelliteFile satelliteFile;
        const std::optional<ElementSet> elements = loadSatellite(satelliteFile, path, name, SearchStart::FirstRecord);
        ASSERT_TRUE(elements) << path;
        ctx_->loadSatellite(*elements);
        ctx_->elementFile = path;
    }
    void script(const std::string& keys) {
        std::string error;
        ASSERT_TRUE(frontend_->addScript(keys, error)) << error;
    }
    RunStatus run() { return runSimulation(options_, *ctx_); }
    // The run as the main menu starts it: with the progress box the menu opens for it,
    // which stays up afterwards to be looked at.
    RunStatus runUnderProgressBox() {
        settings_.run = options_;
        progressBox_ = openRunProgressBox(ui_, settings_);
        ctx_->progress = progressBox_.get();
        const RunStatus status = run();
        ctx_->progress = nullptr;
        return status;
    }

    // First, so that everything holding it goes before it.
    Console console_;
    TextUi ui_{console_};
    std::filesystem::path dir_;
    Settings settings_;
    CurrentTime now_;
    std::unique_ptr<RunContext> ctx_;
    HeadlessFrontend* frontend_ = nullptr;
    RunOptions options_;
    std::unique_ptr<RunProgressBox> progressBox_;
};

}  // namespace quelvor::testing
