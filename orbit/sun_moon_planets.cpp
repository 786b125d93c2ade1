/*
 * Computes low-precision geocentric places of the Sun, Moon and planets from a Julian date, by
 * evaluating polynomials in Julian centuries since JD 2415020.0. For the planets, planetPosition
 * takes the Sun's geocentric ecliptic vector from kSunOrbit and, for any body but the Sun, adds
 * that planet's heliocentric vector from kPlanetOrbits; it solves Kepler's equation by Newton
 * steps, then rotates the sum by the obliquity into equatorial angles. The Sun also has a compact
 * theory, solarElements, that both sunPosition and sunDirection use. The Moon comes from a
 * truncated series summed in arcseconds. Helpers convert equatorial places to horizontal ones,
 * label bodies and size star symbols.
 */
#include "orbit/sun_moon_planets.h"

#include <cmath>
#include <numbers>

#include "orbit/constants.h"
#include "orbit/time_calendar.h"

namespace quelvor {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// 180 degrees is 648000 arcseconds, so this turns the lunar series' arcsecond sums into radians.
constexpr double kRadPerArcsec = std::numbers::pi / 648000.0;

// Julian centuries of 36525 days from JD 2415020.0; every t fed to the series in this file comes
// from here.
double centuriesSince1900(double julianDate) { return (julianDate - 2415020.0) / 36525.0; }

// c0 + c1 T + c2 T^2 + c3 T^3
struct Poly {
    double c0, c1 = 0.0, c2 = 0.0, c3 = 0.0;
    // Horner form. Coefficients left out of a brace list are zero, so {x} is the constant x.
    double at(double t) const { return c0 + t * (c1 + t * (c2 + t * c3)); }
};

// Degrees reduced into [0, 360) and converted to radians.
double reducedRadians(double degrees) { return angleMod(degrees, 2) * kRadiansPerDegree; }

// Mean elements of one orbit: degrees, except a in astronomical units. For Pluto the
// perihelion column holds the argument of perihelion and the longitude column the mean
// anomaly.
struct OrbitElements {
    Poly e;
    // The semi-major axis is the only element that does not change with t.
    double a;
    Poly i, node, perihelion, longitude;
};

// Inclination and node are zero, so orbitPosition keeps this orbit in the ecliptic plane and the
// perihelion term acts as the longitude of perigee.
const OrbitElements kSunOrbit = {
    {0.01675104, -0.0000418, -0.000000126}, 1.00000013, {0.0}, {0.0},
    {281.22083333, 1.719175, 0.000452778, 0.000003333}, {279.696677778, 36000.76892, 0.0003025}};

// Indexed by body number; index 3 (the Sun) uses kSunOrbit.
const OrbitElements kPlanetOrbits[10] = {
    {},
    // Mercury
    {{0.20561421, 0.00002046, -0.00000003}, 0.3870984, {7.00288, 0.001860833, -0.000018333},
     {47.145944, 1.18520833, 0.000173889}, {75.89969722, 1.555488889, 0.000294722},
     {178.1790778, 149474.0708, 0.000301111}},
    // Venus
    {{0.00682069, -0.00004774, -0.000000091}, 0.72333015, {3.393630556, 0.001005833, -0.000000972},
     {75.77964722, 0.89985, 0.00041}, {131.163833333, 1.40803611, -0.000976389},
     {342.767052778, 58519.21189, 0.000309667}},
    {},
    // Mars
    {{0.0933129, 0.000092064, -0.000000077}, 1.52368839, {1.8503333, -0.000675, 0.000012611},
     {48.786441667, 0.770991667, -0.000001389, -0.000005333},
     {334.218202788, 1.84075833, 0.000129861, -0.000001194}, {293.747627778, 19141.69926, 0.0, 0.000310667}},
    // Jupiter
    {{0.04833475, 0.00016418, -0.0000004676, -0.0000000017}, 5.202561,
     {1.308736111, -0.005696111, 0.000003889}, {99.443386111, 1.01053, 0.000352222, -0.000008511},
     {12.720927778, 1.609961667, 0.001056272, -0.000003433},
     {238.049255556, 3036.301983, 0.000334683, -0.000001649}},
    // Saturn
    {{0.05589232, -0.0003455, -0.000000728, 0.00000000074}, 9.554747,
     {2.49251944, -0.00391889, -0.0000154, 0.000000044}, {112.790388889, 0.8731951, -0.000152181, -0.000005306},
     {91.09816111, 1.9584158, 0.00082636, 0.00000461}, {266.56437778, 1223.509884, 0.0003245, -0.00000583}},
    // Uranus
    {{0.0463444, -0.00002658, 0.000000077}, 19.21814, {0.77246389, 0.00062528, 0.0000395},
     {73.4770972, 0.49866778, 0.00131167}, {171.54865, 1.48443278, 0.00023719, -0.00000061},
     {244.1974694, 429.86354, 0.00031604, -0.0000006}},
    // Neptune
    {{0.00899704, 0.00000633, -0.000000002}, 30.10957, {1.77924167, -0.00954361, -0.00000911},
     {130.6813583, 1.098935, 0.00024987, -0.00000472}, {46.727325, 1.42457444, 0.0003908, -0.0000006},
     {84.4579944, 219.88591, 0.00032048, -0.0000006}},
    // Pluto: argument of perihelion and mean anomaly
    {{0.24880331}, 39.373641, {17.169866}, {108.98537, 1.39604, 0.000308}, {114.33841},
     {228.82506, 145.70905}},
};

// Newton's method on E - e sin E = M, starting from E = M, returning the last iterate.
double solveKepler(double meanAnomaly, double e, double tolerance) {
    double bigE = meanAnomaly;
    // A dozen steps reach any of these eccentricities; the cap only guards bad input.
    for (int step = 0; step < 50; ++step) {
        const double next = bigE - (bigE - e * std::sin(bigE) - meanAnomaly) / (1.0 - e * std::cos(bigE));
        const double change = std::fabs(next - bigE);
        bigE = next;
        // Written as a negated test so that a NaN change also ends the loop at once instead of
        // running all 50 steps.
        if (!(change > tolerance)) break;
    }
    return bigE;
}

struct Vec3 {
    double x, y, z;
};

// Ecliptic position of one body of the table, in astronomical units: geocentric for the
// Sun's row, heliocentric for the planets.
Vec3 orbitPosition(const OrbitElements& orbit, double t, bool pluto, double tolerance) {
    const double e = orbit.e.at(t);
    const double i = reducedRadians(orbit.i.at(t));
    const double node = reducedRadians(orbit.node.at(t));
    const double perihelion = reducedRadians(orbit.perihelion.at(t));
    const double longitude = reducedRadians(orbit.longitude.at(t));
    // For the planets the mean anomaly is the mean longitude minus the longitude of perihelion;
    // Pluto's row stores the mean anomaly directly.
    const double meanAnomaly = pluto ? longitude : longitude - perihelion;

    const double bigE = solveKepler(meanAnomaly, e, tolerance);
    // True anomaly by the half-angle tangent formula. eccToTrueAnomaly uses an atan2 form of the
    // same relation.
    const double nu = 2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) * std::tan(bigE / 2.0));
    // Radius from the conic equation r = a(1 - e^2) / (1 + e cos nu).
    const double r = orbit.a * (1.0 - e * e) / (1.0 + e * std::cos(nu));
    // Argument of latitude: the argument of perihelion plus nu. For the planets that argument is
    // the longitude of perihelion minus the node; Pluto's row holds it directly.
    const double u = (pluto ? perihelion : perihelion - node) + nu;

    const double cosU = std::cos(u), sinU = std::sin(u);
    const double cosNode = std::cos(node), sinNode = std::sin(node);
    const double cosI = std::cos(i), sinI = std::sin(i);
    // Rotates (r cos u, r sin u, 0) by the inclination about the line of nodes, then by the node
    // about the ecliptic pole.
    return {r * (cosU * cosNode - sinNode * cosI * sinU), r * (cosNode * cosI * sinU + sinNode * cosU),
            r * sinU * sinI};
}

}  // namespace

