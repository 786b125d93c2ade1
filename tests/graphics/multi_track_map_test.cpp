/*
 * Tests the map that draws several satellites' ground tracks at once. The fixture loads the
 * coastlines and the vector font, then sets the run context so that each multi-satellite run
 * builds a map view over a framebuffer device and passes it to multiTrackRun. Messages are
 * recorded together with whether graphics was still showing, and printing is replaced by a
 * recorder. Scripted key runs are then checked through the saved PNG pictures: panel text, track
 * colours and the end banner. A derived fixture drives the view directly with made-up entries to
 * check wrapped longitudes, lines against moves, and fallen satellites.
 */
#include "graphics/multi_track_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics_device.h"
#include "graphics/world_map.h"
#include "platform/headless.h"
#include "platform/vector_font.h"
#include "tests/runs/ground_tracks_png.h"
#include "tests/runs/run_test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;
using testing::IndexedPicture;
using testing::mapColourAt;
using testing::readIndexedPng;
using testing::showsText;

// Pixels of a colour on the map above the panel's rows (which reach into the map's
// southern edge on VGA).
int countAbovePanel(const IndexedPicture& p, int colour) {
    // Only the rows matter here: the column that mapPixel writes into x is overwritten and never
    // read. The loop runs from top to bottom, so latitude 83.5 gives the smaller row, and stopping
    // at -80 keeps the band clear of the panel rows.
    int x = 0, top = 0, bottom = 0;
    testing::mapPixel(p, 0.0, 83.5, x, top);
    testing::mapPixel(p, 0.0, -80.0, x, bottom);
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int k = 0; k < p.width; ++k) n += p.at(k, y) == colour;
    return n;
}

// Multi-satellite map runs of sets of the sample catalogue, on the headless console, with
// "P" pictures going to a scratch directory.
class MultiTrackMapTest : public testing::RunContextTest {
protected:
    void SetUp() override {
        // Both data files are loaded under ASSERT, so a missing EARTH.DAT or MODERN.FON ends SetUp
        // before any run starts.
        ASSERT_TRUE(loadWorldMap(QUELVOR_SOURCE_DATA_DIR "/EARTH.DAT", {}, *coastlines_));
        ASSERT_EQ(registerVectorFont(QUELVOR_SOURCE_DATA_DIR "/MODERN.FON", font_), VectorFontRead::Read);
        startRunContext("quelvor_multi_map");
        // The names that the tests set later are looked up in this 1000-entry sample catalogue.
        ctx_->elementFile = std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle";
        // The two vectors grow together, one entry per message, so messageInGraphics_[i] tells
        // whether message i came while the console was still out of text mode.
        ctx_->showMessage = [this](int n) {
            messages_.push_back(n);
            messageInGraphics_.push_back(!console_.inTextMode());
        };
        // Each run builds a fresh view that the unique_ptr owns only for this call, so nothing
        // drawn or tracked carries over from one run to the next.
        ctx_->multiSatelliteRun = [this](const RunOptions& options, RunContext& ctx) {
            MultiTrackMapOptions map;
            map.font = &font_;
            // The printer is replaced by a recorder: it only records the printer type it was asked
            // for and returns a fixed text, so nothing is written to a device.
            map.printScreen = [this](const Framebuffer&, PrinterType type) {
                printed_.push_back(type);
                return std::string("Printed");
            };
            const std::unique_ptr<MultiTrackView> view = makeMultiTrackMap(device_, *coastlines_, map);
            return multiTrackRun(options, ctx, *view);
        };
        // Every test runs the multi-satellite ground-track display in Delta Time mode over 90
        // minutes from midnight of 06/15/2022, unless it calls span itself.
        options_.mode = RunMode::None;
        options_.multiTrack = MultiTrackDisplay::GroundTracks;
        options_.timeMode = TimeMode::DeltaTime;
        span("00:00:00", "00:01:30:00");
    }
    // The console is put back to colour text with no frontend before the base teardown runs, even
    // when a test stopped while the map was showing.
    void TearDown() override {
        console_.setVideoMode(VideoMode::colourText);
        console_.setFrontend(nullptr);
        RunContextTest::TearDown();
    }
    void span(const char* start, const char* length) {
        // The arguments are month, day, year, start time, length as days:hours:minutes:seconds,
        // and a step of 1.0 minute, so "00:01:30:00" gives an hour and a half.
        ASSERT_EQ(setDeltaSpan(6, 15, 2022, start, length, 1.0, true, settings_.utcOffsetHours, ctx_->clock, now_),
                  DeltaSpan::Ready);
    }
    void names(const std::vector<std::string>& list) { testing::setMultiTrackNames(settings_, list); }
    IndexedPicture picture(const std::string& name) const {
        // EXPECT rather than ASSERT: a missing picture is reported, and the caller's own ASSERT on
        // the height then stops the test.
        IndexedPicture p = readIndexedPng((dir_ / name).string());
        EXPECT_TRUE(p.ok) << name;
        return p;
    }

