/*
 * Saves the graphics screen as a numbered PNG and provides the Ground Tracks display. That display
 * is a ScreenRunDisplay: begin enters graphics mode and draws the map, and each show hands the
 * step to groundTrackStep. The screen object handles keys, the end banner and the teardown, while
 * the display keeps the GroundTrackRun record between steps.
 */
#include "graphics/ground_tracks_run.h"

#include <fmt/format.h>


#include "foundation/numbered_output.h"
#include "graphics/graphics_device.h"
#include "graphics/ground_track.h"
#include "graphics/screen_print.h"
#include "platform/files.h"
#include "platform/present_png.h"

namespace quelvor {

std::string saveScreenPicture(const Framebuffer& screen, const std::string& directory) {
    const std::string png = presentPng(screen);
    // An empty encoding counts as a failure, so no file is tried.
    if (png.empty()) return {};
    // Names are tried in order, MAP000.PNG, MAP001.PNG and so on. An existing file is skipped and
    // the first created name is returned, while a write failure stops the search with an empty
    // name.
    for (int n = 0; n < kOutputSeriesSize; ++n) {
        const std::string name = fmt::format("{}{:03}.PNG", kScreenPicturePrefix, n);
        switch (createFileIfAbsent(outputPath(directory, name), png)) {
            case CreateResult::created: return name;
            case CreateResult::exists: continue;
            case CreateResult::failed: return {};
        }
    }
    return {};
}

namespace {

class GroundTracksDisplay : public ScreenRunDisplay {
public:
    GroundTracksDisplay(FramebufferDevice& device, const WorldMap& coastlines, GroundTracksOptions options)
        : ScreenRunDisplay(GraphicsRunScreen(device, std::move(options))), coastlines_(coastlines) {}

    RunStatus begin(RunContext& ctx) override {
        // When graphics mode cannot be entered nothing is drawn and the run gets NoGraphics.
        if (!screen_.enter(ctx)) return RunStatus::NoGraphics;
        groundTrackStart(screen_.screen(), run_, screen_.settings(),
                         std::string_view(ctx.satellite().elements().reportName), coastlines_);
        return RunStatus::Done;
    }

    RunStatus show(RunContext& ctx) override {
        TrackedSatellite& shown = ctx.satellite();
        // The peek hook lets a waiting key interrupt the terminator drawing; the key is left for
        // the caller.
        groundTrackStep(screen_.screen(), run_, shown.state(), ctx.now, shown.elements(), screen_.settings(),
                        ctx.clock.minutesSinceEpoch, shown.state().visible, shown.state().dopplerShiftHz,
                        [&ctx] { return ctx.console.peekKey(); });
        // Records where groundTrackStep left the pen, the sub-satellite point, so that a print can
        // put it back there.
        screen_.keepPen();
        return RunStatus::Done;
    }


private:
    const WorldMap& coastlines_;
    GroundTrackRun run_;
};

}  // namespace

std::unique_ptr<RunDisplay> makeGroundTracksDisplay(FramebufferDevice& device, const WorldMap& coastlines,
                                                    GroundTracksOptions options) {
    return std::make_unique<GroundTracksDisplay>(device, coastlines, std::move(options));
}

}  // namespace quelvor