// The atan2 form stays finite at E = pi, where tan(E/2) does not. The result is not reduced, so it
// lies in (-2pi, 2pi]; with e = 0 it equals E.
std::optional<double> eccToTrueAnomaly(double eccentricAnomaly, double eccentricity) {
    if (eccentricity < 0.0 || eccentricity >= 1.0) return std::nullopt;
    return 2.0 * std::atan2(std::sqrt((1.0 + eccentricity) / (1.0 - eccentricity)) * std::sin(eccentricAnomaly / 2.0),
                            std::cos(eccentricAnomaly / 2.0));
}

namespace {

// Equals the 23.4522944-degree constant term of the obliquity polynomials in moonPosition and
// planetPosition.
constexpr double kObliquity1900 = 0.4093197475;

// cos and sin of the obliquity. Within a few centuries of 1900 it is so close to its 1900
// value that the angle-addition formula, with short series for the small difference, is
// exact to rounding; that spares a sine and a cosine on every step of a run.
struct CosSin {
    double c, s;
};
CosSin obliquityCosSin(double epsilon) {
    static const double cos1900 = std::cos(kObliquity1900), sin1900 = std::sin(kObliquity1900);
    const double d = epsilon - kObliquity1900;
    // The obliquity falls about 0.000227 radians a century, so the 1e-3 limit is passed some four
    // and a half centuries from 1900. NaN also takes the direct path.
    if (!(std::fabs(d) <= 1e-3)) return {std::cos(epsilon), std::sin(epsilon)};
    const double d2 = d * d;
    // Taylor series: cos d to the d^4 term and sin d to the d^3 term.
    const double cosD = 1.0 - d2 / 2.0 + d2 * d2 / 24.0;
    const double sinD = d * (1.0 - d2 / 6.0);
    return {cos1900 * cosD - sin1900 * sinD, sin1900 * cosD + cos1900 * sinD};
}

// Mean anomaly, eccentricity, eccentric anomaly (by its series), mean longitude and
// obliquity of the compact solar theory, radians.
struct SolarElements {
    double m, e, bigE, meanLongitude, epsilon;
};

SolarElements solarElements(double julianDate) {
    const double t = centuriesSince1900(julianDate);
    const double t2 = t * t;
    SolarElements sun{};
    // Mean anomaly in radians, about 2pi per century plus small square and cube terms.
    sun.m = 6.256583523 + 628.3019458 * t - 2.617993878e-6 * t2 - 5.817764e-8 * t2 * t;
    sun.e = 0.01675104 - 4.18e-5 * t - 1.26e-7 * t2;
    const double e = sun.e;
    const double sinM = std::sin(sun.m), cosM = std::cos(sun.m);
    const double sin2M = 2.0 * sinM * cosM;
    // Triple-angle identity, sin 3M = 3 sin M - 4 sin^3 M, built from the one sine already taken.
    const double sin3M = sinM * (3.0 - 4.0 * sinM * sinM);
    // Kepler's equation solved as a series in e to the third power, rather than by iteration as in
    // solveKepler.
    sun.bigE = sun.m + e * sinM + (e * e / 2.0) * sin2M + e * e * e * (9.0 * sin3M - 3.0 * sinM) / 24.0;
    sun.meanLongitude = 4.881627973 + 628.3319509 * t + 5.279620988e-6 * t2;
    sun.epsilon = kObliquity1900 - 0.000227110969 * t - 2.86233997e-8 * t2;
    return sun;
}

}  // namespace

