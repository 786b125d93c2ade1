/*
 * Implements the near-earth model and the parts the deep-space model shares. initCommon derives
 * the Brouwer mean motion and semi-major axis, refuses perigees at or below kPerigeeLimitKm, and
 * computes the secular gravity and drag coefficients; initSgp4 adds the near-earth drag terms. At
 * each instant sgp4 applies secular gravity and drag, then shortPeriodState solves Kepler's
 * equation, adds the short-period terms and writes position and velocity into ModelState. Each
 * step returns false, rather than giving a state, once the orbit has decayed or a value is not
 * finite.
 */
#include "orbit/sgp4.h"

#include <algorithm>
#include <cmath>

#include "orbit/propagate.h"

namespace quelvor {

using namespace sgp;

namespace {

// 256ths of a revolution per radian, as the displays count the phase.
constexpr double kPhasePerRadian = 57.29577951 * 0.71111111111;

}  // namespace

// Refuses e of 1 or more, e below kEccentricityRefusedBelow, and NaN, for which the negated test
// is false. Accepted values below kEccentricityFloor come back as the floor.
std::optional<double> usableMeanEccentricity(double e) {
    if (!(e < 1.0 && e >= kEccentricityRefusedBelow)) return std::nullopt;
    return std::max(e, kEccentricityFloor);
}

// Reduces the anomaly into one turn and scales it to 256ths.
float phaseFromAnomaly(double meanAnomaly) {
    const auto phase = static_cast<float>(reduceTwoPi(meanAnomaly) * kPhasePerRadian);
    // Just below a full turn the single-precision value rounds up to 256 itself.
    return phase < 256.0f ? phase : 0.0f;
}

bool initCommon(ModelState& p) {
    const WorkingElements& w = p.elements;
    NearEarthCoefficients& c = p.near;

    // a1 = (XKE / n)^(2/3); the del1 and delo corrections with CK2 turn it into the Brouwer mean
    // motion xnodp and semi-major axis aodp.
    const double a1 = std::pow(XKE / w.xno, TOTHRD);
    c.cosio = std::cos(w.xincl);
    c.sinio = std::sin(w.xincl);
    c.theta2 = c.cosio * c.cosio;
    c.x3thm1 = 3.0 * c.theta2 - 1.0;
    c.eosq = w.eo * w.eo;
    c.betao2 = 1.0 - c.eosq;
    c.betao = std::sqrt(c.betao2);
    const double del1 = 1.5 * CK2 * c.x3thm1 / (a1 * a1 * c.betao * c.betao2);
    const double ao = a1 * (1.0 - del1 * (0.5 * TOTHRD + del1 * (1.0 + 134.0 / 81.0 * del1)));
    const double delo = 1.5 * CK2 * c.x3thm1 / (ao * ao * c.betao * c.betao2);
    c.xnodp = w.xno / (1.0 + delo);
    c.aodp = ao / (1.0 - delo);
    // rad/min times 180/pi gives degrees per minute; times XMNPDA over 360 gives revolutions per
    // day.
    p.brouwerMeanMotion = c.xnodp * (180.0 / PI) * XMNPDA / 360.0;

    // Perigees below about 220 km get simpleDrag, and sgp4 then skips the higher-order drag terms.
    c.simpleDrag = (c.aodp * (1.0 - w.eo) / AE) < (220.0 / XKMPER + AE);
    c.perigeeKm = (c.aodp * (1.0 - w.eo) - AE) * XKMPER;
    if (!(c.perigeeKm > kPerigeeLimitKm)) return false;

    // The density function moves down with low perigees.
    double s4 = S;
    double qoms24 = QOMS2T;
    // A 120 km perigee gives s4 = 42 km, and a 90 km one the fixed 20 km; qoms24 becomes (120 -
    // s4)^4 in the model's units.
    if (c.perigeeKm < 156.0) {
        s4 = c.perigeeKm - 78.0;
        if (c.perigeeKm <= 98.0) s4 = 20.0;
        const double q = (120.0 - s4) * AE / XKMPER;
        qoms24 = q * q * q * q;
        s4 = s4 / XKMPER + AE;
    }
    c.s4 = s4;
    c.qoms24 = qoms24;

    const double pinvsq = 1.0 / (c.aodp * c.aodp * c.betao2 * c.betao2);
    const double tsi = 1.0 / (c.aodp - s4);
    c.eta = c.aodp * w.eo * tsi;
    const double etasq = c.eta * c.eta;
    const double eeta = w.eo * c.eta;
    // fabs keeps psisq^3.5 finite when eta exceeds 1.
    const double psisq = std::fabs(1.0 - etasq);
    const double tsi2 = tsi * tsi;
    const double coef = qoms24 * tsi2 * tsi2;
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double c2 = coef1 * c.xnodp *
                      (c.aodp * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                       0.75 * CK2 * tsi / psisq * c.x3thm1 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
    c.c1 = w.bstar * c2;
    c.x1mth2 = 1.0 - c.theta2;
    c.c4 = 2.0 * c.xnodp * coef1 * c.aodp * c.betao2 *
           (c.eta * (2.0 + 0.5 * etasq) + w.eo * (0.5 + 2.0 * etasq) -
            2.0 * CK2 * tsi / (c.aodp * psisq) *
                (-3.0 * c.x3thm1 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                 0.75 * c.x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * w.omegao)));
    c.c5 = 2.0 * coef1 * c.aodp * c.betao2 * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);

