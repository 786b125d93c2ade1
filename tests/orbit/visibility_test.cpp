#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "orbit/observer_geometry.h"
#include "orbit/sun_moon_planets.h"
#include "orbit/time_calendar.h"
#include "orbit/visibility.h"

namespace quelvor {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

struct Vec {
    double x, y, z;
};
Vec unit(Vec v) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Around the March equinox of 2024, in the evening over the Atlantic.
class VisibilityScene : public ::testing::Test {
protected:
    void SetUp() override {
        CURRENT_TIME_FROM_JULDAT(2460390.3, 0, now);
        double ra = 0.0, dec = 0.0;
        SUN_POSITION(now.julianDate, ra, dec);
        sun = {std::cos(dec * kDeg) * std::cos(ra * kDeg), std::cos(dec * kDeg) * std::sin(ra * kDeg), std::sin(dec * kDeg)};
        sunRa = ra;
        sunDec = dec;
    }

    // A station on the equator (where geodetic and geocentric latitude agree) whose Sun
    // stands at the given elevation in the evening: cos(hour angle) = sin(elevation) / cos(dec).
    TrackingStation stationWithSunAt(double elevationDeg) const {
        const double hourAngle = std::acos(std::sin(elevationDeg * kDeg) / std::cos(sunDec * kDeg)) / kDeg;
        TrackingStation st;
        st.latitude = 0.0;
        st.longitudeEast = std::fmod(sunRa + hourAngle - now.gmst / kDeg + 720.0, 360.0);
        st.altitude = 0.0;
        SET_STATION_RADIUS(st);
        return st;
    }

    // A satellite r km from the Earth's centre at psi degrees from the Sun's direction.
    SatelliteState satelliteAt(double psiDeg, double radiusKm, double elevationDeg = 30.0) const {
        const Vec side = unit(cross(sun, {0.0, 0.0, 1.0}));
        const double c = std::cos(psiDeg * kDeg), s = std::sin(psiDeg * kDeg);
        SatelliteState st;
        st.positionKm[0] = radiusKm * (c * sun.x + s * side.x);
        st.positionKm[1] = radiusKm * (c * sun.y + s * side.y);
        st.positionKm[2] = radiusKm * (c * sun.z + s * side.z);
        st.elevation = elevationDeg;
        return st;
    }

