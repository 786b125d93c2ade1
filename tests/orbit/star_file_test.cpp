/*
 * Checks the star file reader with fixed-column lines fed from strings and with real files on
 * disk. Each text goes through readStars on an input stream. The test reads back right ascension
 * and declination in radians, and the magnitude as a float. A refused line stops the reading but
 * keeps the stars already read. Further tests cover the cap at kMaxUserStars, how magnitudes map
 * through starScale, missing and padded file names, and whether the bundled sample file matches
 * the built-in navigation star table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/star_catalogue.h"
#include "orbit/star_file.h"
#include "orbit/sun_moon_planets.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

// Every degree check below converts the stored radians back through this factor, so expected
// values are written in the file's degrees.
constexpr double kFileDegreesPerRadian = 57.29578;  // the file's own conversion

std::vector<UserStar> readText(const std::string& text) {
    std::istringstream in(text);
    return readStars(in);
}

// A line of the file from its fields, columns as the format has them.
std::string starLine(const char* ra, const char* dec, const char* magnitude) {
    // No padding is added, so callers pass exactly five, five and four characters: 7 + 5 + 5 + 1 +
    // 4 puts the magnitude's last character in column 22.
    return std::string("STAR   ") + ra + dec + " " + magnitude;
}

const std::string kGoodLine = starLine("12000", "+4500", "2.00");

struct LineCase {
    const char* what;
    std::string line;
    bool accepted;
    double raDeg = 0.0, decDeg = 0.0, magnitude = 0.0;
};

// Each line alone, followed by a good line: an accepted line gives two stars, a refused
// one ends the reading so that the good line after it is never read.
TEST(StarFile, LinesAreReadByTheirColumnsOrEndTheReading) {
    // The cases show the fields. Right ascension is hours, minutes and a last digit counted in
    // seconds, so Sirius "06459" is (6 + 45/60 + 9/3600) * 15 = 101.2875 degrees. Declination is a
    // sign, two digits of degrees and two of minutes. A magnitude without a point has two implied
    // decimals, so "-146" is -1.46. Refused cases leave the expected values at zero.
    const std::vector<LineCase> cases = {
        {"Sirius", starLine("06459", "-1643", "-146"), true, 101.2875, -(16 + 43 / 60.0), -1.46},
        {"-00 with 30' is north of the equator", starLine("00000", "-0030", "1.00"), true, 0.0, 0.5, 1.0},
        {"+00 with 30'", starLine("00000", "+0030", "1.00"), true, 0.0, 0.5, 1.0},
        {"-01 with 30'", starLine("00000", "-0130", "1.00"), true, 0.0, -1.5, 1.0},
        {"unsigned degrees", starLine("00000", " 1230", "1.00"), true, 0.0, 12.5, 1.0},
        {"implied decimals", starLine("00000", "+0000", "  49"), true, 0.0, 0.0, 0.49},
        {"point and one decimal", starLine("00000", "+0000", "4.9 "), true, 0.0, 0.0, 4.9},
        {"point first", starLine("00000", "+0000", "-.05"), true, 0.0, 0.0, -0.05},
        {"blank fields", "STAR   06   ", true, 90.0, 0.0, 0.0},
        {"blank line", "", true, 0.0, 0.0, 0.0},
        {"DOS line end", "STAR   06\r", true, 90.0, 0.0, 0.0},
        {"text beyond column 22 ignored", starLine("01000", "+1000", "3.00") + "  HIP 12345", true, 15.0, 10.0, 3.0},
        {"last second of a day", starLine("23599", "+0000", "1.00"), true, (23 + 59 / 60.0 + 9 / 3600.0) * 15, 0.0, 1.0},
        {"89 59 is short of the pole", starLine("00000", "+8959", "1.00"), true, 0.0, 89 + 59 / 60.0, 1.0},
        {"24 h 00 m is a full circle", starLine("24000", "+0000", "1.00"), false},
        {"25 h", starLine("25000", "+0000", "1.00"), false},
        {"the north pole", starLine("00000", "+9000", "1.00"), false},
        {"the south pole", starLine("00000", "-9000", "1.00"), false},
        {"89 60 is the pole", starLine("00000", "+8960", "1.00"), false},
        {"letter in the hours", starLine("0x000", "+0000", "1.00"), false},
        {"sign in the hours", starLine("-1000", "+0000", "1.00"), false},
        {"sign alone for degrees", starLine("00000", " - 00", "1.00"), false},
        {"two points in the magnitude", starLine("00000", "+0000", "1.2."), false},
        {"letter in the magnitude", starLine("00000", "+0000", "1a  "), false},
        {"sign alone for the magnitude", starLine("00000", "+0000", "  - "), false},
        {"tab in the minutes", "STAR   06\t0", false},
        {"blank inside a number", starLine("00000", "+0000", "1 25"), false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<UserStar> stars = readText(c.line + "\n" + kGoodLine + "\n");
        if (!c.accepted) {
            EXPECT_TRUE(stars.empty());
            continue;
        }
        ASSERT_EQ(stars.size(), 2u);
        EXPECT_NEAR(stars[0].rightAscension * kFileDegreesPerRadian, c.raDeg, 1e-4);
        EXPECT_NEAR(stars[0].declination * kFileDegreesPerRadian, c.decDeg, 1e-4);
        // Magnitudes are kept as float, so the expected double is narrowed before the float
        // comparison.
        EXPECT_FLOAT_EQ(stars[0].magnitude, static_cast<float>(c.magnitude));
        // Every accepted right ascension, including "23599", must lie in [0, 2*pi); the 24 h line
        // is expected to be refused, not wrapped.
        EXPECT_GE(stars[0].rightAscension, 0.0f);
        EXPECT_LT(stars[0].rightAscension, 2.0 * std::numbers::pi);
    }
}

TEST(StarFile, ARefusedLineKeepsTheStarsBeforeIt) {
    // Two good lines, a refused 24 h line, then a good line that is never reached: two stars.
    const std::string text = kGoodLine + "\n" + starLine("01000", "+0000", "1.00") + "\n" +
                             starLine("24000", "+0000", "1.00") + "\n" + kGoodLine + "\n";
    EXPECT_EQ(readText(text).size(), 2u);
    // The letter in the hours stops the reading after the first line, so the last line is not read
    // even though it lacks a line end.
    EXPECT_EQ(readText(kGoodLine + "\n" + starLine("0x000", "+0000", "1.00") + "\n" + kGoodLine).size(), 1u);
    // The last line needs no line end.
    EXPECT_EQ(readText(kGoodLine + "\n" + kGoodLine).size(), 2u);
}

TEST(StarFile, MagnitudesReadGiveTheDiscSizes) {
    const std::vector<UserStar> stars =
        readText(starLine("06459", "-1643", "-146") + "\n" + starLine("00000", "+0000", "4.90") + "\n");
    ASSERT_EQ(stars.size(), 2u);
    EXPECT_EQ(starScale(stars[0].magnitude), 0.625);  // -1.46 counts as -1
    // 4.90 counts as magnitude 4, which starScale maps to zero size.
    EXPECT_EQ(starScale(stars[1].magnitude), 0.0);    // a point
}

TEST(StarFile, ReadsAtMost1800Stars) {
    std::string text;
    // Five lines beyond the cap show that the reader stops at kMaxUserStars instead of refusing
    // the whole text.
    for (int k = 0; k < kMaxUserStars + 5; ++k) {
        char field[8];
        // Hours k / 60 % 24 and minutes k % 60 stay in range, so no line is refused; k = 61 gives
        // "01010", 1 h 01 min. The buffer holds the five digits and the zero byte.
        std::snprintf(field, sizeof field, "%02d%02d0", k / 60 % 24, k % 60);
        text += starLine(field, "+1000", "3.00") + "\n";
    }
    const std::vector<UserStar> stars = readText(text);
    ASSERT_EQ(stars.size(), static_cast<size_t>(kMaxUserStars));
    const int last = kMaxUserStars - 1;
    // The last star kept comes from line kMaxUserStars - 1, so the first lines are kept and the
    // extra ones dropped.
    EXPECT_NEAR(stars.back().rightAscension * kFileDegreesPerRadian, (last / 60 % 24 + last % 60 / 60.0) * 15.0, 1e-4);
}

TEST(StarFile, MissingOrUnnamedFilesGiveNoStars) {
    const auto dir = testing::freshTestDirectory("star_file");
    // An absent file, an empty name and an all-blank name each give an empty list.
    EXPECT_TRUE(readStarFile((dir / "NOSUCH.DAT").string()).empty());
    EXPECT_TRUE(readStarFile("").empty());
    EXPECT_TRUE(readStarFile("            ").empty());
    std::ofstream(dir / "STARS.DAT") << kGoodLine << "\n" << kGoodLine << "\n";
    // A name from a fixed-size field: padded with blanks and ended by a zero byte.
    const std::string padded = (dir / "STARS.DAT").string() + "   " + std::string(1, '\0') + "junk";
    // Two stars come back, so the name is cut at the zero byte and its trailing blanks dropped
    // before the file is opened.
    EXPECT_EQ(readStarFile(padded).size(), 2u);
}

// Angle between two directions, degrees.
double separation(double ra1, double dec1, double ra2, double dec2) {
    const double d = std::numbers::pi / 180.0;
    // Spherical law of cosines; fmin stops rounding from pushing the cosine above 1 for equal
    // directions, where acos would return NaN.
    const double c = std::sin(dec1 * d) * std::sin(dec2 * d) + std::cos(dec1 * d) * std::cos(dec2 * d) * std::cos((ra1 - ra2) * d);
    return std::acos(std::fmin(1.0, c)) / d;
}

// The sample file, made from another catalogue, holds every navigation star where the
// built-in table has it: within the file's resolution (25.5 s of right ascension, half an
// arc-minute of declination) and the two catalogues' differences.
TEST(StarFile, TheSampleFileHoldsTheNavigationStars) {
    const std::vector<UserStar> stars = readStarFile(QUELVOR_SOURCE_DATA_DIR "/STARS.DAT");
    // The sample's exact star count, so a changed file or a reader that stops early fails here.
    ASSERT_EQ(stars.size(), 1614u);
    EXPECT_FLOAT_EQ(stars.front().magnitude, -1.44f);  // Sirius comes first, brightest first
    // Magnitudes never decrease along the file; k in the message names the first pair out of
    // order.
    for (size_t k = 1; k < stars.size(); ++k) ASSERT_GE(stars[k].magnitude, stars[k - 1].magnitude) << k;

    // Each navigation star is matched by brute force with its nearest file star. The search starts
    // from 180 degrees, the largest separation possible.
    for (const NavigationStar& nav : navigationStars()) {
        double best = 180.0;
        const UserStar* nearest = nullptr;
        for (const UserStar& star : stars) {
            const double s = separation(star.rightAscension * kFileDegreesPerRadian, star.declination * kFileDegreesPerRadian,
                                        nav.rightAscensionDeg, nav.declinationDeg);
            if (s < best) {
                best = s;
                nearest = &star;
            }
        }
        ASSERT_NE(nearest, nullptr);
        // 0.12 degrees covers the file's resolution plus the positional differences between the
        // catalogues.
        EXPECT_LT(best, 0.12) << nav.name;
        // Two pairs have other magnitudes in the two catalogues (the pair's and one star's).
        const std::string_view name = withoutPadding(nav.name);
        if (name != "Rigil Kentaurus" && name != "ACrux") {
            // All other navigation stars must agree in magnitude within 0.11.
            EXPECT_NEAR(nearest->magnitude, nav.magnitude, 0.11) << name;
        }
    }
}

}  // namespace
}  // namespace quelvor
