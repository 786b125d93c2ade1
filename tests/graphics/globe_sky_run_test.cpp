#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics_device.h"
#include "graphics/run_displays.h"
#include "graphics/sky_view.h"
#include "graphics/world_map.h"
#include "orbit/star_file.h"
#include "platform/headless.h"
#include "tests/runs/ground_tracks_png.h"
#include "tests/graphics/graphics_run_fixture.h"
#include "tests/runs/run_test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;
using testing::IndexedPicture;
using testing::readIndexedPng;
using testing::showsText;

int countColour(const IndexedPicture& p, int colour, int fromRow = 0, int toRow = -1) {
    int n = 0;
    for (int y = fromRow; y < (toRow < 0 ? p.height : toRow); ++y)
        for (int x = 0; x < p.width; ++x) n += p.at(x, y) == colour;
    return n;
}

// Globe and sky runs of the space station (or another satellite of the sample catalogue).
class GlobeSkyRunTest : public testing::GraphicsRunTest {
protected:
    void SetUp() override { startGraphicsRun("quelvor_globe_sky", RunMode::OrthographicView); }
};

TEST_F(GlobeSkyRunTest, GlobeTrackGrowsPSavesAndEscEnds) {
    options_.mode = RunMode::OrthographicView;
    // The coastlines poll once a point.
    script(fmt::format("<idle {}>P<idle 60>P<Esc>", coastlines_->mapPointCount + 5));
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_NEAR(minutesRun(), 68.0, 1e-6);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(console_.inTextMode());
    EXPECT_FALSE(device_.active());
    EXPECT_TRUE(console_.cursorVisible());

    const IndexedPicture early = picture("MAP000.PNG");
    const IndexedPicture late = picture("MAP001.PNG");
    ASSERT_EQ(late.height, 480);
    EXPECT_EQ(late.palette[0], (Rgb{0, 0, 0xAA}));  // blue background
    // Graticule and coastlines in grey; the track in the satellite colour grows.
    EXPECT_GT(countColour(late, 7), 3000);
    const int shortTrack = countColour(early, 10, 4 * 16, 27 * 16);
    const int longTrack = countColour(late, 10, 4 * 16, 27 * 16);
    EXPECT_GT(shortTrack, 5);
    EXPECT_GT(longTrack, shortTrack + 100);
    EXPECT_TRUE(showsText(late, 2, 40, "Satellite Name:   ISS (ZARYA)", 15));
    EXPECT_TRUE(showsText(late, 3, 40, "Tracking Station: Huntsville,AL", 15));
    EXPECT_TRUE(showsText(late, 28, 3, " Lat   ", 15));
    EXPECT_TRUE(showsText(late, 29, 3, " Long ", 15));
    EXPECT_TRUE(showsText(late, 30, 3, " Screen saved as MAP000.PNG   ", 14));
}

TEST_F(GlobeSkyRunTest, AKeyDuringTheCoastlinesStopsThemAndTheRunGoesOn) {
    options_.mode = RunMode::OrthographicView;
    script(fmt::format("<idle {}>P<Esc>", coastlines_->mapPointCount + 2));
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_NEAR(minutesRun(), 4.0, 1e-6);  // "P" at the third step, Esc at the fourth
    const int fullCoasts = countColour(picture("MAP000.PNG"), 7);
    fs::remove(dir_ / "MAP000.PNG");
    // The first poll of the coastlines finds the key and takes it: no pause follows.
    script("x<idle 2>P<Esc>");
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_NEAR(minutesRun(), 4.0, 1e-6);  // "P" at the third step, Esc at the fourth
    const int cutCoasts = countColour(picture("MAP000.PNG"), 7);
    EXPECT_LT(cutCoasts, fullCoasts - 1000);
    EXPECT_GT(cutCoasts, 1000);  // the graticule is there
}

TEST_F(GlobeSkyRunTest, SimulationOverWaitsForAKeyAndPPrintsFirst) {
    for (const RunMode mode : {RunMode::OrthographicView, RunMode::StarBackground}) {
        SCOPED_TRACE(static_cast<int>(mode));
        options_.mode = mode;
        span("00:00:00", "00:00:10:00");
        script(fmt::format("<idle {}>p", coastlines_->mapPointCount + 100));
        ASSERT_EQ(run(), RunStatus::Done);
        EXPECT_NEAR(minutesRun(), 10.0, 1e-6);
        EXPECT_TRUE(console_.inTextMode());
        const IndexedPicture last = picture("MAP000.PNG");
        EXPECT_TRUE(showsText(last, 27, 32, " Simulation Over ", 14));  // blinking yellow shows as 14
        fs::remove(dir_ / "MAP000.PNG");
    }
}