    // Each vector starts empty for every test, so a test that expects no messages can compare
    // against empty.
    std::vector<int> messages_;
    std::vector<bool> messageInGraphics_;
    std::vector<PrinterType> printed_;
    FramebufferDevice device_;
    VectorFont font_;
    // The coastline map is held on the heap and passed by reference to loadWorldMap and to each
    // view.
    std::unique_ptr<WorldMap> coastlines_ = std::make_unique<WorldMap>();
};

TEST_F(MultiTrackMapTest, ThreeSatellitesDrawTheirTracksAndLeaveThreeSlotsWithoutData) {
    // Three names fill three of the six slots; the other three show no data.
    names({"ISS", "HST", "NOAA 15"});
    settings_.printerType = PrinterType::HpLaser150Dpi;
    script("<idle 88>P<Esc>");  // "P" at the last step but one, then Esc
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_TRUE(messages_.empty());
    // The single "P" asked the printer once, with the 150-dpi laser type from the settings.
    EXPECT_EQ(printed_, std::vector<PrinterType>{PrinterType::HpLaser150Dpi});
    EXPECT_TRUE(console_.inTextMode());
    EXPECT_FALSE(ctx_->satelliteLoaded());

    const IndexedPicture p = picture("MAP000.PNG");
    ASSERT_EQ(p.height, 480);
    EXPECT_TRUE(showsText(p, 2, 40, "Satellite Name:   MULTI-TRACKING   ", 15));
    EXPECT_TRUE(showsText(p, 2, 4, " UTC   01:29:00.0  Date 06/15/2022", 15));
    // The panel from row 27 on VGA: the names in their colours, then " No Data    " and zeros.
    EXPECT_TRUE(showsText(p, 28, 2, "Azi ", 7));
    EXPECT_TRUE(showsText(p, 29, 2, "Ele ", 7));
    const struct {
        const char* name;
        int colour;
    } slots[] = {{"ISS (ZARYA) ", 14}, {"HST         ", 3},  {"NOAA 15     ", 2},
                 {" No Data    ", 12}, {" No Data    ", 13}, {" No Data    ", 10}};
    // Each slot is 12 columns wide: the names start at column 6 and the numbers at column 5, so
    // slot k starts at 6 + 12k (k = 3 gives 42).
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(showsText(p, 27, 6 + 12 * k, slots[k].name, slots[k].colour)) << k;
        if (k >= 3) {
            EXPECT_TRUE(showsText(p, 28, 5 + 12 * k, "   0.0000", slots[k].colour)) << k;
            EXPECT_TRUE(showsText(p, 29, 5 + 12 * k, "   0.0000", slots[k].colour)) << k;
        }
    }
    // Each track in its colour, nearly a revolution long; no colour of an empty slot.
    for (const int colour : {14, 3, 2}) EXPECT_GT(countAbovePanel(p, colour), 400) << colour;
    // An empty slot's colour must appear nowhere above the panel, so its zero position is never
    // plotted.
    for (const int colour : {12, 13, 10}) EXPECT_EQ(countAbovePanel(p, colour), 0) << colour;
}

TEST_F(MultiTrackMapTest, ANameListedTwiceIsTrackedTwiceOnTheSameTrackInTwoColours) {
    // The same name twice fills two slots with the same elements; the second slot is drawn after
    // the first, in colour 3.
    names({"ISS", "ISS"});
    script("<idle 88>P<Esc>");
    ASSERT_EQ(run(), RunStatus::Done);
    const IndexedPicture p = picture("MAP000.PNG");
    EXPECT_TRUE(showsText(p, 27, 6, "ISS (ZARYA) ", 14));
    EXPECT_TRUE(showsText(p, 27, 18, "ISS (ZARYA) ", 3));
    // The second track covers the first wholly: of yellow only what the number 1 has
    // beyond the number 2 is left.
    EXPECT_GT(countAbovePanel(p, 3), 400);
    // Fewer than 30 yellow pixels stay visible, against more than 400 in the second colour.
    EXPECT_LT(countAbovePanel(p, 14), 30);
}

// The view alone, handed entries made up for the test.
class MultiTrackMapViewTest : public MultiTrackMapTest {
protected:
    void SetUp() override {
        MultiTrackMapTest::SetUp();
        // ISS is entered twice, so satellites_ matches the two entries that each test hands to the
        // view.
        SatelliteChoice iss = chooseSatellite(ctx_->elementFile, "ISS");
        ASSERT_TRUE(iss.found);
        satellites_.emplace_back(iss.elements);
        satellites_.emplace_back(iss.elements);
    }
    // Reads the screen at window coordinates, longitude for x and latitude for y.
    int pixel(double x, double y) { return device_.screen().getPixel(x, y); }
    std::vector<TrackedSatellite> satellites_;
};

