/*
 * Checks the observer-geometry routines against answers worked out independently here: the Earth
 * radius series and latitude conversions, the sub-satellite point, look angles, right ascension
 * and declination with precession, sexagesimal splitting, revolution counting and osculating
 * anomalies. Most tests follow one path. They build an Earth-fixed point on the test's own
 * ellipsoid, turn it by sidereal time into the inertial frame and pack it into a SatelliteState in
 * kilometres. They then call subSatellitePoint, then lookAngles and raDec. The later calls read
 * what subSatellitePoint stored: revolutionNumber, for example, follows the sign of
 * subLatitudeRad.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"
#include "orbit/tracked_satellite.h"
#include "orbit/time_calendar.h"

namespace quelvor {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
// Equatorial radius in metres and flattening of the reference ellipsoid the helpers below use,
// plus the gravitational parameter in m^3/s^2 that turns a mean motion into a semi-major axis and
// gives circular and orbital speeds.
constexpr double kA = 6378135.0;
constexpr double kF = 0.003352813178;
constexpr double kGM = 398601.2e9;

// Bare three-vector in metres with only the arithmetic the tests need; it is kept separate from
// the library's types so the expected values do not share its code.
struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(Vec a) { return std::sqrt(dot(a, a)); }

// Earth-fixed to inertial: a turn of gmst about the pole.
Vec toInertial(Vec e, double gmst) {
    // Rotation about the pole by +gmst radians: for example, gmst = pi/2 turns (1, 0, 0) into (0,
    // 1, 0). subSatellitePoint must undo the same angle to recover the longitude.
    return {e.x * std::cos(gmst) - e.y * std::sin(gmst), e.x * std::sin(gmst) + e.y * std::cos(gmst), e.z};
}

// Point of the reference ellipsoid at a geodetic latitude, longitude and height, metres.
Vec ellipsoidPoint(double latDeg, double lonDeg, double heightM) {
    const double e2 = kF * (2.0 - kF);
    const double lat = latDeg * kDeg, lon = lonDeg * kDeg;
    // Prime-vertical radius of curvature; at latitude 0 it equals kA, so the point is (kA + h, 0,
    // 0), and the z term uses n(1 - e2) so that the surface is the ellipsoid, not a sphere.
    const double n = kA / std::sqrt(1.0 - e2 * std::sin(lat) * std::sin(lat));
    return {(n + heightM) * std::cos(lat) * std::cos(lon), (n + heightM) * std::cos(lat) * std::sin(lon),
            (n * (1.0 - e2) + heightM) * std::sin(lat)};
}

// Azimuth, elevation and range of an Earth-fixed point from a station, by the local
// east-north-up frame of the ellipsoid.
struct Look {
    double azimuth, elevation, range;
};
Look topocentric(const TrackingStation& st, Vec satEarthFixed) {
    // Difference from the station's own ellipsoid point, so this reference solution does not use
    // the station radius the library computes.
    const Vec d = satEarthFixed - ellipsoidPoint(st.latitude, st.longitudeEast, st.altitude);
    const double lat = st.latitude * kDeg, lon = st.longitudeEast * kDeg;
    const double east = -std::sin(lon) * d.x + std::cos(lon) * d.y;
    const double north = -std::sin(lat) * std::cos(lon) * d.x - std::sin(lat) * std::sin(lon) * d.y + std::cos(lat) * d.z;
    const double up = std::cos(lat) * std::cos(lon) * d.x + std::cos(lat) * std::sin(lon) * d.y + std::sin(lat) * d.z;
    // atan2(east, north) measures azimuth from north through east: due east gives 90 and due west
    // gives -90, which is then wrapped to 270.
    double az = std::atan2(east, north) / kDeg;
    if (az < 0.0) az += 360.0;
    return {az, std::atan2(up, std::hypot(east, north)) / kDeg, norm(d)};
}

// Sets only the position, converted from metres to kilometres; every other field keeps its
// default, so tests that need velocity or a semi-major axis set them afterwards.
SatelliteState stateAt(Vec inertialM) {
    SatelliteState s;
    s.positionKm[0] = inertialM.x / 1000.0;
    s.positionKm[1] = inertialM.y / 1000.0;
    s.positionKm[2] = inertialM.z / 1000.0;
    return s;
}

TrackingStation station(double lat, double lon, double alt) {
    TrackingStation st;
    st.latitude = lat;
    st.longitudeEast = lon;
    st.altitude = alt;
    // Must run after latitude and altitude are set, because it derives radius from them: the tests
    // below expect earthRadius(latitude) + altitude exactly.
    setStationRadius(st);
    return st;
}

CurrentTime instant(double julianDate) {
    return currentTimeFromJuldat(julianDate, 0);
}

// std::remainder returns the difference in [-180, 180], so 359 against 1 gives -2 rather than 358,
// and wraparound does not spoil the tolerance checks.
double angleDiff(double a, double b) { return std::remainder(a - b, 360.0); }

// --- Earth model -----------------------------------------------------------------------

TEST(GeometryEarthModel, RadiusSeriesFollowsTheEllipseFromEquatorToPole) {
    // The polar radius comes out exactly, as the series' value at 90 degrees.
    EXPECT_DOUBLE_EQ(earthRadius(90.0), 6356775.0);
    // The series is the expansion of b / sqrt(1 - e^2 cos^2): within millimetres of it,
    // and so of the equatorial radius at latitude 0.
    const double b = 6356775.0, e2 = (kA * kA - b * b) / (kA * kA);
    // A step of 7.5 is exact in binary, so the loop reaches +90 itself and covers 25 latitudes,
    // both poles included.
    for (double lat = -90.0; lat <= 90.0; lat += 7.5) {
        const double r = earthRadius(lat);
        const double c = std::cos(lat * kDeg);
        EXPECT_NEAR(r, b / std::sqrt(1.0 - e2 * c * c), 0.01) << lat;
        TrackingStation station;
        station.latitude = lat;
        station.altitude = 1234.5;
        setStationRadius(station);
        // The station radius is the series value plus the altitude, with no rounding in between.
        EXPECT_DOUBLE_EQ(station.radius, r + 1234.5);
    }
    EXPECT_NEAR(earthRadius(0.0), kA, 0.01);

    TrackingStation st;
    st.latitude = 90.0;
    st.altitude = 100.0;
    setStationRadius(st);
    // 6356775 polar radius plus 100 m altitude.
    EXPECT_DOUBLE_EQ(st.radius, 6356875.0);
}

TEST(GeometryEarthModel, LatitudeConversionsInvertEachOtherAndHoldAtThePoles) {
    // At 45 degrees tan(geocentric) = (1 - f)^2: 0.1924 degrees below the geodetic latitude.
    EXPECT_NEAR((45.0 * kDeg - geodeticToGeocentric(45.0 * kDeg)) / kDeg, 0.19242, 0.00001);
    for (double lat = -90.0; lat <= 90.0; lat += 5.0) {
        const double geodetic = lat * kDeg;
        const double geocentric = geodeticToGeocentric(geodetic);
        // The poles are skipped because tan is unbounded there, and the equator because both sides
        // are zero. The tolerance grows with |tan| so that steep latitudes are checked relative to
        // their size.
        if (std::fabs(lat) < 90.0 && lat != 0.0) {
            EXPECT_NEAR(std::tan(geocentric), 0.993305615 * std::tan(geodetic), 1e-12 * (1.0 + std::fabs(std::tan(geodetic))));
        }
        // The two conversions undo each other to 1e-14 radians at every latitude, poles included.
        EXPECT_NEAR(geocentricToGeodetic(geocentric), geodetic, 1e-14) << lat;
        // Takes the geodetic latitude but returns the cosine and sine of the geocentric one.
        const CosineSine cs = geocentricLatitudeCosSin(geodetic);
        EXPECT_NEAR(cs.cosine, std::cos(geocentric), 1e-15);
        EXPECT_NEAR(cs.sine, std::sin(geocentric), 1e-15);
    }
    EXPECT_DOUBLE_EQ(geodeticToGeocentric(kPi / 2.0), kPi / 2.0);
    EXPECT_DOUBLE_EQ(geocentricToGeodetic(-kPi / 2.0), -kPi / 2.0);
}

// --- Sub-satellite point -----------------------------------------------------------------

struct SubPointCase {
    // Input is a geocentric latitude, a longitude and a radius in km, with the sidereal angle in
    // radians. Expected are the signed longitude in (-180, 180] and the east longitude in [0,
    // 360).
    double geocentricLatDeg, lonDeg, radiusKm, gmst;
    double expectSigned, expectEast;
};

class GeometrySubPoint : public ::testing::TestWithParam<SubPointCase> {};

TEST_P(GeometrySubPoint, PlacesTheSatelliteOverItsEarthFixedDirection) {
    const SubPointCase c = GetParam();
    const double lat = c.geocentricLatDeg * kDeg, lon = c.lonDeg * kDeg;
    // A point on a sphere of the given radius, so its latitude is geocentric. The library must
    // convert it to the geodetic latitude checked below.
    const Vec fixed = {c.radiusKm * 1000.0 * std::cos(lat) * std::cos(lon),
                       c.radiusKm * 1000.0 * std::cos(lat) * std::sin(lon), c.radiusKm * 1000.0 * std::sin(lat)};
    SatelliteState s = stateAt(toInertial(fixed, c.gmst));
    subSatellitePoint(s, c.gmst);

    EXPECT_NEAR(s.subLongitude, c.expectSigned, 1e-9);
    EXPECT_NEAR(s.subLongitudeEast, c.expectEast, 1e-9);
    EXPECT_GT(s.subLongitude, -180.0);
    EXPECT_LE(s.subLongitude, 180.0);
    EXPECT_GE(s.subLongitudeEast, 0.0);
    EXPECT_LT(s.subLongitudeEast, 360.0);
    EXPECT_NEAR(s.subLongitudeRad, c.expectEast * kDeg, 1e-9);

    // Geodetic latitude: tan(geodetic) = tan(geocentric) / (1 - f)^2.
    const double geodetic = std::atan2(std::sin(lat), 0.993305615 * std::cos(lat));
    EXPECT_NEAR(s.subLatitudeRad, geodetic, 1e-12);
    EXPECT_NEAR(s.subLatitude, geodetic / kDeg, 1e-10);
    // Altitude is the radius less the ellipsoid radius at the geodetic sub-latitude, both in km;
    // altitudeKm(s) must give the same value again.
    EXPECT_NEAR(s.altitudeKm, c.radiusKm - earthRadius(geodetic / kDeg) / 1000.0, 1e-9);
    EXPECT_NEAR(altitudeKm(s), s.altitudeKm, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Points, GeometrySubPoint,
    ::testing::Values(SubPointCase{0.0, 0.0, 7000.0, 0.0, 0.0, 0.0},
                      SubPointCase{45.0, 90.0, 6800.0, 1.0, 90.0, 90.0},
                      SubPointCase{-60.0, -90.0, 26000.0, 2.5, -90.0, 270.0},
                      SubPointCase{10.0, 179.9, 7200.0, 6.2, 179.9, 179.9},
                      SubPointCase{-10.0, -179.9, 7200.0, 3.9, -179.9, 180.1},
                      SubPointCase{89.9, 33.0, 42164.0, 0.3, 33.0, 33.0},
                      SubPointCase{5.0, -0.5, 7000.0, 5.0, -0.5, 359.5}));

TEST(GeometrySubPoint, DateLineIsPlusOneEighty) {
    // With gmst 0 this point lies exactly on the 180 meridian. Because the signed range is (-180,
    // 180], it must read +180 in both forms, never -180.
    SatelliteState s = stateAt({-7.0e6, 0.0, 0.0});
    subSatellitePoint(s, 0.0);
    EXPECT_EQ(s.subLongitude, 180.0);
    EXPECT_EQ(s.subLongitudeEast, 180.0);
}

// --- Look angles --------------------------------------------------------------------------

TEST(GeometryLookAngles, SatelliteOverheadIsAtNinetyWithAFiniteAzimuth) {
    const TrackingStation st = station(34.7317, 273.4033, 228.6);
    const CurrentTime now = instant(2460000.25);
    // 500 km up the station's vertical, built from the station's own geocentric position.
    const double phic = geodeticToGeocentric(st.latitude * kDeg);
    const double lon = st.longitudeEast * kDeg, lat = st.latitude * kDeg;
    const Vec stationFixed = st.radius * Vec{std::cos(phic) * std::cos(lon), std::cos(phic) * std::sin(lon), std::sin(phic)};
    const Vec up = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    SatelliteState s = stateAt(toInertial(stationFixed + 500000.0 * up, now.gmst));
    subSatellitePoint(s, now.gmst);
    lookAngles(s, st, stationFrame(st, now.gmst));
    EXPECT_NEAR(s.elevation, 90.0, 1e-6);
    EXPECT_NEAR(s.range, 500000.0, 1e-3);
    // At the zenith the azimuth has no true direction; the test asks only that it is a finite
    // number in [0, 360].
    EXPECT_TRUE(std::isfinite(s.azimuth));
    EXPECT_GE(s.azimuth, 0.0);
    EXPECT_LE(s.azimuth, 360.0);
}

TEST(GeometryLookAngles, DueEastAndWestOnTheEquator) {
    // Station on the equator at sea level, satellite in the equatorial plane 20 degrees
    // away: on this circle the geometry is plane, so elevation and range follow directly.
    const TrackingStation st = station(0.0, 0.0, 0.0);
    const CurrentTime now = instant(2451545.0);
    const double r = 7000000.0, rho = st.radius, dl = 20.0 * kDeg;
    const double expectRange = std::sqrt(r * r + rho * rho - 2.0 * r * rho * std::cos(dl));
    // For example, r = 7000 km and dl = 20 degrees against rho of about 6378.1 km give 199.7 km up
    // over 2394.1 km across, about 4.77 degrees of elevation, and a range of about 2402 km.
    const double expectElevation = std::atan2(r * std::cos(dl) - rho, r * std::sin(dl)) / kDeg;
    // +1 puts the satellite 20 degrees east of the station (azimuth 90) and -1 puts it 20 degrees
    // west (270).
    for (const double sign : {1.0, -1.0}) {
        SatelliteState s = stateAt(toInertial({r * std::cos(dl), sign * r * std::sin(dl), 0.0}, now.gmst));
        subSatellitePoint(s, now.gmst);
        lookAngles(s, st, stationFrame(st, now.gmst));
        EXPECT_NEAR(s.azimuth, sign > 0 ? 90.0 : 270.0, 1e-9);
        EXPECT_NEAR(s.elevation, expectElevation, 1e-9);
        EXPECT_NEAR(s.range, expectRange, 1e-6);
    }
}

TEST(GeometryLookAngles, SidesAreDecidedAcrossTheZeroMeridian) {
    // Station at 350 E: a point at 5 E is 15 degrees east, one at 345 E is 5 degrees west;
    // 169 E is 179 degrees east and 171 E 179 degrees west.
    const TrackingStation st = station(10.0, 350.0, 0.0);
    const CurrentTime now = instant(2455000.5);
    struct Case {
        double lon;
        bool east;
    };
    // 359 E is 9 degrees east. 169 and 171 E lie either side of 170 E, the meridian opposite the
    // station, where east and west swap, so the side must be decided on the wrapped difference.
    for (const Case c : {Case{5.0, true}, Case{345.0, false}, Case{359.0, true}, Case{169.0, true}, Case{171.0, false}}) {
        // Same latitude as the station, 800 km up. Only which half of the compass the azimuth
        // falls in is checked.
        const Vec fixed = ellipsoidPoint(10.0, c.lon, 800000.0);
        SatelliteState s = stateAt(toInertial(fixed, now.gmst));
        subSatellitePoint(s, now.gmst);
        lookAngles(s, st, stationFrame(st, now.gmst));
        if (c.east) {
            EXPECT_LT(s.azimuth, 180.0) << c.lon;
        } else {
            EXPECT_GT(s.azimuth, 180.0) << c.lon;
        }
    }
}

TEST(GeometryLookAngles, PointOverThePoleIsDueNorth) {
    const TrackingStation st = station(45.0, 30.0, 0.0);
    const CurrentTime now = instant(2451545.3);
    // A point on the z axis is the same in both frames whatever gmst is, and from any northern
    // station it lies due north.
    SatelliteState s = stateAt({0.0, 0.0, 7000000.0});
    subSatellitePoint(s, now.gmst);
    lookAngles(s, st, stationFrame(st, now.gmst));
    EXPECT_NEAR(s.azimuth, 0.0, 1e-6);
    EXPECT_NEAR(s.elevation, topocentric(st, {0.0, 0.0, 7000000.0}).elevation, 0.005);
}

// Station geodetic latitude, east longitude and altitude in metres; satellite geodetic latitude,
// east longitude and height in km.
struct LookCase {
    double stLat, stLon, stAlt;
    double satLat, satLon, satHeightKm;
};

class GeometryLookAgainstTopocentric : public ::testing::TestWithParam<LookCase> {};

// The look angles agree with a direct east-north-up computation on the ellipsoid: range
// to tens of metres and elevation to thousandths of a degree; the azimuth, taken along the
// great circle to the geodetic sub-satellite point, to about a third of a degree.
TEST_P(GeometryLookAgainstTopocentric, Agrees) {
    const LookCase c = GetParam();
    const TrackingStation st = station(c.stLat, c.stLon, c.stAlt);
    const CurrentTime now = instant(2448908.5 + 0.37);
    const Vec fixed = ellipsoidPoint(c.satLat, c.satLon, c.satHeightKm * 1000.0);
    SatelliteState s = stateAt(toInertial(fixed, now.gmst));
    subSatellitePoint(s, now.gmst);
    lookAngles(s, st, stationFrame(st, now.gmst));
    const Look expect = topocentric(st, fixed);
    // The range may be off by 100 m and the azimuth by 0.4 degrees, because the library's azimuth
    // follows a great circle to the sub-point rather than the local east-north-up frame.
    EXPECT_NEAR(s.range, expect.range, 100.0);
    EXPECT_NEAR(s.elevation, expect.elevation, 0.005);
    EXPECT_NEAR(angleDiff(s.azimuth, expect.azimuth), 0.0, 0.4);
    EXPECT_GE(s.azimuth, 0.0);
    EXPECT_LE(s.azimuth, 360.0);
}

// The cases include a station at 359.9 E looking at 2 E across the zero meridian, southern
// stations, and heights up to 35786 km.
INSTANTIATE_TEST_SUITE_P(Geometries, GeometryLookAgainstTopocentric,
                         ::testing::Values(LookCase{34.7317, 273.4033, 228.6, 40.0, 280.0, 800.0},
                                           LookCase{34.7317, 273.4033, 228.6, 20.0, 260.0, 400.0},
                                           LookCase{-33.9, 18.4, 10.0, -50.0, 10.0, 1200.0},
                                           LookCase{60.0, 10.0, 500.0, 70.0, 60.0, 850.0},
                                           LookCase{0.0, 0.0, 0.0, -5.0, 355.0, 600.0},
                                           LookCase{51.5, 359.9, 50.0, 45.0, 2.0, 20000.0},
                                           LookCase{-70.0, 200.0, 0.0, -60.0, 150.0, 35786.0}));

TEST(GeometryLookAngles, SatelliteBelowTheHorizonHasNegativeElevation) {
    const TrackingStation st = station(45.0, 10.0, 0.0);
    const CurrentTime now = instant(2451545.0);
    // (-45, 190) is the antipode of the station at (45, 10), so the satellite lies nearly straight
    // down.
    const Vec fixed = ellipsoidPoint(-45.0, 190.0, 800000.0);  // the other side of the Earth
    SatelliteState s = stateAt(toInertial(fixed, now.gmst));
    subSatellitePoint(s, now.gmst);
    lookAngles(s, st, stationFrame(st, now.gmst));
    EXPECT_LT(s.elevation, -80.0);
    EXPECT_NEAR(s.range, topocentric(st, fixed).range, 200.0);
}

// --- Right ascension and declination --------------------------------------------------------

TEST(GeometryRaDec, MatchesTheDirectionFromStationToSatelliteAtJ2000) {
    // At the epoch J2000.0 nothing is precessed: the result is the direction of the
    // station-to-satellite vector in the inertial frame, within what the great-circle
    // azimuth leaves (a few tenths of a degree).
    const TrackingStation st = station(34.7317, 273.4033, 228.6);
    const CurrentTime now = instant(2451545.0);
    const double lon = st.longitudeEast * kDeg;
    const double phic = geodeticToGeocentric(st.latitude * kDeg);
    // The station is built the same way as in the overhead test, from geocentric latitude and
    // st.radius, and then turned into the inertial frame with the same gmst.
    const Vec stationInertial = toInertial(
        st.radius * Vec{std::cos(phic) * std::cos(lon), std::cos(phic) * std::sin(lon), std::sin(phic)}, now.gmst);
    struct Case {
        double lat, lon, heightKm;
    };
    for (const Case c : {Case{40.0, 280.0, 800.0}, Case{25.0, 265.0, 1500.0}, Case{0.0, 273.4, 35786.0},
                         Case{50.0, 250.0, 20000.0}}) {
        const Vec inertial = toInertial(ellipsoidPoint(c.lat, c.lon, c.heightKm * 1000.0), now.gmst);
        SatelliteState s = stateAt(inertial);
        subSatellitePoint(s, now.gmst);
        lookAngles(s, st, stationFrame(st, now.gmst));
        raDec(s, st, now);
        const Vec d = inertial - stationInertial;
        double ra = std::atan2(d.y, d.x) / kDeg;
        if (ra < 0.0) ra += 360.0;
        const double dec = std::asin(d.z / norm(d)) / kDeg;
        // The right-ascension error is scaled by cos(dec) so that it is measured as an angle on
        // the sky; otherwise high declinations would widen it.
        EXPECT_NEAR(angleDiff(s.rightAscension, ra) * std::cos(dec * kDeg), 0.0, 0.25) << c.lat;
        EXPECT_NEAR(s.declination, dec, 0.25) << c.lat;
        EXPECT_GE(s.rightAscension, 0.0);
        EXPECT_LT(s.rightAscension, 360.0);
    }
}

TEST(GeometryRaDec, PrecessionToJ2000FollowsTheAnnualRates) {
    // The same azimuth, elevation and sidereal time on J2000.0 and 25 years later give the
    // same direction of date; the J2000.0 coordinates of the later one lag by the annual
    // precession m + n sin(ra) tan(dec) in right ascension and n cos(ra) in declination.
    const TrackingStation st = station(40.0, 0.0, 0.0);
    const double years = 25.0;
    const double m = 46.1244 / 3600.0, n = 20.0431 / 3600.0;  // degrees per year, about 2012
    for (const double az : {30.0, 120.0, 200.0, 310.0}) {
        SatelliteState s;
        s.elevation = 35.0;
        s.azimuth = az;
        // Only julianDate changes between the two calls. gmst, azimuth and elevation are held
        // fixed, so the whole difference comes from precessing the direction of date to J2000.0.
        CurrentTime now = instant(2451545.0);
        const double gmst = now.gmst;
        raDec(s, st, now);
        const double raDate = s.rightAscension, decDate = s.declination;

        now.julianDate = 2451545.0 + years * 365.25;
        now.gmst = gmst;
        raDec(s, st, now);
        // The rates are taken at the midpoint of the two positions. Over 25 years the m term alone
        // is 46.1244 * 25 / 3600, about 0.32 degrees.
        const double raMid = (raDate + s.rightAscension) / 2.0 * kDeg, decMid = (decDate + s.declination) / 2.0 * kDeg;
        EXPECT_NEAR(angleDiff(raDate, s.rightAscension), (m + n * std::sin(raMid) * std::tan(decMid)) * years, 0.002) << az;
        EXPECT_NEAR(decDate - s.declination, n * std::cos(raMid) * years, 0.002) << az;
    }
}

// Input right ascension and declination in degrees. Expected are hours, minutes and seconds, a
// sign of +1 or -1, and degrees, minutes and seconds of the magnitude; for example, 180 degrees is
// 12h 0m 0s.
struct SplitCase {
    double ra, dec;
    int32_t h, m, s, sign, dd, dm, ds;
};

class GeometryRaDecSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(GeometryRaDecSplit, Splits) {
    const SplitCase c = GetParam();
    SatelliteState s;
    s.rightAscension = c.ra;
    s.declination = c.dec;
    raDecSplit(s);
    EXPECT_EQ(s.raHours, c.h);
    EXPECT_EQ(s.raMinutes, c.m);
    EXPECT_EQ(s.raSeconds, c.s);
    EXPECT_EQ(s.decSign, c.sign);
    EXPECT_EQ(s.decDegrees, c.dd);
    EXPECT_EQ(s.decMinutes, c.dm);
    EXPECT_EQ(s.decSeconds, c.ds);
}

INSTANTIATE_TEST_SUITE_P(
    Values, GeometryRaDecSplit,
    ::testing::Values(
        // -0.5 degrees: minus sign with zero degrees.
        SplitCase{0.0, -0.5, 0, 0, 0, -1, 0, 30, 0},
        // 23h59m59.6s rounds its seconds to 60 without carrying.
        SplitCase{(23.0 + 59.0 / 60.0 + 59.6 / 3600.0) * 15.0, 0.0, 23, 59, 60, 1, 0, 0, 0},
        SplitCase{(5.0 + 35.0 / 60.0 + 17.3 / 3600.0) * 15.0, -(5.0 + 23.0 / 60.0 + 28.0 / 3600.0), 5, 35, 17, -1, 5, 23, 28},
        SplitCase{(12.0 + 0.4 / 3600.0) * 15.0, 89.0 + 59.0 / 60.0 + 59.5 / 3600.0, 12, 0, 0, 1, 89, 59, 60},
        SplitCase{180.0, -30.25, 12, 0, 0, -1, 30, 15, 0}));

// --- Revolution number ------------------------------------------------------------------------

TEST(GeometryRevolution, FirstCallCountsFromTheEpoch) {
    ElementSet el;
    el.epochJulianDate = 2460000.0;
    el.revAtEpoch = 12345;
    el.meanMotion = 14.2;
    SatelliteState s;
    // 15 revolutions a day from the semi-major axis, 1.5 days on: 22.5 revolutions.
    const double n = 15.0 * 2.0 * kPi / 86400.0;
    // Kepler's third law, a = cbrt(GM / n^2), so that revolutionNumber can turn this axis back
    // into 15 revolutions a day.
    s.semiMajorAxis = std::cbrt(kGM / (n * n));
    revolutionNumber(s, true, 2460001.5, el);
    // 22.5 revolutions count as 22: the fraction of the current revolution is dropped.
    EXPECT_EQ(s.revolution, 12345 + 22);
    // Without a semi-major axis the loaded mean motion is used: 2 days of 14.2.
    s.semiMajorAxis = 0.0;
    revolutionNumber(s, true, 2460002.0, el);
    // 2 days at 14.2 is 28.4, again truncated to 28.
    EXPECT_EQ(s.revolution, 12345 + 28);
}

// A circular orbit of 96 minutes at 51.6 degrees, stepped every 20 s through a day: the
// counter must rise exactly at the northward equator crossings, which the orbit's own
// argument of latitude counts independently.
TEST(GeometryRevolution, RisesByOneAtEachNorthwardCrossingOverADay) {
    ElementSet el;
    el.epochJulianDate = 2460000.0;
    el.revAtEpoch = 500;
    el.meanMotion = 15.0;
    const double inc = 51.6 * kDeg, node = 40.0 * kDeg, r = 6778000.0;
    // The period is set directly rather than derived from kGM and r. Only the crossing times
    // matter, and they follow from u alone.
    const double period = 96.0 * 60.0;
    const double u0 = -1.0;  // radians: starting south of the equator, heading north
    auto position = [&](double t) {
        const double u = u0 + 2.0 * kPi * t / period;
        // A circular orbit turned by inclination about the node line and then by the node about
        // the pole. z = r sin(u) sin(inc), so latitude changes sign exactly where u passes a
        // multiple of pi.
        return Vec{r * (std::cos(u) * std::cos(node) - std::sin(u) * std::cos(inc) * std::sin(node)),
                   r * (std::cos(u) * std::sin(node) + std::sin(u) * std::cos(inc) * std::cos(node)),
                   r * std::sin(u) * std::sin(inc)};
    };

    SatelliteState s;
    s.semiMajorAxis = r;
    int32_t first = 0, increments = 0, southward = 0;
    double previousLat = 0.0;
    // 4321 steps of 20 s, both ends of the day included.
    for (int step = 0; step <= 86400 / 20; ++step) {
        const double t = step * 20.0;
        const double jd = el.epochJulianDate + 0.3 + t / 86400.0;
        const Vec pos = position(t);
        s.positionKm[0] = pos.x / 1000.0;
        s.positionKm[1] = pos.y / 1000.0;
        s.positionKm[2] = pos.z / 1000.0;
        // revolutionNumber reads the sub-latitude this call stores, so this call must come first
        // at each step.
        subSatellitePoint(s, instant(jd).gmst);
        // Captured before the call so that each step's increase can be checked to be 0 or 1.
        const int32_t before = s.revolution;
        revolutionNumber(s, step == 0, jd, el);
        if (step == 0) {
            first = s.revolution;
        } else {
            EXPECT_GE(s.revolution - before, 0);
            EXPECT_LE(s.revolution - before, 1);
            increments += s.revolution - before;
            if (previousLat >= 0.0 && s.subLatitudeRad < 0.0) ++southward;
        }
        previousLat = s.subLatitudeRad;
    }
    const double uEnd = u0 + 2.0 * kPi * 86400.0 / period;
    // With u0 = -1 and a day of 15 periods, uEnd / 2pi is 15 - 0.159, which floors to 14, and u0 /
    // 2pi floors to -1, so 15 northward passes of a multiple of 2pi.
    const int expected = static_cast<int>(std::floor(uEnd / (2.0 * kPi)) - std::floor(u0 / (2.0 * kPi)));
    EXPECT_EQ(expected, 15);
    EXPECT_EQ(increments, expected);
    EXPECT_EQ(s.revolution, first + expected);
    EXPECT_EQ(southward, 15);  // the southward crossings happened and were not counted
}

// The same through the propagator: the International Space Station stepped every 30 s
// for a day from half a day after its epoch; the crossings are counted from the sign of
// the inertial z coordinate.
TEST(GeometryRevolution, CountsTheCrossingsOfAPropagatedDay) {
    SatelliteFile file;
    const std::optional<ElementSet> iss = loadSatellite(
        file, std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle", "ISS (ZARYA)", SearchStart::FirstRecord);
    ASSERT_TRUE(iss);
    const ElementSet el = *iss;
    // s is a reference into the tracked satellite, so it shows the state after each propagate and
    // countRevolution.
    TrackedSatellite satellite(el);
    const SatelliteState& s = satellite.state();
    int32_t first = 0, crossings = 0;
    double previousZ = 0.0;
    // 2881 steps of 1/2880 day (30 s), covering one day plus the end point.
    for (int step = 0; step <= 2880; ++step) {
        const CurrentTime now = instant(el.epochJulianDate + 0.5 + step / 2880.0);
        // propagate takes minutes since the element epoch, and the sidereal time of the same
        // instant.
        ASSERT_EQ(satellite.propagate((now.julianDate - el.epochJulianDate) * 1440.0, now.gmst), PropagationStatus::kOk);
        satellite.countRevolution(now.julianDate);
        if (step == 0) {
            first = s.revolution;
            // Half a day at 15.5 revolutions a day from the epoch's count.
            EXPECT_EQ(first, el.revAtEpoch + 7);
        } else if (previousZ < 0.0 && s.positionKm[2] >= 0.0) {
            ++crossings;
        }
        previousZ = s.positionKm[2];
    }
    // A day at about 15.5 revolutions holds 15 or 16 crossings, depending on where the day starts.
    EXPECT_GE(crossings, 15);
    EXPECT_LE(crossings, 16);
    EXPECT_EQ(s.revolution, first + crossings);
}

TEST(GeometryRevolution, CrossingBetweenTheFirstTwoStepsCounts) {
    ElementSet el;
    el.epochJulianDate = 2460000.0;
    el.meanMotion = 15.0;
    SatelliteState s;
    s.semiMajorAxis = 6778000.0;
    // The latitude is set directly with no position. revolutionNumber is expected to act on its
    // sign alone.
    s.subLatitudeRad = -0.001;
    revolutionNumber(s, true, 2460000.0, el);
    const int32_t first = s.revolution;
    s.subLatitudeRad = 0.001;
    // 0.0002 day, about 17 s, later. The step from -0.001 to +0.001 is a northward crossing, and
    // it counts even though it comes on the step right after the first call.
    revolutionNumber(s, false, 2460000.0002, el);
    EXPECT_EQ(s.revolution, first + 1);
    s.subLatitudeRad = 0.002;
    revolutionNumber(s, false, 2460000.0004, el);
    // Staying north of the equator adds nothing.
    EXPECT_EQ(s.revolution, first + 1);
}

// --- Osculating anomalies ----------------------------------------------------------------------

struct KeplerCase {
    // Semi-major axis in metres, eccentricity, and the angles in degrees.
    double a, e, incDeg, nodeDeg, argPerigeeDeg, meanAnomalyDeg;
};

class GeometryOsculating : public ::testing::TestWithParam<KeplerCase> {};

// A state made from known two-body elements gives its anomalies back.
TEST_P(GeometryOsculating, RecoversTheElementsOfAKeplerOrbit) {
    const KeplerCase c = GetParam();
    const double m = c.meanAnomalyDeg * kDeg;
    double bigE = m;
    // Newton's method on Kepler's equation E - e sin E = M, started at E = M. It runs a fixed 100
    // iterations, enough for e = 0.7.
    for (int i = 0; i < 100; ++i) bigE -= (bigE - c.e * std::sin(bigE) - m) / (1.0 - c.e * std::cos(bigE));
    // Half-angle form of the true anomaly, which keeps the quadrant right for every E.
    const double nu = 2.0 * std::atan2(std::sqrt(1.0 + c.e) * std::sin(bigE / 2.0), std::sqrt(1.0 - c.e) * std::cos(bigE / 2.0));
    const double p = c.a * (1.0 - c.e * c.e);
    const double r = p / (1.0 + c.e * std::cos(nu));
    const Vec rp = {r * std::cos(nu), r * std::sin(nu), 0.0};
    // Velocity in the perifocal frame, with speed scale sqrt(GM / p).
    const Vec vp = {-std::sqrt(kGM / p) * std::sin(nu), std::sqrt(kGM / p) * (c.e + std::cos(nu)), 0.0};
    const double O = c.nodeDeg * kDeg, w = c.argPerigeeDeg * kDeg, i = c.incDeg * kDeg;
    // Argument of perigee about z, then inclination about x, then node about z: perifocal to
    // inertial.
    auto rotate = [&](Vec v) {
        const Vec a1 = {v.x * std::cos(w) - v.y * std::sin(w), v.x * std::sin(w) + v.y * std::cos(w), 0.0};
        const Vec a2 = {a1.x, a1.y * std::cos(i), a1.y * std::sin(i)};
        return Vec{a2.x * std::cos(O) - a2.y * std::sin(O), a2.x * std::sin(O) + a2.y * std::cos(O), a2.z};
    };
    const Vec rv = rotate(rp), vv = rotate(vp);
    SatelliteState s = stateAt(rv);
    s.velocityKmS[0] = vv.x / 1000.0;
    s.velocityKmS[1] = vv.y / 1000.0;
    s.velocityKmS[2] = vv.z / 1000.0;
    osculatingAnomalies(s);

    // The double fmod wraps negatives into [0, 360): for example, -10 becomes 350.
    auto wrap = [](double deg) { return std::fmod(std::fmod(deg, 360.0) + 360.0, 360.0); };
    EXPECT_NEAR(angleDiff(s.trueAnomaly, wrap(nu / kDeg)), 0.0, 1e-6);
    EXPECT_NEAR(angleDiff(s.eccentricAnomaly, wrap(bigE / kDeg)), 0.0, 1e-6);
    EXPECT_NEAR(angleDiff(s.meanAnomaly, wrap(c.meanAnomalyDeg)), 0.0, 1e-6);
    // The argument of latitude is the argument of perigee plus the true anomaly.
    EXPECT_NEAR(angleDiff(s.argumentOfLatitude, wrap(c.argPerigeeDeg + nu / kDeg)), 0.0, 1e-6);
    for (const double v : {s.trueAnomaly, s.eccentricAnomaly, s.meanAnomaly, s.argumentOfLatitude}) {
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 360.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Orbits, GeometryOsculating,
                         ::testing::Values(KeplerCase{6778000.0, 0.001, 51.6, 40.0, 90.0, 30.0},
                                           KeplerCase{26560000.0, 0.7, 63.4, 250.0, 270.0, 200.0},
                                           KeplerCase{7200000.0, 0.1, 98.7, 10.0, 300.0, 359.0},
                                           KeplerCase{42164000.0, 0.05, 7.0, 100.0, 10.0, 180.0}));

TEST(GeometryOsculatingEdge, CircularOrbitTakesTheArgumentOfLatitude) {
    // Exactly circular: the anomalies are measured from the node.
    const double r = 7000000.0, v = std::sqrt(kGM / r), u = 130.0 * kDeg, i = 45.0 * kDeg;
    SatelliteState s = stateAt({r * std::cos(u), r * std::sin(u) * std::cos(i), r * std::sin(u) * std::sin(i)});
    s.velocityKmS[0] = -v * std::sin(u) / 1000.0;
    s.velocityKmS[1] = v * std::cos(u) * std::cos(i) / 1000.0;
    s.velocityKmS[2] = v * std::cos(u) * std::sin(i) / 1000.0;
    osculatingAnomalies(s);
    EXPECT_NEAR(s.argumentOfLatitude, 130.0, 1e-6);
    EXPECT_NEAR(s.trueAnomaly, 130.0, 1e-6);
    // The mean anomaly gets the looser tolerance of 1e-3.
    EXPECT_NEAR(s.meanAnomaly, 130.0, 1e-3);
    EXPECT_TRUE(std::isfinite(s.eccentricAnomaly));

    SatelliteState empty;
    // A default SatelliteState with no position or velocity set is expected to leave trueAnomaly
    // at 0.
    osculatingAnomalies(empty);
    EXPECT_EQ(empty.trueAnomaly, 0.0);
}

}  // namespace
}  // namespace quelvor