    const double theta4 = c.theta2 * c.theta2;
    const double temp1 = 3.0 * CK2 * pinvsq * c.xnodp;
    const double temp2 = temp1 * CK2 * pinvsq;
    const double temp3 = 1.25 * CK4 * pinvsq * pinvsq * c.xnodp;
    c.xmdot = c.xnodp + 0.5 * temp1 * c.betao * c.x3thm1 +
              0.0625 * temp2 * c.betao * (13.0 - 78.0 * c.theta2 + 137.0 * theta4);
    const double x1m5th = 1.0 - 5.0 * c.theta2;
    c.omgdot = -0.5 * temp1 * x1m5th + 0.0625 * temp2 * (7.0 - 114.0 * c.theta2 + 395.0 * theta4) +
               temp3 * (3.0 - 36.0 * c.theta2 + 49.0 * theta4);
    const double xhdot1 = -temp1 * c.cosio;
    c.xnodot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * c.theta2) + 2.0 * temp3 * (3.0 - 7.0 * c.theta2)) *
                            c.cosio;
    c.xnodcf = 3.5 * c.betao2 * xhdot1 * c.c1;
    c.t2cof = 1.5 * c.c1;
    c.epochTerms = inclinationTerms(c.cosio, c.sinio);

    // Any non-finite coefficient refuses the element set.
    return std::isfinite(c.c1) && std::isfinite(c.c4) && std::isfinite(c.c5) &&
           std::isfinite(c.xmdot) && std::isfinite(c.omgdot) && std::isfinite(c.xnodot) &&
           std::isfinite(c.epochTerms.xlcof);
}

// Depends only on the inclination, so sgp4 uses the epoch's copy while sdp4 rebuilds it each
// instant.
InclinationTerms inclinationTerms(double cosi, double sini) {
    const double theta2 = cosi * cosi;
    InclinationTerms k;
    k.cosio = cosi;
    k.sinio = sini;
    k.x3thm1 = 3.0 * theta2 - 1.0;
    k.x1mth2 = 1.0 - theta2;
    k.x7thm1 = 7.0 * theta2 - 1.0;
    // 1 + cos i vanishes for an exactly retrograde orbit; the floor keeps the term finite.
    double onePlusCos = 1.0 + cosi;
    // cos i = -1 gives 0, which is raised to 1.5e-12.
    if (std::fabs(onePlusCos) < 1.5e-12) onePlusCos = 1.5e-12;
    k.xlcof = 0.125 * A3OVK2 * sini * (3.0 + 5.0 * cosi) / onePlusCos;
    k.aycof = 0.25 * A3OVK2 * sini;
    return k;
}

