#include "orbit/pass_geometry.h"

#include <cmath>
#include <numbers>

#include "orbit/sun_moon_planets.h"
#include "orbit/time_calendar.h"
#include "orbit/event_search.h"

namespace quelvor {

namespace {

constexpr double kDeg = kPassDegreesPerRadian;

double radians(double degrees) { return degrees / kDeg; }

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Node and perigee (degrees) at t, drifting from t0 at their secular rates.
double nodeAt(const PassOrbit& orbit, double t) {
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
    const double m = radians(meanAnomaly);
    double e = meanAnomaly + kDeg * (eccentricity * std::sin(m) +
                                     0.5 * eccentricity * eccentricity * std::sin(2.0 * m));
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

int elementsFromState(const double positionKm[3], const double velocityKmS[3], PassOrbit& orbit) {
    const double* r = positionKm;
    const double* v = velocityKmS;
    const double rMag = std::sqrt(dot(r, r));
    const double v2 = dot(v, v);
    const double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2],
                         r[0] * v[1] - r[1] * v[0]};
    const double h2 = dot(h, h);
    const double energy = v2 - 2.0 * kPassGm / rMag;
    if (!(rMag > 0.0) || !(energy < 0.0) || !(h2 > 0.0)) return 1;

    const double a = -kPassGm / energy;
    const double radicand = 1.0 + h2 * energy / (kPassGm * kPassGm);
    const double e = radicand > 0.0 ? std::sqrt(radicand) : 0.0;
    if (e >= 1.0) return 1;
    const double hxy = std::sqrt(h[0] * h[0] + h[1] * h[1]);
    const double inclination = std::atan2(hxy, h[2]);

    const double iDeg = kDeg * inclination;
    const bool equatorial = iDeg < 1e-5 || iDeg > 180.0 - 1e-5;
    double node = 0.0;
    double u = 0.0;  // argument of latitude
    if (equatorial) {
        // No node line: angles are counted from the x axis, in the sense of the motion.
        u = std::atan2(h[2] >= 0.0 ? r[1] : -r[1], r[0]);
    } else {
        node = std::atan2(h[0], -h[1]);
        if (node < 0.0) node += 2.0 * std::numbers::pi;
        const double w = r[0] * std::cos(node) + r[1] * std::sin(node);
        u = std::atan2(std::sqrt(std::fmax(rMag * rMag - w * w, 0.0)), w);
        if (r[2] < 0.0) u = -u;
    }

    // True anomaly from r e cos(nu) = p - r and r e sin(nu) = (r.v)|h|/GM: the same angle as
    // the half-angle form, without a square root that rounding can make negative.
    const double p = h2 / kPassGm;
    double nu = std::atan2(dot(r, v) * std::sqrt(h2) / kPassGm, p - rMag);
    if (e == 0.0) nu = u;  // a circle: the perigee is put on the node (or the x axis)
    const double perigee = u - nu;

    const double eccentric =
        2.0 * std::atan2(std::sqrt(1.0 - e) * std::sin(nu / 2.0), std::sqrt(1.0 + e) * std::cos(nu / 2.0));
    const double mean = eccentric - e * std::sin(eccentric);

