/*
 * Builds the program's display factory. The returned function makes the map, globe or sky display
 * for the three graphics run modes and returns nullptr for the rest.
 */
#include "graphics/run_displays.h"

#include "graphics/globe_run.h"
#include "graphics/ground_tracks_run.h"
#include "graphics/sky_run.h"

namespace quelvor {

GraphicsDisplays programGraphicsDisplays(const GraphicsResources& resources, bool unattended) {
    // The lambda keeps its own copy of GraphicsResources, whose references still point at the
    // device, coastlines, stars and font, so those must outlive it.
    return [r = resources, unattended](RunMode mode, RunContext&) -> std::unique_ptr<RunDisplay> {
        GraphicsRunOptions options{unattended, r.printScreen};
        switch (mode) {
            case RunMode::GroundTracks: return makeGroundTracksDisplay(r.device, r.coastlines, std::move(options));
            case RunMode::OrthographicView: return makeGlobeDisplay(r.device, r.coastlines, std::move(options));
            case RunMode::StarBackground: return makeSkyDisplay(r.device, r.userStars, r.font, std::move(options));
            case RunMode::None:
            case RunMode::AnalyticalSolution:
            case RunMode::TabularOutput:
            case RunMode::BatchMode:
                break;
        }
        return nullptr;
    };
}

bool graphicsRunOffered(RunMode mode) {
    return mode == RunMode::GroundTracks || mode == RunMode::OrthographicView || mode == RunMode::StarBackground;
}

}  // namespace quelvor