EquatorialPlace sunPosition(double julianDate) {
    const SolarElements sun = solarElements(julianDate);
    // Ecliptic longitude = mean longitude + true anomaly - mean anomaly, since L - M is the
    // longitude of perigee. An eccentricity outside [0, 1) adds nothing for the true anomaly.
    const double lambda = sun.meanLongitude + eccToTrueAnomaly(sun.bigE, sun.e).value_or(0.0) - sun.m;
    const auto [cosEps, sinEps] = obliquityCosSin(sun.epsilon);
    // For a body with zero ecliptic latitude, tan(RA) = cos(eps) sin(lambda) / cos(lambda). The
    // result is reduced into [0, 2pi).
    const double alpha = angleMod(std::atan2(cosEps * std::sin(lambda), std::cos(lambda)), 1);
    // Declination from tan(dec) = tan(eps) sin(RA), which holds on the ecliptic.
    const double delta = std::atan2(sinEps * std::sin(alpha), cosEps);
    EquatorialPlace place{alpha * kDegreesPerRadian, delta * kDegreesPerRadian};
    // Degree conversion of a value just under 2pi can still round to 360; this keeps the range [0,
    // 360).
    if (place.rightAscension >= 360.0) place.rightAscension = 0.0;
    return place;
}

std::array<double, 3> sunDirection(double julianDate) {
    // (cos dec cos ra, cos dec sin ra, sin dec) of sunPosition's place, straight from the
    // ecliptic longitude.
    const SolarElements sun = solarElements(julianDate);
    // The true anomaly as its cosine and sine, cos(nu) = (cos E - e) / (1 - e cos E) and
    // sin(nu) = sqrt(1 - e^2) sin E / (1 - e cos E), turned into the longitude by angle
    // addition: no arctangent on the per-step path.
    double cosNu = 1.0, sinNu = 0.0;
    // Same eccentricity range as eccToTrueAnomaly, so the fallback below matches sunPosition's.
    if (sun.e >= 0.0 && sun.e < 1.0) {
        const double cosE = std::cos(sun.bigE), sinE = std::sin(sun.bigE);
        const double q = 1.0 - sun.e * cosE;
        cosNu = (cosE - sun.e) / q;
        sinNu = std::sqrt(1.0 - sun.e * sun.e) * sinE / q;
    } else {
        const double nu = eccToTrueAnomaly(sun.bigE, sun.e).value_or(0.0);
        cosNu = std::cos(nu);
        sinNu = std::sin(nu);
    }
    // Longitude of perigee; angle addition with nu gives cos and sin of the longitude lambda.
    const double perigee = sun.meanLongitude - sun.m;
    const double cosP = std::cos(perigee), sinP = std::sin(perigee);
    const double cosLambda = cosP * cosNu - sinP * sinNu;
    const double sinLambda = sinP * cosNu + cosP * sinNu;
    const auto [cosEps, sinEps] = obliquityCosSin(sun.epsilon);
    // (cos lambda, sin lambda, 0) rotated about the x axis by the obliquity: latitude zero, so the
    // vector has unit length.
    return {cosLambda, cosEps * sinLambda, sinEps * sinLambda};
}

