#include "graphics/ground_tracks_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics_device.h"
#include "graphics/screen_print.h"
#include "graphics/run_displays.h"
#include "graphics/world_map.h"
#include "hardcopy/print_screen.h"
#include "platform/headless.h"
#include "tests/hardcopy/printer_stream_decoder.h"
#include "tests/runs/ground_tracks_png.h"
#include "tests/graphics/graphics_run_fixture.h"
#include "tests/runs/run_test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;
using testing::countInMap;
using testing::IndexedPicture;
using testing::mapColourAt;
using testing::readIndexedPng;
using testing::showsText;

// Ground Tracks runs of the space station from the sample catalogue.
class GroundTracksRunTest : public testing::GraphicsRunTest {
protected:
    void SetUp() override {
        startGraphicsRun("quelvor_map", RunMode::GroundTracks);
        options_.map.showSunTerminator = false;  // one key poll per step: the scripts count steps
        options_.map.showSensor = false;
    }
};

TEST_F(GroundTracksRunTest, MapDrawnTrackGrowsPSavesAndEscEnds) {
    script("<idle 5>P<idle 40>P<Esc>");
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_NEAR(minutesRun(), 48.0, 1e-6);
    EXPECT_TRUE(messages_.empty());
    // Esc put the text screen back, blank, and left no picture device running.
    EXPECT_TRUE(console_.inTextMode());
    EXPECT_FALSE(device_.active());
    EXPECT_EQ(console_.screen().rowText(1), std::string(80, ' '));
    EXPECT_TRUE(console_.cursorVisible());

    const IndexedPicture early = picture("MAP000.PNG");
    const IndexedPicture late = picture("MAP001.PNG");
    ASSERT_EQ(early.height, 480);
    // The map: water at the Pacific seed, land inland, the station's cross.
    EXPECT_EQ(mapColourAt(early, -143, 3), 1);
    EXPECT_EQ(mapColourAt(early, 20, 10), 4);
    EXPECT_EQ(mapColourAt(early, 273.4033 - 360.0 + 1.0, 34.7317), 11);
    // The track grows in the satellite colour and ends at the last sub-satellite point.
    const int shortTrack = countInMap(early, 10);
    const int longTrack = countInMap(late, 10);
    EXPECT_GT(shortTrack, 50);
    EXPECT_GT(longTrack, shortTrack + 200);
    // The second picture shows what the first "P" said on the free last row.
    EXPECT_TRUE(showsText(late, 30, 3, " Screen saved as MAP000.PNG   ", 14));
    EXPECT_FALSE(showsText(early, 30, 3, " Screen saved as MAP000.PNG   ", 14));
    // The panel of the last step: rows 28 and 29 on VGA.
    EXPECT_TRUE(showsText(late, 28, 3, " Lat   ", 15));
    EXPECT_TRUE(showsText(late, 29, 3, " Long ", 15));
    EXPECT_TRUE(showsText(late, 2, 40, "Satellite Name:   ISS (ZARYA)", 15));
}

TEST_F(GroundTracksRunTest, PauseResumesWithoutSkippingAStepAndEscInAPauseEnds) {
    struct Case {
        const char* keys;
        double minutes;
        int pictures;
    } cases[] = {
        {"<idle 4>x<Esc>", 5.0, 0},               // paused at step 5, Esc ends
        {"<idle 4>xq<idle 2><Esc>", 8.0, 0},      // any key resumes with step 6
        {"<idle 4>xp<idle 2><Esc>", 8.0, 1},      // "p" in a pause saves and resumes
        {"<idle 2><0x4800><idle 1><Esc>", 5.0, 0},  // an arrow key is no key at all
    };
    for (const Case& c : cases) {
        script(c.keys);
        ASSERT_EQ(run(), RunStatus::Done) << c.keys;
        EXPECT_NEAR(minutesRun(), c.minutes, 1e-6) << c.keys;
        EXPECT_EQ(fs::exists(dir_ / "MAP000.PNG"), c.pictures == 1) << c.keys;
        EXPECT_TRUE(console_.inTextMode()) << c.keys;
        fs::remove(dir_ / "MAP000.PNG");
    }
}

