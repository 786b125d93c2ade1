/*
 * Fits a two-body ellipse to one inertial state vector, lets its node and perigee drift at secular
 * rates, and places the satellite against a station that turns with the Earth. passOrbitFromWindow
 * builds the orbit in a fixed order: elementsFromState gives the shape and the anomalies at t0,
 * then secularRates and secularMeanMotionFactor read those elements for the drifts and the running
 * mean motion. Every other function takes that orbit with times in hours from 0 h UTC of the
 * window's date. Sines and cosines of the inclination and the station latitudes are cached in the
 * mutable SteadyAngle fields, so const callers still update them.
 */
#include "orbit/pass_geometry.h"

#include <cmath>
#include <numbers>

#include "orbit/sun_moon_planets.h"
#include "orbit/time_calendar.h"

namespace quelvor {

namespace {

constexpr double kDeg = kPassDegreesPerRadian;

double radians(double degrees) { return degrees / kDeg; }

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Node and perigee (degrees) at t, drifting from t0 at their secular rates.
double nodeAt(const PassOrbit& orbit, double t) {
    // nodeRate is in degrees per day and t in hours, hence the division by 24: a rate of -5
    // degrees a day, 12 hours after startHours, gives node0 - 2.5.
    return orbit.node0 + orbit.nodeRate / 24.0 * (t - orbit.startHours);
}
double perigeeAt(const PassOrbit& orbit, double t) {
    return orbit.perigee0 + orbit.perigeeRate / 24.0 * (t - orbit.startHours);
}

// Unit vectors of the orbit at t: P towards perigee, Q ninety degrees ahead in the plane.
struct OrbitAxes {
    double p[3];
    double q[3];
};

// Node and perigee are worked out afresh for each t because they drift; only the inclination's
// trigonometry comes from the cache.
OrbitAxes orbitAxes(const PassOrbit& orbit, double t) {
    const double node = radians(nodeAt(orbit, t));
    const double perigee = radians(perigeeAt(orbit, t));
    const double cn = std::cos(node), sn = std::sin(node);
    const double cw = std::cos(perigee), sw = std::sin(perigee);
    const SteadyAngle& inclination = orbit.inclinationTrig.of(orbit.inclination);
    const double ci = inclination.cosine, si = inclination.sine;
    OrbitAxes axes{};
    axes.p[0] = cn * cw - sn * sw * ci;
    axes.p[1] = sn * cw + cn * sw * ci;
    axes.p[2] = sw * si;
    axes.q[0] = -cn * sw - sn * cw * ci;
    axes.q[1] = -sn * sw + cn * cw * ci;
    axes.q[2] = cw * si;
    return axes;
}

// The station at t: its position (km) and its geodetic zenith.
struct StationAt {
    double position[3];
    double zenith[3];
    double theta;  // sidereal angle, radians
};

// The position uses the geocentric latitude and the distance from the centre, but the zenith uses
// the geodetic latitude, so the zenith is not parallel to the position vector.
StationAt stationAt(const PassOrbit& orbit, const PassStation& station, double t) {
    StationAt s{};
    s.theta = radians(stationSiderealAngle(orbit, station, t));
    const double ct = std::cos(s.theta), st = std::sin(s.theta);
    const SteadyAngle& gc = station.geocentricTrig.of(station.geocentricLatitude);
    const SteadyAngle& gd = station.geodeticTrig.of(station.latitude);
    s.position[0] = station.distance * gc.cosine * ct;
    s.position[1] = station.distance * gc.cosine * st;
    s.position[2] = station.distance * gc.sine;
    s.zenith[0] = gd.cosine * ct;
    s.zenith[1] = gd.cosine * st;
    s.zenith[2] = gd.sine;
    return s;
}

// Kepler's equation in degrees, by Newton's method to the engine's tolerance.
double solveKepler(double meanAnomaly, double eccentricity) {
    // The first guess is the second-order series in e, scaled to degrees. Newton's step is on M =
    // E - e sin E, with the sine term scaled by kDeg because E is in degrees. For M = 90 and e =
    // 0.1 the guess is 95.7296 and the first step about -0.028, giving E of about 95.70.
    const double m = radians(meanAnomaly);
    double e = meanAnomaly + kDeg * (eccentricity * std::sin(m) +
                                     0.5 * eccentricity * eccentricity * std::sin(2.0 * m));
    // At most 50 steps: if the tolerance is not met, the last iterate is returned as it stands.
    for (int iteration = 0; iteration < 50; ++iteration) {
        const double er = radians(e);
        const double step = (meanAnomaly - e + kDeg * eccentricity * std::sin(er)) /
                            (1.0 - eccentricity * std::cos(er));
        e += step;
        if (std::fabs(step) <= kPassKeplerTolerance) break;
    }
    return angleMod(e, 2);
}

}  // namespace

double passMinElevation(const PassSite& site) {
    return site.visibility == Visibility::Optical ? kPassOpticalMinElevation : kPassRadioMinElevation;
}

// ratio2 is (polar/equatorial radius) squared. It turns the geodetic latitude into the geocentric
// one and gives the ellipsoid's radius there. The altitude is then added along that radius. At
// latitude 0 the distance is the equatorial radius plus the altitude in km.
PassStation passStationFromSite(const PassSite& site) {
    PassStation station;
    station.latitude = site.stationLatitude;
    station.longitude = site.stationLongitude;
    station.utcOffset = site.utcOffsetHours;
    station.altitudeKm = site.stationAltitude / 1000.0;
    const double ratio2 = (kPassPolarRadius * kPassPolarRadius) /
                          (kPassEarthRadius * kPassEarthRadius);
    const double tanLat = std::tan(radians(site.stationLatitude));
    station.geocentricLatitude = kDeg * std::atan(ratio2 * tanLat);
    const double tan2 = tanLat * tanLat;
    const double radius =
        kPassEarthRadius * std::sqrt((1.0 + ratio2 * ratio2 * tan2) / (1.0 + ratio2 * tan2));
    station.distance = radius + station.altitudeKm;
    return station;
}

std::optional<PassOrbit> elementsFromState(const double positionKm[3], const double velocityKmS[3]) {
    const double* r = positionKm;
    const double* v = velocityKmS;
    const double rMag = std::sqrt(dot(r, r));
    const double v2 = dot(v, v);
    const double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2],
                         r[0] * v[1] - r[1] * v[0]};
    const double h2 = dot(h, h);
    // energy is twice the specific orbital energy, v^2 - 2GM/r, which is why a = -GM/energy and
    // e^2 = 1 + h^2 energy/GM^2 need no factor 2.
    const double energy = v2 - 2.0 * kPassGm / rMag;
    // The negated comparisons also refuse NaN. A zero position, an open orbit (parabola or
    // hyperbola) and a purely radial motion (no angular momentum) give no ellipse.
    if (!(rMag > 0.0) || !(energy < 0.0) || !(h2 > 0.0)) return std::nullopt;

    const double a = -kPassGm / energy;
    const double radicand = 1.0 + h2 * energy / (kPassGm * kPassGm);
    // Rounding can push the radicand of a near-circular orbit below zero; it is then taken as an
    // exact circle.
    const double e = radicand > 0.0 ? std::sqrt(radicand) : 0.0;
    if (e >= 1.0) return std::nullopt;
    const double hxy = std::sqrt(h[0] * h[0] + h[1] * h[1]);
    const double inclination = std::atan2(hxy, h[2]);

    const double iDeg = kDeg * inclination;
    // Within 1e-5 degrees of 0 or 180 the node direction is ill defined, so the node is left at 0.
    const bool equatorial = iDeg < 1e-5 || iDeg > 180.0 - 1e-5;
    double node = 0.0;
    double u = 0.0;  // argument of latitude
    if (equatorial) {
        // No node line: angles are counted from the x axis, in the sense of the motion.
        u = std::atan2(h[2] >= 0.0 ? r[1] : -r[1], r[0]);
    } else {
        // The node line is z cross h = (-hy, hx, 0), so its angle is atan2(hx, -hy), shifted into
        // 0..2 pi.
        node = std::atan2(h[0], -h[1]);
        if (node < 0.0) node += 2.0 * std::numbers::pi;
        const double w = r[0] * std::cos(node) + r[1] * std::sin(node);
        // w is the position's component along the node line and the square root its component
        // across it. The angle has the sign of z because z = r sin(u) sin(i) with sin(i) > 0.
        u = std::atan2(std::sqrt(std::fmax(rMag * rMag - w * w, 0.0)), w);
        if (r[2] < 0.0) u = -u;
    }

    // True anomaly from r e cos(nu) = p - r and r e sin(nu) = (r.v)|h|/GM: the same angle as
    // the half-angle form, without a square root that rounding can make negative.
    const double p = h2 / kPassGm;
    double nu = std::atan2(dot(r, v) * std::sqrt(h2) / kPassGm, p - rMag);
    if (e == 0.0) nu = u;  // a circle: the perigee is put on the node (or the x axis)
    const double perigee = u - nu;

    // Eccentric anomaly by the half-angle form, which keeps nu's quadrant; the mean anomaly then
    // follows from Kepler's equation.
    const double eccentric =
        2.0 * std::atan2(std::sqrt(1.0 - e) * std::sin(nu / 2.0), std::sqrt(1.0 + e) * std::cos(nu / 2.0));
    const double mean = eccentric - e * std::sin(eccentric);

    PassOrbit orbit;
    orbit.semiMajorAxis = a;
    orbit.eccentricity = e;
    orbit.inclination = iDeg;
    orbit.node0 = kDeg * node;
    // The node is already in 0..2 pi, but u - nu and the anomalies can be negative, so those are
    // reduced with angleMod. meanMotion, the rates and the times are left at zero for
    // passOrbitFromWindow to set.
    orbit.perigee0 = angleMod(kDeg * perigee, 2);
    orbit.trueAnomaly0 = angleMod(kDeg * nu, 2);
    orbit.eccentricAnomaly0 = angleMod(kDeg * eccentric, 2);
    orbit.meanAnomaly0 = angleMod(kDeg * mean, 2);
    return orbit;
}

