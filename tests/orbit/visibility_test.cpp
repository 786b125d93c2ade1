#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"
#include "orbit/tracked_satellite.h"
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
        now = currentTimeFromJuldat(2460390.3, 0);
        const auto [ra, dec] = sunPosition(now.julianDate);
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
        setStationRadius(st);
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

    bool optical(const SatelliteState& sat, const TrackingStation& station, double twilightDeg) const {
        return opticalVisibility(sat, station, stationFrame(station, now.gmst), sunDirection(now.julianDate),
                                 twilightDeg);
    }
    bool visibleAtStep(Visibility mode, const SatelliteState& sat, const TrackingStation& station,
                       double twilightDeg) const {
        InstantGeometry geometry;
        return stepVisibility(mode, sat, station, now, twilightDeg, geometry);
    }

    CurrentTime now;
    Vec sun{};
    double sunRa = 0.0, sunDec = 0.0;
};

TEST(VisibilityLineOfSight, HorizonIsIncluded) {
    EXPECT_EQ(lineOfSight(-0.1), false);
    EXPECT_EQ(lineOfSight(-1e-9), false);
    EXPECT_EQ(lineOfSight(0.0), true);
    EXPECT_EQ(lineOfSight(89.0), true);
}

TEST_F(VisibilityScene, BelowTheHorizonIsInvisibleInEveryMode) {
    const TrackingStation dark = stationWithSunAt(-30.0);
    SatelliteState sat = satelliteAt(10.0, 7000.0, -0.1);
    // Sunlit over a dark station, so only the horizon keeps it from being seen.
    ASSERT_EQ(optical(sat, dark, -12.0), true);
    for (const Visibility mode : {Visibility::LineOfSight, Visibility::Optical, Visibility::AmateurRadio}) {
        EXPECT_EQ(visibleAtStep(mode, sat, dark, -12.0), false) << static_cast<int>(mode);
    }
    sat.elevation = 0.1;
    for (const Visibility mode : {Visibility::LineOfSight, Visibility::Optical, Visibility::AmateurRadio}) {
        EXPECT_EQ(visibleAtStep(mode, sat, dark, -12.0), true) << static_cast<int>(mode);
    }
}

TEST_F(VisibilityScene, StationSkyMustBeDarkerThanTheTwilightSetting) {
    const SatelliteState sunlit = satelliteAt(0.0, 7000.0);
    const TrackingStation dusk = stationWithSunAt(-11.0);
    EXPECT_EQ(optical(sunlit, dusk, -12.0), false);
    EXPECT_EQ(visibleAtStep(Visibility::Optical, sunlit, dusk, -12.0), false);
    EXPECT_EQ(optical(satelliteAt(60.0, 26000.0), dusk, -12.0), false);
    EXPECT_EQ(optical(sunlit, dusk, -10.0), true);
    // Line of sight does not care about the sky.
    EXPECT_EQ(visibleAtStep(Visibility::LineOfSight, sunlit, dusk, -12.0), true);

    EXPECT_EQ(optical(sunlit, stationWithSunAt(-13.0), -12.0), true);
    EXPECT_EQ(optical(sunlit, stationWithSunAt(5.0), -12.0), false);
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
    EXPECT_EQ(optical(satelliteAt(c.psiDeg, c.radiusKm), dark, -12.0), !inShadow);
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
    EXPECT_EQ(optical(nowhere, stationWithSunAt(-30.0), -12.0), false);
}

// The run's shared geometry must follow every change of station and instant: a frame or
// Sun left over from the last step would put every later satellite in the wrong sky.
TEST(VisibilityInstantGeometry, MatchesAFreshComputationWhateverChanged) {
    TrackingStation huntsville, canberra, huntsvilleEast;
    huntsville.latitude = 34.7317;
    huntsville.longitudeEast = 273.4033;
    canberra.latitude = -35.28;
    canberra.longitudeEast = huntsville.longitudeEast;  // only the latitude moves
    huntsvilleEast = huntsville;
    huntsvilleEast.longitudeEast = 10.0;  // only the longitude moves
    const struct {
        const TrackingStation* station;
        double julianDate;
    } steps[] = {
        {&huntsville, 2460390.3}, {&huntsville, 2460390.3},  {&canberra, 2460390.3},
        {&canberra, 2460390.31},  {&huntsvilleEast, 2460390.31}, {&huntsville, 2460390.31},
        {&huntsville, 2451545.0},
    };
    InstantGeometry geometry;
    for (const auto& step : steps) {
        const CurrentTime now = currentTimeFromJuldat(step.julianDate, 0);
        const StationFrame& cached = geometry.stationFrame(*step.station, now.gmst);
        const StationFrame fresh = stationFrame(*step.station, now.gmst);
        const std::vector<double> got = {cached.cosLatitude,   cached.sinLatitude, cached.cosGeocentric,
                                         cached.sinGeocentric, cached.cosSidereal, cached.sinSidereal};
        const std::vector<double> want = {fresh.cosLatitude,   fresh.sinLatitude, fresh.cosGeocentric,
                                          fresh.sinGeocentric, fresh.cosSidereal, fresh.sinSidereal};
        EXPECT_EQ(got, want) << step.station->latitude << " " << step.station->longitudeEast << " " << step.julianDate;
        EXPECT_EQ(geometry.sunDirection(now.julianDate), sunDirection(now.julianDate)) << step.julianDate;
    }
}