    orbit.semiMajorAxis = a;
    orbit.eccentricity = e;
    orbit.inclination = iDeg;
    orbit.node0 = kDeg * node;
    orbit.perigee0 = angleMod(kDeg * perigee, 2);
    orbit.trueAnomaly0 = angleMod(kDeg * nu, 2);
    orbit.eccentricAnomaly0 = angleMod(kDeg * eccentric, 2);
    orbit.meanAnomaly0 = angleMod(kDeg * mean, 2);
    return 0;
}

double secularMeanMotionFactor(const PassOrbit& orbit) {
    const double e2 = orbit.eccentricity * orbit.eccentricity;
    const double s = std::sin(radians(orbit.inclination));
    const double ra = kPassEarthRadius / orbit.semiMajorAxis;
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
    const double n = std::sqrt(kPassGm / (a * a * a));  // radians per second
    const double ra2 = (kPassEarthRadius / a) * (kPassEarthRadius / a);
    const double ra4 = ra2 * ra2;
    const double oneMinusE2 = 1.0 - e2;
    const double oneMinusE2Pow4 = oneMinusE2 * oneMinusE2 * oneMinusE2 * oneMinusE2;
    // The classical first-order factor 3/2: without it the node and perigee would drift at
    // two thirds of their real rates.
    const double b = 1.5 * kPassJ2 * ra2 / (oneMinusE2 * oneMinusE2);
    const double nBar = secularMeanMotionFactor(orbit) * n;

    const double perigeeRate =
        nBar * b * (2.0 - 2.5 * s2) *
            (1.0 + b * (2.0 + e2 / 2.0 - 2.0 * eta - s2 * (43.0 / 24.0 - e2 / 48.0 - 3.0 * eta))) -
        (5.0 / 12.0) * kPassJ2 * kPassJ2 * ra4 * c * c * c * c * e2 * n / oneMinusE2Pow4 +
        kPassK4 * n * ra4 / oneMinusE2Pow4 *
            (12.0 / 7.0 - (93.0 / 14.0) * s2 + (21.0 / 4.0) * s2 * s2 +
             e2 * (27.0 / 14.0 - (189.0 / 28.0) * s2 + (81.0 / 16.0) * s2 * s2));
    const double nodeRate =
        -nBar * c * b *
            (1.0 + b * (1.5 + e2 / 6.0 - 2.0 * eta - s2 * (5.0 / 3.0 - 5.0 * e2 / 24.0 - 3.0 * eta))) -
        (1.0 + 1.5 * e2) * kPassK4 * n * c * ra4 * (12.0 - 21.0 * s2) / (14.0 * oneMinusE2Pow4);

    constexpr double toDegreesPerDay = 57.29577951 * 86400.0;
    orbit.perigeeRate = perigeeRate * toDegreesPerDay;
    orbit.nodeRate = nodeRate * toDegreesPerDay;
}

void positionAtEccentricAnomaly(const PassOrbit& orbit, double eccentricAnomaly, double t,
                                   double positionKm[3]) {
    const double e = orbit.eccentricity;
    const double er = radians(eccentricAnomaly);
    const double xp = orbit.semiMajorAxis * (std::cos(er) - e);
    const double yp = orbit.semiMajorAxis * std::sqrt(1.0 - e * e) * std::sin(er);
    const OrbitAxes axes = orbitAxes(orbit, t);
    for (int k = 0; k < 3; ++k) positionKm[k] = xp * axes.p[k] + yp * axes.q[k];
}

void orbitPositionAtTime(const PassOrbit& orbit, double t, double positionKm[3]) {
    const double meanMotionDeg = orbit.meanMotion * kDeg;  // degrees per hour
    const double mean = orbit.meanAnomaly0 + meanMotionDeg * (t - orbit.startHours);
    const double eccentric = solveKepler(angleMod(mean, 2), orbit.eccentricity);
    const double e = orbit.eccentricity;
    const double half = radians(eccentric) / 2.0;
    double nu = 2.0 * std::atan2(std::sqrt(1.0 + e) * std::sin(half), std::sqrt(1.0 - e) * std::cos(half));
    if (nu < 0.0) nu += 2.0 * std::numbers::pi;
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
    return angleMod(station.longitude + orbit.gmst0 + kPassEarthRate * t, 2);
}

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
    const double normal[3] = {std::sin(inclination) * std::sin(node),
                              -std::sin(inclination) * std::cos(node), std::cos(inclination)};
    const double normalCrossSat[3] = {normal[1] * sat[2] - normal[2] * sat[1],
                                      normal[2] * sat[0] - normal[0] * sat[2],
                                      normal[0] * sat[1] - normal[1] * sat[0]};
    double drift[3];
    drift[0] = nodeRate * -sat[1] + perigeeRate * normalCrossSat[0] - earthRate * -s.position[1];
    drift[1] = nodeRate * sat[0] + perigeeRate * normalCrossSat[1] - earthRate * s.position[0];
    drift[2] = perigeeRate * normalCrossSat[2];
    const double dtdE = (1.0 - e * ce) / orbit.meanMotion;  // hours per radian
    double slope = 0.0;
    for (int k = 0; k < 3; ++k) slope += d[k] * (dSat[k] + drift[k] * dtdE);
    return slope;
}

