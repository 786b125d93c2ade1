#pragma once
#include "foundation/run_options.h"
#include "orbit/observer_geometry.h"
#include "orbit/time_calendar.h"

namespace quelvor {

// Whether the satellite is at or above the horizon (elevation in degrees).
bool lineOfSight(double elevationDeg);

// Whether the station's Sun is at or below twilightAngleDeg and the satellite is sunlit.
// Takes the satellite's positionKm; meant for steps that already have line of
// sight, whose flag the result replaces.
bool opticalVisibility(const SatelliteState& state, const TrackingStation& station,
                       const CurrentTime& now, double twilightAngleDeg);

// The visibility flag of a step: line of sight, and in Optical mode the optical test as
// well for a satellite that has it.
bool stepVisibility(Visibility visibility, const SatelliteState& state, const TrackingStation& station,
                    const CurrentTime& now, double twilightAngleDeg);

// Rate of change of the range (m/s, positive while it grows) from the satellite's
// positionKm and velocityKmS to the station turning with the Earth; gmst in radians.
double rangeRate(const SatelliteState& state, const TrackingStation& station, double gmst);

// One-way Doppler shift in Hz of frequencyHz, -(range rate)/c x f: positive while the
// satellite approaches. Also kept in state.dopplerShiftHz for the amateur-radio output.
double dopplerShift(SatelliteState& state, const TrackingStation& station, const CurrentTime& now,
                     double frequencyHz);

}  // namespace quelvor