bool shortPeriodState(ModelState& p, double a, double e, double omega, double xnode, double xl,
                        double xn, const InclinationTerms& k) {
    // The negated test also refuses NaN.
    if (!(e > -1.0 && e < 1.0)) return false;

    // Long-period periodics.
    const double axn = e * std::cos(omega);
    double temp = 1.0 / (a * (1.0 - e * e));
    const double xll = temp * k.xlcof * axn;
    const double aynl = temp * k.aycof;
    const double xlt = xl + xll;
    const double ayn = e * std::sin(omega) + aynl;
    const double elsq = axn * axn + ayn * ayn;
    // elsq is the squared eccentricity including the long-period aynl term; at 1 or above there is
    // no ellipse to solve.
    if (!(elsq < 1.0)) return false;

    // Kepler's equation for the eccentric longitude. Each Newton step is held to 0.95
    // radian, which keeps the solver converging for eccentricities near 1; the terms of
    // the last pass are the ones used below. After a small step the sine and cosine
    // follow by rotation.
    const double capu = reduceTwoPi(xlt - xnode);
    double epw = capu;
    SinCos ew{std::sin(epw), std::cos(epw)};
    double temp3 = 0.0, temp4 = 0.0, temp5 = 0.0, temp6 = 0.0;
    // The loop breaks before moving epw on its last pass, so temp3 to temp6 always match the final
    // ew.
    for (int i = 0; i < kKeplerIterations; ++i) {
        temp3 = axn * ew.sin;
        temp4 = ayn * ew.cos;
        temp5 = axn * ew.cos;
        temp6 = ayn * ew.sin;
        // Newton step on E - axn sin E + ayn cos E = capu, with derivative 1 - temp5 - temp6,
        // clamped to plus or minus kKeplerMaxStep.
        const double step = std::clamp((capu - temp4 + temp3 - epw) / (1.0 - temp5 - temp6),
                                       -kKeplerMaxStep, kKeplerMaxStep);
        if (std::fabs(step) < kKeplerTolerance || i + 1 == kKeplerIterations) break;
        epw += step;
        // Steps up to 0.125 rad rotate the existing pair; larger ones recompute both values from
        // epw.
        ew = std::fabs(step) <= 0.125 ? rotated(ew, step) : SinCos{std::sin(epw), std::cos(epw)};
    }

    // Short-period preliminaries.
    const double ecose = temp5 + temp6;
    const double esine = temp3 - temp4;
    temp = 1.0 - elsq;
    const double pl = a * temp;
    const double r = a * (1.0 - ecose);
    double temp1 = 1.0 / r;
    const double rdot = XKE * std::sqrt(a) * esine * temp1;
    const double rfdot = XKE * std::sqrt(pl) * temp1;
    double temp2 = a * temp1;
    // Square root of 1 - elsq, positive because elsq < 1.
    const double betal = std::sqrt(temp);
    temp3 = 1.0 / (1.0 + betal);
    const double cosu = temp2 * (ew.cos - axn + ayn * esine * temp3);
    const double sinu = temp2 * (ew.sin - ayn - axn * esine * temp3);
    const double sin2u = 2.0 * sinu * cosu;
    const double cos2u = 2.0 * cosu * cosu - 1.0;
    temp = 1.0 / pl;
    temp1 = CK2 * temp;
    temp2 = temp1 * temp;

    // Short-period periodics. A radius below one Earth radius is under the ground.
    const double rk = r * (1.0 - 1.5 * temp2 * betal * k.x3thm1) + 0.5 * temp1 * k.x1mth2 * cos2u;
    // rk is in Earth radii; a value under AE, or NaN, refuses the instant.
    if (!(rk >= AE)) return false;
    // The argument of latitude, node and inclination get their short-period corrections; the pairs
    // are rotated instead of calling sine and cosine again.
    const SinCos uk = rotated({sinu, cosu}, -0.25 * temp2 * k.x7thm1 * sin2u);
    const double xnodek = xnode + 1.5 * temp2 * k.cosio * sin2u;
    const SinCos ik = rotated({k.sinio, k.cosio}, 1.5 * temp2 * k.cosio * k.sinio * cos2u);
    const double rdotk = rdot - xn * temp1 * k.x1mth2 * sin2u;
    const double rfdotk = rfdot + xn * temp1 * (k.x1mth2 * cos2u + 1.5 * k.x3thm1);

    // Orientation.
    const double sinuk = uk.sin, cosuk = uk.cos;
    const double sinik = ik.sin, cosik = ik.cos;
    const double sinnok = std::sin(xnodek), cosnok = std::cos(xnodek);
    // u is the unit position vector and v the in-plane unit vector perpendicular to it, built from
    // the corrected node, inclination and argument of latitude.
    const double xmx = -sinnok * cosik;
    const double xmy = cosnok * cosik;
    const double ux = xmx * sinuk + cosnok * cosuk;
    const double uy = xmy * sinuk + sinnok * cosuk;
    const double uz = sinik * sinuk;
    const double vx = xmx * cosuk - cosnok * sinuk;
    const double vy = xmy * cosuk - sinnok * sinuk;
    const double vz = sinik * cosuk;

    // Earth radii, and Earth radii per minute for the rates.
    const double x = rk * ux, y = rk * uy, z = rk * uz;
    const double xdot = rdotk * ux + rfdotk * vx;
    const double ydot = rdotk * uy + rfdotk * vy;
    const double zdot = rdotk * uz + rfdotk * vz;
    // The outputs are written only when all six values are finite, so a refused instant keeps the
    // last successful state.
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(xdot) &&
          std::isfinite(ydot) && std::isfinite(zdot)))
        return false;
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = z;
    p.velocity[0] = xdot;
    p.velocity[1] = ydot;
    p.velocity[2] = zdot;
    return true;
}

