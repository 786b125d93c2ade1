/*
 * Tests the pass-prediction engine against two-body geometry written here from scratch. A local
 * elements-to-state conversion builds each PassWindow, so elementsFromState, secularRates, the
 * root search and the geometry functions can be checked against numbers the engine did not
 * produce. The pass tests then build edge cases: a pass already in progress or receding at the
 * window start, a perigee inside a pass, a sub-degree pass, optical passes entering or leaving
 * shadow, key polling, and a revolution starting at the window end. Tests that walk an orbit call
 * findPassInRevolution in a loop, passing first as true only on the first call and feeding back
 * the start of the next revolution it returns. After each call they read the rise, culmination and
 * set times left in the PassStation, where a negative time means none was found.
 */
#include "orbit/pass_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "orbit/time_calendar.h"

namespace quelvor {
namespace {

constexpr double kPi = std::numbers::pi;
// Degrees per radian, about 57.2958: angles in degrees are divided by it to get radians and
// radians are multiplied by it to get degrees.
constexpr double kDeg = 180.0 / kPi;

struct Elements {
    // The angles are inclination, ascending node, argument of perigee and mean anomaly, all in
    // degrees.
    double a, e, i, node, perigee, mean;  // km, -, degrees
};

// Two-body state from classical elements, written independently of the engine.
void stateFromElements(const Elements& el, double r[3], double v[3]) {
    // Mean anomaly in radians, and the starting guess for the eccentric anomaly.
    const double m = el.mean / kDeg;
    double ecc = m;
    // Newton's method on Kepler's equation E - e sin E = M, run a fixed 100 times; for the
    // eccentricities used here (up to 0.75) it settles long before that.
    for (int k = 0; k < 100; ++k) ecc -= (ecc - el.e * std::sin(ecc) - m) / (1.0 - el.e * std::cos(ecc));
    // Semi-latus rectum p = a(1 - e²), used for both the radius and the speed scale.
    const double p = el.a * (1.0 - el.e * el.e);
    // True anomaly from the eccentric anomaly by the half-angle relation; atan2 keeps the
    // quadrant, so anomalies past 180° come out right.
    const double nu = 2.0 * std::atan2(std::sqrt(1.0 + el.e) * std::sin(ecc / 2.0),
                                       std::sqrt(1.0 - el.e) * std::cos(ecc / 2.0));
    const double radius = p / (1.0 + el.e * std::cos(nu));
    // Position in the orbital plane with x towards perigee; the out-of-plane part is zero.
    const double xw = radius * std::cos(nu), yw = radius * std::sin(nu);
    const double k = std::sqrt(kPassGm / p);
    // Perifocal velocity sqrt(GM/p)·(-sin ν, e + cos ν).
    const double vxw = -k * std::sin(nu), vyw = k * (el.e + std::cos(nu));
    const double O = el.node / kDeg, w = el.perigee / kDeg, i = el.i / kDeg;
    // Columns of the node–perigee–inclination rotation from the orbital plane to the inertial
    // frame; only the first two columns are needed because the in-plane z is zero.
    const double r11 = std::cos(O) * std::cos(w) - std::sin(O) * std::sin(w) * std::cos(i);
    const double r12 = -std::cos(O) * std::sin(w) - std::sin(O) * std::cos(w) * std::cos(i);
    const double r21 = std::sin(O) * std::cos(w) + std::cos(O) * std::sin(w) * std::cos(i);
    const double r22 = -std::sin(O) * std::sin(w) + std::cos(O) * std::cos(w) * std::cos(i);
    const double r31 = std::sin(w) * std::sin(i);
    const double r32 = std::cos(w) * std::sin(i);
    r[0] = r11 * xw + r12 * yw;
    r[1] = r21 * xw + r22 * yw;
    r[2] = r31 * xw + r32 * yw;
    v[0] = r11 * vxw + r12 * vyw;
    v[1] = r21 * vxw + r22 * vyw;
    v[2] = r31 * vxw + r32 * vyw;
}

// Kepler's third law as revolutions per day. With kPassGm in km³/s², as the km and km/s states
// here require, a = 6878 km gives about 1.107e-3 rad/s, or about 15.2 revolutions a day.
double twoBodyRevsPerDay(double a) { return std::sqrt(kPassGm / (a * a * a)) * 86400.0 / (2.0 * kPi); }

// The window holds the state at startHours on the given ellipse. The Brouwer mean motion is set to
// the two-body rate so that the engine's period matches the ellipse built here. gmst0 is in
// degrees, as the test at 1053 shows.
PassWindow windowFromElements(const Elements& el, double startHours, double endHours,
                              double gmst0 = 100.0) {
    PassWindow window;
    stateFromElements(el, window.positionKm, window.velocityKmS);
    window.startHours = startHours;
    window.endHours = endHours;
    window.julianDate0 = 2459745.5;  // 2022 June 15, 0 h UTC
    window.gmst0 = gmst0;
    window.brouwerMeanMotion = twoBodyRevsPerDay(el.a);
    return window;
}

// A site with a fixed altitude, UTC offset zero so that event times read as window hours, and a
// twilight angle of -12°.
PassSite siteAt(double latitude, double longitude, Visibility visibility = Visibility::LineOfSight) {
    PassSite site;
    site.stationLatitude = latitude;
    site.stationLongitude = longitude;
    site.stationAltitude = 200.0;
    site.utcOffsetHours = 0.0;
    site.visibility = visibility;
    site.twilightAngle = -12.0;
    return site;
}

// Collects every reported pass. The empty fourth argument gives no key poller, so the listing runs
// to the end of the window.
std::vector<PassEvent> predict(const PassWindow& window, const PassSite& site) {
    std::vector<PassEvent> events;
    predictPasses(window, site, [&](const PassEvent& e, double, double) { events.push_back(e); }, {});
    return events;
}

// Signed difference of two angles in degrees, wrapped to [-180, 180]; for example 359 and 1 give
// -2, not 358.
double angleDifference(double a, double b) { return std::remainder(a - b, 360.0); }

// ---------------------------------------------------------------------------------------
// Elements from a state vector

struct StateCase {
    const char* name;
    double r[3];
    double v[3];
};

TEST(PassElementsFromState, ReproduceTheStateItCameFrom) {
    // Besides the two published test sets, these states are chosen where elements are ill-defined:
    // the node of an equatorial orbit, the perigee of a circular one, and a z just below zero. The
    // round trip must still return the same state.
    const StateCase cases[] = {
        {"near-earth test set", {2328.97048951, -5995.22076416, 1719.97067261}, {2.91207230, -0.98341546, -7.09081703}},
        {"deep-space test set", {7473.37066650, 428.95261765, 5828.74786377}, {5.10715413, 6.44468284, -0.18613096}},
        {"equatorial prograde", {7000.0, 0.0, 0.0}, {0.0, 7.6, 0.0}},
        {"equatorial retrograde", {0.0, -7000.0, 0.0}, {7.4, 0.0, 0.0}},
        {"equatorial, z below", {4000.0, 5500.0, -1e-9}, {-5.9, 4.3, 0.0}},
        {"circular polar", {0.0, 0.0, 7000.0}, {std::sqrt(kPassGm / 7000.0), 0.0, 0.0}},
        {"south of the equator, falling", {-3000.0, 2000.0, -5800.0}, {1.0, -6.9, -2.0}},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // value() throws unless the state is a closed ellipse, which fails the test.
        PassOrbit orbit = elementsFromState(c.r, c.v).value();
        double r[3], v[3];
        // The state is rebuilt with the local conversion, not the engine's, so an error cannot
        // cancel itself.
        stateFromElements({orbit.semiMajorAxis, orbit.eccentricity, orbit.inclination, orbit.node0,
                           orbit.perigee0, orbit.meanAnomaly0},
                          r, v);
        for (int k = 0; k < 3; ++k) {
            // 1e-6 km in position and 1e-9 km/s in velocity.
            EXPECT_NEAR(r[k], c.r[k], 1e-6);
            EXPECT_NEAR(v[k], c.v[k], 1e-9);
        }
        // The engine's own position functions agree at t0.
        orbit.meanMotion = std::sqrt(kPassGm / std::pow(orbit.semiMajorAxis, 3)) * 3600.0;
        double p[3];
        // The anomaly-based position must give the starting state almost exactly; the time-based
        // position at 550 is held only to a metre.
        positionAtEccentricAnomaly(orbit, orbit.eccentricAnomaly0, orbit.startHours, p);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.r[k], 1e-6);
        orbitPositionAtTime(orbit, orbit.startHours, p);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.r[k], 1e-3);
    }
}