double timeAtEccentricAnomaly(const PassOrbit& orbit, double eccentricAnomaly,
                                 bool firstRevolution, double revolutionStart) {
    const double e = orbit.eccentricity;
    const double er = radians(eccentricAnomaly);
    const double mean = er - e * std::sin(er);
    if (firstRevolution) {
        const double e0 = radians(orbit.eccentricAnomaly0);
        return orbit.startHours + (mean - (e0 - e * std::sin(e0))) / orbit.meanMotion;
    }
    return revolutionStart + mean / orbit.meanMotion;
}

double findPassInRevolution(const PassOrbit& orbit, PassStation& station, double minElevation,
                               bool firstRevolution, double revolutionStart, double fromAnomaly) {
    station.culminationTime = kPassNotFound;
    station.riseTime = kPassNotFound;
    station.setTime = kPassNotFound;
    station.resumeAnomaly = kPassNotFound;
    const double meanMotionDeg = orbit.meanMotion * kDeg;
    const double nextStart = firstRevolution
                                 ? orbit.startHours + (360.0 - orbit.meanAnomaly0) / meanMotionDeg
                                 : revolutionStart + 360.0 / meanMotionDeg;
    const double startAnomaly = firstRevolution ? orbit.eccentricAnomaly0 : 0.0;

    auto timeAt = [&](double anomaly) {
        return timeAtEccentricAnomaly(orbit, anomaly, firstRevolution, revolutionStart);
    };
    auto slope = [&](double anomaly) { return rangeSlope(orbit, station, anomaly, timeAt(anomaly)); };
    auto margin = [&](double anomaly) {
        return elevationMargin(orbit, station, minElevation, anomaly, timeAt(anomaly));
    };
    // Every search keeps to this revolution: [startAnomaly, 360].
    auto search = [&](double from, double step, auto& f, Crossing crossing) {
        return bracketAndRefine(from, step, f, crossing, startAnomaly);
    };
    auto searchSet = [&](double from) {
        const RootSearch set = search(from, kPassHorizonStep, margin, Crossing::Any);
        if (set.found) station.setTime = timeAt(set.eccentricAnomaly);
        return set;
    };
    // A revolution of a low orbit can hold two passes, one at each end, and a high orbit's
    // long revolution more: after a pass the search goes on from its set.
    auto resumeAfter = [&](const RootSearch& set) {
        if (set.found) station.resumeAnomaly = set.eccentricAnomaly;
    };

    const double slope0 = fromAnomaly >= 0.0 ? 0.0 : slope(startAnomaly);
    const double margin0 = fromAnomaly >= 0.0 ? -1.0 : margin(startAnomaly);

    if (slope0 <= 0.0 && margin0 > 0.0) {
        // Above the horizon and approaching when the revolution starts. At the window's start
        // that is where the listing begins; at a perigee the satellite rose in the revolution
        // before, so the rise is searched back across the perigee.
        station.riseTime = timeAt(startAnomaly);
        if (!firstRevolution) {
            const RootSearch rise =
                bracketAndRefine(startAnomaly, -kPassHorizonStep, margin, Crossing::Any, startAnomaly - 360.0);
            if (rise.found) station.riseTime = timeAt(rise.eccentricAnomaly);
        }
        const RootSearch set = search(startAnomaly, kPassHorizonStep, margin, Crossing::Any);
        const RootSearch closest =
            search(set.eccentricAnomaly, -kPassHorizonStep, slope, Crossing::Rising);
        if (closest.found) {
            station.culminationTime = timeAt(closest.eccentricAnomaly);
            resumeAfter(searchSet(closest.eccentricAnomaly));
        } else if (set.found) {
            // A high orbit that sets still approaching: no closest approach in the pass.
            station.setTime = timeAt(set.eccentricAnomaly);
            station.culminationTime = highestPoint(orbit, station, station.riseTime, station.setTime).time;
            resumeAfter(set);
        }
        return nextStart;
    }

    double from = fromAnomaly >= 0.0 ? fromAnomaly : startAnomaly;
    if (slope0 > 0.0 && margin0 >= 0.0) {
        // Receding from a pass that began in the revolution before: find where it sets.
        from = searchSet(startAnomaly).eccentricAnomaly;
    }

    // Closest approach: only a range minimum will do. A revolution that starts with the range
    // growing first brackets the maximum, which is below the horizon.
    const RootSearch closest = search(from, kPassApproachStep, slope, Crossing::Rising);
    if (!closest.found || margin(closest.eccentricAnomaly) < 0.0) {
        // No closest approach above the horizon. A high eccentric orbit can still rise, after
        // a closest approach below the horizon or in a revolution whose range only grows and
        // shrinks again, climbing towards an apogee over the station and staying up for hours:
        // such a pass has no closest approach to anchor on.
        const double riseFrom = closest.found ? closest.eccentricAnomaly : from;
        const RootSearch rise = search(riseFrom, kPassHorizonStep, margin, Crossing::Rising);
        if (!rise.found) return nextStart;
        const double riseTime = timeAt(rise.eccentricAnomaly);
        double setTime = kPassNotFound;
        const RootSearch set = search(rise.eccentricAnomaly, kPassHorizonStep, margin, Crossing::Falling);
        if (set.found) {
            setTime = timeAt(set.eccentricAnomaly);
            resumeAfter(set);
        } else {
            auto nextMargin = [&](double anomaly) {
                return elevationMargin(orbit, station, minElevation, anomaly,
                                        timeAtEccentricAnomaly(orbit, anomaly, false, nextStart));
            };
            const RootSearch later =
                bracketAndRefine(0.0, kPassHorizonStep, nextMargin, Crossing::Falling, 0.0);
            if (!later.found) return nextStart;
            setTime = timeAtEccentricAnomaly(orbit, later.eccentricAnomaly, false, nextStart);
        }
        station.riseTime = riseTime;
        station.setTime = setTime;
        station.culminationTime = highestPoint(orbit, station, riseTime, setTime).time;
        return nextStart;
    }
    station.culminationTime = timeAt(closest.eccentricAnomaly);
    station.setTime = kPassNotFound;  // a set found above belongs to the earlier pass
    const RootSearch rise = search(closest.eccentricAnomaly, -kPassHorizonStep, margin, Crossing::Any);
    if (rise.found) station.riseTime = timeAt(rise.eccentricAnomaly);
    resumeAfter(searchSet(closest.eccentricAnomaly));
    return nextStart;
}

