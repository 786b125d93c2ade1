#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "orbit/sky_positions.h"
#include "orbit/star_catalogue.h"
#include "orbit/sun_moon_planets.h"

namespace quelvor {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// Angle between two places of the sky, degrees; azimuths near the zenith crowd together,
// so places are compared by it rather than azimuth by azimuth.
double separation(const SkyPlace& a, const SkyPlace& b) {
    const double c = std::sin(a.elevation * kDeg) * std::sin(b.elevation * kDeg) +
                     std::cos(a.elevation * kDeg) * std::cos(b.elevation * kDeg) * std::cos((a.azimuth - b.azimuth) * kDeg);
    return std::acos(std::fmin(1.0, c)) / kDeg;
}

TEST(SkyTables, BodiesAreLabelledAsThePlanetaryTheoryNamesThem) {
    ASSERT_EQ(skyBodies().size(), 10u);
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_EQ(skyBodies()[k].bodyIndex, static_cast<int32_t>(k + 1));
        EXPECT_EQ(skyBodies()[k].label, bodyLabel(skyBodies()[k].bodyIndex));
    }
    EXPECT_EQ(skyBodies()[9].bodyIndex, 0);
    EXPECT_EQ(skyBodies()[9].label, "Moon");
    // Pluto borrows Neptune's disc; only the Sun and the Moon are widened.
    EXPECT_EQ(skyBodies()[kBodyPluto - 1].halfSize, skyBodies()[kBodyNeptune - 1].halfSize);
    for (const SkyBody& body : skyBodies())
        EXPECT_EQ(body.extraHalfWidth > 0.0, body.bodyIndex == kBodySun || body.bodyIndex == 0) << body.label;
}

struct SiderealCase {
    double longitudeEast, gmst, expected;
};

TEST(SkyPositions, LocalSiderealTimeAddsTheEastLongitude) {
    const std::vector<SiderealCase> cases = {
        {0.0, 1.0, 1.0},
        {90.0, 1.0, 1.0 + kPi / 2},
        {273.4033, 0.0, 273.4033 * kDeg},
        {273.4033, 2.0, 2.0 + 273.4033 * kDeg - 2 * kPi},
        {360.0, 0.5, 0.5},
        {180.0, 2 * kPi - 0.1, kPi - 0.1},
    };
    for (const SiderealCase& c : cases) {
        TrackingStation station;
        station.longitudeEast = c.longitudeEast;
        CurrentTime now;
        now.gmst = c.gmst;
        const double lst = localSiderealTime(station, now);
        EXPECT_NEAR(lst, c.expected, 1e-12) << c.longitudeEast << " " << c.gmst;
        EXPECT_GE(lst, 0.0);
        EXPECT_LT(lst, 2 * kPi);
    }
}

TEST(SkyPositions, AzimuthsRunFromNorthThroughEastWithinACircle) {
    const double latitude = 40.0 * kDeg;
    // Six hours west of the meridian on the equator: due west, not -90.
    const SkyPlace west = skyPlace(0.0, 0.0, kPi / 2, latitude);
    EXPECT_NEAR(west.azimuth, 270.0, 1e-9);
    EXPECT_NEAR(west.elevation, 0.0, 1e-9);
    const SkyPlace east = skyPlace(kPi / 2, 0.0, 0.0, latitude);
    EXPECT_NEAR(east.azimuth, 90.0, 1e-9);
    // The pole stands at the latitude's height in the north; the meridian's equator point
    // in the south at the colatitude.
    EXPECT_NEAR(skyPlace(1.0, kPi / 2, 3.0, latitude).elevation, 40.0, 1e-9);
    const SkyPlace south = skyPlace(2.0, 0.0, 2.0, latitude);
    EXPECT_NEAR(south.azimuth, 180.0, 1e-9);
    EXPECT_NEAR(south.elevation, 50.0, 1e-9);
}