// Elements put into a state and taken back out. Angles are compared modulo 360 because the engine
// may return them in any turn.
TEST(PassElementsFromState, RecoverKnownElements) {
    const Elements cases[] = {
        {6778.0, 0.0005, 51.6, 200.0, 80.0, 300.0},
        {26600.0, 0.72, 63.4, 95.0, 270.0, 10.0},
        {7078.0, 0.001, 98.2, 330.0, 10.0, 170.0},
    };
    for (const Elements& el : cases) {
        double r[3], v[3];
        stateFromElements(el, r, v);
        const PassOrbit orbit = elementsFromState(r, v).value();
        EXPECT_NEAR(orbit.semiMajorAxis, el.a, 1e-6);
        EXPECT_NEAR(orbit.eccentricity, el.e, 1e-10);
        EXPECT_NEAR(orbit.inclination, el.i, 1e-9);
        EXPECT_NEAR(angleDifference(orbit.node0, el.node), 0.0, 1e-9);
        // Perigee and mean anomaly get a looser tolerance than the node; they are held to 1e-5
        // degrees.
        EXPECT_NEAR(angleDifference(orbit.perigee0, el.perigee), 0.0, 1e-5);
        EXPECT_NEAR(angleDifference(orbit.meanAnomaly0, el.mean), 0.0, 1e-5);
        // The eccentric anomaly at the start is kept in [0, 360).
        EXPECT_GE(orbit.eccentricAnomaly0, 0.0);
        EXPECT_LT(orbit.eccentricAnomaly0, 360.0);
    }
}

TEST(PassElementsFromState, RefusesWhatIsNoEllipse) {
    PassOrbit orbit;
    const double r[3] = {7000.0, 0.0, 0.0};
    // 11 km/s at 7000 km is above the escape speed there (about 10.7 km/s for Earth's GM), so the
    // orbit is open.
    const double escape[3] = {0.0, 11.0, 0.0};
    // A purely radial velocity has no angular momentum, so no plane or ellipse can be found.
    const double radial[3] = {3.0, 0.0, 0.0};
    const double origin[3] = {0.0, 0.0, 0.0};
    EXPECT_FALSE(elementsFromState(r, escape));
    EXPECT_FALSE(elementsFromState(r, radial));
    // A state at the origin has zero radius, so it cannot be an ellipse either.
    EXPECT_FALSE(elementsFromState(origin, escape));
}

// ---------------------------------------------------------------------------------------
// Secular rates

// Classical first-order J2 rates, degrees per day.
void classicalRates(double a, double e, double iDeg, double& node, double& perigee) {
    const double n = std::sqrt(kPassGm / (a * a * a));
    const double p = a * (1.0 - e * e);
    // k = 1.5·n·J2·(R/p)² in degrees per day. The node rate is -k cos i, and the perigee rate is
    // k/2·(5cos²i - 1), which is zero at the critical inclination of about 63.43°.
    const double k = 1.5 * n * kPassJ2 * (kPassEarthRadius / p) * (kPassEarthRadius / p) * kDeg * 86400.0;
    const double c = std::cos(iDeg / kDeg);
    node = -k * c;
    perigee = 0.5 * k * (5.0 * c * c - 1.0);
}

