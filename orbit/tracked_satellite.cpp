/*
 * Steps one satellite's state through its own propagator and keeps its revolution counter.
 */
#include "orbit/tracked_satellite.h"

namespace quelvor {

PropagationStatus TrackedSatellite::propagate(double minutesSinceEpoch, double gmst) {
    const Propagation p = propagator_.propagate(minutesSinceEpoch);
    // On a refused instant only the returned semi-major axis is stored; the position and the
    // sub-satellite point keep their last values.
    if (!p.ok()) {
        state_.semiMajorAxis = p.orbit.semiMajorAxis;
        return p.status;
    }
    setOrbitState(state_, p.orbit);
    subSatellitePoint(state_, gmst);
    return p.status;
}

void TrackedSatellite::countRevolution(double julianDate) {
    revolutionNumber(state_, !revolutionsStarted_, julianDate, elements_);
    revolutionsStarted_ = true;
}

}  // namespace quelvor
