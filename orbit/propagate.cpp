#include "orbit/propagate.h"

#include <cmath>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"

namespace quelvor {

using namespace sgp;

namespace {

// Julian date of 1950 January 0.0 UTC.
constexpr double kJulianDate1950Jan0 = 2433281.5;

int refuse(Propagator& p, SatelliteState& state) {
    p.failureFlag = 1;
    p.currentSemiMajorAxis = kDecayedSemiMajorAxisM;
    state.semiMajorAxis = kDecayedSemiMajorAxisM;
    return 1;
}

bool finiteElements(const ElementSet& e) {
    return std::isfinite(e.meanMotion) && std::isfinite(e.eccentricity) &&
           std::isfinite(e.inclination) && std::isfinite(e.raan) && std::isfinite(e.argPerigee) &&
           std::isfinite(e.meanAnomaly) && std::isfinite(e.bstar) &&
           std::isfinite(e.meanMotionDot) && std::isfinite(e.meanMotionDDot) &&
           std::isfinite(e.epochJulianDate);
}

// Converts the element set, refuses a decaying one and chooses the model.
bool initialiseDriver(Propagator& p, const ElementSet& e) {
    p.failureFlag = 0;
    p.model = OrbitModel::kNone;
    // A mean motion of zero or less means no satellite; an eccentricity outside [0, 1) is
    // not an ellipse. Neither can be propagated.
    if (!finiteElements(e) || !(e.meanMotion > 0.0) || !(e.eccentricity >= 0.0) ||
        !(e.eccentricity < 1.0))
        return false;

    const double periodS = 86400.0 / e.meanMotion;
    const double a = std::cbrt(GM * periodS * periodS / (4.0 * PI * PI));
    if (!(a > kDecaySemiMajorAxisM)) return false;

    WorkingElements& w = p.elements;
    w.xnodeo = e.raan * DE2RA;
    w.omegao = e.argPerigee * DE2RA;
    w.xmo = e.meanAnomaly * DE2RA;
    w.xincl = e.inclination * DE2RA;
    w.eo = e.eccentricity;
    w.xno = e.meanMotion * TWOPI / XMNPDA;
    w.xndt2o = e.meanMotionDot * TWOPI / (XMNPDA * XMNPDA);
    w.xndd6o = e.meanMotionDDot * TWOPI / (XMNPDA * XMNPDA * XMNPDA);
    w.bstar = e.bstar;
    w.ds50 = ds50FromEpoch(e);

    // Brouwer mean motion, for the model choice.
    const double a1 = std::pow(XKE / w.xno, TOTHRD);
    const double cosi = std::cos(w.xincl);
    const double betaCubed = std::pow(1.0 - w.eo * w.eo, 1.5);
    const double temp = 1.5 * CK2 * (3.0 * cosi * cosi - 1.0) / betaCubed;
    const double del1 = temp / (a1 * a1);
    const double ao = a1 * (1.0 - del1 * (1.0 / 3.0 + del1 * (1.0 + 134.0 / 81.0 * del1)));
    const double delo = temp / (ao * ao);
    const double xnodp = w.xno / (1.0 + delo);
    if (!(xnodp > 0.0) || !std::isfinite(xnodp)) return false;
    p.model = (TWOPI / xnodp / XMNPDA >= kDeepSpacePeriodDays) ? OrbitModel::kSdp4
                                                                 : OrbitModel::kSgp4;
    p.driverReady = 1;
    // The working elements changed, so whichever model runs must set itself up again.
    p.modelInitFlag = 1;
    return true;
}

}  // namespace

double ds50FromEpoch(const ElementSet& elements) {
    return elements.epochJulianDate - kJulianDate1950Jan0;
}

void propagatorReset(Propagator& p) {
    p.driverReady = 0;
    p.modelInitFlag = 1;
}

int propagateModel(Propagator& p, const ElementSet& elements, double minutesSinceEpoch,
                    SatelliteState& state) {
    if (p.driverReady == 0 && !initialiseDriver(p, elements)) return refuse(p, state);
    if (!(std::fabs(minutesSinceEpoch) <= kMaxMinutesFromEpoch)) return refuse(p, state);

    switch (p.model) {
        case OrbitModel::kSgp4: sgp4(p, minutesSinceEpoch); break;
        case OrbitModel::kSdp4: sdp4(p, minutesSinceEpoch); break;
        case OrbitModel::kNone: return refuse(p, state);
    }
    if (p.failureFlag == 1) return refuse(p, state);

    constexpr double kmPerRadius = XKMPER / AE;
    constexpr double kmsPerRadiusMinute = XKMPER / AE * XMNPDA / 86400.0;
    for (int i = 0; i < 3; ++i) {
        state.positionKm[i] = p.position[i] * kmPerRadius;
        state.velocityKmS[i] = p.velocity[i] * kmsPerRadiusMinute;
    }
    state.semiMajorAxis = p.currentSemiMajorAxis;
    state.phase = p.phase;
    return 0;
}

int propagate(Propagator& p, const ElementSet& elements, double minutesSinceEpoch, double gmst,
              SatelliteState& state) {
    if (propagateModel(p, elements, minutesSinceEpoch, state) != 0) return 1;
    subSatellitePoint(state, gmst);
    return 0;
}

}  // namespace quelvor
