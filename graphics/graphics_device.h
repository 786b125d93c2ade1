#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/settings.h"
#include "platform/console.h"
#include "platform/framebuffer.h"
#include "platform/present_terminal.h"

namespace quelvor {

// The console's graphics modes, drawn into a framebuffer and shown through the
// front-end with the chosen terminal presenter (kitty, sixel or half blocks).
class FramebufferDevice : public GraphicsDevice {
public:
    bool enterMode(VideoMode mode, VideoConfig& config) override;
    void leaveMode() override;
    // Sends the picture when it changed since it was last sent (or the display size did).
    void present(Frontend& frontend) override;
    // Console text in graphics mode: glyphs in the text colour on background index 0.
    // The console's background, a colour index below 16 or a 0x00BBGGRR palette value,
    // becomes palette entry 0 (so a message box's red background shows as in DOS).
    void writeText(int row, int col, std::string_view text, int color, int background) override;
    void clear(int background) override;
    // The display lost the picture (a resize, a resume): the next present sends all of it.
    void invalidate() override;

    Framebuffer& screen() { return screen_; }
    bool active() const { return active_; }
    void setTerminalGraphics(TerminalGraphics way) { way_ = way; }
    TerminalGraphics terminalGraphics() const { return way_; }

private:
    void setBackground(int background);

    Framebuffer screen_ = Framebuffer::forMode(false);
    bool active_ = false;
    bool cleared_ = false;
    TerminalGraphics way_ = TerminalGraphics::kHalfBlocks;
    TerminalGraphics shownWay_ = TerminalGraphics::kHalfBlocks;
    uint64_t shownRevision_ = 0;
    int shownColumns_ = 0, shownRows_ = 0;
    // The half-block rows on the display, so that a change sends only the rows it touches.
    std::vector<std::string> shownLines_;
};

// The program's graphics device; initGraphics installs it in the console.
FramebufferDevice& graphicsDevice();

// Enters the 640x350 EGA mode (egaOption 1, adapter code 4) or the best mode (640x480,
// adapter code 8), stores the adapter code in videoAdapter and returns 1; 0 when the
// mode change failed (the caller shows message 6).
int16_t initGraphics(Settings& settings);

}  // namespace quelvor
