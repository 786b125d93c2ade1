/*
 * Produces the PNG of an unattended map, globe, sky or multi-map run. Refusal checks the file
 * before the run. Wire loads what the chosen mode draws into the picture's own members and points
 * the run context's displays at its framebuffer device. Write encodes the display's last picture
 * and stores it. So wire comes before the run, and the picture must outlive the run.
 */
#include "app/map_picture.h"

#include <fmt/format.h>

#include "app/multi_track_wiring.h"
#include "graphics/world_map.h"
#include "platform/data_path.h"
#include "platform/files.h"
#include "platform/present_png.h"
#include "graphics/run_displays.h"

namespace quelvor {

std::string MapPicture::refusal() const {
    if (overwrite_ || !fileExists(path_)) return {};
    return fmt::format("\"{}\" already exists; give --overwrite to replace it", path_);
}

void MapPicture::wire(RunContext& ctx, RunMode mode, const std::function<void(int)>& showMessage,
                      const std::string& starFile) {
    if (mode == RunMode::StarBackground) {
        registerVectorFont(findDataFile("MODERN.FON"), font_);
        userStars_ = readStarFile(starFile);
    } else {
        // Every mode other than the star background gets the coastlines instead of the font and
        // the stars.
        loadWorldMap(findDataFile("EARTH.DAT"), showMessage, coastlines_);
    }
    // No screen printer is passed; the `true` sets up the displays for a picture run.
    ctx.graphicsDisplay = programGraphicsDisplays({device_, coastlines_, userStars_, font_, {}}, true);
    MultiTrackMapOptions multi;
    multi.unattended = true;
    // The numbers beside the start discs; without the font they are left out, as on the screen.
    if (ctx.settings.run.multiTrack == MultiTrackDisplay::GroundTracks &&
        registerVectorFont(findDataFile("MODERN.FON"), font_) == VectorFontRead::Read)
        multi.font = &font_;
    ctx.multiSatelliteRun = programMultiSatelliteRun(device_, coastlines_, multi);
}

std::string MapPicture::write(const HeadlessFrontend& display) const {
    const std::string png = display.lastPicture() ? presentPng(*display.lastPicture()) : std::string();
    if (png.empty()) return fmt::format("no picture to write to \"{}\"", path_);
    // With overwrite, the whole file is replaced at once; without it, a file that appeared since
    // the check is left alone and gives the refusal text.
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