double secularMeanMotionFactor(const PassOrbit& orbit) {
    const double e2 = orbit.eccentricity * orbit.eccentricity;
    const double s = std::sin(radians(orbit.inclination));
    const double ra = kPassEarthRadius / orbit.semiMajorAxis;
    // The bracket (1 - 1.5 sin^2 i) vanishes at sin^2 i = 2/3, near 54.7 degrees of inclination,
    // where the factor is exactly 1.
    return 1.0 + 1.5 * kPassJ2 * ra * ra * std::pow(1.0 - e2, -1.5) * (1.0 - 1.5 * s * s);
}

void secularRates(PassOrbit& orbit) {
    const double a = orbit.semiMajorAxis;
    const double e = orbit.eccentricity;
    const double e2 = e * e;
    const double s = std::sin(radians(orbit.inclination));
    const double c = std::cos(radians(orbit.inclination));
    const double s2 = s * s;
    const double eta = std::sqrt(1.0 - e2);
    // This n comes from a alone, in radians per second; it does not read orbit.meanMotion, so it
    // may be called before that is set.
    const double n = std::sqrt(kPassGm / (a * a * a));  // radians per second
    const double ra2 = (kPassEarthRadius / a) * (kPassEarthRadius / a);
    const double ra4 = ra2 * ra2;
    const double oneMinusE2 = 1.0 - e2;
    const double oneMinusE2Pow4 = oneMinusE2 * oneMinusE2 * oneMinusE2 * oneMinusE2;
    // The classical first-order factor 3/2: without it the node and perigee would drift at
    // two thirds of their real rates.
    const double b = 1.5 * kPassJ2 * ra2 / (oneMinusE2 * oneMinusE2);
    const double nBar = secularMeanMotionFactor(orbit) * n;

    // The leading term carries (2 - 2.5 sin^2 i), which is zero at sin^2 i = 0.8, near 63.4
    // degrees, where the first-order perigee drift stops.
    const double perigeeRate =
        nBar * b * (2.0 - 2.5 * s2) *
            (1.0 + b * (2.0 + e2 / 2.0 - 2.0 * eta - s2 * (43.0 / 24.0 - e2 / 48.0 - 3.0 * eta))) -
        (5.0 / 12.0) * kPassJ2 * kPassJ2 * ra4 * c * c * c * c * e2 * n / oneMinusE2Pow4 +
        kPassK4 * n * ra4 / oneMinusE2Pow4 *
            (12.0 / 7.0 - (93.0 / 14.0) * s2 + (21.0 / 4.0) * s2 * s2 +
             e2 * (27.0 / 14.0 - (189.0 / 28.0) * s2 + (81.0 / 16.0) * s2 * s2));
    // The leading term has -cos(i): the node moves west for a prograde orbit, east for a
    // retrograde one, and not at all at 90 degrees.
    const double nodeRate =
        -nBar * c * b *
            (1.0 + b * (1.5 + e2 / 6.0 - 2.0 * eta - s2 * (5.0 / 3.0 - 5.0 * e2 / 24.0 - 3.0 * eta))) -
        (1.0 + 1.5 * e2) * kPassK4 * n * c * ra4 * (12.0 - 21.0 * s2) / (14.0 * oneMinusE2Pow4);

    // Radians per second to degrees per day.
    constexpr double toDegreesPerDay = 57.29577951 * 86400.0;
    orbit.perigeeRate = perigeeRate * toDegreesPerDay;
    orbit.nodeRate = nodeRate * toDegreesPerDay;
}