EquatorialPlace moonPosition(double julianDate) {
    const double t = centuriesSince1900(julianDate);
    const double moonLongitude =
        reducedRadians(Poly{270.4341638889, 481267.8831416667, -0.0011333333, 0.0000018889}.at(t));
    const double sunPerigee = reducedRadians(Poly{281.2208333334, 1.719175, 0.0004527778, 0.0000033333}.at(t));
    const double moonPerigee = reducedRadians(Poly{334.3295555556, 4069.0340333333, -0.010325, -0.0000125}.at(t));
    const double moonNode = reducedRadians(Poly{259.183275, -1934.1420083333, 0.0020777778, 0.0000022222}.at(t));
    const double d = reducedRadians(Poly{350.7374861111, 445267.1142166667, -0.0014361111, 0.0000018889}.at(t));
    // The Moon's mean anomaly.
    const double l = moonLongitude - moonPerigee;
    // The Moon's mean longitude minus the elongation D is the Sun's mean longitude; subtracting
    // the Sun's perigee gives the Sun's mean anomaly.
    const double lp = moonLongitude - d - sunPerigee;
    // Argument of latitude, measured from the ascending node.
    const double f = moonLongitude - moonNode;
    const double d2 = 2.0 * d;

    // The leading term, 22639.58 arcseconds, is about 6.29 degrees.
    const double lambdaArcsec =
        22639.58 * std::sin(l) - 4586.438 * std::sin(l - d2) + 2369.899 * std::sin(d2) + 769.021 * std::sin(2.0 * l) -
        668.944 * std::sin(lp) - 411.614 * std::sin(2.0 * f) - 211.658 * std::sin(2.0 * l - d2) -
        206.219 * std::sin(l + lp - d2) + 191.954 * std::sin(l + d2) - 165.351 * std::sin(lp - d2) +
        147.878 * std::sin(l - lp) - 124.785 * std::sin(d) - 109.804 * std::sin(l + lp) -
        55.174 * std::sin(2.0 * f - d2) - 45.1 * std::sin(l + 2.0 * f) + 39.532 * std::sin(l - 2.0 * f) -
        38.428 * std::sin(l - 2.0 * d2) + 36.124 * std::sin(3.0 * l) - 30.773 * std::sin(2.0 * l - 2.0 * d2) -
        28.511 * std::sin(l - lp - d2) - 24.451 * std::sin(lp + d2);
    const double betaArcsec =
        18461.48 * std::sin(f) + 1010.18 * std::sin(l + f) - 999.695 * std::sin(f - l) - 623.658 * std::sin(f - d2) +
        199.485 * std::sin(f + d2 - l) - 166.577 * std::sin(l + f - d2) + 117.262 * std::sin(f + d2) +
        61.913 * std::sin(2.0 * l + f) - 33.359 * std::sin(f - d2 - l) - 31.763 * std::sin(f - 2.0 * l) -
        29.689 * std::sin(lp + f - d2);
    // The constant term of the horizontal parallax, 3422.54 arcseconds, is about 57 arcminutes.
    const double parallaxArcsec =
        3422.54 + 186.5398 * std::cos(l) + 34.3117 * std::cos(l - d2) + 28.2333 * std::cos(d2) +
        10.1657 * std::cos(2.0 * l) + 3.0861 * std::cos(l + d2) + 1.9202 * std::cos(lp - d2) +
        1.4455 * std::cos(l + lp - d2) + 1.1542 * std::cos(l - lp) - 0.9752 * std::cos(d) -
        0.9502 * std::cos(l + lp) - 0.7136 * std::cos(l - 2.0 * f) + 0.6215 * std::cos(3.0 * l) +
        0.6008 * std::cos(l - 2.0 * d2);

    const double lambda = angleMod(moonLongitude + lambdaArcsec * kRadPerArcsec, 1);
    // Negative latitudes come back near 2pi, which the sines and cosines below treat as the same
    // angle.
    const double beta = angleMod(betaArcsec * kRadPerArcsec, 1);
    const double parallax = parallaxArcsec * kRadPerArcsec;
    // Distance in kilometres by the small-angle form. For example, 3422.54 arcseconds is 0.016593
    // radians, giving about 384400 km.
    const double distance = 6378.388 / parallax;

    const double x = distance * std::cos(beta) * std::cos(lambda);
    const double y = distance * std::cos(beta) * std::sin(lambda);
    const double z = distance * std::sin(beta);
    const double epsilon = Poly{23.4522944444, -0.0130125, -0.0000016389, 0.0000005}.at(t) * kRadiansPerDegree;
    // Rotation about the x axis by the obliquity takes ecliptic coordinates to equatorial ones.
    const double yEq = y * std::cos(epsilon) - z * std::sin(epsilon);
    const double zEq = y * std::sin(epsilon) + z * std::cos(epsilon);

    double alpha = std::atan2(yEq, x);
    if (alpha < 0.0) alpha += kTwoPi;
    if (alpha >= kTwoPi) alpha = 0.0;
    // Unlike sunPosition, this returns radians. The clamp keeps rounding from pushing asin's
    // argument past 1.
    return {alpha, std::asin(std::fmax(-1.0, std::fmin(1.0, zEq / distance)))};
}