TEST(PassSecularRates, SunSynchronousNodeTurnsWithTheSun) {
    const double a = 7078.135, e = 0.001;
    // The inclination at which the classical node rate is one turn a year.
    double node1 = 0.0, perigee1 = 0.0;
    classicalRates(a, e, 90.0 + 1e-9, node1, perigee1);
    const double n = std::sqrt(kPassGm / (a * a * a));
    // Solving -k cos i = 0.985647° per day (one turn in 365.2422 days) for i. For a = 7078 km this
    // gives an inclination a little above 98°.
    const double k = 1.5 * n * kPassJ2 * std::pow(kPassEarthRadius / (a * (1 - e * e)), 2) * kDeg * 86400.0;
    const double inclination = std::acos(-0.985647 / k) * kDeg;
    PassOrbit orbit;
    orbit.semiMajorAxis = a;
    orbit.eccentricity = e;
    orbit.inclination = inclination;
    secularRates(orbit);
    // The engine's second-order rate may differ from the first-order target, hence a tolerance of
    // 0.004° a day.
    EXPECT_NEAR(orbit.nodeRate, 0.9856, 0.004);
    double node = 0.0, perigee = 0.0;
    classicalRates(a, e, inclination, node, perigee);
    EXPECT_NEAR(orbit.perigeeRate, perigee, std::fabs(perigee) * 0.005);
}

TEST(PassSecularRates, AgreeWithTheClassicalRatesToSecondOrder) {
    // Low, eccentric critical-inclination and geostationary orbits; the third sits where the
    // first-order perigee rate is near zero.
    const Elements cases[] = {
        {6778.0, 0.0005, 51.6, 0, 0, 0}, {7378.0, 0.01, 28.5, 0, 0, 0},
        {26560.0, 0.7, 63.4, 0, 0, 0},   {42164.0, 0.0002, 0.1, 0, 0, 0},
    };
    for (const Elements& el : cases) {
        SCOPED_TRACE(el.i);
        PassOrbit orbit;
        orbit.semiMajorAxis = el.a;
        orbit.eccentricity = el.e;
        orbit.inclination = el.i;
        secularRates(orbit);
        double node = 0.0, perigee = 0.0;
        classicalRates(el.a, el.e, el.i, node, perigee);
        // Half a percent relative, plus a tiny absolute term so that a rate near zero still
        // compares.
        EXPECT_NEAR(orbit.nodeRate, node, std::fabs(node) * 0.005 + 1e-6);
        // Near the critical inclination the first-order perigee rate vanishes: compare absolutely.
        EXPECT_NEAR(orbit.perigeeRate, perigee, std::fabs(perigee) * 0.005 + 2e-4);
    }
}

// ---------------------------------------------------------------------------------------
// Root search

// The horizon scan steps as far as the margin's rate bound allows: a rate seen anywhere on
// the orbit above the bound would let it step over a pass.
TEST(PassHorizonScan, MarginNeverChangesFasterThanItsBound) {
    const Elements orbits[] = {
        {42164.0, 0.0002, 0.1, 80.0, 10.0, 0.0},    // geostationary
        {42164.0, 0.001, 14.0, 340.0, 90.0, 0.0},   // inclined, drifting
        {26560.0, 0.74, 63.4, 95.0, 270.0, 0.0},    // Molniya
        {80000.0, 0.75, 28.5, 40.0, 200.0, 0.0},    // days-long, very eccentric
    };
    for (const Elements& el : orbits) {
        // Both hemispheres and a high latitude, since the station's own motion changes the
        // margin's rate.
        for (const double latitude : {34.7, -33.9, 80.0}) {
            PassOrbit orbit;
            orbit = passOrbitFromWindow(windowFromElements(el, 0.0, 24.0)).value();
            const PassStation station = passStationFromSite(siteAt(latitude, 20.0));
            // The bound for a 0.5° elevation limit, the same limit passed to the margin below.
            const double bound = marginRateBound(orbit, 0.5);
            // meanMotion is in radians per hour (see 546), so this is the period in hours.
            const double period = 2.0 * kPi / orbit.meanMotion;
            // One second in hours, the finite-difference step.
            constexpr double h = 1.0 / 3600.0;
            double fastest = 0.0;
            // 5000 samples over one revolution; each rate is the margin change over one second.
            for (double t = 0.0; t < period; t += period / 5000.0) {
                const double rate = std::fabs(elevationMarginAtTime(orbit, station, 0.5, t + h) -
                                              elevationMarginAtTime(orbit, station, 0.5, t)) / h;
                fastest = std::max(fastest, rate);
            }
            // A measured rate above the bound would let the scan step over a short pass.
            EXPECT_LE(fastest, bound) << el.a << " " << el.e << " at latitude " << latitude;
            // Not so loose that the scan crawls.
            EXPECT_GT(fastest, bound / 4.0) << el.a << " " << el.e << " at latitude " << latitude;
        }
    }
}

