#pragma once
#include <cstdint>

#include "orbit/sdp4.h"
#include "orbit/sgp4.h"

namespace quelvor {

struct ElementSet;
struct SatelliteState;

enum class OrbitModel : int32_t { kNone = 0, kSgp4 = 1, kSdp4 = 2 };

// The propagator's record: driver state, model choice and the model coefficients of one
// element set. Initialised once (driverReady 0 -> 1, modelInitFlag 1 -> 0), then every
// call costs only the model's time update. One per satellite followed at a time.
struct Propagator {
    int32_t driverReady = 0;    // 0: convert the element set and choose the model first
    int32_t modelInitFlag = 1;  // 1: the chosen model computes its coefficients first
    int32_t failureFlag = 0;    // 1: the last instant was refused
    OrbitModel model = OrbitModel::kNone;
    double brouwerMeanMotion = 0.0;     // revolutions/day, set at initialisation
    double currentSemiMajorAxis = 0.0;  // metres at the last instant
    float phase = 0.0f;                 // 256ths of a revolution at the last instant
    WorkingElements elements;
    NearEarthCoefficients near;
    DeepSpaceState deep;
    double position[3] = {};  // Earth radii, from the last successful model call
    double velocity[3] = {};  // Earth radii per minute
};

// Makes the next propagate initialise again from the element set (new run after a
// settings change, or a new satellite).
void propagatorReset(Propagator& p);

// Model step only: fills state.positionKm, velocityKmS (element set's inertial frame),
// semiMajorAxis (m) and phase. Returns 0, or 1 when the satellite is refused (decayed,
// or elements the models cannot carry); state.semiMajorAxis is then 6200000 m and the
// position and velocity keep their previous values.
int propagateModel(Propagator& p, const ElementSet& elements, double minutesSinceEpoch,
                    SatelliteState& state);

// The run loops' entry: propagateModel, then the sub-satellite point and altitude of the
// instant from the Greenwich sidereal angle gmst (radians) of the same instant.
int propagate(Propagator& p, const ElementSet& elements, double minutesSinceEpoch, double gmst,
              SatelliteState& state);

// Days from 1950 January 0.0 UTC to the element set's epoch.
double ds50FromEpoch(const ElementSet& elements);

}  // namespace quelvor