PassHighestPoint highestPoint(const PassOrbit& orbit, const PassStation& station, double from, double to) {
    auto elevation = [&](double t) {
        double p[3];
        orbitPositionAtTime(orbit, t, p);
        return passLookAngles(orbit, station, p, t).elevation;
    };
    PassHighestPoint best{from, elevation(from)};
    if (!(to > from)) return best;
    // Samples first, so that the search settles on the highest hump, then Brent's search
    // about the best sample to a quarter of a second.
    constexpr int kSamples = 16;
    const double step = (to - from) / kSamples;
    for (int k = 1; k <= kSamples; ++k) {
        const double t = k == kSamples ? to : from + step * k;
        const double e = elevation(t);
        if (e > best.elevation) best = {t, e};
    }
    const double lo = std::fmax(from, best.time - step), hi = std::fmin(to, best.time + step);
    const Extremum top = refineMaximum(elevation, lo, best.time, hi, best.elevation, 0.25 / 3600.0);
    if (top.value > best.elevation) best = {top.x, top.value};
    return best;
}

bool sunlitTest(const double sunDirection[3], const double positionKm[3]) {
    const double r = std::sqrt(dot(positionKm, positionKm));
    const double cosPsi = std::fmax(-1.0, std::fmin(1.0, dot(sunDirection, positionKm) / r));
    const double psi = kDeg * std::acos(cosPsi);
    if (psi <= 90.0) return true;
    const double earthAngle = kDeg * std::asin(std::fmin(1.0, kPassEarthRadius / r));
    return !((psi - 90.0) + earthAngle > 90.0);
}