namespace {

// The near-earth model's own drag coefficients, after the shared ones.
bool initNearEarthDrag(ModelState& p) {
    const WorkingElements& w = p.elements;
    NearEarthCoefficients& c = p.near;
    // The same tsi and coef as in initCommon, rebuilt from the stored s4 and qoms24.
    const double tsi = 1.0 / (c.aodp - c.s4);
    const double tsi2 = tsi * tsi;
    const double coef = c.qoms24 * tsi2 * tsi2;
    const double eeta = w.eo * c.eta;
    const double s4 = c.s4;
    // Terms of the drag series. For a (nearly) circular orbit the perigee is
    // undefined and the terms divided by the eccentricity are left out.
    const bool eccentric = w.eo > 1.0e-4;
    const double c3 = eccentric ? coef * tsi * A3OVK2 * c.xnodp * AE * c.sinio / w.eo : 0.0;
    c.omgcof = w.bstar * c3 * std::cos(w.omegao);
    c.xmcof = eccentric ? -TOTHRD * coef * w.bstar * AE / eeta : 0.0;
    // delmo and sinmo are the epoch values that sgp4 subtracts, so the drag changes to the mean
    // anomaly and eccentricity are zero at t = 0.
    const double delmoBase = 1.0 + c.eta * std::cos(w.xmo);
    c.delmo = delmoBase * delmoBase * delmoBase;
    c.sinmo = std::sin(w.xmo);
    // The higher-order terms are set here only without simpleDrag.
    if (!c.simpleDrag) {
        const double c1sq = c.c1 * c.c1;
        c.d2 = 4.0 * c.aodp * tsi * c1sq;
        const double temp = c.d2 * tsi * c.c1 / 3.0;
        c.d3 = (17.0 * c.aodp + s4) * temp;
        c.d4 = 0.5 * temp * c.aodp * tsi * (221.0 * c.aodp + 31.0 * s4) * c.c1;
        c.t3cof = c.d2 + 2.0 * c1sq;
        c.t4cof = 0.25 * (3.0 * c.d3 + c.c1 * (12.0 * c.d2 + 10.0 * c1sq));
        c.t5cof = 0.2 * (3.0 * c.d4 + 12.0 * c.c1 * c.d3 + 6.0 * c.d2 * c.d2 +
                         15.0 * c1sq * (2.0 * c.d2 + c1sq));
    }
    return std::isfinite(c.xmcof) && std::isfinite(c.omgcof) && std::isfinite(c.t5cof) &&
           std::isfinite(c.delmo);
}

}  // namespace