void positionAtEccentricAnomaly(const PassOrbit& orbit, double eccentricAnomaly, double t,
                                   double positionKm[3]) {
    const double e = orbit.eccentricity;
    const double er = radians(eccentricAnomaly);
    // Coordinates in the orbit's plane, perigee along P, with semi-minor axis a sqrt(1 - e^2); the
    // axes are then taken at time t.
    const double xp = orbit.semiMajorAxis * (std::cos(er) - e);
    const double yp = orbit.semiMajorAxis * std::sqrt(1.0 - e * e) * std::sin(er);
    const OrbitAxes axes = orbitAxes(orbit, t);
    for (int k = 0; k < 3; ++k) positionKm[k] = xp * axes.p[k] + yp * axes.q[k];
}

void orbitPositionAtTime(const PassOrbit& orbit, double t, double positionKm[3]) {
    // meanMotion is in radians per hour; kDeg makes the mean anomaly advance in degrees.
    const double meanMotionDeg = orbit.meanMotion * kDeg;  // degrees per hour
    const double mean = orbit.meanAnomaly0 + meanMotionDeg * (t - orbit.startHours);
    const double eccentric = solveKepler(angleMod(mean, 2), orbit.eccentricity);
    const double e = orbit.eccentricity;
    const double half = radians(eccentric) / 2.0;
    double nu = 2.0 * std::atan2(std::sqrt(1.0 + e) * std::sin(half), std::sqrt(1.0 - e) * std::cos(half));
    if (nu < 0.0) nu += 2.0 * std::numbers::pi;
    // The radius comes from the conic equation with the true anomaly. The plane is rotated with
    // direct trigonometry rather than the cached angles.
    const double r = orbit.semiMajorAxis * (1.0 - e * e) / (1.0 + e * std::cos(nu));
    const double node = radians(nodeAt(orbit, t));
    const double u = radians(perigeeAt(orbit, t)) + nu;
    const double ci = std::cos(radians(orbit.inclination));
    const double si = std::sin(radians(orbit.inclination));
    positionKm[0] = r * (std::cos(node) * std::cos(u) - std::sin(node) * std::sin(u) * ci);
    positionKm[1] = r * (std::sin(node) * std::cos(u) + std::cos(node) * std::sin(u) * ci);
    positionKm[2] = r * std::sin(u) * si;
}

