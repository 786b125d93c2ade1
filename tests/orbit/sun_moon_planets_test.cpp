#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "orbit/sun_moon_planets.h"

namespace quelvor {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// Angle between two directions given as right ascension and declination, degrees.
double separation(double ra1, double dec1, double ra2, double dec2) {
    const double c = std::sin(dec1 * kDeg) * std::sin(dec2 * kDeg) +
                     std::cos(dec1 * kDeg) * std::cos(dec2 * kDeg) * std::cos((ra1 - ra2) * kDeg);
    return std::acos(std::fmin(1.0, c)) / kDeg;
}

// Geocentric places referred to the mean equator and equinox of date, without aberration
// or nutation, computed with PyEphem 4.1.4 (libastro: VSOP87 planets, ELP2000 Moon,
// arcsecond accuracy) as its astrometric place with the epoch set to the date. The same
// program reproduces the apparent places of the worked examples below to 2 arcseconds.
// Columns: Moon, then bodies 1 to 9 (Mercury, Venus, Sun, Mars, Jupiter, Saturn, Uranus,
// Neptune, Pluto), each {right ascension, declination} in degrees; dates from 1899
// December 31 to 2039 July.
struct AlmanacRow {
    double julianDate;
    double place[10][2];
};
const AlmanacRow kAlmanac[] = {
    {2415020.0, {{264.8887, -22.9072}, {257.4603, -21.7499}, {308.5655, -20.4708}, {280.4943, -23.1014}, {284.7488, -23.6867}, {239.0756, -19.5811}, {267.4682, -22.4236}, {248.4887, -21.9151}, {84.8444, 22.0670}, {75.0835, 12.9140}}},
    {2433282.5, {{58.4533, 24.1507}, {301.8876, -21.4679}, {319.2398, -15.1482}, {280.8918, -23.0680}, {183.0280, 1.4259}, {309.0542, -19.2157}, {171.0823, 6.0283}, {92.9244, 23.6875}, {196.5288, -5.3117}, {142.9613, 23.2937}}},
    {2444240.5, {{96.6058, 19.1523}, {269.4456, -24.1284}, {315.6373, -18.7420}, {281.6827, -23.0074}, {166.6217, 9.1586}, {162.1338, 8.8010}, {178.1071, 3.1814}, {231.8010, -18.5278}, {260.2672, -21.7964}, {206.3302, 7.3965}}},
    {2448702.0, {{199.8422, -13.5224}, {8.2786, 7.3779}, {340.1536, -9.7021}, {0.1224, 0.0528}, {326.8327, -14.5875}, {159.3501, 10.1765}, {317.5608, -17.0296}, {289.0953, -22.6729}, {290.1330, -21.4078}, {234.1740, -3.8142}}},
    {2448908.5, {{30.6959, 16.5506}, {215.4406, -15.5541}, {229.1934, -18.8684}, {198.3799, -7.7846}, {107.1500, 23.1859}, {180.9037, 0.7897}, {314.5867, -18.2433}, {285.4793, -23.1002}, {287.5240, -21.7504}, {232.8368, -4.4337}}},
    {2451545.0, {{222.4557, -10.9029}, {272.0852, -24.4204}, {239.9012, -18.4519}, {281.2890, -23.0332}, {330.5247, -13.1805}, {23.8699, 8.5959}, {38.7660, 12.6163}, {317.4839, -17.0188}, {305.4429, -19.2124}, {251.4272, -11.3962}}},
    {2455000.5, {{18.2500, 13.2932}, {62.8466, 18.0715}, {40.0105, 12.7201}, {86.6309, 23.4020}, {40.4765, 14.8667}, {329.5188, -13.3329}, {167.7177, 7.5273}, {357.1337, -2.0729}, {328.7421, -13.1026}, {272.2050, -17.6523}}},
    {2460000.5, {{36.1875, 14.6190}, {323.2346, -16.6334}, {5.6081, 1.5088}, {337.8887, -9.2673}, {76.2250, 25.2972}, {10.5400, 3.3195}, {331.3448, -13.0971}, {43.0524, 16.1366}, {355.3357, -3.2918}, {302.0744, -22.5628}}},
    {2466000.5, {{245.9946, -20.3743}, {111.1665, 18.9324}, {141.6532, 8.9040}, {130.1121, 18.3402}, {57.7255, 19.1374}, {156.6972, 10.7541}, {177.1564, 3.5576}, {121.9025, 20.7328}, {31.9835, 11.0801}, {330.7744, -22.5539}}},
};

// Largest separation measured from the table, per column, with some room: the Moon and
// the inner planets to hundredths of a degree; Jupiter and Saturn carry the great
// inequality (up to 0.2 and 0.5 degrees) and Uranus, Neptune and Pluto the drift of their
// mean elements away from 1900 (up to 1.0, 0.6 and 0.5 degrees) that these orbits omit.
const double kTolerance[10] = {0.04, 0.015, 0.05, 0.01, 0.02, 0.25, 0.6, 1.1, 0.7, 0.6};

TEST(SunMoonAlmanac, MoonAndPlanetsAgreeWithTheReferencePlaces) {
    for (const AlmanacRow& row : kAlmanac) {
        const EquatorialPlace moon = moonPosition(row.julianDate);
        EXPECT_LT(separation(moon.rightAscension / kDeg, moon.declination / kDeg, row.place[0][0], row.place[0][1]),
                  kTolerance[0])
            << "Moon " << row.julianDate;
        for (int32_t body = 1; body <= 9; ++body) {
            const std::optional<EquatorialPlace> place = planetPosition(row.julianDate, body);
            ASSERT_TRUE(place.has_value()) << body;
            const auto [ra, dec] = *place;
            EXPECT_GT(ra, -180.0);
            EXPECT_LE(ra, 180.0);
            EXPECT_LT(separation(ra, dec, row.place[body][0], row.place[body][1]), kTolerance[body])
                << bodyLabel(body) << " " << row.julianDate;
        }
    }
}

TEST(SunMoonAlmanac, SolarTheoryAgreesWithTheReferenceSun) {
    for (const AlmanacRow& row : kAlmanac) {
        const auto [ra, dec] = sunPosition(row.julianDate);
        EXPECT_GE(ra, 0.0);
        EXPECT_LT(ra, 360.0);
        EXPECT_LT(separation(ra, dec, row.place[3][0], row.place[3][1]), 0.006) << row.julianDate;
    }
}

// Apparent places of the worked examples in J. Meeus, Astronomical Algorithms (2nd ed.):
// the Sun on 1992 October 13.0 (example 25.b), the Moon on 1992 April 12.0 (47.a) and Venus
// on 1992 December 20.0 (33.a), dynamical time. Apparent places include aberration and
// nutation (together under 0.01 degree), which these theories leave out.
TEST(SunMoonAlmanac, WorkedExamplesOfThePublishedAlmanacMethods) {
    const EquatorialPlace sun = sunPosition(2448908.5);
    EXPECT_LT(separation(sun.rightAscension, sun.declination, 198.378178, -7.783871), 0.01);
    const EquatorialPlace sunByPlanets = planetPosition(2448908.5, kBodySun).value();
    EXPECT_LT(separation(sunByPlanets.rightAscension, sunByPlanets.declination, 198.378178, -7.783871), 0.01);
    const EquatorialPlace moon = moonPosition(2448724.5);
    EXPECT_LT(separation(moon.rightAscension / kDeg, moon.declination / kDeg, 134.688470, 13.768368), 0.02);
    const EquatorialPlace venus = planetPosition(2448976.5, kBodyVenus).value();
    EXPECT_LT(separation(venus.rightAscension, venus.declination, 316.172728, -18.888012), 0.02);
}

TEST(SunMoonSun, EdgeDates) {
    const EquatorialPlace start = sunPosition(2415020.0);  // 1900 January 0.5
    EXPECT_NEAR(start.rightAscension, 280.5, 0.1);
    EXPECT_NEAR(start.declination, -23.0, 0.15);
    EXPECT_NEAR(sunPosition(2448702.0).declination, 0.0, 0.3);  // March equinox of 1992
}

TEST(SunMoonSun, DirectionIsTheUnitVectorOfThePlace) {
    for (double jd = 2415020.0; jd < 2470000.0; jd += 1234.5) {
        const auto [ra, dec] = sunPosition(jd);
        const std::array<double, 3> d = sunDirection(jd);
        EXPECT_NEAR(d[0], std::cos(dec * kDeg) * std::cos(ra * kDeg), 1e-12);
        EXPECT_NEAR(d[1], std::cos(dec * kDeg) * std::sin(ra * kDeg), 1e-12);
        EXPECT_NEAR(d[2], std::sin(dec * kDeg), 1e-12);
    }
}

TEST(SunMoonSun, PlanetTheoryIndexThreeIsTheSun) {
    for (double jd = 2415020.0; jd < 2470000.0; jd += 977.3) {
        const EquatorialPlace sun = sunPosition(jd);
        const EquatorialPlace planetSun = planetPosition(jd, kBodySun).value();
        EXPECT_LT(separation(sun.rightAscension, sun.declination, planetSun.rightAscension, planetSun.declination),
                  0.01)
            << jd;
    }
}

TEST(SunMoonPlanets, IndexOutsideOneToNineGivesNothing) {
    for (const int32_t index : {kBodyNone, 0, -1, 11}) EXPECT_FALSE(planetPosition(2451545.0, index).has_value()) << index;
}

TEST(SunMoonPlanets, LabelsAreSevenCharacters) {
    EXPECT_EQ(bodyLabel(0), "Moon   ");
    EXPECT_EQ(bodyLabel(kBodyMercury), "Mercury");
    EXPECT_EQ(bodyLabel(kBodySun), "Sun    ");
    EXPECT_EQ(bodyLabel(kBodyPluto), "Pluto  ");
    for (int32_t i = 0; i <= 9; ++i) EXPECT_EQ(bodyLabel(i).size(), 7u);
    EXPECT_TRUE(bodyLabel(10).empty());
}

TEST(SunMoonMoon, RightAscensionStaysInOneTurn) {
    for (double jd = 2400000.0; jd < 2500000.0; jd += 37.77) {
        const auto [ra, dec] = moonPosition(jd);
        ASSERT_GE(ra, 0.0) << jd;
        ASSERT_LT(ra, 2.0 * kPi) << jd;
        ASSERT_LT(std::fabs(dec), 29.0 * kDeg) << jd;
    }
}

TEST(SunMoonAnomaly, TrueAnomalyFromTheEccentricAnomaly) {
    // cos(nu) = (cos E - e) / (1 - e cos E): E = 90 degrees, e = 0.5 gives 120 degrees.
    EXPECT_NEAR(eccToTrueAnomaly(kPi / 2.0, 0.5).value_or(0.0), 120.0 * kDeg, 1e-12);
    EXPECT_NEAR(eccToTrueAnomaly(-kPi / 2.0, 0.5).value_or(0.0), -120.0 * kDeg, 1e-12);
    EXPECT_NEAR(eccToTrueAnomaly(1.0, 0.0).value_or(0.0), 1.0, 1e-15);
    EXPECT_TRUE(eccToTrueAnomaly(1.0, 0.999999));
}

TEST(SunMoonAnomaly, NoAnomalyOutsideTheEllipse) {
    for (const double e : {-0.01, 1.0, 2.5}) EXPECT_FALSE(eccToTrueAnomaly(1.0, e)) << e;
}

struct HorizonCase {
    double raDeg, decDeg, lstDeg, latDeg;
    double azDeg, elDeg;
};

class SunMoonHorizon : public ::testing::TestWithParam<HorizonCase> {};

TEST_P(SunMoonHorizon, ConvertsToAzimuthFromNorthThroughEast) {
    const HorizonCase c = GetParam();
    const auto [az, el] = equatorialToHorizontal(c.raDeg * kDeg, c.decDeg * kDeg, c.lstDeg * kDeg, c.latDeg * kDeg);
    EXPECT_NEAR(el / kDeg, c.elDeg, 1e-9);
    EXPECT_NEAR(std::remainder(az / kDeg - c.azDeg, 360.0), 0.0, 1e-7);
    EXPECT_GT(az, -kPi - 1e-12);
    EXPECT_LE(az, kPi);
}

INSTANTIATE_TEST_SUITE_P(
    Sky, SunMoonHorizon,
    ::testing::Values(
        HorizonCase{10.0, 60.0, 10.0, 40.0, 0.0, 70.0},     // on the meridian north of the zenith
        HorizonCase{10.0, 20.0, 10.0, 40.0, 180.0, 70.0},   // on the meridian south of it
        HorizonCase{0.0, 90.0, 123.0, 51.5, 0.0, 51.5},     // the celestial pole at the latitude
        HorizonCase{100.0, 0.0, 10.0, 0.0, 90.0, 0.0},      // rising due east on the equator
        HorizonCase{100.0, 0.0, 190.0, 0.0, -90.0, 0.0},    // setting due west
        HorizonCase{45.0, 0.0, 45.0, 0.0, 0.0, 90.0},       // zenith
        HorizonCase{200.0, 70.0, 20.0, 30.0, 0.0, 10.0},    // lower culmination under the pole
        // Six hours west, declination and latitude 30 degrees: the star is at
        // (east, north, up) = (-cos 30, sin 30 cos 30, sin^2 30), so north of west.
        HorizonCase{0.0, 30.0, 90.0, 30.0, -63.43494882292201, 14.477512185929923}));

TEST(SunMoonStars, ScaleByTruncatedMagnitude) {
    struct Case {
        float magnitude;
        double scale;
    };
    for (const Case c : {Case{-0.5f, 0.5}, Case{3.9f, 0.125}, Case{4.0f, 0.0}, Case{-4.0f, 1.0}, Case{-9.0f, 1.0},
                         Case{-3.7f, 0.875}, Case{-2.0f, 0.75}, Case{-1.2f, 0.625}, Case{0.0f, 0.5},
                         Case{1.99f, 0.375}, Case{2.0f, 0.25}, Case{6.5f, 0.0}, Case{NAN, 0.0}, Case{1e30f, 0.0}}) {
        EXPECT_EQ(starScale(c.magnitude), c.scale) << c.magnitude;
    }
}

}  // namespace
}  // namespace quelvor
