// `quelvor run --mode map --png FILE --print DEST` as a user meets it: the built program
// in a scratch directory, its picture read back with libspng, its printer dump with the
// tests' own ESC/P and PCL reader.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/runs/ground_tracks_png.h"
#include "tests/runs/printed_screen.h"
#include "tests/runs/run_command_fixture.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;
using testing::countInMap;
using testing::bytesOf;
using testing::DotPage;
using testing::PrinterKind;
using testing::IndexedPicture;
using testing::mapColourAt;
using testing::mapPixel;
using testing::readIndexedPng;
using testing::readWholeFile;

// Shared arguments: map mode over three hours from midnight UTC on 15 June 2022 for the ISS set,
// with step 1. Each test appends the output flags it checks.
constexpr const char* kIssRun =
    "--mode map --elements catalogue.tle --satellite ISS --start 2022-06-15T00:00:00 --length 00:03:00:00 --step 1";

// run, dir_, out_ and err_ come from RunCommandTest; each test starts in the scratch directory
// named here.
class MapCommand : public testing::RunCommandTest {
protected:
    void SetUp() override { startIn("quelvor_map_cmd"); }
};

// The highest latitude reached by pixels of a colour inside the map, north and south.
void latitudeReach(const IndexedPicture& p, int colour, double& north, double& south) {
    // The bounds start inverted so the first matching row sets both. If no pixel has the colour,
    // north stays -90 and south stays 90, and the NEAR checks then fail.
    north = -90.0;
    south = 90.0;
    // Longitude 0 is mapped only to find the pixel row for each quarter-degree latitude; the whole
    // row is then searched. Neighbouring latitudes can share a row, so the reach is only as fine
    // as the row spacing.
    for (double lat = -84.0; lat <= 84.0; lat += 0.25) {
        int x = 0, y = 0;
        mapPixel(p, 0.0, lat, x, y);
        for (int k = 0; k < p.width; ++k) {
            if (p.at(k, y) != colour) continue;
            north = std::max(north, lat);
            south = std::min(south, lat);
        }
    }
}

// A successful map run prints only the picture's name on stdout.
TEST_F(MapCommand, ThreeHoursOfTheSpaceStationOnTheMap) {
    ASSERT_EQ(run(std::string(kIssRun) + " --png iss.png"), 0) << err_;
    EXPECT_EQ(out_, "iss.png\n");
    const IndexedPicture p = readIndexedPng((dir_ / "iss.png").string());
    ASSERT_TRUE(p.ok);
    // Without --ega the picture is 640 by 480.
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 480);
    // Index 1 is the water colour that the sea checks below expect.
    EXPECT_EQ(p.palette[1], (Rgb{0, 0, 170}));
    EXPECT_EQ(mapColourAt(p, -143, 3), 1);   // the Pacific seed stays water
    EXPECT_EQ(mapColourAt(p, 35, 43), 1);    // and the Black Sea
    EXPECT_EQ(mapColourAt(p, 20, 10), 4);    // Africa inland is land
    EXPECT_EQ(mapColourAt(p, -100, 40), 4);  // North America too
    // The station's cross at Huntsville (the built-in station), in colour 11.
    EXPECT_EQ(mapColourAt(p, -86.5967 + 1.0, 34.7317), 11);
    EXPECT_EQ(mapColourAt(p, -86.5967, 34.7317 - 1.0), 11);
    // Two turns of a 51.6-degree orbit in the satellite colour, reaching that latitude
    // on both sides and no further (the sensor circle lies within it here).
    EXPECT_GT(countInMap(p, 14), 1000);
    double north = 0.0, south = 0.0;
    latitudeReach(p, 14, north, south);
    // The 1.5-degree tolerance absorbs the row rounding and the quarter-degree scan step of
    // latitudeReach.
    EXPECT_NEAR(north, 51.6, 1.5);
    EXPECT_NEAR(south, -51.6, 1.5);
    // The terminator and sub-solar cross in colour 12.
    EXPECT_GT(countInMap(p, 12), 300);
}

TEST_F(MapCommand, AnExistingPictureIsKeptUnlessOverwritingIsAsked) {
    // A four-byte non-PNG file stands in the way; the refusal must leave it byte for byte.
    std::ofstream(dir_ / "iss.png") << "mine";
    EXPECT_EQ(run(std::string(kIssRun) + " --png iss.png"), 2);
    EXPECT_NE(err_.find("\"iss.png\" already exists; give --overwrite to replace it"), std::string::npos) << err_;
    EXPECT_EQ(readWholeFile(dir_ / "iss.png"), "mine");

    // --ega is added so that the 350-row height proves a new picture replaced the old file.
    ASSERT_EQ(run(std::string(kIssRun) + " --png iss.png --overwrite --ega"), 0) << err_;
    const IndexedPicture p = readIndexedPng((dir_ / "iss.png").string());
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.height, 350);
    EXPECT_EQ(mapColourAt(p, 20, 10), 4);
}

TEST_F(MapCommand, MistakesGiveOneLineAndStatus) {
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {kIssRun, 2, "--mode map needs --png FILE"},
        {"--mode tabular --elements catalogue.tle --satellite ISS --png x.png", 2,
         "--png, --print, --printer-type, --overwrite and --ega belong to --mode map"},
        {std::string(kIssRun) + " --png nodir/x.png", 7, "cannot write \"nodir/x.png\""},
        {"--mode map --elements catalogue.tle --satellite NOSUCH --png x.png", 2, "no satellite matching"},
    };
    // x.png is checked after every case, so no refusal may leave a partial picture behind. Status
    // 7 marks a write failure, and 2 marks bad arguments or no matching satellite.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
        EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
        EXPECT_FALSE(fs::exists(dir_ / "x.png"));
    }
}