TEST_F(MultiTrackMapViewTest, EastLongitudesAboveOneEightyAreDrawnWestAndTheFallenAreNotDrawn) {
    // The same drawing is made with the font and without it, so that the label pixels can be
    // compared at the end.
    const bool withFont[] = {true, false};
    int numberPixels[2] = {};
    for (int f = 0; f < 2; ++f) {
        MultiTrackMapOptions options;
        if (withFont[f]) options.font = &font_;
        const std::unique_ptr<MultiTrackView> view = makeMultiTrackMap(device_, *coastlines_, options);
        // The view is driven in this order: enter, start with the first entries, show, and finally
        // leave.
        ASSERT_EQ(view->enter(*ctx_), RunStatus::Done);
        std::vector<MultiTrackEntry> e(2);
        e[0].longitude = 200.0;  // drawn at x = -160
        e[0].latitude = 10.0;
        e[1].longitude = 20.0;
        e[1].latitude = -30.0;
        ASSERT_EQ(view->start(*ctx_, e, satellites_), RunStatus::Done);
        ASSERT_EQ(view->show(*ctx_, e, satellites_, true), RunStatus::Done);
        EXPECT_EQ(pixel(-160.0, 10.0), 14);
        EXPECT_EQ(pixel(-160.0 + 1.5, 10.0), 14);  // the start disc
        EXPECT_EQ(pixel(20.0, -30.0), 3);
        // The number beside the disc, in the satellite's colour.
        int count = 0;
        // A box 8 by 8 degrees just east of the disc at (-160, 10) catches the slot number written
        // beside it.
        for (double x = -158.0; x < -150.0; x += 0.25)
            for (double y = 12.0; y > 4.0; y -= 0.25) count += pixel(x, y) == 14;
        numberPixels[f] = count;

        // Eastward by 10 degrees: a line from the previous point (the rule of the single map).
        e[0].longitude = 210.0;
        // The second satellite comes down: its zeros are not drawn.
        e[1] = MultiTrackEntry{std::string(kBelowFloorName)};
        e[1].belowFloor = true;
        const int beforeOrigin = pixel(0.0, 0.0);
        ASSERT_EQ(view->show(*ctx_, e, satellites_, false), RunStatus::Done);
        EXPECT_EQ(pixel(-155.0, 10.0), 14);
        EXPECT_EQ(pixel(-150.0, 10.0), 14);
        EXPECT_EQ(pixel(0.0, 0.0), beforeOrigin);
        // Westward, as after crossing the map's edge: a move, no line.
        e[0].longitude = 190.0;
        e[0].latitude = 40.0;
        ASSERT_EQ(view->show(*ctx_, e, satellites_, false), RunStatus::Done);
        EXPECT_NE(pixel(-160.0, 25.0), 14);
        view->leave(*ctx_);
    }
    // The label drawn with the font must cover more than 5 pixels beyond the label drawn without
    // it.
    EXPECT_GT(numberPixels[0], numberPixels[1] + 5);
}

TEST_F(MultiTrackMapTest, SimulationOverBannerAtTheAdaptersRowAndPPrintsBeforeTheEnd) {
    names({"ISS", "HST"});
    struct Case {
        bool forceEga;
        int height, row, panelRow;
    } cases[] = {{false, 480, 26, 27}, {true, 350, 25, 22}};
    for (const Case& c : cases) {
        settings_.forceEga = c.forceEga;
        span("00:00:00", "00:00:10:00");
        // 10000 idle polls outlast the ten-minute run, so the run reaches the banner and waits,
        // and a lowercase "p" saves the picture before it ends.
        script("<idle 10000>p");
        ASSERT_EQ(run(), RunStatus::Done);
        EXPECT_TRUE(console_.inTextMode());
        const IndexedPicture over = picture("MAP000.PNG");
        ASSERT_EQ(over.height, c.height);
        EXPECT_TRUE(showsText(over, c.row, 32, " Simulation Over ", 14)) << c.height;
        EXPECT_TRUE(showsText(over, c.panelRow, 6, "ISS (ZARYA) ", 14)) << c.height;
        fs::remove(dir_ / "MAP000.PNG");
    }
}

TEST_F(MultiTrackMapTest, MessageFifteenOnTheMapScreenThenTheTextScreen) {
    // Only one of the two names is in the catalogue, which gives the needs-two-satellites message;
    // it is shown while the map is still up, then the text screen comes back.
    names({"ISS", "NO SUCH SAT"});
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_EQ(messages_, std::vector<int>{kMessageNeedsTwoSatellites});
    EXPECT_EQ(messageInGraphics_, std::vector<bool>{true});
    EXPECT_TRUE(console_.inTextMode());
    EXPECT_FALSE(device_.active());
    EXPECT_TRUE(console_.cursorVisible());
}

}  // namespace
}  // namespace quelvor
