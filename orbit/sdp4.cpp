/*
 * Carries the deep-space part of the model. dpinit runs once per element set: it computes the
 * solar and lunar secular rates and periodic coefficients and, for orbits in the one-day or
 * half-day mean-motion bands, the resonance coefficients and the integrator's starting state. At
 * each instant, sdp4 applies the near-earth secular gravity and drag updates. It then calls dpsec,
 * which adds the lunar-solar drift and steps the resonance integrator, and dpper, which adds the
 * lunar-solar periodics. Finally it calls shortPeriodState from the near-earth code for position
 * and velocity. Everything kept between instants lives in the DeepSpaceState inside ModelState, so
 * dpinit must run before the first dpsec.
 */
#include "orbit/sdp4.h"

#include <cmath>
#include <optional>

#include "orbit/propagate.h"
#include "orbit/sgp4.h"

namespace quelvor {

using namespace deep;
using sgp::PI;
using sgp::TWOPI;

namespace {

// The secular rates and periodic coefficients caused by one perturbing body (the Sun
// or the Moon), from its orbit's orientation relative to the satellite's.
struct BodyTerms {
    // Secular rates of the eccentricity, inclination, mean anomaly, the combined perigee term and
    // the node; dpsec multiplies their sums by the minutes since epoch.
    double se, si, sl, sgh, sh;
    // Periodic coefficients: dpper multiplies each ...2 entry by the body's f2, each ...3 entry by
    // f3 and each ...4 entry by sinzf.
    double ee2, e3, xi2, xi3, xl2, xl3, xl4, xgh2, xgh3, xgh4, xh2, xh3;
};

// The body's orbit as sine-cosine pairs (zcosg/zsing, zcosi/zsini, zcosh/zsinh), with zcosh and
// zsinh built in dpinit as the satellite's node measured from the body's; cc scales the inverse
// mean motion, zn multiplies every rate and ze enters the fourth-order coefficients.
struct BodyGeometry {
    double zcosg, zsing, zcosi, zsini, zcosh, zsinh, cc, zn, ze;
};

// Depends only on epoch quantities, so dpinit calls it once per body. The a terms combine the
// body's angles with the satellite's inclination, the x terms add the epoch perigee angle through
// sinomo and cosomo, and the z terms are the quadratic forms the rates and coefficients are built
// from.
BodyTerms bodyTerms(const BodyGeometry& b, double eqsq, double siniq, double cosiq,
                    double rteqsq, double sinomo, double cosomo, double bsq, double eq,
                    double xnoi, double inclination) {
    const double a1 = b.zcosg * b.zcosh + b.zsing * b.zcosi * b.zsinh;
    const double a3 = -b.zsing * b.zcosh + b.zcosg * b.zcosi * b.zsinh;
    const double a7 = -b.zcosg * b.zsinh + b.zsing * b.zcosi * b.zcosh;
    const double a8 = b.zsing * b.zsini;
    const double a9 = b.zsing * b.zsinh + b.zcosg * b.zcosi * b.zcosh;
    const double a10 = b.zcosg * b.zsini;
    const double a2 = cosiq * a7 + siniq * a8;
    const double a4 = cosiq * a9 + siniq * a10;
    const double a5 = -siniq * a7 + cosiq * a8;
    const double a6 = -siniq * a9 + cosiq * a10;

    const double x1 = a1 * cosomo + a2 * sinomo;
    const double x2 = a3 * cosomo + a4 * sinomo;
    const double x3 = -a1 * sinomo + a2 * cosomo;
    const double x4 = -a3 * sinomo + a4 * cosomo;
    const double x5 = a5 * sinomo;
    const double x6 = a6 * sinomo;
    const double x7 = a5 * cosomo;
    const double x8 = a6 * cosomo;

    const double z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    const double z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    const double z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    double z1 = 3.0 * (a1 * a1 + a2 * a2) + z31 * eqsq;
    double z2 = 6.0 * (a1 * a3 + a2 * a4) + z32 * eqsq;
    double z3 = 3.0 * (a3 * a3 + a4 * a4) + z33 * eqsq;
    const double z11 = -6.0 * a1 * a5 + eqsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    const double z12 = -6.0 * (a1 * a6 + a3 * a5) +
                       eqsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    const double z13 = -6.0 * a3 * a6 + eqsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    const double z21 = 6.0 * a2 * a5 + eqsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    const double z22 = 6.0 * (a4 * a5 + a2 * a6) +
                       eqsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    const double z23 = 6.0 * a4 * a6 + eqsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    // z1 to z3 become twice their first form plus bsq times the matching z3x term; none of z11 to
    // z23 reads them, so only sl, xl2 and xl3 see the doubled values.
    z1 = z1 + z1 + bsq * z31;
    z2 = z2 + z2 + bsq * z32;
    z3 = z3 + z3 + bsq * z33;
    // s3 = cc / n; s2 divides it and s4 multiplies it by rteqsq (betao, the square root of 1 -
    // e^2); s1 adds the factor -15 e.
    const double s3 = b.cc * xnoi;
    const double s2 = -0.5 * s3 / rteqsq;
    const double s4 = s3 * rteqsq;
    const double s1 = -15.0 * eq * s4;
    const double s5 = x1 * x3 + x2 * x4;
    const double s6 = x2 * x3 + x1 * x4;
    const double s7 = x2 * x4 - x1 * x3;

    BodyTerms t{};
    t.se = s1 * b.zn * s5;
    t.si = s2 * b.zn * (z11 + z13);
    t.sl = -b.zn * s3 * (z1 + z3 - 14.0 - 6.0 * eqsq);
    t.sgh = s4 * b.zn * (z31 + z33 - 6.0);
    t.sh = -b.zn * s2 * (z21 + z23);
    // Within about 0.052 rad (3 degrees) of an equatorial orbit, prograde or retrograde, the node
    // rate is dropped: an inclination of 0.01 rad gives sh = 0, and perSinI then leaves the
    // divided value at 0.
    if (inclination < kEquatorialNodeLimit || inclination > PI - kEquatorialNodeLimit) t.sh = 0.0;
    t.ee2 = 2.0 * s1 * s6;
    t.e3 = 2.0 * s1 * s7;
    t.xi2 = 2.0 * s2 * z12;
    t.xi3 = 2.0 * s2 * (z13 - z11);
    t.xl2 = -2.0 * s3 * z2;
    t.xl3 = -2.0 * s3 * (z3 - z1);
    t.xl4 = -2.0 * s3 * (-21.0 - 9.0 * eqsq) * b.ze;
    t.xgh2 = 2.0 * s4 * z32;
    t.xgh3 = 2.0 * s4 * (z33 - z31);
    t.xgh4 = -18.0 * s4 * b.ze;
    t.xh2 = -2.0 * s2 * z22;
    t.xh3 = -2.0 * s2 * (z23 - z21);
    return t;
}

// sh / sin i, which the equatorial orbits (sin i = 0, sh already 0) leave at 0.
double perSinI(double value, double siniq) { return siniq != 0.0 ? value / siniq : 0.0; }

// A unit vector (cos a, sin a); products add the angles, so the resonance terms need
// two sine-cosine pairs instead of ten.
struct Turn {
    // c holds cos a and s holds sin a.
    double c, s;
};
// Complex multiplication: (cos a, sin a) times (cos b, sin b) is (cos(a+b), sin(a+b)), so a turn
// of 0.5 rad squared is the turn of 1 rad.
constexpr Turn operator*(Turn a, Turn b) { return {a.c * b.c - a.s * b.s, a.s * b.c + a.c * b.s}; }
// The turn of -a, with no new sine or cosine.
constexpr Turn conj(Turn a) { return {a.c, -a.s}; }
Turn turnOf(double angle) { return {std::cos(angle), std::sin(angle)}; }

// The rates at the integrator's state, kept with it: they change only when it steps, so
// the instants between steps cost no sines.
void updateResonanceRates(DeepSpaceState& d) {
    double xndot = 0.0, xnddt = 0.0;
    // li is the turn of the integrator's longitude xli, and li2 its double angle, which comes from
    // a product rather than new trig calls.
    const Turn li = turnOf(d.xli);
    const Turn li2 = li * li;
    if (d.resonance == Resonance::kOneDay) {
        // Function-local statics: the turns of the fixed phase constants are built on the first
        // call and reused.
        static const Turn f2 = turnOf(-FASX2), f4 = turnOf(-2.0 * FASX4), f6 = turnOf(-3.0 * FASX6);
        // The arguments li - FASX2, 2(li - FASX4) and 3(li - FASX6).
        const Turn t1 = li * f2, t2 = li2 * f4, t3 = li2 * li * f6;
        xndot = d.del1 * t1.s + d.del2 * t2.s + d.del3 * t3.s;
        // Cosines weighted by the multiple of li (1, 2, 3) give xndot's derivative with respect to
        // li; the last line turns it into a time derivative.
        xnddt = d.del1 * t1.c + 2.0 * d.del2 * t2.c + 3.0 * d.del3 * t3.c;
    } else {
        static const Turn g22 = turnOf(-G22), g32 = turnOf(-G32), g44 = turnOf(-G44),
                          g52 = turnOf(-G52), g54 = turnOf(-G54);
        // The perigee angle advanced secularly to the integrator's time atime; omi2 is its double
        // and back its negative.
        const Turn omi = turnOf(d.omegaq + d.omgdt * d.atime);
        const Turn omi2 = omi * omi;
        const Turn back = conj(omi);
        const Turn l22 = li * g22, l32 = li * g32, l52 = li * g52, l44 = li2 * g44, l54 = li2 * g54;
        // Each turn is one resonance argument, named like its d coefficient: a2201 is 2w + li -
        // G22, and a5433 is -w + 2 li - G54.
        const Turn a2201 = omi2 * l22, a3210 = omi * l32, a3222 = back * l32, a4410 = omi2 * l44,
                   a5220 = omi * l52, a5232 = back * l52, a5421 = omi * l54, a5433 = back * l54;
        xndot = d.d2201 * a2201.s + d.d2211 * l22.s + d.d3210 * a3210.s + d.d3222 * a3222.s +
                d.d4410 * a4410.s + d.d4422 * l44.s + d.d5220 * a5220.s + d.d5232 * a5232.s +
                d.d5421 * a5421.s + d.d5433 * a5433.s;
        // As in the one-day case, the derivative doubles the terms that carry 2 li: d4410, d4422,
        // d5421 and d5433.
        xnddt = d.d2201 * a2201.c + d.d2211 * l22.c + d.d3210 * a3210.c + d.d3222 * a3222.c +
                d.d5220 * a5220.c + d.d5232 * a5232.c +
                2.0 * (d.d4410 * a4410.c + d.d4422 * l44.c + d.d5421 * a5421.c + d.d5433 * a5433.c);
    }
    d.xndot = xndot;
    // The longitude's rate is the integrated mean motion plus the constant offset xfact from
    // dpinit.
    d.xldot = d.xni + d.xfact;
    // Chain rule: the li-derivative times dli/dt gives the mean motion's second time derivative.
    d.xnddt = xnddt * d.xldot;
}

}  // namespace

// Linear in days since the 1950 reference, reduced into [0, 2pi).
double thetag(double ds50) { return reduceTwoPi(1.72944494 + 6.3003880987 * ds50); }

// Reads the coefficients of initCommon, so that must run first, as initSdp4 ensures. It copies the
// epoch quantities, sums the solar and lunar secular rates and keeps each body's periodic
// coefficients apart. It then sets up any resonance and starts the integrator at the epoch.
void dpinit(DeepSpaceState& d, const ModelState& p) {
    const WorkingElements& w = p.elements;
    const NearEarthCoefficients& c = p.near;
    // Resetting first means a reused state keeps no resonance coefficients or integrator values
    // from an earlier set; fields the branches below skip stay 0.
    d = DeepSpaceState{};
    const double eqsq = c.eosq;
    const double siniq = c.sinio;
    const double cosiq = c.cosio;
    const double rteqsq = c.betao;
    const double cosq2 = c.theta2;
    const double sinomo = std::sin(w.omegao);
    const double cosomo = std::cos(w.omegao);
    const double bsq = c.betao2;
    const double xlldot = c.xmdot;
    const double xnodot = c.xnodot;

    d.thgr = thetag(w.ds50);
    d.eq = w.eo;
    d.xnq = c.xnodp;
    d.aqnv = 1.0 / c.aodp;
    d.xmao = w.xmo;
    d.omgdt = c.omgdot;
    // Perigee plus node rate, read only by the one-day resonance.
    const double xpidot = d.omgdt + xnodot;
    d.sinq = std::sin(w.xnodeo);
    d.cosq = std::cos(w.xnodeo);
    d.omegaq = w.omegao;
    d.xqncl = w.xincl;
    d.siniq = siniq;
    d.cosiq = cosiq;

    // The Moon's orbit and both mean anomalies at the epoch.
    const double day = w.ds50 + 18261.5;
    const double xnodce = 4.5236020 - 9.2422029e-4 * day;
    const double stem = std::sin(xnodce);
    const double ctem = std::cos(xnodce);
    const double zcosil = 0.91375164 - 0.03568096 * ctem;
    const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
    const double zsinhl = 0.089683511 * stem / zsinil;
    const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
    const double cMoon = 4.7199672 + 0.22997150 * day;
    const double gam = 5.8351514 + 0.0019443680 * day;
    // Lunar mean anomaly at epoch in [0, 2pi); dpper advances it by ZNL per minute.
    d.zmol = reduceTwoPi(cMoon - gam);
    double zx = 0.39785416 * stem / zsinil;
    const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
    // atan2 keeps the quadrant; adding gam and removing the node gives the angle behind zcosgl and
    // zsingl.
    zx = std::atan2(zx, zy);
    zx = gam + zx - xnodce;
    const double zcosgl = std::cos(zx);
    const double zsingl = std::sin(zx);
    // Solar mean anomaly at epoch, which dpper advances by ZNS per minute.
    d.zmos = reduceTwoPi(6.2565837 + 0.017201977 * day);

    // The inverse Brouwer mean motion, which bodyTerms scales by cc into s3.
    const double xnoi = 1.0 / d.xnq;
    // Only the Sun's node term varies by element set: it is the satellite's own node, cosq and
    // sinq.
    const BodyTerms sun = bodyTerms({ZCOSGS, ZSINGS, ZCOSIS, ZSINIS, d.cosq, d.sinq, C1SS, ZNS, ZES},
                                    eqsq, siniq, cosiq, rteqsq, sinomo, cosomo, bsq, d.eq, xnoi,
                                    w.xincl);
    d.sse = sun.se;
    d.ssi = sun.si;
    d.ssl = sun.sl;
    // The node rate is stored over sin i, and ssg removes its cos i share from the combined
    // perigee rate.
    d.ssh = perSinI(sun.sh, siniq);
    d.ssg = sun.sgh - cosiq * d.ssh;
    d.se2 = sun.ee2;
    d.si2 = sun.xi2;
    d.sl2 = sun.xl2;
    d.sgh2 = sun.xgh2;
    d.sh2 = sun.xh2;
    d.se3 = sun.e3;
    d.si3 = sun.xi3;
    d.sl3 = sun.xl3;
    d.sgh3 = sun.xgh3;
    d.sh3 = sun.xh3;
    d.sl4 = sun.xl4;
    d.sgh4 = sun.xgh4;

    const BodyTerms moon = bodyTerms({zcosgl, zsingl, zcosil, zsinil,
                                      zcoshl * d.cosq + zsinhl * d.sinq,
                                      d.sinq * zcoshl - d.cosq * zsinhl, C1L, ZNL, ZEL},
                                     eqsq, siniq, cosiq, rteqsq, sinomo, cosomo, bsq, d.eq, xnoi,
                                     w.xincl);
    // The lunar coefficients stay apart from the solar ones because dpper evaluates each with its
    // own body's anomaly; the secular rates simply add.
    d.ee2 = moon.ee2;
    d.e3 = moon.e3;
    d.xi2 = moon.xi2;
    d.xi3 = moon.xi3;
    d.xl2 = moon.xl2;
    d.xl3 = moon.xl3;
    d.xl4 = moon.xl4;
    d.xgh2 = moon.xgh2;
    d.xgh3 = moon.xgh3;
    d.xgh4 = moon.xgh4;
    d.xh2 = moon.xh2;
    d.xh3 = moon.xh3;
    d.sse += moon.se;
    d.ssi += moon.si;
    d.ssl += moon.sl;
    // Same split as for the Sun. perSinI returns 0 for sin i = 0.
    d.ssg += moon.sgh - cosiq * perSinI(moon.sh, siniq);
    d.ssh += perSinI(moon.sh, siniq);

    // Geopotential resonance of one-day and half-day orbits.
    double bfact = 0.0;
    // One-day band: the Brouwer mean motion strictly between kSyncLow and kSyncHigh; 2pi / 1440,
    // about 0.00436 rad/min, lies inside. The half-day branch also needs e of at least 0.5. Any
    // other orbit keeps kNone and bfact 0.
    if (d.xnq < kSyncHigh && d.xnq > kSyncLow) {
        d.resonance = Resonance::kOneDay;
        const double g200 = 1.0 + eqsq * (-2.5 + 0.8125 * eqsq);
        const double g310 = 1.0 + 2.0 * eqsq;
        const double g300 = 1.0 + eqsq * (-6.0 + 6.60937 * eqsq);
        const double f220 = 0.75 * (1.0 + cosiq) * (1.0 + cosiq);
        const double f311 = 0.9375 * siniq * siniq * (1.0 + 3.0 * cosiq) - 0.75 * (1.0 + cosiq);
        double f330 = 1.0 + cosiq;
        f330 = 1.875 * f330 * f330 * f330;
        // The local del1 is the shared scale 3 n^2 / a^2; d.del1 stores only its own final
        // coefficient.
        const double del1 = 3.0 * d.xnq * d.xnq * d.aqnv * d.aqnv;
        d.del2 = 2.0 * del1 * f220 * g200 * Q22;
        d.del3 = 3.0 * del1 * f330 * g300 * Q33 * d.aqnv;
        d.del1 = del1 * f311 * g310 * Q31 * d.aqnv;
        // The integrator's starting longitude: mean anomaly plus node plus perigee angle, minus
        // the Greenwich angle at epoch.
        d.xlamo = d.xmao + w.xnodeo + w.omegao - d.thgr;
        // All secular rates of that longitude, the lunar-solar ones included, less the Earth's
        // rotation; xfact = bfact - n later makes xldot = xni + xfact.
        bfact = xlldot + xpidot - THDT + d.ssl + d.ssg + d.ssh;
    } else if (d.xnq >= kHalfDayLow && d.xnq <= kHalfDayHigh && d.eq >= 0.5) {
        d.resonance = Resonance::kHalfDay;
        const double eq = d.eq;
        const double eoc = eq * eqsq;
        // Polynomials in e with splits at 0.65, 0.7 and 0.715: e = 0.68 takes the upper g211 to
        // g422 forms, the quadratic g520, and the e < 0.7 forms of g533, g521 and g532.
        const double g201 = -0.306 - (eq - 0.64) * 0.440;
        double g211, g310, g322, g410, g422, g520, g533, g521, g532;
        if (eq <= 0.65) {
            g211 = 3.616 - 13.247 * eq + 16.290 * eqsq;
            g310 = -19.302 + 117.390 * eq - 228.419 * eqsq + 156.591 * eoc;
            g322 = -18.9068 + 109.7927 * eq - 214.6334 * eqsq + 146.5816 * eoc;
            g410 = -41.122 + 242.694 * eq - 471.094 * eqsq + 313.953 * eoc;
            g422 = -146.407 + 841.880 * eq - 1629.014 * eqsq + 1083.435 * eoc;
            g520 = -532.114 + 3017.977 * eq - 5740.032 * eqsq + 3708.276 * eoc;
        } else {
            g211 = -72.099 + 331.819 * eq - 508.738 * eqsq + 266.724 * eoc;
            g310 = -346.844 + 1582.851 * eq - 2415.925 * eqsq + 1246.113 * eoc;
            g322 = -342.585 + 1554.908 * eq - 2366.899 * eqsq + 1215.972 * eoc;
            g410 = -1052.797 + 4758.686 * eq - 7193.992 * eqsq + 3651.957 * eoc;
            g422 = -3581.69 + 16178.11 * eq - 24462.77 * eqsq + 12422.52 * eoc;
            if (eq > 0.715)
                g520 = -5149.66 + 29936.92 * eq - 54087.36 * eqsq + 31324.56 * eoc;
            else
                g520 = 1464.74 - 4664.75 * eq + 3763.64 * eqsq;
        }
        if (eq < 0.7) {
            g533 = -919.2277 + 4988.61 * eq - 9064.77 * eqsq + 5542.21 * eoc;
            g521 = -822.71072 + 4568.6173 * eq - 8491.4146 * eqsq + 5337.524 * eoc;
            g532 = -853.666 + 4690.25 * eq - 8624.77 * eqsq + 5341.4 * eoc;
        } else {
            g533 = -37995.78 + 161616.52 * eq - 229838.2 * eqsq + 109377.94 * eoc;
            g521 = -51752.104 + 218913.95 * eq - 309468.16 * eqsq + 146349.42 * eoc;
            g532 = -40023.88 + 170470.89 * eq - 242699.48 * eqsq + 115605.82 * eoc;
        }
        const double sini2 = siniq * siniq;
        const double f220 = 0.75 * (1.0 + 2.0 * cosiq + cosq2);
        const double f221 = 1.5 * sini2;
        const double f321 = 1.875 * siniq * (1.0 - 2.0 * cosiq - 3.0 * cosq2);
        const double f322 = -1.875 * siniq * (1.0 + 2.0 * cosiq - 3.0 * cosq2);
        const double f441 = 35.0 * sini2 * f220;
        const double f442 = 39.3750 * sini2 * sini2;
        const double f522 = 9.84375 * siniq *
                            (sini2 * (1.0 - 2.0 * cosiq - 5.0 * cosq2) +
                             0.33333333 * (-2.0 + 4.0 * cosiq + 6.0 * cosq2));
        const double f523 = siniq * (4.92187512 * sini2 * (-2.0 - 4.0 * cosiq + 10.0 * cosq2) +
                                     6.56250012 * (1.0 + 2.0 * cosiq - 3.0 * cosq2));
        const double f542 = 29.53125 * siniq *
                            (2.0 - 8.0 * cosiq + cosq2 * (-12.0 + 8.0 * cosiq + 10.0 * cosq2));
        const double f543 = 29.53125 * siniq *
                            (-2.0 - 8.0 * cosiq + cosq2 * (12.0 + 8.0 * cosiq - 10.0 * cosq2));
        const double xno2 = d.xnq * d.xnq;
        const double ainv2 = d.aqnv * d.aqnv;
        // temp1 gains one factor aqnv per degree: 3n^2/a^2 for the 22 terms, then a^-3, a^-4 and
        // a^-5 for the 32, 44, 52 and 54 terms; the 44 and 54 scales are doubled.
        double temp1 = 3.0 * xno2 * ainv2;
        double temp = temp1 * ROOT22;
        d.d2201 = temp * f220 * g201;
        d.d2211 = temp * f221 * g211;
        temp1 *= d.aqnv;
        temp = temp1 * ROOT32;
        d.d3210 = temp * f321 * g310;
        d.d3222 = temp * f322 * g322;
        temp1 *= d.aqnv;
        temp = 2.0 * temp1 * ROOT44;
        d.d4410 = temp * f441 * g410;
        d.d4422 = temp * f442 * g422;
        temp1 *= d.aqnv;
        temp = temp1 * ROOT52;
        d.d5220 = temp * f522 * g520;
        d.d5232 = temp * f523 * g532;
        temp = 2.0 * temp1 * ROOT54;
        d.d5421 = temp * f542 * g521;
        d.d5433 = temp * f543 * g533;
        // Half-day longitude: mean anomaly plus twice the node minus twice the Greenwich angle,
        // with the matching doubled rates in bfact.
        d.xlamo = d.xmao + w.xnodeo + w.xnodeo - d.thgr - d.thgr;
        bfact = xlldot + xnodot + xnodot - THDT - THDT + d.ssl + d.ssh + d.ssh;
    }
    d.xfact = bfact - d.xnq;
    d.xli = d.xlamo;
    d.xni = d.xnq;
    d.atime = 0.0;
    // The rates at the epoch must exist before the first dpsec step; non-resonant orbits never
    // read them.
    if (d.resonance != Resonance::kNone) updateResonanceRates(d);
}

// Adds the lunar-solar secular drift after t minutes. For resonant orbits it integrates the mean
// motion and longitude in fixed 720-minute steps, then finishes with a Taylor expansion to t. It
// overwrites xn, and xll, only when the orbit is resonant.
void dpsec(DeepSpaceState& d, const ModelState& p, double& xll, double& omgasm, double& xnodes,
           double& em, double& xinc, double& xn, double t) {
    xll += d.ssl * t;
    omgasm += d.ssg * t;
    xnodes += d.ssh * t;
    // em and xinc restart from the epoch elements, so the values the caller passes in are ignored.
    em = p.elements.eo + d.sse * t;
    // A negative inclination is turned over after the periodics, which must see the
    // orbit's own side of the equator.
    xinc = p.elements.xincl + d.ssi * t;
    if (d.resonance == Resonance::kNone) return;

    // The integrator starts again from the epoch (where a time of 0 means it still is)
    // when the instant lies on the other side of it, or nearer to it than the integrator's
    // time, so a state never depends on the instants asked before it.
    if (d.atime != 0.0 && ((t < 0.0) != (d.atime < 0.0) || std::fabs(t) < std::fabs(d.atime))) {
        d.atime = 0.0;
        d.xni = d.xnq;
        d.xli = d.xlamo;
        updateResonanceRates(d);
    }
    // The step's sign follows t. At t = 0 it is STEPN, but the loop does not run.
    const double delt = t > 0.0 ? STEPP : STEPN;
    // Steps until t is less than one step away: t = 1500 from atime 0 steps to 720 and 1440,
    // leaving ft = 60.
    while (std::fabs(t - d.atime) >= STEPP) {
        // Second-order step using the rates at the step's start; STEP2 is half the square of the
        // 720-minute step.
        d.xli += d.xldot * delt + d.xndot * STEP2;
        d.xni += d.xndot * delt + d.xnddt * STEP2;
        d.atime += delt;
        updateResonanceRates(d);
    }
    const double ft = t - d.atime;
    // The expansion over the remaining ft leaves the integrator state at atime, ready for the next
    // call.
    xn = d.xni + d.xndot * ft + d.xnddt * ft * ft * 0.5;
    const double xl = d.xli + d.xldot * ft + d.xndot * ft * ft * 0.5;
    // Converts the resonant longitude back to mean anomaly: temp removes the node and adds the
    // Greenwich angle at t. The one-day case also subtracts the perigee angle; the half-day case
    // adds temp twice.
    const double temp = -xnodes + d.thgr + t * THDT;
    xll = d.resonance == Resonance::kOneDay ? xl - omgasm + temp : xl + temp + temp;
}

namespace {

// The factors of the lunar or solar periodic terms at the perturbing body's mean anomaly
// zm, on an orbit of eccentricity ze.
struct PeriodicFactors {
    // f2 and f3 multiply the ...2 and ...3 coefficients, and sinzf the ...4 ones.
    double f2, f3, sinzf;
};

// f2 = sin^2 zf / 2 - 1/4 and f3 = -sin zf cos zf / 2. At zm = 0, zf is 0, so f2 = -0.25 and f3 =
// 0.
PeriodicFactors periodicFactors(double zm, double ze) {
    const SinCos m{std::sin(zm), std::cos(zm)};
    const SinCos zf = rotated(m, 2.0 * ze * m.sin);  // zf = zm + 2 ze sin zm
    return {0.5 * zf.sin * zf.sin - 0.25, -0.5 * zf.sin * zf.cos, zf.sin};
}

}  // namespace

// Sums the solar and lunar periodics at t, each body's anomaly advanced from its epoch value, and
// adds them to the elements. At inclinations from kLyddaneInclination up it adds them directly;
// below that it goes through the node's direction vector.
SinCos dpper(const DeepSpaceState& d, double& em, double& xinc, double& omgasm, double& xnodes,
             double& xll, double t) {
    const PeriodicFactors s = periodicFactors(d.zmos + ZNS * t, ZES);
    const double ses = d.se2 * s.f2 + d.se3 * s.f3;
    const double sis = d.si2 * s.f2 + d.si3 * s.f3;
    const double sls = d.sl2 * s.f2 + d.sl3 * s.f3 + d.sl4 * s.sinzf;
    const double sghs = d.sgh2 * s.f2 + d.sgh3 * s.f3 + d.sgh4 * s.sinzf;
    const double shs = d.sh2 * s.f2 + d.sh3 * s.f3;
    const PeriodicFactors l = periodicFactors(d.zmol + ZNL * t, ZEL);
    const double sel = d.ee2 * l.f2 + d.e3 * l.f3;
    const double sil = d.xi2 * l.f2 + d.xi3 * l.f3;
    const double sll = d.xl2 * l.f2 + d.xl3 * l.f3 + d.xl4 * l.sinzf;
    const double sghl = d.xgh2 * l.f2 + d.xgh3 * l.f3 + d.xgh4 * l.sinzf;
    const double shl = d.xh2 * l.f2 + d.xh3 * l.f3;
    const double pe = ses + sel;
    const double pinc = sis + sil;
    const double pl = sls + sll;
    double pgh = sghs + sghl;
    double ph = shs + shl;

    // Both the branch and the terms follow the perturbed inclination: the epoch's would
    // keep a branch the orbit has left.
    xinc += pinc;
    em += pe;
    // The perturbed inclination's sine and cosine: the epoch pair rotated by the inclination's
    // change.
    const SinCos i = rotated({d.siniq, d.cosiq}, xinc - d.xqncl);
    if (xinc >= kLyddaneInclination) {
        // pgh then loses the node's cos i share, as ssg did in dpinit.
        ph /= i.sin;
        pgh -= i.cos * ph;
        omgasm += pgh;
        xnodes += ph;
        xll += pl;
        return i;
    }
    // Low inclinations: the periodics go through the node's direction vector (Lyddane).
    // The node is taken in [0, 2pi) and the new one on the branch nearest to it, so that
    // the mean longitude stays continuous when the node crosses zero.
    const double node = reduceTwoPi(xnodes);
    const double sinok = std::sin(node);
    const double cosok = std::cos(node);
    const double alfdp = i.sin * sinok + ph * cosok + pinc * i.cos * sinok;
    const double betdp = i.sin * cosok - ph * sinok + pinc * i.cos * cosok;
    // xls is the longitude sum held across the change of node; omgasm is solved from it below so
    // that sum stays continuous.
    const double xls = xll + omgasm + pl + pgh + (i.cos - pinc * i.sin) * node;
    double newNode = std::atan2(alfdp, betdp);
    newNode += TWOPI * std::round((node - newNode) / TWOPI);
    xnodes = newNode;
    xll += pl;
    omgasm = xls - xll - i.cos * xnodes;
    return i;
}

// Uses the shared initialisation only, without the near-earth drag terms; when it refuses, dpinit
// is skipped.
bool initSdp4(ModelState& p) {
    if (!initCommon(p)) return false;
    dpinit(p.deep, p);
    return true;
}

// One deep-space instant, in order: secular gravity and drag from c1, c4 and t2cof, then dpsec,
// the decayed semi-major axis, dpper and the short-period terms. It refuses when the mean motion
// is not positive, the axis is at or below kDecaySemiMajorAxisM, or the eccentricity is unusable
// or outside [0, 1].
bool sdp4(ModelState& p, double tsince) {
    const WorkingElements& w = p.elements;
    const NearEarthCoefficients& c = p.near;

    double xmdf = w.xmo + c.xmdot * tsince;
    // The phase comes from the secular mean anomaly, before dpsec can replace it with the resonant
    // value.
    p.phase = phaseFromAnomaly(xmdf);
    double omgadf = w.omegao + c.omgdot * tsince;
    const double xnoddf = w.xnodeo + c.xnodot * tsince;
    const double tsq = tsince * tsince;
    double xnode = xnoddf + c.xnodcf * tsq;
    const double tempa = 1.0 - c.c1 * tsince;
    const double tempe = w.bstar * c.c4 * tsince;
    const double templ = c.t2cof * tsq;
    // Starts at the Brouwer mean motion; only a resonant orbit has dpsec replace it.
    double xn = c.xnodp;
    double em = 0.0, xinc = 0.0;
    dpsec(p.deep, p, xmdf, omgadf, xnode, em, xinc, xn, tsince);
    // The negated test also refuses NaN.
    if (!(xn > 0.0)) {
        return false;
    }
    // a = (XKE / xn)^(2/3) times tempa^2, from the possibly integrated mean motion.
    const double cbrtTerm = std::cbrt(sgp::XKE / xn);
    // Past the zero of the drag factor the satellite has come down already.
    const double a = tempa > 0.0 ? cbrtTerm * cbrtTerm * tempa * tempa : 0.0;
    // Stored before the check, so a refused instant still leaves its value here.
    p.currentSemiMajorAxis = a * sgp::kEarthRadiusM;
    if (!(p.currentSemiMajorAxis > sgp::kDecaySemiMajorAxisM)) {
        return false;
    }
    const std::optional<double> meanE = usableMeanEccentricity(em - tempe);
    if (!meanE) {
        return false;
    }
    double e = *meanE;
    double xmam = xmdf + c.xnodp * templ;
    SinCos incl = dpper(p.deep, e, xinc, omgadf, xnode, xmam, tsince);
    // Flipping the inclination's sign, turning the node by pi and the perigee angle by -pi leaves
    // the sum xl below unchanged.
    if (xinc < 0.0) {
        xinc = -xinc;
        incl.sin = -incl.sin;
        xnode += PI;
        omgadf -= PI;
    }
    // The periodics can move e out of [0, 1]; such an instant is refused.
    if (!(e >= 0.0 && e <= 1.0)) {
        return false;
    }
    const double xl = xmam + omgadf + xnode;
    // Mean motion from the decayed a, for the short-period rates.
    const double xnNow = sgp::XKE / (a * std::sqrt(a));
    // The inclination terms are rebuilt from the perturbed inclination, where sgp4 uses the
    // epoch's.
    return shortPeriodState(p, a, e, omgadf, xnode, xl, xnNow, inclinationTerms(incl.cos, incl.sin));
}

}  // namespace quelvor
