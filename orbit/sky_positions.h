#pragma once
#include <string_view>
#include <vector>

#include "orbit/observer_geometry.h"
#include "orbit/time_calendar.h"

namespace quelvor {

// Where something stands in the station's sky, degrees: azimuth from north through east
// in [0, 360), elevation above the horizon (negative below it).
struct SkyPlace {
    double azimuth = 0.0;
    double elevation = 0.0;
};

// The station's local sidereal time, radians in [0, 2pi).
double localSiderealTime(const TrackingStation& station, const CurrentTime& now);

// A place of date (radians) in the sky of a station at `latitude` (radians) at local
// sidereal time `localSidereal`.
SkyPlace skyPlace(double rightAscension, double declination, double localSidereal, double latitude);

// One body of the sky as the sky view draws it.
struct SkyObject {
    std::string_view name;  // without padding; may hold blanks ("Rigil Kentaurus")
    SkyPlace place;
    double halfSize = 0.0;  // disc half-size, degrees (0: a point)
    double extraHalfWidth = 0.0;
};

// The Sun, the Moon, Mercury to Pluto (without the Sun) and the navigation stars in their
// table order, every one whether above the horizon or not, at the station and instant.
std::vector<SkyObject> skyObjects(const TrackingStation& station, const CurrentTime& now);

}  // namespace quelvor
