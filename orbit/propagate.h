#pragma once
#include <cstdint>

#include "orbit/sdp4.h"
#include "orbit/sgp4.h"

namespace quelvor {

struct ElementSet;
struct SatelliteState;

enum class OrbitModel : int32_t { kNone = 0, kSgp4 = 1, kSdp4 = 2 };

// What the models work on for one element set: its elements in their units, the
// coefficients computed once, the deep-space state, and the results of the last instant.
struct ModelState {
    double brouwerMeanMotion = 0.0;     // revolutions/day, set at initialisation
    double currentSemiMajorAxis = 0.0;  // metres at the last instant
    float phase = 0.0f;                 // 256ths of a revolution at the last instant
    WorkingElements elements;
    NearEarthCoefficients near;
    DeepSpaceState deep;
    double position[3] = {};  // Earth radii, from the last successful model call
    double velocity[3] = {};  // Earth radii per minute
};

// The models' results at one instant.
struct OrbitState {
    double positionKm[3] = {};   // the element set's inertial frame
    double velocityKmS[3] = {};
    double semiMajorAxis = 0.0;  // metres
    float phase = 0.0f;          // 256ths of a revolution
};

enum class PropagationStatus : int8_t {
    kOk,
    kRefused,  // decayed, or an element set or instant the models cannot carry
};

struct Propagation {
    PropagationStatus status = PropagationStatus::kRefused;
    // The instant's orbit; refused, only its semi-major axis is set, to 6200000 m, as the
    // models report a satellite they cannot carry.
    OrbitState orbit;
    bool ok() const { return status == PropagationStatus::kOk; }
};

// SGP4 or SDP4 for one element set, ready from its construction: the set is converted,
// checked for decay and its model chosen and initialised then, so every instant costs only
// the model's time update. A set the models refuse gives a propagator that refuses every
// instant. Not const to call: the deep-space integrator carries on from its last instant
// (its states do not depend on the instants asked before).
class Propagator {
public:
    explicit Propagator(const ElementSet& elements);

    Propagation propagate(double minutesSinceEpoch);

    // kNone when the element set was refused.
    OrbitModel model() const { return model_; }
    double brouwerMeanMotion() const { return state_.brouwerMeanMotion; }
    // The coefficients and deep-space state, as far as the initialisation got.
    const ModelState& modelState() const { return state_; }

private:
    OrbitModel model_ = OrbitModel::kNone;
    ModelState state_;
};

// Copies an instant's orbit into the state the geometry and the reports read.
void setOrbitState(SatelliteState& state, const OrbitState& orbit);

// Days from 1950 January 0.0 UTC to the element set's epoch.
double ds50FromEpoch(const ElementSet& elements);

}  // namespace quelvor
