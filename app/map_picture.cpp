#include "app/map_picture.h"

#include <fmt/format.h>

#include "graphics/world_map.h"
#include "platform/data_path.h"
#include "platform/files.h"
#include "platform/present_png.h"
#include "graphics/ground_tracks_run.h"

namespace quelvor {

std::string MapPicture::refusal() const {
    if (overwrite_ || !fileExists(path_)) return {};
    return fmt::format("\"{}\" already exists; give --overwrite to replace it", path_);
}

void MapPicture::wire(RunContext& ctx, const std::function<void(int)>& showMessage) {
    loadWorldMap(findDataFile("EARTH.DAT"), showMessage, coastlines_);
    ctx.graphicsDisplay = [this, others = programGraphicsDisplays(device_, coastlines_)](
                              RunMode mode, RunContext& run) -> std::unique_ptr<RunDisplay> {
        if (mode != RunMode::GroundTracks) return others(mode, run);
        GroundTracksOptions options;
        options.unattended = true;
        return makeGroundTracksDisplay(device_, coastlines_, std::move(options));
    };
}

std::string MapPicture::write(const HeadlessFrontend& display) const {
    const std::string png = display.lastPicture() ? presentPng(*display.lastPicture()) : std::string();
    if (png.empty()) return fmt::format("no picture to write to \"{}\"", path_);
    if (overwrite_) {
        if (replaceFileAtomically(path_, png)) return {};
    } else {
        switch (createFileIfAbsent(path_, png)) {
            case CreateResult::created: return {};
            case CreateResult::exists: return refusal();
            case CreateResult::failed: break;
        }
    }
    return fmt::format("cannot write \"{}\"", path_);
}

}  // namespace quelvor
