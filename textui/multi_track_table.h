#pragma once
#include <memory>

#include "runs/multi_track.h"

namespace quelvor {

// The text form of a multi-satellite run: the framed screen "Tabular Multi-Tracking Mode"
// with the station and the element file, the clock lines, and for each satellite, under
// its name on a separator, two lines of latitude, azimuth and range, longitude, elevation
// and whether it is visible. Any key pauses, Esc ends.
std::unique_ptr<MultiTrackView> makeMultiTrackTable();

}  // namespace quelvor
