#include "graphics/ground_tracks_run.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/numbered_output.h"
#include "graphics/graphics_device.h"
#include "graphics/ground_track.h"
#include "graphics/screen_print.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/present_png.h"

namespace quelvor {

std::string saveScreenPicture(const Framebuffer& screen, const std::string& directory) {
    const std::string png = presentPng(screen);
    if (png.empty()) return {};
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

// The run's options as the map routines read them from the settings record.
Settings mapSettings(const RunContext& ctx) {
    Settings s = ctx.settings;
    s.run = ctx.options;
    return s;
}

bool isPrintKey(int code) { return code == 'P' || code == 'p'; }

class GroundTracksDisplay : public RunDisplay {
public:
    GroundTracksDisplay(FramebufferDevice& device, const WorldMap& coastlines, GroundTracksOptions options)
        : device_(device), coastlines_(coastlines), options_(std::move(options)) {}

    RunStatus begin(RunContext& ctx) override {
        if (!initGraphics(ctx.console, device_, ctx.settings)) {
            ctx.message(kMessageNoGraphics);
            return RunStatus::NoGraphics;
        }
        graphics_ = true;
        map_ = mapSettings(ctx);
        groundTrackStart(screen(), run_, map_, std::string_view(ctx.satellite().elements().reportName), coastlines_);
        return RunStatus::Done;
    }

    RunStatus show(RunContext& ctx) override {
        Framebuffer& fb = screen();
        TrackedSatellite& shown = ctx.satellite();
        groundTrackStep(fb, run_, shown.state(), ctx.now, shown.elements(), map_, ctx.clock.minutesSinceEpoch,
                          shown.state().visible, shown.state().dopplerShiftHz,
                          [&ctx] { return ctx.console.peekKey(); });
        pen_ = fb.currentPosition();
        return RunStatus::Done;
    }

    bool key(RunContext& ctx, int code) override {
        if (isPrintKey(code)) {
            print(ctx);
            return false;
        }
        const int next = ctx.console.readKey();
        if (next == key::esc) return true;
        if (isPrintKey(next)) print(ctx);
        return false;
    }

    RunStatus simulationOver(RunContext& ctx) override {
        if (options_.unattended) {
            ctx.console.present();
            return RunStatus::Done;
        }
        Framebuffer& fb = screen();
        writeBanner(fb);
        if (isPrintKey(ctx.console.readKey())) print(ctx);
        leaveGraphics(ctx);
        return RunStatus::Done;
    }

    void end(RunContext& ctx, RunStatus status) override {
        // After a re-entry the map stays up for the message; the run takes it down then.
        if (status != RunStatus::Reentry) leaveGraphics(ctx);
        ctx.console.setCursorShape(1, 7);
        ctx.console.displayCursor(true);
    }

private:
    Framebuffer& screen() { return device_.screen(); }

    // The last text row is free on both screens (the panel takes the two above it).
    int lastRow() { return screen().videoConfig().textRows; }

    // Where the adapter puts the banner: row 27 on VGA (code 8), row 26 for codes up to
    // 4 and from 10, which is past the 25 rows of the EGA screen: its last row then.
    void writeBanner(Framebuffer& fb) {
        const int adapter = map_.videoAdapter;
        int row = fb.textRow();
        int column = fb.textColumn();
        if (adapter == kAdapterVga) {
            row = 27;
            column = 32;
        } else if (adapter <= kAdapterEga || adapter >= 10) {
            row = std::min(26, lastRow());
            column = 32;
        }
        const int kept = fb.textColor();
        restoreGraphicsBackground(fb);
        fb.setTextColor(30);
        fb.setTextPosition(row, column);
        fb.outText(kSimulationOver);
        fb.setTextColor(kept);
    }

    void print(RunContext& ctx) {
        printAndKeepScreen(screen(), options_.printScreen, map_.printerType, ctx.outputDirectory, lastRow());
        screen().moveTo(pen_.x, pen_.y);
    }

    void leaveGraphics(RunContext& ctx) {
        if (!graphics_) return;
        graphics_ = false;
        if (!ctx.console.inTextMode()) {
            ctx.console.setVideoMode(map_.monochrome ? VideoMode::monoText : VideoMode::colourText);
        }
        ctx.console.clearScreen();
    }

    FramebufferDevice& device_;
    const WorldMap& coastlines_;
    GroundTracksOptions options_;
    GroundTrackRun run_;
    Settings map_;
    WindowPoint pen_;
    bool graphics_ = false;
};

// The globe and the sky view are not part of this program.
class NotOfferedDisplay : public RunDisplay {
public:
    RunStatus begin(RunContext&) override { return RunStatus::UnknownMode; }
    RunStatus show(RunContext&) override { return RunStatus::UnknownMode; }
    RunStatus simulationOver(RunContext&) override { return RunStatus::UnknownMode; }
    void end(RunContext&, RunStatus) override {}
};

}  // namespace

std::unique_ptr<RunDisplay> makeGroundTracksDisplay(FramebufferDevice& device, const WorldMap& coastlines,
                                                    GroundTracksOptions options) {
    return std::make_unique<GroundTracksDisplay>(device, coastlines, std::move(options));
}

GraphicsDisplays programGraphicsDisplays(FramebufferDevice& device, const WorldMap& coastlines,
                                         ScreenPrinter printer) {
    return [&device, &coastlines, printer = std::move(printer)](RunMode mode, RunContext&) -> std::unique_ptr<RunDisplay> {
        if (graphicsRunOffered(mode)) {
            GroundTracksOptions options;
            options.printScreen = printer;
            return makeGroundTracksDisplay(device, coastlines, std::move(options));
        }
        return std::make_unique<NotOfferedDisplay>();
    };
}

bool graphicsRunOffered(RunMode mode) { return mode == RunMode::GroundTracks; }

}  // namespace quelvor