// For kBodySun this returns the Sun from kSunOrbit, which is not the theory sunPosition uses.
// Results are in degrees.
std::optional<EquatorialPlace> planetPosition(double julianDate, int32_t bodyIndex) {
    // Index 10 asks for nothing; any other index outside the table is refused the same way.
    if (bodyIndex < 1 || bodyIndex > 9) return std::nullopt;
    const double t = centuriesSince1900(julianDate);
    const double epsilon = Poly{23.45229444, -0.0130125, -0.0000016389, 0.0000005}.at(t) * kRadiansPerDegree;

    // The Sun's row is solved to 1e-7 radians and the planets' rows to 1e-6.
    Vec3 g = orbitPosition(kSunOrbit, t, false, 1e-7);
    if (bodyIndex != kBodySun) {
        const Vec3 p = orbitPosition(kPlanetOrbits[bodyIndex], t, bodyIndex == kBodyPluto, 1e-6);
        g = {g.x + p.x, g.y + p.y, g.z + p.z};
    }
    const double distance = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
    const double yEq = (g.y * std::cos(epsilon) - g.z * std::sin(epsilon)) / distance;
    const double zEq = (g.y * std::sin(epsilon) + g.z * std::cos(epsilon)) / distance;
    // atan2 is not reduced afterwards, so right ascension stays in (-180, 180].
    return EquatorialPlace{std::atan2(yEq, g.x / distance) * kDegreesPerRadian,
                           std::asin(std::fmax(-1.0, std::fmin(1.0, zEq))) * kDegreesPerRadian};
}