// --- Doppler ---------------------------------------------------------------------------------

constexpr double kLightMS = 299792458.0;
constexpr double kEarthRateRadS = 7.2921158553e-5;

// A station and the inertial position and velocity of a point at rest on it, at an instant.
class VisibilityDoppler : public ::testing::Test {
protected:
    void SetUp() override {
        now = currentTimeFromJuldat(2460390.3, 0);
        station.latitude = 34.7317;
        station.longitudeEast = 273.4033;
        setStationRadius(station);
        const double theta = now.gmst + station.longitudeEast * kDeg;
        const double phic = geodeticToGeocentric(station.latitude * kDeg);
        up = {std::cos(theta) * std::cos(phic), std::sin(theta) * std::cos(phic), std::sin(phic)};
        at = {up.x * station.radius, up.y * station.radius, up.z * station.radius};
        carried = {-kEarthRateRadS * at.y, kEarthRateRadS * at.x, 0.0};
    }
    // A satellite distanceM along direction from the station, moving at velocity (m/s, inertial).
    SatelliteState satellite(Vec direction, double distanceM, Vec velocity) const {
        SatelliteState s;
        s.positionKm[0] = (at.x + direction.x * distanceM) / 1000.0;
        s.positionKm[1] = (at.y + direction.y * distanceM) / 1000.0;
        s.positionKm[2] = (at.z + direction.z * distanceM) / 1000.0;
        s.velocityKmS[0] = velocity.x / 1000.0;
        s.velocityKmS[1] = velocity.y / 1000.0;
        s.velocityKmS[2] = velocity.z / 1000.0;
        return s;
    }
    CurrentTime now;
    TrackingStation station;
    Vec up{}, at{}, carried{};
};

TEST_F(VisibilityDoppler, FollowsTheRangeRateToTheTurningStation) {
    const double f = 145.8e6;
    const Vec slant = unit({up.x + 0.3, up.y - 0.2, up.z + 0.1});
    const Vec side = unit(cross(slant, {0.0, 0.0, 1.0}));
    auto plus = [](Vec a, Vec b, double k) { return Vec{a.x + k * b.x, a.y + k * b.y, a.z + k * b.z}; };
    // Closing at 7 km/s relative to the ground: up by 7000/c of f; opening: down as much.
    SatelliteState s = satellite(slant, 1.0e6, plus(carried, slant, -7000.0));
    EXPECT_NEAR(dopplerShift(s, station, stationFrame(station, now.gmst), f), 7000.0 / kLightMS * f, 1e-6);
    EXPECT_EQ(s.dopplerShiftHz, dopplerShift(s, station, stationFrame(station, now.gmst), f));
    s = satellite(slant, 1.0e6, plus(carried, slant, 7000.0));
    EXPECT_NEAR(dopplerShift(s, station, stationFrame(station, now.gmst), f), -7000.0 / kLightMS * f, 1e-6);
    // Moving across the line of sight, or resting over the turning ground: no shift. The
    // inertial speed alone says nothing: at rest in space the station's motion shows.
    s = satellite(slant, 1.0e6, plus(carried, side, 7000.0));
    EXPECT_NEAR(dopplerShift(s, station, stationFrame(station, now.gmst), f), 0.0, 1e-6);
    s = satellite(slant, 1.0e6, {-kEarthRateRadS * (at.y + slant.y * 1.0e6), kEarthRateRadS * (at.x + slant.x * 1.0e6), 0.0});
    EXPECT_NEAR(dopplerShift(s, station, stationFrame(station, now.gmst), f), 0.0, 1e-6);
    s = satellite(side, 1.0e6, {0.0, 0.0, 0.0});
    const double stationAlongSight = carried.x * side.x + carried.y * side.y + carried.z * side.z;
    EXPECT_NEAR(dopplerShift(s, station, stationFrame(station, now.gmst), f), stationAlongSight / kLightMS * f, 1e-6);
    // No frequency, no shift; a satellite on the station has no direction: no shift, not NaN.
    s = satellite(slant, 1.0e6, plus(carried, slant, -7000.0));
    EXPECT_EQ(dopplerShift(s, station, stationFrame(station, now.gmst), 0.0), 0.0);
    s = satellite(slant, 0.0, {1000.0, 2000.0, 3000.0});
    EXPECT_EQ(dopplerShift(s, station, stationFrame(station, now.gmst), f), 0.0);
    EXPECT_EQ(s.dopplerShiftHz, 0.0);
}