double stationSiderealAngle(const PassOrbit& orbit, const PassStation& station, double t) {
    // The station's longitude plus Greenwich's sidereal angle, which advances 15.04106705 degrees
    // an hour. Longitude 10, gmst0 100, t = 2 gives 140.082.
    return angleMod(station.longitude + orbit.gmst0 + kPassEarthRate * t, 2);
}

// The position is first put into east, north and up axes of the geocentric latitude, with the up
// axis shifted by the station's distance. North and up are then tilted by the geodetic minus
// geocentric latitude, so elevation is measured from the geodetic horizon. Azimuth runs from north
// through east, 0..360.
PassLookAngles passLookAngles(const PassOrbit& orbit, const PassStation& station,
                                const double positionKm[3], double t) {
    const double theta = radians(stationSiderealAngle(orbit, station, t));
    const double ct = std::cos(theta), st = std::sin(theta);
    const double gc = radians(station.geocentricLatitude);
    const double x = positionKm[0], y = positionKm[1], z = positionKm[2];
    const double east = -x * st + y * ct;
    const double north0 = -std::sin(gc) * ct * x - std::sin(gc) * st * y + std::cos(gc) * z;
    const double up0 = std::cos(gc) * ct * x + std::cos(gc) * st * y + std::sin(gc) * z - station.distance;
    const double tilt = radians(station.latitude - station.geocentricLatitude);
    const double north = north0 * std::cos(tilt) - up0 * std::sin(tilt);
    const double up = north0 * std::sin(tilt) + up0 * std::cos(tilt);
    PassLookAngles look;
    look.range = std::sqrt(east * east + north * north + up * up);
    look.azimuth = kDeg * std::atan2(east, north);
    if (look.azimuth < 0.0) look.azimuth += 360.0;
    look.elevation = kDeg * std::atan(up / std::sqrt(east * east + north * north));
    return look;
}