TEST(PassHorizonScan, AnOrbitAboveTheStationAllDayIsOnePassOverTheWindow) {
    // A geostationary satellite on the station's meridian: up all day, listed from the
    // window's start to its end, once.
    const Elements geo{42164.0, 0.0001, 0.05, 0.0, 0.0, 0.0};
    // A window from hour 6 to hour 30 with gmst0 = 0.
    const PassWindow window = windowFromElements(geo, 6.0, 30.0, 0.0);
    PassOrbit orbit;
    orbit = passOrbitFromWindow(window).value();
    const double p[3] = {42164.0, 0.0, 0.0};
    // The longitude is placed so that, after six hours of Earth rotation from gmst0 = 0, the
    // station's meridian is under the satellite on the x axis.
    const PassSite site = siteAt(20.0, -kPassEarthRate * 6.0);
    // This checks the setup first: the satellite is already high at the window start, so any rise
    // found later would be wrong.
    ASSERT_GT(passLookAngles(orbit, passStationFromSite(site), p, 6.0).elevation, 60.0);
    const std::vector<PassEvent> passes = predict(window, site);
    ASSERT_EQ(passes.size(), 1u);
    // An object already up at the start rises exactly at the window start, and the pass ends at
    // the window end: one pass of 24 hours.
    EXPECT_DOUBLE_EQ(passes[0].riseTime, 6.0);
    EXPECT_NEAR(passes[0].durationHours, 24.0, 1e-9);
    EXPECT_GT(passes[0].maxElevation, 60);
}