bool passOpticallyVisible(const PassOrbit& orbit, const PassStation& station,
                            double twilightAngle, double t) {
    double rightAscension = 0.0, declination = 0.0;
    sunPosition(orbit.julianDate0 + t / 24.0, rightAscension, declination);
    const double ra = radians(rightAscension), dec = radians(declination);
    const double sun[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    const double theta = radians(stationSiderealAngle(orbit, station, t));
    const double gc = radians(station.geocentricLatitude);
    const double up[3] = {std::cos(gc) * std::cos(theta), std::cos(gc) * std::sin(theta), std::sin(gc)};
    const double sunElevation = kDeg * std::asin(std::fmax(-1.0, std::fmin(1.0, dot(up, sun))));
    if (!(twilightAngle > sunElevation)) return false;
    double sat[3];
    orbitPositionAtTime(orbit, t, sat);
    return sunlitTest(sun, sat);
}

int passOrbitFromWindow(const PassWindow& window, PassOrbit& orbit) {
    orbit.startHours = window.startHours;
    orbit.endHours = window.endHours;
    orbit.julianDate0 = window.julianDate0;
    orbit.gmst0 = window.gmst0;
    if (elementsFromState(window.positionKm, window.velocityKmS, orbit) != 0) return 1;
    secularRates(orbit);
    // The ellipse keeps the shape of the state but runs at the propagator's mean motion,
    // with the part of the mean anomaly's rate that J2 adds to it: without it the satellite
    // gains or loses up to a minute and a half a day along its track.
    orbit.meanMotion = radians(window.brouwerMeanMotion * 15.0) * secularMeanMotionFactor(orbit);
    return orbit.meanMotion > 0.0 ? 0 : 1;
}

double elevationMarginAtTime(const PassOrbit& orbit, const PassStation& station, double minElevation,
                                double t) {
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
    const OrbitAxes axes = orbitAxes(orbit, orbit.startHours);
    const double earthRate = radians(kPassEarthRate);  // radians per hour
    double fastest = 0.0;
    for (int k = 0; k < 72; ++k) {
        const double er = radians(5.0 * k);
        const double ce = std::cos(er), se = std::sin(er);
        const double rate = orbit.meanMotion / (1.0 - e * ce);  // dE/dt, radians per hour
        double r[3], v[3];
        for (int j = 0; j < 3; ++j) {
            r[j] = a * (ce - e) * axes.p[j] + b * se * axes.q[j];
            v[j] = rate * (-a * se * axes.p[j] + b * ce * axes.q[j]);
        }
        const double fixed[3] = {v[0] + earthRate * r[1], v[1] - earthRate * r[0], v[2]};
        fastest = std::fmax(fastest, std::sqrt(dot(fixed, fixed)));
    }
    const double drift = radians((std::fabs(orbit.nodeRate) + std::fabs(orbit.perigeeRate)) / 24.0) * a * (1.0 + e);
    return (1.0 + std::sin(radians(std::fabs(minElevation)))) * (1.2 * fastest + drift);
}

std::vector<PassInterval> scanHorizon(const PassOrbit& orbit, const PassStation& station, double minElevation) {
    std::vector<PassInterval> passes;
    const double rateBound = marginRateBound(orbit, minElevation);
    if (!(rateBound > 0.0)) return passes;
    auto margin = [&](double t) { return elevationMarginAtTime(orbit, station, minElevation, t); };
    // False position in time, to the root tolerance or a tenth of a second.
    auto refine = [&](double ta, double ga, double tb, double gb) {
        return refineRoot(margin, ta, ga, tb, gb, kPassRootTolerance, 0.1 / 3600.0, 100);
    };

    const double setLimit = orbit.endHours + 24.0;
    double t = orbit.startHours;
    double g = margin(t);
    PassInterval current;
    if (g >= 0.0) current.rise = t;
    for (;;) {
        const bool up = current.rise != kPassNotFound;
        const double limit = up ? setLimit : orbit.endHours;
        if (!(t < limit)) {
            if (up) {
                current.set = orbit.endHours;
                passes.push_back(current);
            }
            return passes;
        }
        const double next = std::fmin(limit, t + std::fmax(kPassScanMinStep, std::fabs(g) / rateBound));
        const double gNext = margin(next);
        if ((g >= 0.0) != (gNext >= 0.0)) {
            const double root = refine(t, g, next, gNext);
            if (gNext >= 0.0) {
                current.rise = root;
            } else {
                current.set = root;
                passes.push_back(current);
                current = PassInterval{};
            }
        }
        t = next;
        g = gNext;
    }
}

namespace {

// Reads a waiting key, if any: true when it was Esc.
bool escapePressed(const KeyPoll& pollKey) { return pollKey && pollKey() == kPassEscapeKey; }

}  // namespace

namespace {

// Evaluates a pass from its searched times (-1 for a missing rise or set) and hands it to
// the writer when it is to be reported. Returns 1 when Esc was pressed.
// lastSet is the set of the pass reported before in the window: a pass rising before it is
// that pass again, found from the other side of a perigee. knownTop is the highest point
// between rise and set when the caller has already searched it.
int reportPass(const PassOrbit& orbit, const PassStation& station, const PassSite& site, double rise,
               double culmination, double set, const PassWriter& writer, const KeyPoll& pollKey,
               const PassRefiner& refine, double& lastSet, const PassHighestPoint* knownTop = nullptr) {
    // The caller's highest point spans the given ends; a mirrored end spans other times.
    if (rise == kPassNotFound || set == kPassNotFound) knownTop = nullptr;
    // A missing end is mirrored about the culmination, and its azimuth is taken there,
    // where it is reported.
    if (rise == kPassNotFound && set == kPassNotFound) {
        rise = culmination;
        set = culmination;
    } else if (rise == kPassNotFound) {
        rise = 2.0 * culmination - set;
    } else if (set == kPassNotFound) {
        set = 2.0 * culmination - rise;
    }
    if (rise < lastSet) return 0;
    lastSet = set;
    PassEvent event;
    double position[3];
    orbitPositionAtTime(orbit, rise, position);
    const PassLookAngles riseLook = passLookAngles(orbit, station, position, rise);
    event.riseAzimuth = riseLook.azimuth;
    if (escapePressed(pollKey)) return 1;
    orbitPositionAtTime(orbit, set, position);
    const PassLookAngles setLook = passLookAngles(orbit, station, position, set);
    event.setAzimuth = setLook.azimuth;
    if (escapePressed(pollKey)) return 1;
    event.riseTime = rise;
    event.durationHours = set - rise;
    // The highest elevation of the pass, and its least range: for a low orbit both are at
    // the closest approach; a high one can climb long after it, or never pass one.
    orbitPositionAtTime(orbit, culmination, position);
    const double culminationRange = passLookAngles(orbit, station, position, culmination).range;
    // A refinement searches the highest point itself, from the closest approach.
    const PassHighestPoint top = knownTop != nullptr ? *knownTop
                                 : refine         ? PassHighestPoint{culmination, 0.0}
                                                  : highestPoint(orbit, station, rise, set);
    event.culminationTime = culmination;
    event.highestElevation = top.elevation;
    event.leastRange = std::fmin(culminationRange, std::fmin(riseLook.range, setLook.range));
    event.maxElevation = static_cast<int>(std::trunc(top.elevation));
    event.minRange = static_cast<int32_t>(std::trunc(event.leastRange));
    if (refine && !refine(event, top.time)) return 0;
    const bool visible =
        site.visibility != 'O' || passOpticallyVisible(orbit, station, site.twilightAngle, event.culminationTime);
    if (visible && event.maxElevation > 0 && writer) writer(event, orbit.julianDate0, site.utcOffsetHours);
    return 0;
}

// The set of a pass that is receding when the window starts, searched in the window's first
// revolution and, past its perigee, in the next one; -1 when not found there.
double setOfPassInProgress(const PassOrbit& orbit, const PassStation& station, double minElevation) {
    const double secondStart = orbit.startHours + (360.0 - orbit.meanAnomaly0) / (orbit.meanMotion * kDeg);
    for (const bool first : {true, false}) {
        auto margin = [&](double anomaly) {
            return elevationMargin(orbit, station, minElevation, anomaly,
                                    timeAtEccentricAnomaly(orbit, anomaly, first, secondStart));
        };
        const double start = first ? orbit.eccentricAnomaly0 : 0.0;
        const RootSearch set = bracketAndRefine(start, kPassHorizonStep, margin, Crossing::Falling, start);
        if (set.found) return timeAtEccentricAnomaly(orbit, set.eccentricAnomaly, first, secondStart);
    }
    return kPassNotFound;
}

}  // namespace

int predictPasses(const PassWindow& window, const PassSite& site, const PassWriter& writer,
                   const KeyPoll& pollKey, const PassRefiner& refine) {
    PassStation station = passStationFromSite(site);
    const double minElevation =
        site.visibility == 'O' ? kPassOpticalMinElevation : kPassRadioMinElevation;

    PassOrbit orbit;
    if (passOrbitFromWindow(window, orbit) != 0) return 0;

    if (window.brouwerMeanMotion <= kPassLongPeriodMeanMotion || orbit.eccentricity >= kPassScanEccentricity) {
        double lastSet = -1.0e30;
        for (const PassInterval& pass : scanHorizon(orbit, station, minElevation)) {
            const PassHighestPoint top = highestPoint(orbit, station, pass.rise, pass.set);
            if (reportPass(orbit, station, site, pass.rise, top.time, pass.set, writer, pollKey, refine, lastSet, &top) != 0) {
                return 1;
            }
        }
        return escapePressed(pollKey) ? 1 : 0;
    }

    // A pass receding when the window starts had its closest approach before it, where the
    // revolution search does not look: the window start stands for its rise and culmination.
    // (Only the first window of a run can list it; the window before lists it otherwise.)
    double lastSet = -1.0e30;
    const double startSlope = rangeSlope(orbit, station, orbit.eccentricAnomaly0, orbit.startHours);
    const double startMargin =
        elevationMargin(orbit, station, minElevation, orbit.eccentricAnomaly0, orbit.startHours);
    if (startSlope > 0.0 && startMargin >= 0.0) {
        const double set = setOfPassInProgress(orbit, station, minElevation);
        if (set != kPassNotFound &&
            reportPass(orbit, station, site, orbit.startHours, orbit.startHours, set, writer, pollKey, refine, lastSet) != 0) {
            return 1;
        }
    }

    bool first = true;
    double revolutionStart = orbit.startHours;
    for (;;) {
        double next = revolutionStart;
        double from = kPassNotFound;
        for (int pass = 0; pass < 16; ++pass) {
            next = findPassInRevolution(orbit, station, minElevation, first, revolutionStart, from);
            if (station.culminationTime != kPassNotFound &&
                reportPass(orbit, station, site, station.riseTime, station.culminationTime, station.setTime,
                           writer, pollKey, refine, lastSet) != 0) {
                return 1;
            }
            if (!(station.resumeAnomaly > from) || station.resumeAnomaly > kPassForwardLimit) break;
            from = station.resumeAnomaly;
        }
        if (!(orbit.endHours > revolutionStart)) break;
        if (escapePressed(pollKey)) return 1;
        revolutionStart = next;
        first = false;
    }
    return 0;
}

}  // namespace quelvor
