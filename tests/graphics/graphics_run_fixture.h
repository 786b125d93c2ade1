// Graphics runs of the space station from the sample catalogue through the dispatcher,
// on the headless console, with "P" pictures going to the test's scratch directory.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics_device.h"
#include "graphics/run_displays.h"
#include "graphics/world_map.h"
#include "orbit/star_file.h"
#include "platform/vector_font.h"
#include "tests/runs/ground_tracks_png.h"
#include "tests/runs/run_test_support.h"

namespace quelvor::testing {

inline constexpr double kGraphicsRunStartJulianDate = 2459745.5;  // 2022-06-15 00:00 UTC

class GraphicsRunTest : public RunContextTest {
protected:
    // Three hours of the space station from 2022-06-15 00:00 UTC at one-minute steps.
    void startGraphicsRun(const std::string& dirPrefix, RunMode mode) {
        ASSERT_TRUE(loadWorldMap(QUELVOR_SOURCE_DATA_DIR "/EARTH.DAT", {}, *coastlines_));
        ASSERT_EQ(registerVectorFont(QUELVOR_SOURCE_DATA_DIR "/MODERN.FON", font_), VectorFontRead::Read);
        startRunContext(dirPrefix);
        ctx_->graphicsDisplay = programGraphicsDisplays({device_, *coastlines_, userStars_, font_, {}});
        ctx_->showMessage = [this](int n) {
            messages_.push_back(n);
            messageInGraphics_.push_back(!console_.inTextMode());
        };
        load("catalogue-1000.tle", "ISS");
        span("00:00:00", "00:03:00:00");
        options_.mode = mode;
        options_.timeMode = TimeMode::DeltaTime;
        settings_.satelliteColor = 10;
    }
    void TearDown() override {
        console_.setVideoMode(VideoMode::colourText);
        console_.setFrontend(nullptr);
        RunContextTest::TearDown();
    }
    void span(const char* start, const char* length, double step = 1.0) {
        ASSERT_NE(setDeltaSpan(6, 15, 2022, start, length, step, true, settings_.utcOffsetHours, ctx_->clock, now_),
                  DeltaSpan::StartNotBeforeStop);
    }
    IndexedPicture picture(const std::string& name) const {
        IndexedPicture p = readIndexedPng((dir_ / name).string());
        EXPECT_TRUE(p.ok) << name;
        return p;
    }
    // Minutes from the start to the last computed step.
    double minutesRun() const { return (now_.julianDate - kGraphicsRunStartJulianDate) * 1440.0; }

    std::vector<int> messages_;
    std::vector<bool> messageInGraphics_;
    FramebufferDevice device_;
    std::vector<UserStar> userStars_;
    VectorFont font_;
    std::unique_ptr<WorldMap> coastlines_ = std::make_unique<WorldMap>();
};

}  // namespace quelvor::testing
