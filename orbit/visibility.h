#pragma once
#include <array>
#include <optional>

#include "foundation/run_options.h"
#include "orbit/observer_geometry.h"
#include "orbit/time_calendar.h"

namespace quelvor {

// What the satellites stepped at one instant share: the station's frame and the Sun's
// direction, each worked out when first asked for at a new instant (the station's
// latitude terms only when the station moves). A run owns one.
class InstantGeometry {
public:
    const StationFrame& stationFrame(const TrackingStation& station, double gmst);
    const std::array<double, 3>& sunDirection(double julianDate);

private:
    StationFrame frame_;
    std::optional<double> latitude_, longitudeEast_, gmst_, sunJulianDate_;
    std::array<double, 3> sun_{};
};

// Whether the satellite is at or above the horizon (elevation in degrees).
bool lineOfSight(double elevationDeg);

// Whether the station's Sun is at or below twilightAngleDeg and the satellite is sunlit.
// Takes the satellite's positionKm, the station's frame and the unit vector to the Sun at
// that instant; meant for steps that already have line of sight, whose flag the result
// replaces.
bool opticalVisibility(const SatelliteState& state, const TrackingStation& station, const StationFrame& frame,
                       const std::array<double, 3>& sunDirection, double twilightAngleDeg);

// The visibility flag of a step: line of sight, and in Optical mode the optical test as
// well for a satellite that has it.
bool stepVisibility(Visibility visibility, const SatelliteState& state, const TrackingStation& station,
                    const CurrentTime& now, double twilightAngleDeg, InstantGeometry& geometry);

// Rate of change of the range (m/s, positive while it grows) from the satellite's
// positionKm and velocityKmS to the station turning with the Earth; frame is the
// station's at that instant.
double rangeRate(const SatelliteState& state, const TrackingStation& station, const StationFrame& frame);

// One-way Doppler shift in Hz of frequencyHz, -(range rate)/c x f: positive while the
// satellite approaches. Also kept in state.dopplerShiftHz for the amateur-radio output.
double dopplerShift(SatelliteState& state, const TrackingStation& station, const StationFrame& frame,
                     double frequencyHz);

}  // namespace quelvor