// For each laser or 24-pin kind, one run writes both the picture and the dump. comparePrintedPage
// then checks the dump's dots against that picture, with 14 passed along as the track colour.
TEST_F(MapCommand, TheDumpOfEachKindIsTheFinalScreenTurnedAQuarter) {
    for (const PrinterKind& kind : {testing::kTwentyFourPin, testing::kLaser75, testing::kLaser150}) {
        SCOPED_TRACE(kind.type);
        // The file names carry the printer type so that each pass writes new files; reusing one
        // name would meet the existing-file refusal with status 2.
        const std::string dump = std::string("dump") + kind.type + ".prn", png = std::string("map") + kind.type + ".png";
        ASSERT_EQ(run(std::string(kIssRun) + " --png " + png + " --print " + dump + " --printer-type " + kind.type), 0)
            << err_;
        // stdout lists the picture first, then the printer line.
        EXPECT_EQ(out_, png + "\nPrinted to " + dump + "\n");
        const IndexedPicture p = readIndexedPng((dir_ / png).string());
        ASSERT_TRUE(p.ok);
        const testing::PrintedPage printed = testing::comparePrintedPage(dir_ / dump, p, kind, 14);
        EXPECT_TRUE(printed.page.unknown.empty());
        EXPECT_EQ(printed.page.formFeeds, 1);
        EXPECT_EQ(printed.page.resolutionDpi, kind.dpi);
        EXPECT_EQ(printed.dots.wrong, 0);
        // A 640-wide screen turned a quarter needs more than 640 printed rows.
        EXPECT_GT(printed.page.rows.size(), 640u);
    }
}

TEST_F(MapCommand, TheNinePinDumpPrintsOnlyGreyLightRedAndTheTrackColour) {
    // Without --printer-type or a defaults file: the 9-pin, the built-in printer type.
    ASSERT_EQ(run(std::string(kIssRun) + " --ega --png map.png --print dump.prn"), 0) << err_;
    const IndexedPicture p = readIndexedPng((dir_ / "map.png").string());
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.height, 350);
    const testing::PrintedPage printed = testing::comparePrintedPage(dir_ / "dump.prn", p, testing::kNinePin, 14);
    // For the EGA screen the 9-pin dump has 79 graphics commands, the first 560 dots wide.
    ASSERT_EQ(printed.page.commandWidths.size(), 79u);
    EXPECT_EQ(printed.page.commandWidths.front(), 560);
    EXPECT_EQ(printed.dots.wrong, 0);
    // The inked-dot floor keeps a blank dump from passing with zero wrong dots.
    EXPECT_GT(printed.dots.inked, 1000);
}

TEST_F(MapCommand, DestinationsAndRefusals) {
    // A directory as the --print destination gets numbered PRINTnnn.PRN files that count up from
    // 000 on each run.
    fs::create_directory(dir_ / "spool");
    ASSERT_EQ(run(std::string(kIssRun) + " --print spool --printer-type 4"), 0) << err_;
    EXPECT_EQ(out_, "Printed to PRINT000.PRN\n");
    ASSERT_EQ(run(std::string(kIssRun) + " --print spool --printer-type 4"), 0) << err_;
    EXPECT_EQ(out_, "Printed to PRINT001.PRN\n");
    // Printer type 4 decodes as PCL at 100 dpi.
    const DotPage page = testing::decodePcl(bytesOf(dir_ / "spool/PRINT001.PRN"));
    EXPECT_EQ(page.resolutionDpi, 100);
    // The printer type of QUELVOR.DEF when --printer-type is not given.
    std::ofstream(dir_ / "QUELVOR.DEF") << "                   Color =  14 Printer Type =     3 Visibility =  1\n"
                                        << " Huntsville,AL          34.7317000 273.4033000    228.60  -5\n"
                                        << " catalogue.tle ISS\n";
    ASSERT_EQ(run(std::string(kIssRun) + " --print spool"), 0) << err_;
    EXPECT_EQ(testing::decodePcl(bytesOf(dir_ / "spool/PRINT002.PRN")).resolutionDpi, 75);

    struct Case {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {std::string(kIssRun) + " --print nodir/x.prn", 7, "Printer error: cannot write nodir/x.prn"},
        {std::string(kIssRun) + " --print /dev/quelvor-no-such-printer", 7,
         "Printer error: /dev/quelvor-no-such-printer: No such file or directory"},
        {std::string(kIssRun) + " --print x.prn --printer-type 7", 2, "bad --printer-type \"7\""},
        {"--mode tabular --elements catalogue.tle --satellite ISS --print x.prn", 2, "belong to --mode map"},
    };
    // No refusal may create x.prn or the missing device path.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
        EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
        EXPECT_FALSE(fs::exists(dir_ / "x.prn"));
        EXPECT_FALSE(fs::exists("/dev/quelvor-no-such-printer"));
    }

    // An existing dump is refused like an existing picture. --overwrite with type 2 then writes
    // ESC/P whose first graphics command is 481 dots wide.
    std::ofstream(dir_ / "mine.prn") << "mine";
    EXPECT_EQ(run(std::string(kIssRun) + " --print mine.prn"), 2);
    EXPECT_NE(err_.find("\"mine.prn\" already exists; give --overwrite to replace it"), std::string::npos) << err_;
    EXPECT_EQ(readWholeFile(dir_ / "mine.prn"), "mine");
    ASSERT_EQ(run(std::string(kIssRun) + " --print mine.prn --overwrite --printer-type 2"), 0) << err_;
    EXPECT_EQ(testing::decodeEscP(bytesOf(dir_ / "mine.prn")).commandWidths.front(), 481);
}

}  // namespace
}  // namespace quelvor
