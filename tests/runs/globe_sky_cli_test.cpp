// `quelvor run --mode globe|sky` as a user meets it: the built program in a scratch
// directory, its pictures read back with libspng, its --list lines against PyEphem.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/runs/ground_tracks_png.h"
#include "tests/runs/printed_screen.h"
#include "tests/runs/run_command_fixture.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;
using testing::IndexedPicture;
using testing::readIndexedPng;

// Shared by every run: catalogue.tle in the scratch directory, a two-hour span from the sample
// epochs, and a one-minute step.
constexpr const char* kRun =
    "--elements catalogue.tle --start 2022-06-15T00:00:00 --length 00:02:00:00 --step 1";

// The base fixture's run returns the exit status and leaves the run's output in out_ and err_.
// picture reads a PNG from the scratch directory as palette indices.
class GlobeSkyCommand : public testing::RunCommandTest {
protected:
    void SetUp() override { startIn("quelvor_globe_sky_cmd"); }
    IndexedPicture picture(const std::string& name) const { return readIndexedPng((dir_ / name).string()); }
};

// Counts pixels of one palette index. It skips the top 48 rows and the bottom 64 rows (three and
// four bands of 16 pixels), so only the middle band counts.
int countColour(const IndexedPicture& p, int colour) {
    int n = 0;
    for (int y = 3 * 16; y < p.height - 4 * 16; ++y)
        for (int x = 0; x < p.width; ++x) n += p.at(x, y) == colour;
    return n;
}

// Columns from the leftmost to the rightmost grey pixel of the globe (the frame left out).
int greyWidth(const IndexedPicture& p) {
    // left starts past every column and right before every column, so a picture with no grey gives
    // a negative width.
    int left = p.width, right = -1;
    for (int y = 3 * 16; y < p.height - 4 * 16; ++y)
        for (int x = 4; x < p.width - 4; ++x)
            if (p.at(x, y) == 7) left = std::min(left, x), right = std::max(right, x);
    return right - left;
}

TEST_F(GlobeSkyCommand, GlobeOfALowAndAGeostationaryOrbit) {
    ASSERT_EQ(run(std::string("--mode globe --png low.png --satellite ISS ") + kRun), 0) << err_;
    EXPECT_EQ(out_, "low.png\n");
    ASSERT_EQ(run(std::string("--mode globe --png geo.png --satellite \"GOES 2\" ") + kRun), 0) << err_;
    const IndexedPicture low = picture("low.png"), geo = picture("geo.png");
    ASSERT_TRUE(low.ok && geo.ok);
    // The default screen is 480 rows; with --ega it is 350 rows.
    ASSERT_EQ(low.height, 480);
    // The low orbit's globe fills the screen; the geostationary one is small in its middle.
    EXPECT_GT(greyWidth(low), 300);
    EXPECT_LT(greyWidth(geo), 80);
    EXPECT_GT(greyWidth(geo), 40);
    EXPECT_EQ(geo.at(320, 240), 7);  // its meridian through the station, in the middle
    EXPECT_GT(countColour(low, 14), 300);  // the track, in the default satellite colour
    // An existing picture is kept unless --overwrite; --ega gives the 640x350 screen.
    EXPECT_EQ(run(std::string("--mode globe --png low.png --satellite ISS ") + kRun), 2);
    EXPECT_NE(err_.find("already exists"), std::string::npos) << err_;
    ASSERT_EQ(run(std::string("--mode globe --png low.png --overwrite --ega --satellite ISS ") + kRun), 0) << err_;
    EXPECT_EQ(picture("low.png").height, 350);
}

TEST_F(GlobeSkyCommand, SkyOfEachLookDirection) {
    // Counts of white pixels for each look direction. The south count is the baseline for the
    // star-name cases below.
    std::map<std::string, int> stars;
    for (const char* look : {"n", "e", "s", "w"}) {
        const std::string name = std::string("sky_") + look + ".png";
        ASSERT_EQ(run("--mode sky --png " + name + " --look " + look + " --satellite ISS " + kRun), 0) << err_;
        const IndexedPicture sky = picture(name);
        ASSERT_TRUE(sky.ok);
        // Palette index 0 is the black sky.
        EXPECT_EQ(sky.palette[0], (Rgb{0, 0, 0})) << look;
        stars[look] = countColour(sky, 15);
        EXPECT_GT(stars[look], 300) << look;  // stars and their names
    }
    // Without names, and with the sample user stars: fewer white pixels, then many more points.
    ASSERT_EQ(run(std::string("--mode sky --png plain.png --look s --star-names no --satellite ISS ") + kRun), 0);
    const int plain = countColour(picture("plain.png"), 15);
    // Turning the names off must remove more than half the white pixels of the named south sky.
    EXPECT_LT(plain, stars["s"] / 2);
    // The sample user star file must add more than 300 white points over the plain south sky.
    ASSERT_EQ(run(std::string("--mode sky --png user.png --look s --star-names no --stars " QUELVOR_SOURCE_DATA_DIR
                              "/STARS.DAT --satellite ISS ") +
                  kRun),
              0)
        << err_;
    EXPECT_GT(countColour(picture("user.png"), 15), plain + 300);
}