TEST(PassRootSearch, FindsKnownRoots) {
    struct Case {
        const char* name;
        // A signed step sets the direction of the search, and lower is the smallest anomaly it may
        // reach. When nothing is found, the expected root is where the search stopped: 360
        // forward, the lower limit backward, or the start itself if it began past the limit.
        double start, step, lower;
        Crossing crossing;
        double (*f)(double);
        bool found;
        double root;
    };
    const Case cases[] = {
        {"line forward", 0.0, 5.0, 0.0, Crossing::Any, [](double e) { return e - 100.0; }, true, 100.0},
        {"line backward", 300.0, -5.0, 0.0, Crossing::Any, [](double e) { return e - 123.4; }, true, 123.4},
        {"first zero of a cosine", 0.0, 90.0, 0.0, Crossing::Any,
         [](double e) { return 1000.0 * std::cos(e / kDeg + 0.1); }, true, 90.0 - 0.1 * kDeg},
        {"minimum only: the falling zero is passed", 0.0, 90.0, 0.0, Crossing::Rising,
         [](double e) { return 1000.0 * std::cos(e / kDeg + 0.1); }, true, 270.0 - 0.1 * kDeg},
        {"minimum only, backward", 350.0, -5.0, 0.0, Crossing::Rising,
         [](double e) { return -1000.0 * std::cos(e / kDeg + 0.1); }, true, 90.0 - 0.1 * kDeg},
        {"curved, slow for plain false position", 0.0, 90.0, 0.0, Crossing::Any,
         [](double e) { return std::exp((e - 200.0) / 15.0) - 1.0; }, true, 200.0},
        {"no root forward", 10.0, 5.0, 0.0, Crossing::Any, [](double e) { return e + 10.0; }, false, 360.0},
        {"no root above the lower limit", 300.0, -5.0, 50.0, Crossing::Any,
         [](double e) { return e - 20.0; }, false, 50.0},
        {"forward search starting past its limit", 359.99, 5.0, 0.0, Crossing::Any,
         [](double e) { return 359.995 - e; }, false, 359.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int evaluations = 0;
        // Counts calls and checks that no evaluation leaves [lower, 360].
        auto f = [&](double e) {
            ++evaluations;
            EXPECT_GE(e, c.lower);
            EXPECT_LE(e, 360.0);
            return c.f(e);
        };
        const RootSearch result = bracketAndRefine(c.start, c.step, f, c.crossing, c.lower);
        EXPECT_EQ(result.found, c.found);
        // The anomaly is checked to 0.02°, but when a root is found its function value must also
        // lie within the engine's root tolerance.
        EXPECT_NEAR(result.eccentricAnomaly, c.root, 0.02);
        if (c.found) {
            EXPECT_LE(std::fabs(c.f(result.eccentricAnomaly)), kPassRootTolerance);
        }
        // The cap of 120 calls catches a refinement that converges slowly, as plain false position
        // would on the exponential case.
        EXPECT_LT(evaluations, 120);
    }
}

// ---------------------------------------------------------------------------------------
// Geometry at an eccentric anomaly

TEST(PassGeometry, MarginAndSlopeAgreeWithTheLookAnglesAndTheRange) {
    // A slightly eccentric, inclined orbit over a southern-hemisphere station.
    PassWindow window = windowFromElements({7000.0, 0.02, 70.0, 40.0, 120.0, 10.0}, 3.0, 27.0);
    PassOrbit orbit;
    orbit = passOrbitFromWindow(window).value();
    // Exaggerated drift so that a slope without it would show.
    orbit.nodeRate = -300.0;
    orbit.perigeeRate = 500.0;
    const PassStation station = passStationFromSite(siteAt(-33.9, 151.2));
    for (double anomaly = 20.0; anomaly < 360.0; anomaly += 37.0) {
        SCOPED_TRACE(anomaly);
        // The time at that anomaly in the revolution that begins at hour 5 (first = false).
        const double t = timeAtEccentricAnomaly(orbit, anomaly, false, 5.0);
        double range = 0.0;
        const double margin = elevationMargin(orbit, station, 0.5, anomaly, t, &range);
        double p[3];
        positionAtEccentricAnomaly(orbit, anomaly, t, p);
        const PassLookAngles look = passLookAngles(orbit, station, p, t);
        EXPECT_NEAR(range, look.range, 1e-6);
        // The margin is defined as range·(sin elevation - sin 0.5°), so it is positive exactly
        // when the satellite is above the limit.
        EXPECT_NEAR(margin, look.range * (std::sin(look.elevation / kDeg) - std::sin(0.5 / kDeg)), 1e-6);

        // Half the squared range. Its derivative by anomaly in radians is what rangeSlope is
        // checked against.
        auto halfSquare = [&](double e) {
            double r = 0.0;
            elevationMargin(orbit, station, 0.5, e, timeAtEccentricAnomaly(orbit, e, false, 5.0), &r);
            return 0.5 * r * r;
        };
        const double h = 1e-4;  // degrees
        // A central difference of ±1e-4°, converted to radians in the denominator.
        const double numeric = (halfSquare(anomaly + h) - halfSquare(anomaly - h)) / (2.0 * h / kDeg);
        // Relative 1e-6, plus 1 in absolute terms for points where the slope is near zero.
        EXPECT_NEAR(rangeSlope(orbit, station, anomaly, t), numeric, std::fabs(numeric) * 1e-6 + 1.0);
    }
}

TEST(PassGeometry, TimeOfAnAnomalyMatchesThePositionAtThatTime) {
    PassWindow window = windowFromElements({26560.0, 0.7, 63.4, 95.0, 270.0, 200.0}, 6.0, 30.0);
    PassOrbit orbit;
    orbit = passOrbitFromWindow(window).value();
    // In the first revolution, the start anomaly maps back to the window start exactly.
    EXPECT_DOUBLE_EQ(timeAtEccentricAnomaly(orbit, orbit.eccentricAnomaly0, true, 0.0), 6.0);
    for (double anomaly : {0.0, 45.0, 180.0, 300.0, 359.0}) {
        for (bool first : {true, false}) {
            const double revolutionStart = 9.5;
            const double t = timeAtEccentricAnomaly(orbit, anomaly, first, revolutionStart);
            double fromAnomaly[3], fromTime[3];
            positionAtEccentricAnomaly(orbit, anomaly, t, fromAnomaly);
            orbitPositionAtTime(orbit, first ? t : t, fromTime);
            if (!first) {
                // Later revolutions count from a perigee: the time must be one.
                const double perigeeShift = (360.0 - orbit.meanAnomaly0) / (orbit.meanMotion * kDeg);
                const double period = 360.0 / (orbit.meanMotion * kDeg);
                // How many periods the revolution start lies after that perigee. Unless it is a
                // whole number, the later-revolution case has no defined answer, and the point is
                // skipped.
                const double k = (revolutionStart - orbit.startHours - perigeeShift) / period;
                if (std::fabs(k - std::round(k)) > 1e-9) continue;
            }
            // The two ways to the position must agree within 50 m.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(fromAnomaly[i], fromTime[i], 0.05);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Passes

const Elements kLeo{6878.0, 0.0008, 51.6, 30.0, 60.0, 0.0};
// Station latitude north and longitude east, in degrees.
constexpr double kLatitude = 34.73, kLongitude = 273.40;

// The same nearly round orbit with its perigee moved so that the satellite passes it at
// perigeeTime; the track stays where it was.
PassWindow perigeeMovedTo(const PassWindow& day, const PassOrbit& orbit, double perigeeTime) {
    // The argument of latitude at the start stays fixed, so the track stays where it was. Only the
    // perigee moves along it by the mean angular rate, so that the satellite reaches the perigee
    // at perigeeTime.
    const double u0 = orbit.perigee0 + orbit.trueAnomaly0;
    const double rate = orbit.meanMotion * kDeg;
    const double perigee = u0 + rate * (perigeeTime - orbit.startHours);
    const double trueAnomaly = u0 - perigee;
    const double e = orbit.eccentricity;
    // From the new true anomaly to the eccentric anomaly by the half-angle relation, then to the
    // mean anomaly by Kepler's equation.
    const double ecc = 2.0 * std::atan2(std::sqrt(1 - e) * std::sin(trueAnomaly / 2 / kDeg),
                                        std::sqrt(1 + e) * std::cos(trueAnomaly / 2 / kDeg));
    PassWindow moved = windowFromElements(
        {orbit.semiMajorAxis, e, orbit.inclination, orbit.node0, perigee, (ecc - e * std::sin(ecc)) * kDeg},
        day.startHours, day.endHours, day.gmst0);
    // Keeping the original Brouwer mean motion keeps the period the same as the reference day's,
    // so passes can be compared one by one.
    moved.brouwerMeanMotion = day.brouwerMeanMotion;
    return moved;
}

// A state a given number of hours into the window, on the window's own ellipse.
PassWindow laterOnTheSameEllipse(const PassWindow& day, const PassOrbit& orbit, double start) {
    // Node and perigee move by their daily rates over 24 hours per day, and the mean anomaly by
    // meanMotion (radians per hour) times kDeg. For example, 2.5 hours at 15.2 revolutions a day
    // moves the mean anomaly about 570°.
    const double hours = start - orbit.startHours;
    Elements later{orbit.semiMajorAxis, orbit.eccentricity, orbit.inclination,
                   orbit.node0 + orbit.nodeRate / 24.0 * hours, orbit.perigee0 + orbit.perigeeRate / 24.0 * hours,
                   orbit.meanAnomaly0 + orbit.meanMotion * kDeg * hours};
    PassWindow window = windowFromElements(later, start, day.endHours, day.gmst0);
    window.brouwerMeanMotion = day.brouwerMeanMotion;
    return window;
}

// maxElevation is compared as a whole number of degrees. The pointer is into the vector passed in,
// so it is valid only while that vector lives.
const PassEvent* firstPassAbove(const std::vector<PassEvent>& passes, int elevation) {
    for (const PassEvent& p : passes) {
        if (p.maxElevation >= elevation) return &p;
    }
    return nullptr;
}


TEST(PassPrediction, PassInProgressAtTheWindowStartRisesAtTheWindowStart) {
    const PassWindow day = windowFromElements(kLeo, 2.0, 26.0);
    const PassSite site = siteAt(kLatitude, kLongitude);
    const std::vector<PassEvent> passes = predict(day, site);
    ASSERT_GE(passes.size(), 3u);
    PassOrbit orbit;
    orbit = passOrbitFromWindow(day).value();
    // A high pass with no perigee passage in it (M0 = 0: perigees fall on whole periods).
    const double period = 360.0 / (orbit.meanMotion * kDeg);
    const PassEvent* high = nullptr;
    for (const PassEvent& p : passes) {
        const double perigeesBeforeSet = std::floor((p.riseTime + p.durationHours - day.startHours) / period);
        const double perigeesBeforeRise = std::floor((p.riseTime - day.startHours) / period);
        // Equal perigee counts before the rise and before the set mean no perigee falls inside the
        // pass, so it lies in a single revolution.
        if (p.maxElevation >= 20 && perigeesBeforeRise == perigeesBeforeSet) {
            high = &p;
            break;
        }
    }
    ASSERT_NE(high, nullptr);

    // Start a window a quarter into that pass, on the same ellipse.
    const double start = high->riseTime + high->durationHours / 4.0;
    const PassWindow window = laterOnTheSameEllipse(day, orbit, start);
    const std::vector<PassEvent> fromMidPass = predict(window, site);
    ASSERT_FALSE(fromMidPass.empty());
    // The pass in progress is reported as rising exactly at the new start, and it sets within 10 s
    // of the original set.
    EXPECT_DOUBLE_EQ(fromMidPass[0].riseTime, start);
    EXPECT_NEAR(fromMidPass[0].riseTime + fromMidPass[0].durationHours,
                high->riseTime + high->durationHours, 10.0 / 3600.0);
    // Maximum elevation and minimum range must match exactly, so the culmination still lies in the
    // shortened pass.
    EXPECT_EQ(fromMidPass[0].maxElevation, high->maxElevation);
    EXPECT_EQ(fromMidPass[0].minRange, high->minRange);
}

TEST(PassPrediction, RiseBeforeAPerigeeIsSearchedInTheRevolutionBefore) {
    const PassSite site = siteAt(kLatitude, kLongitude);
    const PassWindow day = windowFromElements(kLeo, 0.0, 24.0);
    PassOrbit orbit;
    orbit = passOrbitFromWindow(day).value();
    const std::vector<PassEvent> passes = predict(day, site);
    const PassEvent* high = firstPassAbove(passes, 30);
    ASSERT_NE(high, nullptr);
    // The perigee a fifth of the way through the pass, before its closest approach: the
    // revolution that starts there starts with the satellite up and approaching.
    const double perigeeTime = high->riseTime + high->durationHours * 0.2;
    const PassWindow moved = perigeeMovedTo(day, orbit, perigeeTime);
    const std::vector<PassEvent> movedPasses = predict(moved, site);
    int matches = 0;
    for (const PassEvent& p : movedPasses) {
        // Any moved pass that overlaps the original one in time.
        if (p.riseTime < high->riseTime + high->durationHours && p.riseTime + p.durationHours > high->riseTime) {
            ++matches;
            EXPECT_NEAR(p.riseTime, high->riseTime, 10.0 / 3600.0);
            EXPECT_NEAR(p.riseTime + p.durationHours, high->riseTime + high->durationHours, 10.0 / 3600.0);
            EXPECT_NEAR(angleDifference(p.riseAzimuth, high->riseAzimuth), 0.0, 1.0);
        }
    }
    // Exactly one overlap: the pass is not split at the perigee, nor reported twice.
    EXPECT_EQ(matches, 1);
}

TEST(PassPrediction, PassRecedingAtTheWindowStartRisesThere) {
    const PassSite site = siteAt(kLatitude, kLongitude);
    const PassWindow day = windowFromElements(kLeo, 2.0, 26.0);
    PassOrbit orbit;
    orbit = passOrbitFromWindow(day).value();
    const std::vector<PassEvent> passes = predict(day, site);
    const PassEvent* high = firstPassAbove(passes, 20);
    ASSERT_NE(high, nullptr);
    // Three quarters into the pass, past the closest approach.
    const double start = high->riseTime + high->durationHours * 0.75;
    const std::vector<PassEvent> fromThere = predict(laterOnTheSameEllipse(day, orbit, start), site);
    ASSERT_FALSE(fromThere.empty());
    EXPECT_DOUBLE_EQ(fromThere[0].riseTime, start);
    EXPECT_NEAR(fromThere[0].riseTime + fromThere[0].durationHours, high->riseTime + high->durationHours,
                10.0 / 3600.0);
    // The highest point left is the start itself, well below the pass's own.
    EXPECT_LT(fromThere[0].highestElevation, high->highestElevation - 5.0);
    // With the satellite already going down, the culmination is the window start itself.
    EXPECT_NEAR(fromThere[0].culminationTime, start, 1e-12);
    EXPECT_NEAR(fromThere[0].highestElevation, fromThere[0].maxElevation, 1.0);
    // Then the passes after it, as before.
    ASSERT_GE(fromThere.size(), 2u);
    // high + 1 is the next pass in the original list, which the new listing must also find.
    EXPECT_NEAR(fromThere[1].riseTime, (high + 1)->riseTime, 10.0 / 3600.0);
}

TEST(PassPrediction, SetAfterTheNextPerigeeDoublesTheDuration) {
    const PassSite site = siteAt(kLatitude, kLongitude);
    const PassWindow day = windowFromElements(kLeo, 0.0, 24.0);
    PassOrbit orbit;
    orbit = passOrbitFromWindow(day).value();
    const std::vector<PassEvent> passes = predict(day, site);
    const PassEvent* high = nullptr;
    for (const PassEvent& p : passes) {
        if (p.maxElevation >= 30) {
            high = &p;
            break;
        }
    }
    ASSERT_NE(high, nullptr);

    // The perigee two thirds of the way from the culmination to the set.
    const double perigeeTime = high->riseTime + high->durationHours * (0.5 + 0.5 * 2.0 / 3.0);
    const PassWindow moved = perigeeMovedTo(day, orbit, perigeeTime);

    PassOrbit movedOrbit;
    movedOrbit = passOrbitFromWindow(moved).value();
    PassStation station = passStationFromSite(site);
    double start = movedOrbit.startHours;
    bool first = true;
    double culmination = -1.0, rise = -1.0;
    while (start < 24.0) {
        const double next = findPassInRevolution(movedOrbit, station, 0.5, first, start);
        // Picks the revolution whose culmination lies within 0.2 h of the moved perigee, the one
        // cut off by it.
        if (station.culminationTime >= 0.0 && std::fabs(station.culminationTime - perigeeTime) < 0.2) {
            culmination = station.culminationTime;
            rise = station.riseTime;
            // The set is after the perigee, so it is not found in this revolution.
            EXPECT_EQ(station.setTime, kPassNotFound);
            EXPECT_LT(culmination, next);
            EXPECT_GT(culmination, start);
            break;
        }
        start = next;
        first = false;
    }
    ASSERT_GE(culmination, 0.0);
    ASSERT_GE(rise, 0.0);

    const std::vector<PassEvent> movedPasses = predict(moved, site);
    const PassEvent* same = nullptr;
    for (const PassEvent& p : movedPasses) {
        if (std::fabs(p.riseTime - rise) < 1e-9) same = &p;
    }
    ASSERT_NE(same, nullptr);
    // With no set found, the reported duration is twice the rise-to-culmination time.
    EXPECT_NEAR(same->durationHours, 2.0 * (culmination - rise), 1e-12);
    // Close to the true duration: the pass is nearly symmetric about its culmination.
    EXPECT_NEAR(same->durationHours, high->durationHours, 30.0 / 3600.0);
    // The set azimuth is that of the reported set time, not of an unfound one.
    double p[3];
    // The set azimuth must be the look angle at that reported set time.
    orbitPositionAtTime(movedOrbit, rise + same->durationHours, p);
    EXPECT_NEAR(same->setAzimuth, passLookAngles(movedOrbit, station, p, rise + same->durationHours).azimuth,
                1e-9);
    // And within 3° of the unmoved pass's set azimuth.
    EXPECT_NEAR(angleDifference(same->setAzimuth, high->setAzimuth), 0.0, 3.0);
}

// A round equatorial orbit culminates on the station's meridian: the station latitude sets
// the culmination elevation.
double latitudeForCulmination(double radius, double elevation) {
    PassOrbit orbit;
    // Bisection on latitude between 0° and 60°. A higher latitude sees an equatorial satellite
    // lower, so an elevation above the target moves the lower bound up. 100 halvings leave far
    // less than any tolerance used.
    double low = 0.0, high = 60.0;
    for (int k = 0; k < 100; ++k) {
        const double middle = 0.5 * (low + high);
        const PassStation station = passStationFromSite(siteAt(middle, 0.0));
        // gmst0 = 0 at t = 0 puts the x axis on the station's meridian at longitude 0.
        const double p[3] = {radius, 0.0, 0.0};
        orbit.gmst0 = 0.0;
        const double e = passLookAngles(orbit, station, p, 0.0).elevation;
        (e > elevation ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

TEST(PassPrediction, PassUnderOneDegreeIsFoundButNotReported) {
    const Elements equatorial{7000.0, 0.0005, 0.0, 0.0, 0.0, 0.0};
    const PassWindow window = windowFromElements(equatorial, 0.0, 24.0, 0.0);
    PassOrbit orbit;
    orbit = passOrbitFromWindow(window).value();
    struct Case {
        double elevation;
        int reported;
    };
    // A culmination at 0.75° is found by the 0.5° search but not listed; one at 1.5° is listed.
    for (const Case c : {Case{0.75, 0}, Case{1.5, 1}}) {
        SCOPED_TRACE(c.elevation);
        const PassSite site = siteAt(latitudeForCulmination(7000.0, c.elevation), 0.0);
        PassStation station = passStationFromSite(site);
        double start = orbit.startHours;
        bool first = true;
        int found = 0;
        while (start < orbit.endHours) {
            const double next = findPassInRevolution(orbit, station, 0.5, first, start);
            if (station.culminationTime >= 0.0) {
                ++found;
                double p[3];
                orbitPositionAtTime(orbit, station.culminationTime, p);
                EXPECT_NEAR(passLookAngles(orbit, station, p, station.culminationTime).elevation, c.elevation,
                            0.1);
            }
            start = next;
            first = false;
        }
        // An orbit of 7000 km passes the meridian many times a day, so at least 10 culminations
        // are expected.
        EXPECT_GE(found, 10);
        const std::vector<PassEvent> passes = predict(window, site);
        if (c.reported == 0) {
            EXPECT_TRUE(passes.empty());
        } else {
            // At least one fewer listed passes than culminations found.
            EXPECT_GE(static_cast<int>(passes.size()), found - 1);
            // Listed elevations are whole degrees, so a 1.5° culmination reports as 1.
            for (const PassEvent& p : passes) EXPECT_EQ(p.maxElevation, 1);
        }
    }
}

TEST(PassVisibility, SunlitTest) {
    // The Sun direction is the +x unit vector, so the shadow lies along -x.
    const double sun[3] = {1.0, 0.0, 0.0};
    struct Case {
        double p[3];
        bool sunlit;
    };
    const Case cases[] = {
        {{7000.0, 0.0, 0.0}, true},        // towards the Sun
        {{0.0, 7000.0, 0.0}, true},        // at the terminator
        {{-7000.0, 0.0, 0.0}, false},      // straight behind the Earth
        {{-7000.0, 6300.0, 0.0}, false},   // inside the shadow cylinder
        {{-7000.0, 0.0, 6450.0}, true},    // just outside it
        {{-40000.0, 0.0, 7000.0}, true},   // high above the shadow
    };
    for (const Case& c : cases) EXPECT_EQ(sunlitTest(sun, c.p), c.sunlit) << c.p[0] << " " << c.p[1] << " " << c.p[2];
}

// An inclined orbit 1000 km high over a mid-latitude station in autumn, its plane turned a
// little further each day: some night passes run into the Earth's shadow or out of it.
TEST(PassVisibility, OpticalPassesAreJudgedAtTheCulmination) {
    const PassSite site = siteAt(48.0, 11.0, Visibility::Optical);
    int enteringShadow = 0, leavingShadow = 0, reported = 0;
    for (int day = 0; day < 8; ++day) {
        const double jd0 = 2459850.5 + day;  // from 2022 September 28
        // The node turns 45° and the mean anomaly 37° each day, so the eight windows see the orbit
        // against the Sun in different ways.
        PassWindow window = windowFromElements({7378.0, 0.001, 65.0, 45.0 * day, 0.0, 37.0 * day}, 0.0, 24.0);
        window.julianDate0 = jd0;
        // gmstFromJuldat returns radians here, and the window takes degrees.
        window.gmst0 = gmstFromJuldat(jd0, 0.0) * kDeg;
        PassOrbit orbit;
        orbit = passOrbitFromWindow(window).value();
        PassStation station = passStationFromSite(site);
        std::vector<double> expectedRises;
        double start = orbit.startHours;
        bool first = true;
        while (true) {
            const double next = findPassInRevolution(orbit, station, kPassOpticalMinElevation, first, start);
            // Only complete passes count: rise, culmination and set all found.
            if (station.culminationTime >= 0.0 && station.riseTime >= 0.0 && station.setTime >= 0.0) {
                const bool atRise = passOpticallyVisible(orbit, station, site.twilightAngle, station.riseTime);
                const bool atTop = passOpticallyVisible(orbit, station, site.twilightAngle, station.culminationTime);
                const bool atSet = passOpticallyVisible(orbit, station, site.twilightAngle, station.setTime);
                // Passes whose visibility at the rise differs from that at the culmination, in
                // either direction.
                if (atRise && !atTop) ++enteringShadow;
                if (!atRise && atTop) ++leavingShadow;
                // A pass is expected in the listing exactly when the satellite is visible at its
                // culmination.
                if (atTop) expectedRises.push_back(station.riseTime);
                (void)atSet;
            }
            // The negated comparison also stops the loop if start becomes NaN.
            if (!(orbit.endHours > start)) break;
            start = next;
            first = false;
        }
        const std::vector<PassEvent> passes = predict(window, site);
        ASSERT_EQ(passes.size(), expectedRises.size());
        for (size_t k = 0; k < passes.size(); ++k) {
            EXPECT_NEAR(passes[k].riseTime, expectedRises[k], 1e-9);
            // Listed optical passes all reach at least 10°.
            EXPECT_GE(passes[k].maxElevation, 10);
        }
        reported += static_cast<int>(passes.size());
    }
    // The sample holds both kinds of pass that a test at the rise or the set would misjudge.
    EXPECT_GT(enteringShadow, 0);
    EXPECT_GT(leavingShadow, 0);
    EXPECT_GT(reported, 0);
}

TEST(PassPrediction, EscapeStopsTheWindowAndOtherKeysAreDropped) {
    const PassWindow window = windowFromElements(kLeo, 0.0, 24.0);
    const PassSite site = siteAt(kLatitude, kLongitude);
    const size_t all = predict(window, site).size();
    ASSERT_GT(all, 2u);

    int polls = 0;
    std::vector<PassEvent> events;
    auto writer = [&](const PassEvent& e, double, double) { events.push_back(e); };
    // Every third poll returns a key other than Escape: it is ignored, and the listing completes
    // with every pass.
    EXPECT_EQ(predictPasses(window, site, writer, [&] { return ++polls % 3 == 0 ? 'x' : 0; }), PassListing::Complete);
    EXPECT_EQ(events.size(), all);

    events.clear();
    int remaining = 5;
    // Escape on the fifth poll stops the listing early, with fewer passes written.
    EXPECT_EQ(predictPasses(window, site, writer, [&] { return --remaining == 0 ? kPassEscapeKey : 0; }), PassListing::Stopped);
    EXPECT_LT(events.size(), all);
}

TEST(PassPrediction, TheRevolutionStartingAtTheEndIsStillSearched) {
    const PassSite site = siteAt(kLatitude, kLongitude);
    const PassWindow day = windowFromElements(kLeo, 0.0, 24.0);
    PassOrbit orbit;
    orbit = passOrbitFromWindow(day).value();
    PassStation station = passStationFromSite(site);
    // Revolution starts, and the rise of the last pass found before hour 20.
    std::vector<double> starts;
    double start = orbit.startHours, passRevolution = -1.0, rise = -1.0;
    bool first = true;
    while (start < 20.0) {
        starts.push_back(start);
        const double next = findPassInRevolution(orbit, station, 0.5, first, start);
        // Only passes in later revolutions (first = false) whose rise was found are kept, so the
        // pass belongs to the revolution that starts at passRevolution.
        if (station.culminationTime >= 0.0 && station.riseTime >= 0.0 && !first) {
            passRevolution = start;
            rise = station.riseTime;
        }
        start = next;
        first = false;
    }
    ASSERT_GT(passRevolution, 0.0);
    size_t index = 0;
    while (starts[index] != passRevolution) ++index;
    auto reportsThePass = [&](double endHours) {
        PassWindow window = day;
        window.endHours = endHours;
        for (const PassEvent& p : predict(window, site)) {
            if (std::fabs(p.riseTime - rise) < 1e-9) return true;
        }
        return false;
    };
    // A window ending exactly at that revolution's start still searches it and lists its pass.
    EXPECT_TRUE(reportsThePass(passRevolution));
    // A window ending one revolution earlier does not reach it.
    EXPECT_FALSE(reportsThePass(starts[index - 1]));
}

}  // namespace
}  // namespace quelvor
