#pragma once
#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"

namespace quelvor {

// One satellite a run follows: its element set, the propagator made for it, its state at
// the last step and its revolution counter. Satellites share nothing, so any number of
// them can be stepped side by side.
class TrackedSatellite {
public:
    explicit TrackedSatellite(const ElementSet& elements) : elements_(elements), propagator_(elements) {}

    const ElementSet& elements() const { return elements_; }
    const Propagator& propagator() const { return propagator_; }
    const SatelliteState& state() const { return state_; }
    SatelliteState& state() { return state_; }

    // Position, velocity, semi-major axis and phase at minutesSinceEpoch, and the
    // sub-satellite point for the sidereal angle gmst (radians). A refused instant leaves
    // the position and the point as they were and the semi-major axis at 6200000 m.
    PropagationStatus propagate(double minutesSinceEpoch, double gmst);

    // The revolution counter: the first count after restartRevolutions estimates the
    // number from the time since epoch, later ones add one at each northward equator
    // crossing of the sub-satellite point.
    void countRevolution(double julianDate);
    void restartRevolutions() { revolutionsStarted_ = false; }

private:
    ElementSet elements_;
    Propagator propagator_;
    SatelliteState state_;
    bool revolutionsStarted_ = false;
};

}  // namespace quelvor
