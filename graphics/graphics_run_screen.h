#pragma once
#include <functional>
#include <string>

#include "foundation/settings.h"
#include "graphics/graphics_device.h"
#include "graphics/screen_print.h"
#include "platform/framebuffer.h"
#include "runs/run_dispatcher.h"

namespace quelvor {

// What the globe and sky displays are told besides the run (as the map is).
struct GraphicsRunOptions {
    // A run without anyone watching (the command line): at the end the last picture is
    // shown (the front-end keeps it), with no banner and no wait for a key.
    bool unattended = false;
    // What "P" does besides saving the picture (a printer dump); may be empty.
    ScreenPrinter printScreen;
};

// The graphics screen of one run of the map, the globe or the sky: entering and leaving
// the graphics mode, "P", the pause and the " Simulation Over " banner.
class GraphicsRunScreen {
public:
    // blackBackground: the sky's; the others are blue. The banner and the print's line
    // put it back first (a message box may have changed it).
    GraphicsRunScreen(FramebufferDevice& device, GraphicsRunOptions options, bool blackBackground = false)
        : device_(device), options_(std::move(options)), blackBackground_(blackBackground) {}

    // Enters the graphics mode of the settings; false (message 6 shown) when it failed.
    bool enter(RunContext& ctx);
    // A key between steps: "P" prints, another pauses until the next key (Esc then ends,
    // "P" prints). True to end the run.
    bool key(RunContext& ctx, int code);
    // The end of the time: the banner, a key ("P" prints first), text mode.
    RunStatus simulationOver(RunContext& ctx);
    // Every end: back to text mode (after a re-entry the picture stays for the message).
    void end(RunContext& ctx, RunStatus status);
    // Back to the text screen now, cleared.
    void leave(RunContext& ctx);

    // "P": the dump when a printer is wired, the picture kept, the line on the last row;
    // for a display that reads its own keys (the multi-satellite map's banner).
    void print(RunContext& ctx);
    // Where the pen goes back to after a print.
    void keepPen() { pen_ = screen().currentPosition(); }
    Framebuffer& screen() { return device_.screen(); }
    const Settings& settings() const { return settings_; }

    static bool isPrintKey(int code) { return code == 'P' || code == 'p'; }

private:
    void writeBanner();
    void restoreBackground();
    int lastRow() { return screen().videoConfig().textRows; }

    FramebufferDevice& device_;
    GraphicsRunOptions options_;
    bool blackBackground_;
    Settings settings_;  // as graphics set-up left them (the adapter)
    WindowPoint pen_;
    bool graphics_ = false;
};

// A display on a GraphicsRunScreen: the keys, the end of the time and the teardown are
// the screen's.
class ScreenRunDisplay : public RunDisplay {
public:
    bool key(RunContext& ctx, int code) override { return screen_.key(ctx, code); }
    RunStatus simulationOver(RunContext& ctx) override { return screen_.simulationOver(ctx); }
    // After a re-entry the picture stays up for the message; the run takes it down then.
    void end(RunContext& ctx, RunStatus status) override { screen_.end(ctx, status); }

protected:
    explicit ScreenRunDisplay(GraphicsRunScreen screen) : screen_(std::move(screen)) {}
    GraphicsRunScreen screen_;
};

}  // namespace quelvor