TEST_F(GroundTracksRunTest, SimulationOverBannerAtTheAdaptersRowThenAKeyEndsTheRun) {
    struct Case {
        bool forceEga;
        int height, row;
    } cases[] = {{false, 480, 27}, {true, 350, 25}};
    for (const Case& c : cases) {
        settings_.forceEga = c.forceEga;
        span("00:00:00", "00:00:30:00");
        script("<idle 10000>P");  // the key that ends the wait saves the screen first
        ASSERT_EQ(run(), RunStatus::Done);
        EXPECT_NEAR(minutesRun(), 30.0, 1e-6);  // the stop instant
        EXPECT_TRUE(console_.inTextMode());
        const IndexedPicture over = picture("MAP000.PNG");
        ASSERT_EQ(over.height, c.height);
        EXPECT_TRUE(showsText(over, c.row, 32, " Simulation Over ", 14)) << c.height;
        // The panel rows sit above the banner on either screen.
        EXPECT_TRUE(showsText(over, c.height == 480 ? 28 : 23, 3, " Lat   ", 15)) << c.height;
        fs::remove(dir_ / "MAP000.PNG");
    }
}

TEST_F(GroundTracksRunTest, RunOptionsComeFromTheRequest) {
    // The settings record says "None"; the request's refresh after one revolution cuts
    // a three-hour track back to its last turn.
    settings_.run.map.refreshRevolutions = 0;
    script("<idle 10000>P");
    ASSERT_EQ(run(), RunStatus::Done);
    const int wholeTrack = countInMap(picture("MAP000.PNG"), 10);
    fs::remove(dir_ / "MAP000.PNG");
    options_.map.refreshRevolutions = 1;
    script("<idle 10000>P");
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_LT(countInMap(picture("MAP000.PNG"), 10), wholeTrack * 2 / 3);
    fs::remove(dir_ / "MAP000.PNG");

    // The sensor circle and the terminator appear when the request asks for them.
    options_.map.refreshRevolutions = 0;
    span("00:00:00", "00:00:10:00");
    script("<idle 10000>P");
    ASSERT_EQ(run(), RunStatus::Done);
    const IndexedPicture plain = picture("MAP000.PNG");
    fs::remove(dir_ / "MAP000.PNG");
    options_.map.showSensor = true;
    options_.map.showSunTerminator = true;
    script("<idle 10000>P");
    ASSERT_EQ(run(), RunStatus::Done);
    const IndexedPicture withBoth = picture("MAP000.PNG");
    EXPECT_EQ(countInMap(plain, 12), 0);
    EXPECT_GT(countInMap(withBoth, 12), 300);  // terminator and sub-solar cross
    EXPECT_GT(countInMap(withBoth, 10), countInMap(plain, 10) + 100);  // the circle
}

TEST_F(GroundTracksRunTest, ReentryShowsItsMessageOnTheMapThenTheTextScreen) {
    load("run_decaying.tle", "DECAYER");
    ASSERT_EQ(setDeltaSpan(3, 7, 1991, "20:09:00", "01:00:00:00", 1.0, true, settings_.utcOffsetHours,
                             ctx_->clock, now_),
              DeltaSpan::Ready);
    EXPECT_EQ(run(), RunStatus::Reentry);
    EXPECT_EQ(messages_, std::vector<int>{kMessageReentry});
    EXPECT_EQ(messageInGraphics_, std::vector<bool>{true});
    EXPECT_TRUE(console_.inTextMode());
    EXPECT_FALSE(ctx_->satelliteLoaded());
}

TEST(ScreenPictureTest, NextFreeNumberWithoutReplacingAndRefusalWhenItCannotWrite) {
    const fs::path dir = fs::temp_directory_path() / ("quelvor_pictures_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "MAP000.PNG") << "kept";
    Framebuffer fb = Framebuffer::forMode(true);
    fb.setColor(13);
    fb.setPixel(0.5, 0.5);
    EXPECT_EQ(saveScreenPicture(fb, dir.string()), "MAP001.PNG");
    EXPECT_EQ(saveScreenPicture(fb, dir.string()), "MAP002.PNG");
    std::ifstream kept(dir / "MAP000.PNG");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
    const IndexedPicture p = readIndexedPng((dir / "MAP001.PNG").string());
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.height, 350);
    EXPECT_EQ(p.index, fb.pixels());
    EXPECT_EQ(saveScreenPicture(fb, (dir / "missing").string()), "");
    fs::remove_all(dir);
}