TEST_F(GlobeSkyRunTest, SkyShowsStarsPathAndPanelOnBlack) {
    load("catalogue-1000.tle", "GOES 2");
    userStars_ = readStarFile(QUELVOR_SOURCE_DATA_DIR "/STARS.DAT");
    ASSERT_GT(userStars_.size(), 1000u);
    options_.mode = RunMode::StarBackground;
    // One poll after each user star, then one a step: "P" comes at step 7.
    script(fmt::format("<idle {}>P<Esc>", userStars_.size() + 6));
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(console_.inTextMode());
    const IndexedPicture sky = picture("MAP000.PNG");
    EXPECT_EQ(sky.palette[0], (Rgb{0, 0, 0}));
    EXPECT_GT(countColour(sky, 15, 3 * 16), 200);  // stars, user stars, labels
    EXPECT_GT(countColour(sky, 7), 1000);          // frame, scales and their labels
    EXPECT_TRUE(showsText(sky, 1, 4, "   UTC    00:", 15));
    EXPECT_TRUE(showsText(sky, 2, 4, "   Local ", 15));
}

TEST_F(GlobeSkyRunTest, TheSatelliteIsMarkedWithItsTimeInTheViewsThatShowIt) {
    // A geostationary satellite stands still in the sky: the mark of every step falls on
    // the same place.
    load("catalogue-1000.tle", "GOES 2");
    options_.mode = RunMode::StarBackground;
    options_.sky.showStarNames = false;
    // The station 30 degrees east of the satellite's sub-point: it stands in the south-west.
    script("<Esc>");
    ASSERT_EQ(run(), RunStatus::Done);
    settings_.stationLongitudeEast = std::fmod(ctx_->satellite().state().subLongitudeEast + 30.0, 360.0);
    int views = 0;
    for (const LookDirection direction :
         {LookDirection::North, LookDirection::East, LookDirection::South, LookDirection::West}) {
        SCOPED_TRACE(static_cast<int>(direction));
        options_.sky.lookDirection = direction;
        script("<idle 4>P<Esc>");
        ASSERT_EQ(run(), RunStatus::Done);
        const SatelliteState& s = ctx_->satellite().state();
        ASSERT_GT(s.elevation, 5.0);
        const bool shown = inSkyView(direction, skyAzimuthShown(direction, s.azimuth), s.elevation);
        views += shown;
        const int marked = countColour(picture("MAP000.PNG"), 10, 3 * 16);
        if (shown) {
            EXPECT_GT(marked, 60);
        } else {
            EXPECT_EQ(marked, 0);
        }
        fs::remove(dir_ / "MAP000.PNG");
    }
    EXPECT_GE(views, 1);
}

TEST_F(GlobeSkyRunTest, KeysDuringTheUserStars) {
    userStars_ = readStarFile(QUELVOR_SOURCE_DATA_DIR "/STARS.DAT");
    options_.mode = RunMode::StarBackground;
    // Esc while the user stars are drawn ends the run after that step.
    script("<idle 100><Esc>");
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_NEAR(minutesRun(), 1.0, 1e-6);
    EXPECT_TRUE(console_.inTextMode());
    // Another key skips the rest of them and is taken: no pause, the run goes on.
    script("<idle 100>x<idle 5><Esc>");
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_NEAR(minutesRun(), 6.0, 1e-6);
}

TEST_F(GlobeSkyRunTest, WithoutTheFontTheSkyRunEndsWithMessage18OnTheTextScreen) {
    font_ = VectorFont{};
    options_.mode = RunMode::StarBackground;
    EXPECT_EQ(run(), RunStatus::NoGraphics);
    EXPECT_EQ(messages_, std::vector<int>{18});
    EXPECT_EQ(messageInGraphics_, std::vector<bool>{false});
    EXPECT_TRUE(console_.inTextMode());
    EXPECT_FALSE(device_.active());
}

TEST_F(GlobeSkyRunTest, AllThreeGraphicsModesAreOffered) {
    for (const RunMode mode : {RunMode::GroundTracks, RunMode::OrthographicView, RunMode::StarBackground})
        EXPECT_TRUE(graphicsRunOffered(mode));
    for (const RunMode mode : {RunMode::TabularOutput, RunMode::AnalyticalSolution, RunMode::BatchMode})
        EXPECT_FALSE(graphicsRunOffered(mode));
}

}  // namespace
}  // namespace quelvor