TEST_F(GlobeSkyCommand, OptionMistakesGiveOneLineAndStatus2) {
    struct Case {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"--mode sky --satellite ISS", "--mode sky needs --png FILE or --print FILE|DEST"},
        {"--mode globe --satellite ISS", "--mode globe needs --png FILE or --print FILE|DEST"},
        {"--mode sky --png a.png --look north --satellite ISS", "bad --look \"north\""},
        {"--mode sky --png a.png --star-names maybe --satellite ISS", "bad --star-names \"maybe\""},
        {"--mode sky --png a.png --stars missing.dat --satellite ISS", "cannot open the star file \"missing.dat\""},
        {"--mode map --png a.png --look n --satellite ISS", "belong to --mode sky"},
        {"--mode globe --png a.png --list --output -", "belong to --mode sky"},
        {"--mode sky --list", "--list writes to standard output: give --output -"},
        {"--mode sky --list --output - --png a.png", "--list writes no picture"},
        {"--mode tabular --png a.png", "belong to --mode map, globe, sky and multi-map"},
        {"--mode sky --list --output - --print a.png", "--list writes no picture"},
        {"--mode globe --print a.png --printer-type 0 --satellite ISS", "bad --printer-type \"0\""},
    };
    for (const Case& c : cases) {
        // Every case must exit 2 with exactly one line. a.png is never created, even in cases that
        // name it with --png.
        EXPECT_EQ(run(std::string(c.arguments) + " --elements catalogue.tle"), 2) << c.arguments;
        EXPECT_NE(err_.find(c.says), std::string::npos) << c.arguments << ": " << err_;
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
        EXPECT_FALSE(fs::exists(dir_ / "a.png"));
    }
}

TEST_F(GlobeSkyCommand, TheDumpIsTheFinalScreenTurnedAQuarter) {
    struct Case {
        const char* arguments;
        testing::PrinterKind kind;
    } cases[] = {
        {"--mode globe --satellite ISS", testing::kTwentyFourPin},
        {"--mode globe --satellite ISS --ega", testing::kNinePin},
        {"--mode globe --satellite \"GOES 2\" --ega", testing::kLaser300},
        {"--mode sky --look s --stars " QUELVOR_SOURCE_DATA_DIR "/STARS.DAT --satellite ISS", testing::kLaser100},
        {"--mode sky --look e --satellite ISS --ega", testing::kNinePin},
        {"--mode sky --look w --star-names no --satellite ISS", testing::kLaser75},
    };
    // n gives each case its own file names, so no run trips over an existing file. The dump format
    // takes n before the increment, so png and dump share the same number.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string png = fmt::format("shown{}.png", n), dump = fmt::format("dump{}.prn", n++);
        ASSERT_EQ(run(fmt::format("{} --png {} --print {} --printer-type {} {}", c.arguments, png, dump, c.kind.type, kRun)),
                  0)
            << err_;
        // Standard output names the picture first, then the printed file, each on its own line.
        EXPECT_EQ(out_, png + "\nPrinted to " + dump + "\n");
        const IndexedPicture p = picture(png);
        ASSERT_TRUE(p.ok);
        const testing::PrintedPage printed = testing::comparePrintedPage(dir_ / dump, p, c.kind, 14);
        EXPECT_TRUE(printed.page.unknown.empty());
        EXPECT_EQ(printed.page.formFeeds, 1);
        EXPECT_EQ(printed.page.resolutionDpi, c.kind.dpi);
        // Only the nine-pin dump's width is fixed in advance, at 79 graphics commands.
        if (std::string_view(c.kind.type) == testing::kNinePin.type) {
            EXPECT_EQ(printed.page.commandWidths.size(), 79u);
        }
        EXPECT_GT(printed.page.rows.size(), 630u);
        EXPECT_EQ(printed.dots.wrong, 0);
        EXPECT_GT(printed.dots.inked, 1000);
    }
}