    CurrentTime now;
    Vec sun{};
    double sunRa = 0.0, sunDec = 0.0;
};

TEST(VisibilityLineOfSight, HorizonIsIncluded) {
    EXPECT_EQ(LINE_OF_SIGHT(-0.1), 0);
    EXPECT_EQ(LINE_OF_SIGHT(-1e-9), 0);
    EXPECT_EQ(LINE_OF_SIGHT(0.0), 1);
    EXPECT_EQ(LINE_OF_SIGHT(89.0), 1);
}

TEST_F(VisibilityScene, BelowTheHorizonIsInvisibleInEveryMode) {
    const TrackingStation dark = stationWithSunAt(-30.0);
    SatelliteState sat = satelliteAt(10.0, 7000.0, -0.1);
    // Sunlit over a dark station, so only the horizon keeps it from being seen.
    ASSERT_EQ(OPTICAL_VISIBILITY(sat, dark, now, -12.0), 1);
    for (const int32_t mode : {kVisibilityLineOfSight, kVisibilityOptical, kVisibilityHam}) {
        EXPECT_EQ(STEP_VISIBILITY(mode, sat, dark, now, -12.0), 0) << mode;
    }
    sat.elevation = 0.1;
    for (const int32_t mode : {kVisibilityLineOfSight, kVisibilityOptical, kVisibilityHam}) {
        EXPECT_EQ(STEP_VISIBILITY(mode, sat, dark, now, -12.0), 1) << mode;
    }
}

TEST_F(VisibilityScene, StationSkyMustBeDarkerThanTheTwilightSetting) {
    const SatelliteState sunlit = satelliteAt(0.0, 7000.0);
    const TrackingStation dusk = stationWithSunAt(-11.0);
    EXPECT_EQ(OPTICAL_VISIBILITY(sunlit, dusk, now, -12.0), 0);
    EXPECT_EQ(STEP_VISIBILITY(kVisibilityOptical, sunlit, dusk, now, -12.0), 0);
    EXPECT_EQ(OPTICAL_VISIBILITY(satelliteAt(60.0, 26000.0), dusk, now, -12.0), 0);
    EXPECT_EQ(OPTICAL_VISIBILITY(sunlit, dusk, now, -10.0), 1);
    // Line of sight does not care about the sky.
    EXPECT_EQ(STEP_VISIBILITY(kVisibilityLineOfSight, sunlit, dusk, now, -12.0), 1);

    EXPECT_EQ(OPTICAL_VISIBILITY(sunlit, stationWithSunAt(-13.0), now, -12.0), 1);
    EXPECT_EQ(OPTICAL_VISIBILITY(sunlit, stationWithSunAt(5.0), now, -12.0), 0);
}

struct ShadowCase {
    double psiDeg, radiusKm;
};

class VisibilityShadow : public VisibilityScene, public ::testing::WithParamInterface<ShadowCase> {};

// Sunlit unless behind the Earth inside its shadow cylinder: psi over 90 degrees and a
// distance from the Sun-Earth line r sin(psi) under the Earth's radius.
TEST_P(VisibilityShadow, FollowsTheEarthsShadowCylinder) {
    const ShadowCase c = GetParam();
    const TrackingStation dark = stationWithSunAt(-30.0);
    const bool inShadow = c.psiDeg > 90.0 && c.radiusKm * std::sin(c.psiDeg * kDeg) < 6378.135;
    EXPECT_EQ(OPTICAL_VISIBILITY(satelliteAt(c.psiDeg, c.radiusKm), dark, now, -12.0), inShadow ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, VisibilityShadow,
                         ::testing::Values(ShadowCase{180.0, 7000.0},   // opposite the Sun: shadow
                                           ShadowCase{180.0, 20000.0},  // still inside the cylinder
                                           ShadowCase{175.0, 42164.0},  // geostationary eclipse
                                           ShadowCase{120.0, 7000.0}, ShadowCase{100.0, 7000.0},
                                           ShadowCase{160.0, 20000.0}, ShadowCase{89.0, 7000.0},
                                           ShadowCase{89.0, 400000.0}, ShadowCase{0.0, 6600.0},
                                           ShadowCase{150.0, 12000.0}));

TEST_F(VisibilityScene, SatelliteWithoutAPositionIsNotVisible) {
    const SatelliteState nowhere;
    EXPECT_EQ(OPTICAL_VISIBILITY(nowhere, stationWithSunAt(-30.0), now, -12.0), 0);
}

// --- Doppler ---------------------------------------------------------------------------------

class VisibilityDoppler : public ::testing::Test {
protected:
    void SetUp() override {
        CURRENT_TIME_FROM_JULDAT(2460390.3, 0, now);
        station.latitude = 34.7317;
        station.longitudeEast = 273.4033;
        SET_STATION_RADIUS(station);
        const double theta = now.gmst + station.longitudeEast * kDeg, phi = station.latitude * kDeg;
        toward = {std::cos(theta) * std::cos(phi), std::sin(theta) * std::cos(phi), std::sin(phi)};
        across = unit(cross(toward, {0.0, 0.0, 1.0}));
    }
    SatelliteState moving(Vec direction, double speedMS) const {
        SatelliteState s;
        s.velocityKmS[0] = direction.x * speedMS / 1000.0;
        s.velocityKmS[1] = direction.y * speedMS / 1000.0;
        s.velocityKmS[2] = direction.z * speedMS / 1000.0;
        return s;
    }
    CurrentTime now;
    TrackingStation station;
    Vec toward{}, across{};  // along and across the station vector of the shift
};

TEST_F(VisibilityDoppler, ZeroFrequencyOrStationSpeedGivesNoShift) {
    SatelliteState s = moving(toward, 7500.0);
    EXPECT_EQ(DOPPLER_SHIFT(s, station, now, 0.0), 0.0);
    for (const Vec d : {toward, across, unit({1.0, 2.0, 3.0}), unit({-0.3, 0.1, -0.9})}) {
        s = moving(d, 464.51);
        EXPECT_NEAR(DOPPLER_SHIFT(s, station, now, 145.8e6), 0.0, 1e-9);
    }
    s = moving({0.46451, 0.0, 0.0}, 1000.0);
    EXPECT_NEAR(DOPPLER_SHIFT(s, station, now, 437.0e6), 0.0, 1e-9);
}

TEST_F(VisibilityDoppler, ShiftScalesWithSpeedAndDirection) {
    // 7500 m/s along the station vector: (7500 - 464.51) / 3e8 of 145.8 MHz = 3419.3 Hz.
    const double full = (7500.0 - 464.51) / 3.0e8 * 145.8e6;
    SatelliteState s = moving(toward, 7500.0);
    EXPECT_NEAR(DOPPLER_SHIFT(s, station, now, 145.8e6), full, 1e-6);
    EXPECT_EQ(s.dopplerShiftHz, DOPPLER_SHIFT(s, station, now, 145.8e6));
    s = moving({-toward.x, -toward.y, -toward.z}, 7500.0);
    EXPECT_NEAR(DOPPLER_SHIFT(s, station, now, 145.8e6), -full, 1e-6);
    s = moving(across, 7500.0);
    EXPECT_NEAR(DOPPLER_SHIFT(s, station, now, 145.8e6), 0.0, 1e-6);
    const Vec sixty = unit({0.5 * toward.x + std::sqrt(0.75) * across.x, 0.5 * toward.y + std::sqrt(0.75) * across.y,
                            0.5 * toward.z + std::sqrt(0.75) * across.z});
    s = moving(sixty, 7500.0);
    EXPECT_NEAR(DOPPLER_SHIFT(s, station, now, 145.8e6), full / 2.0, 1e-6);
}

TEST_F(VisibilityDoppler, SatelliteAtRestGivesNoShiftRatherThanNaN) {
    SatelliteState s;
    EXPECT_EQ(DOPPLER_SHIFT(s, station, now, 145.8e6), 0.0);
    EXPECT_EQ(s.dopplerShiftHz, 0.0);
}

}  // namespace
}  // namespace quelvor
