#pragma once
// The Sun's footprint on the Earth for the displays: the sub-solar point, and the day-night
// boundary as a curve over the map, from the Sun's place (orbit/sun_moon_planets.h) and the
// time of solar noon.
#include <array>
#include <functional>

#include "orbit/time_calendar.h"

namespace quelvor {

// A place on the Earth, degrees.
struct GeoPoint {
    double latitude = 0.0;
    double longitude = 0.0;  // east, -180..180
};

// The point with the Sun in its zenith.
GeoPoint subsolarPoint(const CurrentTime& now);

inline constexpr int kTerminatorPoints = 360;

// The day-night boundary as a map draws it, points in order: latitudes kept inside the
// map's 84 degrees (83.75 beyond), longitudes in -180..180 where the curve allows it, the
// curve starting again at the map's edge after a jump across it.
struct SunTerminatorCurve {
    std::array<float, kTerminatorPoints> longitude{}, latitude{};
    // Positions [0, written) hold this trace's points: all of them unless it was stopped.
    int written = 0;
};

// Asked after every point; false stops the trace there.
using TracePointCheck = std::function<bool()>;

// Traces the boundary about a great circle set by the Sun's declination and the hour angle
// of the station's meridian from solar noon (stationLongitudeEast, degrees): 360 points, or
// as many as 731 steps of a little under a degree give.
SunTerminatorCurve traceSunTerminator(const CurrentTime& now, double stationLongitudeEast,
                                      const TracePointCheck& keepGoing = {});

}  // namespace quelvor