double elevationMargin(const PassOrbit& orbit, const PassStation& station, double minElevation,
                        double eccentricAnomaly, double t, double* rangeKm) {
    double sat[3];
    positionAtEccentricAnomaly(orbit, eccentricAnomaly, t, sat);
    const StationAt s = stationAt(orbit, station, t);
    const double d[3] = {sat[0] - s.position[0], sat[1] - s.position[1], sat[2] - s.position[2]};
    const double range = std::sqrt(dot(d, d));
    if (rangeKm != nullptr) *rangeKm = range;
    // The zenith is a unit vector, so dot(zenith, d) is range * sin(elevation). This gives the
    // margin without any asin, with the same zero crossings as the elevation minus the minimum. At
    // 1000 km, 30 degrees and a minimum of 10 it is 1000 * (0.5 - 0.1736) = 326.4 km.
    return dot(s.zenith, d) - range * std::sin(radians(minElevation));
}

double rangeSlope(const PassOrbit& orbit, const PassStation& station, double eccentricAnomaly,
                   double t) {
    const double e = orbit.eccentricity;
    const double a = orbit.semiMajorAxis;
    const double er = radians(eccentricAnomaly);
    const double ce = std::cos(er), se = std::sin(er);
    const double eta = std::sqrt(1.0 - e * e);
    const OrbitAxes axes = orbitAxes(orbit, t);
    const double xp = a * (ce - e), yp = a * eta * se;
    // Derivatives of the in-plane coordinates with respect to E, the axes held still.
    const double dxp = -a * se, dyp = a * eta * ce;  // d/dE within the fixed plane
    double sat[3], dSat[3];
    for (int k = 0; k < 3; ++k) {
        sat[k] = xp * axes.p[k] + yp * axes.q[k];
        dSat[k] = dxp * axes.p[k] + dyp * axes.q[k];
    }
    const StationAt s = stationAt(orbit, station, t);
    const double d[3] = {sat[0] - s.position[0], sat[1] - s.position[1], sat[2] - s.position[2]};

    // Rates in radians per hour: the plane turns about the pole with the node and about
    // its own normal with the perigee; the station turns about the pole with the Earth.
    const double nodeRate = radians(orbit.nodeRate / 24.0);
    const double perigeeRate = radians(orbit.perigeeRate / 24.0);
    const double earthRate = radians(kPassEarthRate);
    const double inclination = radians(orbit.inclination);
    const double node = radians(nodeAt(orbit, t));
    // The unit orbit normal, along the angular momentum, for the perigee's turn within the plane.
    const double normal[3] = {std::sin(inclination) * std::sin(node),
                              -std::sin(inclination) * std::cos(node), std::cos(inclination)};
    const double normalCrossSat[3] = {normal[1] * sat[2] - normal[2] * sat[1],
                                      normal[2] * sat[0] - normal[0] * sat[2],
                                      normal[0] * sat[1] - normal[1] * sat[0]};
    double drift[3];
    // The node turns the satellite about the pole, omega x r = (-y, x, 0). The station's own turn,
    // (-sy, sx, 0), is subtracted because d is the satellite minus the station.
    drift[0] = nodeRate * -sat[1] + perigeeRate * normalCrossSat[0] - earthRate * -s.position[1];
    drift[1] = nodeRate * sat[0] + perigeeRate * normalCrossSat[1] - earthRate * s.position[0];
    drift[2] = perigeeRate * normalCrossSat[2];
    // From M = E - e sin E, dM/dE = 1 - e cos E; dividing by the mean motion gives hours per
    // radian of E. This turns the drifts per hour into drifts per radian.
    const double dtdE = (1.0 - e * ce) / orbit.meanMotion;  // hours per radian
    double slope = 0.0;
    for (int k = 0; k < 3; ++k) slope += d[k] * (dSat[k] + drift[k] * dtdE);
    return slope;
}