// The ISS over Albuquerque, step by step through a pass, against the shift from the range
// itself: its change over a second about each step, from the propagator and lookAngles.
TEST(VisibilityDopplerPass, MatchesTheRangeDifferenceAlongAWholeLowPass) {
    std::ifstream in(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle", std::ios::binary);
    std::string name, line1, line2;
    ElementSet iss;
    while (readElementLine(in, name) && readElementLine(in, line1) && readElementLine(in, line2)) {
        if (name.rfind("ISS (ZARYA)", 0) != 0) continue;
        if (const std::optional<ElementSet> parsed = parseElementRecord(name, line1, line2)) {
            iss = *parsed;
            break;
        }
    }
    ASSERT_GT(iss.meanMotion, 15.0);
    TrackingStation albuquerque;
    albuquerque.latitude = 35.08;
    albuquerque.longitudeEast = 360.0 - 106.65;
    albuquerque.altitude = 1600.0;
    albuquerque.utcOffsetHours = 0;
    setStationRadius(albuquerque);

    TrackedSatellite satellite(iss);
    auto stateAt = [&](double julianDate, CurrentTime& now) {
        now = currentTimeFromJuldat(julianDate, 0);
        EXPECT_EQ(satellite.propagate((julianDate - iss.epochJulianDate) * 1440.0, now.gmst), PropagationStatus::kOk);
        SatelliteState s = satellite.state();
        lookAngles(s, albuquerque, stationFrame(albuquerque, now.gmst));
        return s;
    };
    const double f = 437.8e6;
    const double stepSeconds = 5.0, day = 1.0 / 86400.0;
    double julianDate = juldatFromCaldatGmt(6, 17, 2022, 0.0).value().julianDate;
    const double stop = julianDate + 1.0;
    CurrentTime now;
    // The first pass of the day higher than 20 degrees, rise to set.
    std::vector<double> times;
    double highest = -90.0;
    for (; julianDate < stop; julianDate += stepSeconds * day) {
        const SatelliteState s = stateAt(julianDate, now);
        if (s.elevation >= 0.0) {
            times.push_back(julianDate);
            highest = std::max(highest, s.elevation);
        } else if (!times.empty()) {
            if (highest > 20.0) break;
            times.clear();
            highest = -90.0;
        }
    }
    ASSERT_GT(times.size(), 60u);

    double nearestRange = 1e300, nearestTime = 0.0, zeroTime = 0.0, previousShift = 0.0;
    double largest = 0.0;
    for (size_t k = 0; k < times.size(); ++k) {
        SatelliteState s = stateAt(times[k], now);
        const double shift = dopplerShift(s, albuquerque, stationFrame(albuquerque, now.gmst), f);
        if (s.range < nearestRange) {
            nearestRange = s.range;
            nearestTime = times[k];
        }
        if (k > 0 && previousShift > 0.0 && shift <= 0.0) zeroTime = times[k];
        previousShift = shift;
        CurrentTime other;
        const double rangeRate =
            stateAt(times[k] + 0.5 * day, other).range - stateAt(times[k] - 0.5 * day, other).range;
        const double expected = -rangeRate / kLightMS * f;
        EXPECT_NEAR(shift, expected, 0.01 * std::fabs(expected) + 20.0) << "at step " << k;
        largest = std::max(largest, std::fabs(shift));
    }
    // A low pass sweeps through about +-10 kHz at 70 cm, through zero at the closest approach.
    EXPECT_GT(largest, 8000.0);
    EXPECT_NEAR(zeroTime, nearestTime, stepSeconds * day * 1.01);
}

}  // namespace
}  // namespace quelvor
