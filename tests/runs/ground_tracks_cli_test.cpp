// `quelvor run --mode map --png FILE` as a user meets it: the built program in a
// scratch directory, its picture read back with libspng.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/runs/ground_tracks_png.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;
using testing::countInMap;
using testing::IndexedPicture;
using testing::mapColourAt;
using testing::mapPixel;
using testing::readIndexedPng;
using testing::readWholeFile;

constexpr const char* kIssRun =
    "--mode map --elements catalogue.tle --satellite ISS --start 2022-06-15T00:00:00 --length 00:03:00:00 --step 1";

class MapCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::freshTestDirectory("quelvor_map_cmd");
        fs::copy_file(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle", dir_ / "catalogue.tle");
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Exit status; standard output and error are kept.
    int run(const std::string& arguments) {
        const testing::ProgramRun r = testing::runProgram(dir_, "run " + arguments);
        out_ = r.out;
        err_ = r.err;
        return r.status;
    }
    fs::path dir_;
    std::string out_, err_;
};

// The highest latitude reached by pixels of a colour inside the map, north and south.
void latitudeReach(const IndexedPicture& p, int colour, double& north, double& south) {
    north = -90.0;
    south = 90.0;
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

TEST_F(MapCommand, ThreeHoursOfTheSpaceStationOnTheMap) {
    ASSERT_EQ(run(std::string(kIssRun) + " --png iss.png"), 0) << err_;
    EXPECT_EQ(out_, "iss.png\n");
    const IndexedPicture p = readIndexedPng((dir_ / "iss.png").string());
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 480);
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
    EXPECT_NEAR(north, 51.6, 1.5);
    EXPECT_NEAR(south, -51.6, 1.5);
    // The terminator and sub-solar cross in colour 12.
    EXPECT_GT(countInMap(p, 12), 300);
}

TEST_F(MapCommand, AnExistingPictureIsKeptUnlessOverwritingIsAsked) {
    std::ofstream(dir_ / "iss.png") << "mine";
    EXPECT_EQ(run(std::string(kIssRun) + " --png iss.png"), 2);
    EXPECT_NE(err_.find("\"iss.png\" already exists; give --overwrite to replace it"), std::string::npos) << err_;
    EXPECT_EQ(readWholeFile(dir_ / "iss.png"), "mine");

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
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
        EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
        EXPECT_FALSE(fs::exists(dir_ / "x.png"));
    }
}

}  // namespace
}  // namespace quelvor
