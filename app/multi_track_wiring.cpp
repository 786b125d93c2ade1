/*
 * Builds the callable that runs a multi-satellite session: each call builds a view from the run
 * options and hands it to multiTrackRun for the whole run.
 */
#include "app/multi_track_wiring.h"

#include "textui/multi_track_table.h"

namespace quelvor {

MultiSatelliteRun programMultiSatelliteRun(FramebufferDevice& device, const WorldMap& coastlines,
                                           MultiTrackMapOptions mapOptions) {
    // The device and coastlines are captured by reference and must outlive every call; the map
    // options are copied in.
    return [&device, &coastlines, mapOptions](const RunOptions& options, RunContext& ctx) {
        // A fresh view is built for each run and freed when the run returns.
        const std::unique_ptr<MultiTrackView> view = options.multiTrack == MultiTrackDisplay::GroundTracks
                                                         ? makeMultiTrackMap(device, coastlines, mapOptions)
                                                         : makeMultiTrackTable();
        return multiTrackRun(options, ctx, *view);
    };
}

}  // namespace quelvor