TEST_F(GlobeSkyCommand, TheDumpAloneAndWhereItCannotGo) {
    ASSERT_EQ(run(std::string("--mode sky --print only.prn --satellite ISS ") + kRun), 0) << err_;
    EXPECT_EQ(out_, "Printed to only.prn\n");
    // Kept so the check after the cases can show that the refused attempts left the dump byte for
    // byte as it was.
    const std::string first = testing::readWholeFile(dir_ / "only.prn");
    EXPECT_GT(first.size(), 1000u);
    struct Case {
        const char* arguments;
        int status;
        const char* says;
    } cases[] = {
        {"--mode sky --print only.prn", 2, "\"only.prn\" already exists; give --overwrite to replace it"},
        {"--mode globe --print nodir/x.prn", 7, "Printer error: cannot write nodir/x.prn"},
        {"--mode globe --print /dev/quelvor-no-such-printer", 7,
         "Printer error: /dev/quelvor-no-such-printer: No such file or directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(fmt::format("{} --satellite ISS {}", c.arguments, kRun)), c.status) << c.arguments;
        EXPECT_NE(err_.find(c.says), std::string::npos) << c.arguments << ": " << err_;
    }
    EXPECT_EQ(testing::readWholeFile(dir_ / "only.prn"), first);
    // A failed print to a device path must not leave a file there.
    EXPECT_FALSE(fs::exists("/dev/quelvor-no-such-printer"));
    // Replaced when asked, by the dump of the type asked for.
    ASSERT_EQ(run(std::string("--mode globe --print only.prn --overwrite --printer-type 6 --satellite ISS ") + kRun), 0)
        << err_;
    // Printer type 6 replaces the dump with a PCL page at 300 dpi.
    EXPECT_EQ(testing::decodePcl(testing::bytesOf(dir_ / "only.prn")).resolutionDpi, 300);
}

// Great-circle angle between two places of the sky, degrees.
double separation(double az1, double el1, double az2, double el2) {
    // Uses the spherical law of cosines. For example, az 0 and az 90 at elevation 0 give c = 0,
    // which is 90 degrees.
    constexpr double d = std::numbers::pi / 180.0;
    const double c = std::sin(el1 * d) * std::sin(el2 * d) + std::cos(el1 * d) * std::cos(el2 * d) * std::cos((az1 - az2) * d);
    // clamp keeps rounding from pushing c just past ±1, where acos would give NaN.
    return std::acos(std::clamp(c, -1.0, 1.0)) / d;
}

// tests/data/sky_reference.txt (PyEphem, tools/make_sky_reference.py): per station a line
// "station LAT LONEAST JD" and its bodies "NAME AZ EL" in the order --list prints them.
TEST_F(GlobeSkyCommand, ListAgreesWithAnIndependentEphemeris) {
    struct Station {
        std::string arguments;
        std::vector<std::string> lines;
    };
    std::vector<Station> stations;
    std::ifstream in(QUELVOR_TEST_DATA_DIR "/sky_reference.txt");
    std::string line;
    // Blank lines and '#' lines are skipped. A "station" line starts a new station, and every
    // other line is a body added to the last station.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "station") {
            double lat = 0.0, lon = 0.0, jd = 0.0;
            fields >> lat >> lon >> jd;
            // The file's two Julian dates map to fixed start times: 2451545.0 is 2000-01-01 12:00
            // and 2461388.0 is 2026-12-13 12:00. Any other date fails the assertion.
            const char* start = jd == 2451545.0 ? "2000-01-01T12:00:00" : "2026-12-13T12:00:00";
            ASSERT_TRUE(jd == 2451545.0 || jd == 2461388.0) << jd;
            // Writing "=" binds a negative latitude or longitude to its option, rather than
            // leaving it as a separate argument that starts with "-".
            stations.push_back({fmt::format("--lat={} --lon={} --start {}", lat, lon, start), {}});
        } else {
            stations.back().lines.push_back(line);
        }
    }
    ASSERT_EQ(stations.size(), 2u);
    // What the sky's theories leave out (see the sky positions test): the series of the
    // Sun and Moon, the drift of the outer planets' mean elements, and for the stars the
    // precession since 2000 that their table does not carry.
    const std::map<std::string, double> bodyTolerance = {
        {"Sun", 0.02},     {"Moon", 0.05},  {"Mercury", 0.03}, {"Venus", 0.03},   {"Mars", 0.03},
        {"Jupiter", 0.25}, {"Saturn", 0.6}, {"Uranus", 1.2},   {"Neptune", 0.8},  {"Pluto", 0.7},
    };
    // The star tolerance depends on the station: 0.02 degrees at J2000, where the table needs no
    // precession, and 0.42 degrees for the 2026 station.
    const double starTolerance[] = {0.02, 0.42};
    for (size_t s = 0; s < stations.size(); ++s) {
        SCOPED_TRACE(stations[s].arguments);
        ASSERT_EQ(run("--mode sky --list --output - " + stations[s].arguments), 0) << err_;
        std::istringstream listed(out_);
        std::vector<std::string> got;
        while (std::getline(listed, line)) got.push_back(line);
        ASSERT_EQ(got.size(), stations[s].lines.size());
        // 68 lines in all: the ten bodies of bodyTolerance first, then 58 stars.
        ASSERT_EQ(got.size(), 68u);
        for (size_t k = 0; k < got.size(); ++k) {
            std::istringstream a(got[k]), b(stations[s].lines[k]);
            std::string nameA, nameB, azText, elText;
            double az2 = 0.0, el2 = 0.0;
            a >> nameA >> azText >> elText;
            b >> nameB >> az2 >> el2;
            EXPECT_EQ(nameA, nameB);
            // At least 3 decimals.
            EXPECT_GE(azText.size() - azText.find('.') - 1, 3u) << got[k];
            EXPECT_GE(elText.size() - elText.find('.') - 1, 3u) << got[k];
            // The first ten lines are bodies, looked up by name; every line after them is a star.
            const double tolerance = k < 10 ? bodyTolerance.at(nameA) : starTolerance[s];
            EXPECT_LT(separation(std::stod(azText), std::stod(elText), az2, el2), tolerance) << got[k];
        }
    }
}

}  // namespace
}  // namespace quelvor