// The reference file: per station a line "station LAT LONEAST JD", then NAME AZ EL lines.
struct ReferenceCase {
    TrackingStation station;
    double julianDate = 0.0;
    std::vector<std::pair<std::string, SkyPlace>> bodies;
};

std::vector<ReferenceCase> readReference() {
    std::ifstream in(QUELVOR_TEST_DATA_DIR "/sky_reference.txt");
    std::vector<ReferenceCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (name == "station") {
            cases.emplace_back();
            fields >> cases.back().station.latitude >> cases.back().station.longitudeEast >> cases.back().julianDate;
        } else if (!cases.empty()) {
            SkyPlace place;
            fields >> place.azimuth >> place.elevation;
            std::replace(name.begin(), name.end(), '_', ' ');
            cases.back().bodies.emplace_back(name, place);
        }
    }
    return cases;
}

// Against PyEphem (tools/make_sky_reference.py): the apparent places of date, the Moon's
// geocentric. What separates them is what the sky's own theories leave out: for the Sun
// and the Moon their series (hundredths of a degree), for the outer planets the drift of
// the mean elements (up to a degree), for the stars the precession since 2000 that the
// table does not carry (none at the first instant, 0.38 degrees 27 years on).
TEST(SkyPositions, AgreeWithAnIndependentEphemeris) {
    const std::map<std::string, double> bodyTolerance = {
        {"Sun", 0.02},     {"Moon", 0.05},   {"Mercury", 0.03}, {"Venus", 0.03},   {"Mars", 0.03},
        {"Jupiter", 0.25}, {"Saturn", 0.6},  {"Uranus", 1.2},   {"Neptune", 0.8},  {"Pluto", 0.7},
    };
    // 26.95 years of precession are 0.377 degrees; aberration, nutation and the largest
    // proper motion (Rigil Kentaurus) add up to 0.04 more.
    const std::vector<double> starTolerance = {0.02, 0.42};
    const std::vector<ReferenceCase> cases = readReference();
    ASSERT_EQ(cases.size(), starTolerance.size());
    for (size_t c = 0; c < cases.size(); ++c) {
        const ReferenceCase& reference = cases[c];
        const CurrentTime now = currentTimeFromJuldat(reference.julianDate, 0);
        const std::vector<SkyObject> objects = skyObjects(reference.station, now);
        ASSERT_EQ(objects.size(), reference.bodies.size());
        ASSERT_EQ(objects.size(), 10u + kNavigationStarCount);
        for (size_t k = 0; k < objects.size(); ++k) {
            const auto& [name, expected] = reference.bodies[k];
            EXPECT_EQ(objects[k].name, name);
            EXPECT_GE(objects[k].place.azimuth, 0.0);
            EXPECT_LT(objects[k].place.azimuth, 360.0);
            const double tolerance = k < 10 ? bodyTolerance.at(name) : starTolerance[c];
            EXPECT_LT(separation(objects[k].place, expected), tolerance)
                << name << " at " << reference.julianDate << ": " << objects[k].place.azimuth << " "
                << objects[k].place.elevation << " against " << expected.azimuth << " " << expected.elevation;
        }
    }
}

TEST(SkyPositions, StarsCarryTheirDiscSizes) {
    const CurrentTime now = currentTimeFromJuldat(2451545.0, 0);
    const std::vector<SkyObject> objects = skyObjects(TrackingStation{}, now);
    const auto find = [&](std::string_view name) {
        return *std::find_if(objects.begin(), objects.end(), [&](const SkyObject& o) { return o.name == name; });
    };
    EXPECT_EQ(find("Sirius").halfSize, 0.625);
    EXPECT_EQ(find("Acamar").halfSize, 0.25);
    EXPECT_EQ(find("Sun").halfSize, 2.3);
    EXPECT_EQ(find("Sun").extraHalfWidth, 1.25);
    EXPECT_EQ(find("Diphda/Deneb Kaito").name, "Diphda/Deneb Kaito");
}

}  // namespace
}  // namespace quelvor
