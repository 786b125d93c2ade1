/*
 * Runs the graphics side of one run for a display. enter copies the settings with this run's
 * options and switches to graphics. key and simulationOver handle the keys, and print saves the
 * screen. leave and end return to text mode. leave does nothing unless enter succeeded and no
 * earlier leave has run, because graphics_ guards it.
 */
#include "graphics/graphics_run_screen.h"

#include <fmt/format.h>

#include <algorithm>

#include "graphics/ground_tracks_run.h"
#include "graphics/world_map.h"
#include "platform/keys.h"

namespace quelvor {

bool GraphicsRunScreen::enter(RunContext& ctx) {
    // A private copy: the run options and the adapter that initGraphics stores do not reach
    // ctx.settings.
    settings_ = ctx.settings;
    settings_.run = ctx.options;
    if (!initGraphics(ctx.console, device_, settings_)) {
        ctx.message(kMessageNoGraphics);
        return false;
    }
    graphics_ = true;
    return true;
}

// A print key prints and the run goes on. Any other key pauses until the next key: Esc ends the
// run (true), a print key prints, and any other key resumes.
bool GraphicsRunScreen::key(RunContext& ctx, int code) {
    if (isPrintKey(code)) {
        print(ctx);
        return false;
    }
    const int next = ctx.console.readKey();
    if (next == key::esc) return true;
    if (isPrintKey(next)) print(ctx);
    return false;
}

RunStatus GraphicsRunScreen::simulationOver(RunContext& ctx) {
    // Unattended runs show the final picture and return without waiting for a key or leaving
    // graphics.
    if (options_.unattended) {
        ctx.console.present();
        return RunStatus::Done;
    }
    writeBanner();
    if (isPrintKey(ctx.console.readKey())) print(ctx);
    leave(ctx);
    return RunStatus::Done;
}

void GraphicsRunScreen::end(RunContext& ctx, RunStatus status) {
    // A Reentry status stays in graphics mode; the cursor is restored in every case.
    if (status != RunStatus::Reentry) leave(ctx);
    ctx.console.setCursorShape(1, 7);
    ctx.console.displayCursor(true);
}

void GraphicsRunScreen::leave(RunContext& ctx) {
    if (!graphics_) return;
    graphics_ = false;
    // The mode is changed only when the console is not already in text mode, but the screen is
    // cleared in both cases.
    if (!ctx.console.inTextMode()) {
        ctx.console.setVideoMode(settings_.monochrome ? VideoMode::monoText : VideoMode::colourText);
    }
    ctx.console.clearScreen();
}

// Row 27 on VGA, else row 26, which is past the 25 rows of the EGA screen: its last row
// then.
void GraphicsRunScreen::writeBanner() {
    Framebuffer& fb = screen();
    const int row = settings_.videoAdapter == VideoAdapter::Vga ? 27 : std::min(26, lastRow());
    const int column = 32;
    const int kept = fb.textColor();
    restoreBackground();
    fb.setTextColor(30);
    fb.setTextPosition(row, column);
    fb.outText(kSimulationOver);
    fb.setTextColor(kept);
}

void GraphicsRunScreen::restoreBackground() {
    Framebuffer& fb = screen();
    if (blackBackground_) {
        fb.setBackgroundColor(0x000000);
        fb.setTextColor(fb.videoConfig().colors - 1);
    } else {
        restoreGraphicsBackground(fb);
    }
}

void GraphicsRunScreen::print(RunContext& ctx) {
    Framebuffer& fb = screen();
    // The run's background is set before printing and again after it, then the pen goes back to
    // pen_ so later drawing continues from there.
    restoreBackground();
    printAndKeepScreen(fb, options_.printScreen, settings_.printerType, ctx.outputDirectory, lastRow());
    restoreBackground();
    fb.moveTo(pen_.x, pen_.y);
}

}  // namespace quelvor
