// `quelvor run --mode multi-map|multi-table` as a user meets it: the built program in a
// scratch directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/hardcopy/printer_stream_decoder.h"
#include "tests/runs/ground_tracks_png.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;

// Five minutes from midnight with step 1, appended after each test's own flags.
constexpr const char* kSpan = " --elements catalogue.tle --start 2022-06-15T00:00:00 --length 00:00:05:00 --step 1";

class MultiTrackCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::freshTestDirectory("quelvor_multi_cmd");
        fs::copy_file(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle", dir_ / "catalogue.tle");
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Returns the exit status and keeps stdout and stderr for the checks.
    int run(const std::string& arguments) {
        const testing::ProgramRun r = testing::runProgram(dir_, "run " + arguments);
        out_ = r.out;
        err_ = r.err;
        return r.status;
    }
    fs::path dir_;
    std::string out_, err_;
};

TEST_F(MultiTrackCommand, TableLinesGiveTheTimeThenEachSatellitesFigures) {
    ASSERT_EQ(run(std::string("--mode multi-table --output - --satellites \"ISS, hst,NOAA 15\"") + kSpan), 0) << err_;
    const std::vector<std::string> lines = testing::splitLines(out_);
    ASSERT_EQ(lines.size(), 4u);  // start + 1 .. start + 4 minutes
    EXPECT_EQ(lines[0].substr(0, 24), "2022-06-15T00:01:00.0Z  ");
    EXPECT_EQ(lines[3].substr(0, 22), "2022-06-15T00:04:00.0Z");
    // Per satellite: the name in 12 columns, latitude, longitude, azimuth, elevation (9.4),
    // range (8.2) and the visible flag.
    constexpr size_t kBlock = 2 + 12 + 4 * 10 + 9 + 2;
    ASSERT_EQ(lines[0].size(), 22 + 3 * kBlock);
    EXPECT_EQ(lines[0].substr(24, 12), "ISS (ZARYA) ");
    EXPECT_EQ(lines[0].substr(24 + kBlock, 12), "HST         ");
    EXPECT_EQ(lines[0].substr(24 + 2 * kBlock, 12), "NOAA 15     ");
    EXPECT_EQ(lines[0].substr(24 + 12, 10), "   39.2877");  // ISS's latitude, as in a table run
    EXPECT_TRUE(err_.empty()) << err_;

    // To the next numbered file without --output -.
    ASSERT_EQ(run(std::string("--mode multi-table --satellites ISS,HST") + kSpan), 0) << err_;
    EXPECT_EQ(out_, "SAT.000\n");
    EXPECT_EQ(testing::readLines(dir_ / "SAT.000").size(), 4u);
}

TEST_F(MultiTrackCommand, RefusalsSayWhyWithTheirStatus) {
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    } cases[] = {
        {"--mode multi-table --output - --satellites \"ISS,NO SUCH SAT\"", 3, "no satellite matching \"NO SUCH SAT\""},
        {"--mode multi-table --output - --satellites ISS", 2, "two to 6 names"},
        {"--mode multi-table --output - --satellites A,B,C,D,E,F,G", 2, "two to 6 names"},
        {"--mode multi-table --output - --satellites \"ISS,,HST\"", 2, "an empty name"},
        {"--mode multi-table --output - --satellites \"ISS,A NAME TOO LONG\"", 2, "at most 12 characters"},
        {"--mode multi-table --output - --satellite ISS", 2, "take --satellites"},
        {"--mode tabular --output - --satellites ISS,HST", 2, "--satellites belongs to"},
        {"--mode multi-map --satellites ISS,HST", 2, "needs --png FILE"},
        {"--mode multi-table --output - --format csv --satellites ISS,HST", 2, "--format belongs"},
    };
    // A name that is not found gives status 3; argument mistakes give 2.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments + kSpan), c.status) << c.arguments;
        EXPECT_NE(err_.find(c.says), std::string::npos) << c.arguments << ": " << err_;
    }
    // The missing name leaves fewer than two: message 15, and no line written.
    run(std::string("--mode multi-table --output - --satellites \"ISS,NO SUCH SAT\"") + kSpan);
    // The message shows on stderr, and stdout stays empty because nothing was stepped.
    EXPECT_NE(err_.find("Multi-Tracking Requires"), std::string::npos) << err_;
    EXPECT_TRUE(out_.empty());
}

TEST_F(MultiTrackCommand, MapPictureOfTheLastStep) {
    ASSERT_EQ(run("--mode multi-map --png multi.png --satellites \"ISS,HST,NOAA 15,MOLNIYA 2-9,GPS BIIR-2,LANDSAT 7\" "
                  "--elements catalogue.tle --start 2022-06-15T00:00:00 --length 00:03:00:00 --step 1"),
              0)
        << err_;
    EXPECT_EQ(out_, "multi.png\n");
    const testing::IndexedPicture p = testing::readIndexedPng((dir_ / "multi.png").string());
    ASSERT_TRUE(p.ok);
    // The header at row 2, column 40 names the run, and LANDSAT 7 is shown at row 27 in colour 10.
    EXPECT_TRUE(testing::showsText(p, 2, 40, "Satellite Name:   MULTI-TRACKING", 15));
    EXPECT_TRUE(testing::showsText(p, 27, 66, "LANDSAT 7   ", 10));
    // Each of the six track colours must cover more than 150 pixels inside the map.
    for (const int colour : {14, 3, 2, 12, 13, 10}) EXPECT_GT(testing::countInMap(p, colour), 150) << colour;
    // An existing picture is kept.
    EXPECT_EQ(run("--mode multi-map --png multi.png --satellites ISS,HST" + std::string(kSpan)), 2);
}

TEST_F(MultiTrackCommand, MapPrintedAsTheMapModeDoes) {
    ASSERT_EQ(run("--mode multi-map --png multi.png --print dump.prn --printer-type 2 --satellites ISS,HST" +
                  std::string(kSpan)),
              0)
        << err_;
    EXPECT_EQ(out_, "multi.png\nPrinted to dump.prn\n");
    const std::string dump = testing::readWholeFile(dir_ / "dump.prn");
    // Printer type 2 gives ESC/P; its dump must decode with no unknown bytes and a single form
    // feed.
    const testing::DotPage page = testing::decodeEscP({dump.begin(), dump.end()});
    EXPECT_TRUE(page.unknown.empty());
    EXPECT_EQ(page.formFeeds, 1);
    EXPECT_GT(page.rows.size(), 640u);
    // A dump alone is enough; an existing one is kept.
    ASSERT_EQ(run("--mode multi-map --print only.prn --satellites ISS,HST" + std::string(kSpan)), 0) << err_;
    EXPECT_EQ(out_, "Printed to only.prn\n");
    // A second run to the same dump is refused with status 2.
    EXPECT_EQ(run("--mode multi-map --print only.prn --satellites ISS,HST" + std::string(kSpan)), 2);
}

}  // namespace
}  // namespace quelvor