double timeAtEccentricAnomaly(const PassOrbit& orbit, double eccentricAnomaly,
                                 bool firstRevolution, double revolutionStart) {
    const double e = orbit.eccentricity;
    const double er = radians(eccentricAnomaly);
    // Mean anomaly in radians from Kepler's equation, E itself in degrees.
    const double mean = er - e * std::sin(er);
    if (firstRevolution) {
        const double e0 = radians(orbit.eccentricAnomaly0);
        // Time is counted from the mean anomaly at t0. An E earlier in the revolution than
        // eccentricAnomaly0 gives a time before startHours. With e = 0, E = 90, E0 = 0, meanMotion
        // 4 rad/h and startHours 1, the time is 1 + 1.5708/4 = 1.393 h.
        return orbit.startHours + (mean - (e0 - e * std::sin(e0))) / orbit.meanMotion;
    }
    // revolutionStart is the perigee of the revolution, where the mean anomaly is 0.
    return revolutionStart + mean / orbit.meanMotion;
}

bool sunlitTest(const double sunDirection[3], const double positionKm[3]) {
    const double r = std::sqrt(dot(positionKm, positionKm));
    // Clamped so that rounding cannot take acos outside its domain.
    const double cosPsi = std::fmax(-1.0, std::fmin(1.0, dot(sunDirection, positionKm) / r));
    const double psi = kDeg * std::acos(cosPsi);
    // psi is the angle between the Sun's direction and the satellite: on the sunward half it is
    // always lit.
    if (psi <= 90.0) return true;
    // earthAngle is the Earth's angular radius seen from the satellite. The satellite is in shadow
    // when psi exceeds 180 minus that angle. At r = 7000 km the angle is about 65.7 degrees, so
    // psi = 120 is in shadow. The fmin keeps asin defined below the Earth's radius.
    const double earthAngle = kDeg * std::asin(std::fmin(1.0, kPassEarthRadius / r));
    return !((psi - 90.0) + earthAngle > 90.0);
}

