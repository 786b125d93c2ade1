#pragma once
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "orbit/constants.h"

namespace quelvor {

// Constants of the near-earth and deep-space models (distances in Earth radii, time in minutes).
namespace sgp {
inline constexpr double XKE = 0.0743669161;  // sqrt(GM) in Earth radii^1.5 per minute
inline constexpr double XKMPER = earth::kEquatorialRadiusKm;  // km per Earth radius
inline constexpr double AE = 1.0;
inline constexpr double XMNPDA = kMinutesPerDay;
inline constexpr double J2 = earth::kJ2;
inline constexpr double CK2 = 0.5 * J2;
inline constexpr double XJ3 = -0.253881e-5;
inline constexpr double J4 = -1.65597e-6;
inline constexpr double CK4 = -0.375 * J4 * AE * AE * AE * AE;
inline constexpr double A3OVK2 = -XJ3 / CK2 * AE * AE * AE;
inline constexpr double QO = 120.0;
inline constexpr double SO = 78.0;
inline constexpr double QOMS2T = ((QO - SO) / XKMPER) * ((QO - SO) / XKMPER) *
                                 ((QO - SO) / XKMPER) * ((QO - SO) / XKMPER);
inline constexpr double S = AE * (1.0 + SO / XKMPER);
inline constexpr double TOTHRD = 2.0 / 3.0;
inline constexpr double DE2RA = 0.017453292519943295;
inline constexpr double PI = std::numbers::pi;
inline constexpr double PIO2 = PI / 2.0;
inline constexpr double TWOPI = 2.0 * PI;
inline constexpr double X3PIO2 = 1.5 * PI;
inline constexpr double GM = earth::kGM;  // m^3/s^2
inline constexpr double kEarthRadiusM = earth::kEquatorialRadiusM;

inline constexpr double kDeepSpacePeriodDays = 0.15625;   // 225 minutes
inline constexpr double kDecaySemiMajorAxisM = 6526000.5;
inline constexpr double kPerigeeLimitKm = 140.0;
inline constexpr double kDecayedSemiMajorAxisM = 6200000.0;  // reported on refusal
// Kepler's equation: at most 10 Newton steps, each at most 0.95 radian, until a step is
// below 1e-12 radian (the revised model's solver; the 1980 one fails near e = 1).
inline constexpr int kKeplerIterations = 10;
inline constexpr double kKeplerTolerance = 1.0e-12;
inline constexpr double kKeplerMaxStep = 0.95;
// Mean eccentricities after the drag terms below this are refused, and those between it
// and the floor are taken as the floor.
inline constexpr double kEccentricityRefusedBelow = -0.001;
inline constexpr double kEccentricityFloor = 1.0e-6;
// Instants further from the epoch than this (about 190 years) are refused: the elements
// mean nothing there, and the resonance integration would run for minutes.
inline constexpr double kMaxMinutesFromEpoch = 1.0e8;
}  // namespace sgp

// An angle in radians brought into [0, 2 pi); a result that rounds to 2 pi becomes 0.
inline double reduceTwoPi(double angle) {
    double r = angle - sgp::TWOPI * std::floor(angle / sgp::TWOPI);
    if (r >= sgp::TWOPI || r < 0.0) r = 0.0;
    return r;
}

// A sine and cosine of one angle.
struct SinCos {
    double sin = 0.0, cos = 1.0;
};

// The sine and cosine of (angle + delta) from those of the angle. A small delta (the
// short-period corrections, the last Newton steps, the Sun's and Moon's equation of the
// centre) takes a short series, good to a few units in the last place below 0.125 radian,
// instead of calls to sin and cos.
inline SinCos rotated(SinCos base, double delta) {
    double s, cm1;  // sin(delta), cos(delta) - 1
    if (std::fabs(delta) <= 0.125) {
        const double d2 = delta * delta;
        s = delta * (1.0 + d2 * (-1.0 / 6.0 + d2 * (1.0 / 120.0 + d2 * (-1.0 / 5040.0 + d2 *
                     (1.0 / 362880.0 + d2 * (-1.0 / 39916800.0))))));
        cm1 = d2 * (-0.5 + d2 * (1.0 / 24.0 + d2 * (-1.0 / 720.0 + d2 * (1.0 / 40320.0 + d2 *
                    (-1.0 / 3628800.0 + d2 * (1.0 / 479001600.0))))));
    } else {
        s = std::sin(delta);
        cm1 = std::cos(delta) - 1.0;
    }
    return {base.sin + (base.sin * cm1 + base.cos * s), base.cos + (base.cos * cm1 - base.sin * s)};
}

// The element set in the models' units: radians, radians per minute (and per minute^2,
// minute^3 for the derivatives), drag term per Earth radius.
struct WorkingElements {
    double xmo = 0.0;     // mean anomaly
    double xnodeo = 0.0;  // right ascension of the ascending node
    double omegao = 0.0;  // argument of perigee
    double eo = 0.0;      // eccentricity
    double xincl = 0.0;   // inclination
    double xno = 0.0;     // mean motion, radians/minute
    double xndt2o = 0.0;
    double xndd6o = 0.0;
    double bstar = 0.0;
    double ds50 = 0.0;    // days from 1950 January 0.0 UTC to the epoch
};

// The inclination's factors in the long- and short-period terms: of the epoch inclination
// for the near-earth model, of the perturbed inclination at each instant for deep space.
struct InclinationTerms {
    double cosio = 0.0, sinio = 0.0, x3thm1 = 0.0, x1mth2 = 0.0, x7thm1 = 0.0;
    double xlcof = 0.0, aycof = 0.0;
};
InclinationTerms inclinationTerms(double cosi, double sini);

// Coefficients computed once per element set; sgp4 uses them all, sdp4 the secular and
// drag ones.
struct NearEarthCoefficients {
    double aodp = 0.0, xnodp = 0.0;
    double cosio = 0.0, sinio = 0.0, theta2 = 0.0, x3thm1 = 0.0, x1mth2 = 0.0;
    double eosq = 0.0, betao = 0.0, betao2 = 0.0;
    double perigeeKm = 0.0;
    double s4 = 0.0, qoms24 = 0.0;  // density parameters, Earth radii
    double eta = 0.0;
    double c1 = 0.0, c4 = 0.0, c5 = 0.0;
    double xmdot = 0.0, omgdot = 0.0, xnodot = 0.0;
    double omgcof = 0.0, xmcof = 0.0, xnodcf = 0.0;
    double t2cof = 0.0, t3cof = 0.0, t4cof = 0.0, t5cof = 0.0;
    InclinationTerms epochTerms;
    double delmo = 0.0, sinmo = 0.0;
    double d2 = 0.0, d3 = 0.0, d4 = 0.0;
    bool simpleDrag = false;  // perigee below 220 km: the drag series stops at C1
};

struct ModelState;

// The phase in 256ths of a revolution, [0, 256), of a mean anomaly in radians.
float phaseFromAnomaly(double meanAnomaly);

// The near-earth model's coefficients for p.elements; false when the set is refused
// (perigee at or below 140 km, or values the formulas cannot carry).
bool initSgp4(ModelState& p);
// One near-earth step at tsince minutes after initSgp4; false when the instant is refused
// (decay at the instant, or orbital values the formulas cannot carry).
bool sgp4(ModelState& p, double tsince);

// The mean eccentricity after the drag terms as the short-period terms take it (raised to
// kEccentricityFloor), or nothing when the instant is refused (1 or more, or below
// kEccentricityRefusedBelow).
std::optional<double> usableMeanEccentricity(double e);

// Shared by both models: the Brouwer mean motion and semi-major axis and the perigee
// limit. Returns false when the element set is refused.
bool initCommon(ModelState& p);

// Solves Kepler's equation for the long-period-corrected elements and applies the
// short-period terms and orientation; fills p.position (Earth radii) and p.velocity
// (Earth radii/minute). false when the instant is refused: a negative semilatus rectum,
// a radius below the Earth's surface, or values the formulas cannot carry.
// k holds the sine and cosine of the inclination the short-period terms start from.
bool shortPeriodState(ModelState& p, double a, double e, double omega, double xnode,
                        double xl, double xn, const InclinationTerms& k);

}  // namespace quelvor