TEST_F(GroundTracksRunTest, PPrintsWithThePrinterTypeKeepsThePictureAndAPrinterErrorLetsTheRunGoOn) {
    settings_.printerType = PrinterType::HpLaser100Dpi;
    struct Case {
        std::string destination;
        const char* said;  // by the first "P", on the second picture
    } cases[] = {
        {dir_.string(), " Printed to PRINT000.PRN; picture MAP000.PNG "},
        {"/dev/full", " Printer error: /dev/full: No space left on device; picture MAP000.PNG "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        std::vector<PrinterType> asked;
        ctx_->graphicsDisplay = programGraphicsDisplays(
            {device_, *coastlines_, userStars_, font_, [&](const Framebuffer& screen, PrinterType type) {
                 asked.push_back(type);
                 const PrintRequest request{type, settings_.satelliteColor, false};
                 return printScreenTo(screen, request, printerDestinationFrom(c.destination), {}).text;
             }});
        script("<idle 5>P<idle 40>P<Esc>");
        ASSERT_EQ(run(), RunStatus::Done);
        EXPECT_NEAR(minutesRun(), 48.0, 1e-6);
        EXPECT_EQ(asked, std::vector<PrinterType>(2, PrinterType::HpLaser100Dpi));
        const IndexedPicture late = picture("MAP001.PNG");
        EXPECT_TRUE(showsText(late, 30, 3, c.said, 14));
        fs::remove(dir_ / "MAP000.PNG");
        fs::remove(dir_ / "MAP001.PNG");
    }
    // The second dump is of the screen the second picture shows.
    const std::string second = testing::readWholeFile(dir_ / "PRINT001.PRN");
    const testing::DotPage page = testing::decodePcl(std::vector<uint8_t>(second.begin(), second.end()));
    EXPECT_EQ(page.resolutionDpi, 100);
    ASSERT_EQ(page.rows.size(), 897u);
    EXPECT_FALSE(fs::exists(dir_ / "PRINT002.PRN"));
}

TEST(PrintedScreenLine, NamesTheDumpAndThePictureInTheRow) {
    struct Case {
        std::string printed, picture, line;
    } cases[] = {
        {"", "MAP003.PNG", " Screen saved as MAP003.PNG   "},
        {"", "", " Can not save the screen: no free MAPnnn.PNG name "},
        {"Sent to queue LASER", "MAP000.PNG", " Sent to queue LASER; picture MAP000.PNG "},
        {"Printed to PRINT000.PRN", "", " Printed to PRINT000.PRN; no picture: no free MAPnnn.PNG name "},
        // A long printer error gives way to the picture's name.
        {"Printer error: /dev/usb/lp0: No such file or directory, and more words than fit", "MAP001.PNG",
         " Printer error: /dev/usb/lp0: No such file or directory; picture MAP001.PNG "},
        // Cut at a word; a word longer than the room is cut where the room ends.
        {"Printer error: queue LASER refused the job because its spool directory is full now", "MAP002.PNG",
         " Printer error: queue LASER refused the job because its; picture MAP002.PNG "},
        {std::string(80, 'x'), "MAP004.PNG", " " + std::string(56, 'x') + "; picture MAP004.PNG "},
    };
    for (const Case& c : cases) {
        const std::string line = printedScreenLine(c.printed, c.picture, 78);
        EXPECT_EQ(line.substr(0, c.line.size()), c.line) << c.printed;
        EXPECT_LE(line.size(), 78u);
        if (!c.printed.empty()) {
            EXPECT_EQ(line.find_last_not_of(' ') + 2, c.line.size()) << line;
        }
    }
}

}  // namespace
}  // namespace quelvor