bool passOpticallyVisible(const PassOrbit& orbit, const PassStation& station,
                            double twilightAngle, double t) {
    const EquatorialPlace sunPlace = sunPosition(orbit.julianDate0 + t / 24.0);
    const double ra = radians(sunPlace.rightAscension), dec = radians(sunPlace.declination);
    const double sun[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    const double theta = radians(stationSiderealAngle(orbit, station, t));
    const double gc = radians(station.geocentricLatitude);
    // The Sun's elevation is taken against the geocentric up direction, not the geodetic zenith.
    const double up[3] = {std::cos(gc) * std::cos(theta), std::cos(gc) * std::sin(theta), std::sin(gc)};
    const double sunElevation = kDeg * std::asin(std::fmax(-1.0, std::fmin(1.0, dot(up, sun))));
    // Written as a negated comparison so that a NaN elevation also counts as not dark.
    if (!(twilightAngle > sunElevation)) return false;
    double sat[3];
    orbitPositionAtTime(orbit, t, sat);
    return sunlitTest(sun, sat);
}

std::optional<PassOrbit> passOrbitFromWindow(const PassWindow& window) {
    std::optional<PassOrbit> ellipse = elementsFromState(window.positionKm, window.velocityKmS);
    if (!ellipse) return std::nullopt;
    PassOrbit& orbit = *ellipse;
    orbit.startHours = window.startHours;
    orbit.endHours = window.endHours;
    orbit.julianDate0 = window.julianDate0;
    orbit.gmst0 = window.gmst0;
    // Must run after elementsFromState, whose a, e and i it reads.
    secularRates(orbit);
    // The ellipse keeps the shape of the state but runs at the propagator's mean motion,
    // with the part of the mean anomaly's rate that J2 adds to it: without it the satellite
    // gains or loses up to a minute and a half a day along its track.
    orbit.meanMotion = radians(window.brouwerMeanMotion * 15.0) * secularMeanMotionFactor(orbit);
    if (!(orbit.meanMotion > 0.0)) return std::nullopt;
    return ellipse;
}

double elevationMarginAtTime(const PassOrbit& orbit, const PassStation& station, double minElevation,
                                double t) {
    // The same mean anomaly as orbitPositionAtTime, but the margin is then taken from the
    // eccentric anomaly with the axes of time t.
    const double mean = orbit.meanAnomaly0 + orbit.meanMotion * kDeg * (t - orbit.startHours);
    const double eccentric = solveKepler(angleMod(mean, 2), orbit.eccentricity);
    return elevationMargin(orbit, station, minElevation, eccentric, t);
}

double marginRateBound(const PassOrbit& orbit, double minElevation) {
    // Seen from the turning Earth the station and its zenith stand still, so the margin
    // changes no faster than (1 + sin(minimum elevation)) times the satellite's speed there.
    // That speed is sampled round the ellipse (it peaks near the perigee, a sample) with a
    // fifth to spare; the node and perigee drift add at most their rates times the apogee.
    const double a = orbit.semiMajorAxis, e = orbit.eccentricity;
    const double b = a * std::sqrt(1.0 - e * e);
    // The axes are taken at startHours only; the drift term below covers their turning.
    const OrbitAxes axes = orbitAxes(orbit, orbit.startHours);
    const double earthRate = radians(kPassEarthRate);  // radians per hour
    double fastest = 0.0;
    for (int k = 0; k < 72; ++k) {
        // 72 samples, 5 degrees of E apart, starting at the perigee.
        const double er = radians(5.0 * k);
        const double ce = std::cos(er), se = std::sin(er);
        const double rate = orbit.meanMotion / (1.0 - e * ce);  // dE/dt, radians per hour
        double r[3], v[3];
        for (int j = 0; j < 3; ++j) {
            r[j] = a * (ce - e) * axes.p[j] + b * se * axes.q[j];
            v[j] = rate * (-a * se * axes.p[j] + b * ce * axes.q[j]);
        }
        // v minus omega x r, the velocity seen from the rotating Earth, in km per hour.
        const double fixed[3] = {v[0] + earthRate * r[1], v[1] - earthRate * r[0], v[2]};
        fastest = std::fmax(fastest, std::sqrt(dot(fixed, fixed)));
    }
    // Node and perigee rates are turned from degrees per day into radians per hour and multiplied
    // by the apogee distance a(1 + e).
    const double drift = radians((std::fabs(orbit.nodeRate) + std::fabs(orbit.perigeeRate)) / 24.0) * a * (1.0 + e);
    return (1.0 + std::sin(radians(std::fabs(minElevation)))) * (1.2 * fastest + drift);
}

}  // namespace quelvor
