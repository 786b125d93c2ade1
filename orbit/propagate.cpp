/*
 * Wraps the SGP4 and SDP4 models behind one Propagator. The constructor checks an element set,
 * converts it into the model's working units, picks the near-earth or deep-space model by the
 * period of the Brouwer mean motion, and initialises it. propagate then runs that model at minutes
 * from epoch and converts its output to kilometres. Every refusal leaves the state with the
 * decayed semi-major axis. setOrbitState copies a result into a SatelliteState.
 */
#include "orbit/propagate.h"

#include <cmath>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"

namespace quelvor {

using namespace sgp;

namespace {

// Julian date of 1950 January 0.0 UTC.
constexpr double kJulianDate1950Jan0 = 2433281.5;

bool finiteElements(const ElementSet& e) {
    return std::isfinite(e.meanMotion) && std::isfinite(e.eccentricity) &&
           std::isfinite(e.inclination) && std::isfinite(e.raan) && std::isfinite(e.argPerigee) &&
           std::isfinite(e.meanAnomaly) && std::isfinite(e.bstar) &&
           std::isfinite(e.meanMotionDot) && std::isfinite(e.meanMotionDDot) &&
           std::isfinite(e.epochJulianDate);
}

// Converts the element set into w, refuses a decaying one and chooses the model.
OrbitModel chooseModel(WorkingElements& w, const ElementSet& e) {
    // A mean motion of zero or less means no satellite; an eccentricity outside [0, 1) is
    // not an ellipse. Neither can be propagated.
    if (!finiteElements(e) || !(e.meanMotion > 0.0) || !(e.eccentricity >= 0.0) ||
        !(e.eccentricity < 1.0))
        return OrbitModel::kNone;

    // Kepler's third law: 15 rev/day gives a period of 5760 s and a semi-major axis near 6.8e6 m.
    // The negated test also refuses a NaN.
    const double periodS = 86400.0 / e.meanMotion;
    const double a = std::cbrt(GM * periodS * periodS / (4.0 * PI * PI));
    if (!(a > kDecaySemiMajorAxisM)) return OrbitModel::kNone;

    w.xnodeo = e.raan * DE2RA;
    w.omegao = e.argPerigee * DE2RA;
    w.xmo = e.meanAnomaly * DE2RA;
    w.xincl = e.inclination * DE2RA;
    w.eo = e.eccentricity;
    // Rev/day becomes radians per minute, since XMNPDA is minutes per day: 15 rev/day gives about
    // 0.0654 rad/min. The derivatives divide by the squared and cubed day length.
    w.xno = e.meanMotion * TWOPI / XMNPDA;
    w.xndt2o = e.meanMotionDot * TWOPI / (XMNPDA * XMNPDA);
    w.xndd6o = e.meanMotionDDot * TWOPI / (XMNPDA * XMNPDA * XMNPDA);
    w.bstar = e.bstar;
    w.ds50 = ds50FromEpoch(e);

    // Brouwer mean motion, for the model choice.
    const double a1 = std::pow(XKE / w.xno, TOTHRD);
    // Recovers the Brouwer mean motion from the element set's mean motion, correcting for the J2
    // term (CK2) over the eccentricity factor.
    const double cosi = std::cos(w.xincl);
    const double betaCubed = std::pow(1.0 - w.eo * w.eo, 1.5);
    const double temp = 1.5 * CK2 * (3.0 * cosi * cosi - 1.0) / betaCubed;
    const double del1 = temp / (a1 * a1);
    const double ao = a1 * (1.0 - del1 * (1.0 / 3.0 + del1 * (1.0 + 134.0 / 81.0 * del1)));
    const double delo = temp / (ao * ao);
    const double xnodp = w.xno / (1.0 + delo);
    if (!(xnodp > 0.0) || !std::isfinite(xnodp)) return OrbitModel::kNone;
    // A Brouwer period, in days, at or above kDeepSpacePeriodDays selects the deep-space model.
    return (TWOPI / xnodp / XMNPDA >= kDeepSpacePeriodDays) ? OrbitModel::kSdp4 : OrbitModel::kSgp4;
}

Propagation refused() {
    Propagation r;
    r.orbit.semiMajorAxis = kDecayedSemiMajorAxisM;
    return r;
}

}  // namespace

double ds50FromEpoch(const ElementSet& elements) {
    return elements.epochJulianDate - kJulianDate1950Jan0;
}

Propagator::Propagator(const ElementSet& elements) {
    model_ = chooseModel(state_.elements, elements);
    const bool initialised = model_ == OrbitModel::kSgp4   ? initSgp4(state_)
                             : model_ == OrbitModel::kSdp4 ? initSdp4(state_)
                                                           : false;
    // A model that fails to initialise is treated like one never chosen, so propagate refuses
    // every instant.
    if (!initialised) {
        model_ = OrbitModel::kNone;
        state_.currentSemiMajorAxis = kDecayedSemiMajorAxisM;
    }
}

Propagation Propagator::propagate(double minutesSinceEpoch) {
    bool produced = false;
    // An instant too far from epoch is refused without running the model.
    if (std::fabs(minutesSinceEpoch) <= kMaxMinutesFromEpoch) {
        switch (model_) {
            case OrbitModel::kSgp4: produced = sgp4(state_, minutesSinceEpoch); break;
            case OrbitModel::kSdp4: produced = sdp4(state_, minutesSinceEpoch); break;
            case OrbitModel::kNone: break;
        }
    }
    if (!produced) {
        // The state is marked decayed as well, so readers of currentSemiMajorAxis see the refusal.
        state_.currentSemiMajorAxis = kDecayedSemiMajorAxisM;
        return refused();
    }

    // The model works in earth radii and radii per minute; XMNPDA/86400 turns per-minute into
    // per-second.
    constexpr double kmPerRadius = XKMPER / AE;
    constexpr double kmsPerRadiusMinute = XKMPER / AE * XMNPDA / 86400.0;
    Propagation r;
    r.status = PropagationStatus::kOk;
    for (int i = 0; i < 3; ++i) {
        r.orbit.positionKm[i] = state_.position[i] * kmPerRadius;
        r.orbit.velocityKmS[i] = state_.velocity[i] * kmsPerRadiusMinute;
    }
    r.orbit.semiMajorAxis = state_.currentSemiMajorAxis;
    r.orbit.phase = state_.phase;
    return r;
}

void setOrbitState(SatelliteState& state, const OrbitState& orbit) {
    for (int i = 0; i < 3; ++i) {
        state.positionKm[i] = orbit.positionKm[i];
        state.velocityKmS[i] = orbit.velocityKmS[i];
    }
    state.semiMajorAxis = orbit.semiMajorAxis;
    state.phase = orbit.phase;
}

}  // namespace quelvor
