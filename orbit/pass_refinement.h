#pragma once
// The passes the analytic engine finds, timed again with the propagator and the station
// geometry of the table runs: the engine's ellipse finds every pass cheaply but drifts by
// seconds from the real track, and an eccentric orbit's least range is far from its ellipse's.
#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"
#include "orbit/pass_search.h"
#include "orbit/visibility.h"

namespace quelvor {

// Look angles of one satellite from the station at Julian dates, through the propagator
// (initialised once for the element set) and lookAngles.
class PassSky {
public:
    PassSky(const ElementSet& elements, Propagator& propagator, const PassSite& site);

    struct Look {
        double elevation = -90.0;  // degrees; -90 where the propagator refuses the instant
        double azimuth = 0.0;      // degrees 0..360
        double rangeKm = 0.0;      // a huge range where refused
        bool ok = false;
    };
    Look at(double julianDate);
    const TrackingStation& station() const { return station_; }

private:
    const ElementSet& elements_;
    Propagator& propagator_;
    TrackingStation station_;
    InstantGeometry geometry_;
    SatelliteState state_;
};

// What a refinement keeps to: times in hours from julianDate0 of the engine's window.
struct PassRefineLimits {
    double julianDate0 = 0.0;
    double startHours = 0.0;     // no rise before it; a pass up there rises there
    double endHours = 0.0;       // a set the engine cut here stays here while the satellite is up
    double minElevation = kPassRadioMinElevation;
    double periodHours = 1.5;    // of the orbit, for the sampling of long passes
};

// Times one pass of the engine again: the highest point near the ellipse's (highestPointTime,
// hours), rise and set as roots of the elevation less the minimum about the engine's times,
// and the least range about the highest point or at an end. Rewrites the event's times,
// azimuths, highest elevation and least range (and their truncated forms), the culmination
// becoming the highest point; false when the satellite does not reach the minimum elevation
// there after all.
bool refinePassEvent(PassSky& sky, const PassRefineLimits& limits, PassEvent& event, double highestPointTime);

}  // namespace quelvor
