#pragma once
#include <ostream>

#include "orbit/observer_geometry.h"
#include "orbit/time_calendar.h"

namespace quelvor {

// `quelvor run --mode sky --list`: one line per body of the sky at the instant, the Sun,
// the Moon, Mercury to Pluto, then the navigation stars, above the horizon or not:
// the name with its blanks as "_", the azimuth and the elevation in degrees.
void writeSkyList(std::ostream& out, const TrackingStation& station, const CurrentTime& now);

}  // namespace quelvor
