#pragma once
// The reference the pass engine is measured against: the program's own propagator and look
// angles stepped through the span, and the station both sides use.

#include <algorithm>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"
#include "orbit/time_calendar.h"
#include "runs/pass_engine.h"

namespace quelvor::testing {

struct SteppedPass {
    double rise = 0.0, set = 0.0;  // Julian dates
    double maxElevation = -90.0;   // degrees
    bool upAtStart = false, upAtStop = false;
};

// Intervals at or above minElevation, sampled every stepSeconds. With skipFarBelow, steps of
// 20 seconds pass over the time the satellite is more than 4 degrees below that, which keeps
// one-second sampling of a low orbit affordable.
inline std::vector<SteppedPass> STEPPED_PASSES(const ElementSet& set, const TrackingStation& station, double start,
                                               double stop, double minElevation, double stepSeconds,
                                               bool skipFarBelow) {
    const double step = stepSeconds / 86400.0;
    const double coarse = 20.0 / 86400.0;
    Propagator propagator;
    CurrentTime now;
    SatelliteState state;
    std::vector<SteppedPass> passes;
    SteppedPass current;
    bool up = false;
    double t = start;
    while (t < stop) {
        CURRENT_TIME_FROM_JULDAT(t, station.utcOffsetHours, now);
        PROPAGATE(propagator, set, (t - set.epochJulianDate) * 1440.0, now.gmst, state);
        LOOK_ANGLES(state, station, now);
        const double e = state.elevation;
        if (skipFarBelow && !up && e < minElevation - 4.0 && t + coarse < stop) {
            t += coarse;
            continue;
        }
        if (e >= minElevation) {
            if (!up) current = SteppedPass{t, 0.0, -90.0, t == start, false};
            up = true;
            current.maxElevation = std::max(current.maxElevation, e);
        } else if (up) {
            up = false;
            current.set = t;
            passes.push_back(current);
        }
        t += step;
    }
    if (up) {
        current.set = stop;
        current.upAtStop = true;
        passes.push_back(current);
    }
    return passes;
}

// A station 100 m up on UTC, as the engine's site and as the geometry's station.
inline void PASS_TEST_STATION(double latitude, double longitudeEast, TrackingStation& station, PassSite& site) {
    station.latitude = latitude;
    station.longitudeEast = longitudeEast;
    station.altitude = 100.0;
    station.utcOffsetHours = 0;
    SET_STATION_RADIUS(station);
    site.stationLatitude = latitude;
    site.stationLongitude = longitudeEast;
    site.stationAltitude = station.altitude;
    site.utcOffsetHours = 0.0;
    site.visibility = 'L';
}

}  // namespace quelvor::testing
