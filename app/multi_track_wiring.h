#pragma once
#include "graphics/multi_track_map.h"
#include "runs/run_dispatcher.h"

namespace quelvor {

// RunContext::multiSatelliteRun of the program: the map form on the device with the
// coastlines (which must outlive the run) for Ground Tracks, the framed text screen
// otherwise ("Display Names" chosen last leaves the table).
using MultiSatelliteRun = std::function<RunStatus(const RunOptions& options, RunContext& ctx)>;
MultiSatelliteRun programMultiSatelliteRun(FramebufferDevice& device, const WorldMap& coastlines,
                                           MultiTrackMapOptions mapOptions);

}  // namespace quelvor