// initCommon first, because these drag terms read its c1, eta, s4 and qoms24.
bool initSgp4(ModelState& p) { return initCommon(p) && initNearEarthDrag(p); }

// One near-earth instant: secular gravity and drag at tsince minutes, refusal on decay or an
// unusable eccentricity, then shortPeriodState with the epoch's inclination terms.
bool sgp4(ModelState& p, double tsince) {
    const WorkingElements& w = p.elements;
    const NearEarthCoefficients& c = p.near;

    // Secular gravity and atmospheric drag.
    const double xmdf = w.xmo + c.xmdot * tsince;
    const double omgadf = w.omegao + c.omgdot * tsince;
    const double xnoddf = w.xnodeo + c.xnodot * tsince;
    double omega = omgadf;
    double xmp = xmdf;
    const double tsq = tsince * tsince;
    const double xnode = xnoddf + c.xnodcf * tsq;
    double tempa = 1.0 - c.c1 * tsince;
    double tempe = w.bstar * c.c4 * tsince;
    double templ = c.t2cof * tsq;
    // The fuller drag model: delomg + delm moves from the perigee angle to the mean anomaly, and
    // the decays of a, e and the longitude gain cubic and quartic terms.
    if (!c.simpleDrag) {
        const double delomg = c.omgcof * tsince;
        const double base = 1.0 + c.eta * std::cos(xmdf);
        const double delm = c.xmcof * (base * base * base - c.delmo);
        const double temp = delomg + delm;
        xmp = xmdf + temp;
        omega = omgadf - temp;
        const double tcube = tsq * tsince;
        const double tfour = tsince * tcube;
        tempa = tempa - c.d2 * tsq - c.d3 * tcube - c.d4 * tfour;
        tempe = tempe + w.bstar * c.c5 * (std::sin(xmp) - c.sinmo);
        templ = templ + c.t3cof * tcube + tfour * (c.t4cof + tsince * c.t5cof);
    }
    // Phase from the mean anomaly after the drag terms.
    p.phase = phaseFromAnomaly(xmp);

    // Past the zero of the drag factor the satellite has come down already; the squared
    // factor would otherwise grow again into an orbit of any size.
    const double a = tempa > 0.0 ? c.aodp * tempa * tempa : 0.0;
    p.currentSemiMajorAxis = a * kEarthRadiusM;
    // tempa = 0.9 gives a = 0.81 aodp; tempa at or below 0 gives a = 0 and a refusal.
    if (!(p.currentSemiMajorAxis > kDecaySemiMajorAxisM)) return false;
    const std::optional<double> e = usableMeanEccentricity(w.eo - tempe);
    if (!e) return false;
    // The drag term templ, scaled by the Brouwer mean motion, is added to the mean longitude.
    const double xl = xmp + omega + xnode + c.xnodp * templ;
    // Mean motion from the decayed a by Kepler's third law, a^(-3/2) times XKE.
    const double xn = XKE / (a * std::sqrt(a));
    return shortPeriodState(p, a, *e, omega, xnode, xl, xn, c.epochTerms);
}

}  // namespace quelvor