std::string_view bodyLabel(int32_t bodyIndex) {
    // Each label is padded to seven characters so that labels line up in columns.
    static constexpr std::string_view kLabels[10] = {"Moon   ", "Mercury", "Venus  ", "Sun    ", "Mars   ",
                                                     "Jupiter", "Saturn ", "Uranus ", "Neptune", "Pluto  "};
    if (bodyIndex < 0 || bodyIndex > 9) return {};
    return kLabels[bodyIndex];
}

HorizontalPlace equatorialToHorizontal(double rightAscension, double declination, double localSiderealTime,
                                       double latitude) {
    // Hour angle of the object, positive west of the meridian.
    const double hourAngle = localSiderealTime - rightAscension;
    const double sinLat = std::sin(latitude), cosLat = std::cos(latitude);
    const double sinDec = std::sin(declination), cosDec = std::cos(declination);
    const double cosH = std::cos(hourAngle);
    const double sinElevation = sinLat * sinDec + cosLat * cosDec * cosH;
    // Azimuth from north through east. For example, H = 0 with dec below the latitude gives
    // atan2(0, sin(dec - lat) < 0) = pi, due south.
    return {std::atan2(-cosDec * std::sin(hourAngle), cosLat * sinDec - sinLat * cosDec * cosH),
            std::asin(std::fmax(-1.0, std::fmin(1.0, sinElevation)))};
}

double starScale(float magnitude) {
    if (!std::isfinite(magnitude)) return 0.0;
    // Clamping before the cast keeps the int conversion in range.
    const float clamped = magnitude < -10.0f ? -10.0f : (magnitude > 10.0f ? 10.0f : magnitude);
    const int m = static_cast<int>(clamped);  // toward zero: -0.5 counts as 0
    if (m <= -4) return 1.0;
    if (m > 3) return 0.0;
    // For example, 1.46 truncates to 1, giving 0.375; -3.9 truncates to -3, giving 0.875; 4.0
    // gives 0.
    return 0.5 - 0.125 * m;
}

}  // namespace quelvor
