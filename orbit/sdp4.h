#pragma once
#include <cstdint>

#include "orbit/sgp4.h"

namespace quelvor {

// Constants of the lunar-solar and resonance theory.
namespace deep {
inline constexpr double ZNS = 1.19459e-5, C1SS = 2.9864797e-6, ZES = 0.01675;
inline constexpr double ZNL = 1.5835218e-4, C1L = 4.7968065e-7, ZEL = 0.05490;
inline constexpr double ZCOSIS = 0.91744867, ZSINIS = 0.39785416;
inline constexpr double ZSINGS = -0.98088458, ZCOSGS = 0.1945905;
inline constexpr double Q22 = 1.7891679e-6, Q31 = 2.1460748e-6, Q33 = 2.2123015e-7;
inline constexpr double G22 = 5.7686396, G32 = 0.95240898, G44 = 1.8014998;
inline constexpr double G52 = 1.0508330, G54 = 4.4108898;
inline constexpr double ROOT22 = 1.7891679e-6, ROOT32 = 3.7393792e-7, ROOT44 = 7.3636953e-9;
inline constexpr double ROOT52 = 1.1428639e-7, ROOT54 = 2.1765803e-9;
inline constexpr double THDT = 4.3752691e-3;  // Earth rotation, radians/minute
inline constexpr double FASX2 = 0.13130908, FASX4 = 2.8843198, FASX6 = 0.37448087;
inline constexpr double STEPP = 720.0, STEPN = -720.0, STEP2 = 259200.0;
// One-day resonance band and half-day band of the Brouwer mean motion, radians/minute.
inline constexpr double kSyncLow = 0.0034906585, kSyncHigh = 0.0052359877;
inline constexpr double kHalfDayLow = 8.26e-3, kHalfDayHigh = 9.24e-3;
// Below this perturbed inclination (radians) the periodics go through the node's
// direction vector (Lyddane), where dividing by sin i would not hold.
inline constexpr double kLyddaneInclination = 0.2;
// Within this of an equatorial orbit (3 degrees, prograde or retrograde) the lunar and
// solar secular node rates are left out.
inline constexpr double kEquatorialNodeLimit = 5.2359877e-2;
}  // namespace deep

enum class Resonance : int32_t { kNone = 0, kOneDay = 1, kHalfDay = 2 };

// The deep-space state: lunar-solar secular rates and periodic coefficients, the
// resonance set-up and the integrator, and the last evaluation of the periodics.
struct DeepSpaceState {
    double thgr = 0.0;  // Greenwich sidereal angle at epoch
    double eq = 0.0, xnq = 0.0, aqnv = 0.0, xqncl = 0.0, xmao = 0.0, omegaq = 0.0;
    double sinq = 0.0, cosq = 0.0, siniq = 0.0, cosiq = 0.0, omgdt = 0.0;
    double zmos = 0.0, zmol = 0.0;
    // Secular rates.
    double sse = 0.0, ssi = 0.0, ssl = 0.0, ssg = 0.0, ssh = 0.0;
    // Solar and lunar periodic coefficients.
    double se2 = 0.0, se3 = 0.0, si2 = 0.0, si3 = 0.0, sl2 = 0.0, sl3 = 0.0, sl4 = 0.0;
    double sgh2 = 0.0, sgh3 = 0.0, sgh4 = 0.0, sh2 = 0.0, sh3 = 0.0;
    double ee2 = 0.0, e3 = 0.0, xi2 = 0.0, xi3 = 0.0, xl2 = 0.0, xl3 = 0.0, xl4 = 0.0;
    double xgh2 = 0.0, xgh3 = 0.0, xgh4 = 0.0, xh2 = 0.0, xh3 = 0.0;
    // Resonance.
    Resonance resonance = Resonance::kNone;
    double del1 = 0.0, del2 = 0.0, del3 = 0.0;
    double d2201 = 0.0, d2211 = 0.0, d3210 = 0.0, d3222 = 0.0, d4410 = 0.0, d4422 = 0.0;
    double d5220 = 0.0, d5232 = 0.0, d5421 = 0.0, d5433 = 0.0;
    double xlamo = 0.0, xfact = 0.0;
    // Integrator: current time, mean longitude and mean motion, and the rates at that state
    // (the mean motion's first and second, the mean longitude's first derivative).
    double atime = 0.0, xli = 0.0, xni = 0.0;
    double xndot = 0.0, xnddt = 0.0, xldot = 0.0;
};


struct ModelState;

// The deep-space model's initialisation and step; same contracts as initSgp4 and sgp4.
bool initSdp4(ModelState& p);
bool sdp4(ModelState& p, double tsince);

// The three entries of the deep-space theory, in their calling order: once at the end of
// the model initialisation, then at every instant after the secular gravity update and
// after the drag update. dpper evaluates the lunar-solar periodics at t and returns the
// sine and cosine of the inclination it leaves, which the short-period terms use too.
void dpinit(DeepSpaceState& d, const ModelState& p);
void dpsec(DeepSpaceState& d, const ModelState& p, double& xll, double& omgasm, double& xnodes,
           double& em, double& xinc, double& xn, double t);
SinCos dpper(const DeepSpaceState& d, double& em, double& xinc, double& omgasm, double& xnodes,
             double& xll, double t);

// Greenwich sidereal angle of the epoch from its days since 1950 January 0.0 UTC.
double thetag(double ds50);

}  // namespace quelvor
