#pragma once
#include <cstdint>
#include <string_view>

#include "foundation/settings.h"
#include "platform/console.h"
#include "platform/framebuffer.h"

namespace quelvor {

// The console's graphics modes, drawn into a framebuffer that the front-end shows.
class FramebufferDevice : public GraphicsDevice {
public:
    bool enterMode(VideoMode mode, VideoConfig& config) override;
    void leaveMode() override;
    // Hands the picture to the front-end, which sends it when it changed.
    void present(Frontend& frontend) override;
    // Console text in graphics mode: glyphs in the text colour on background index 0.
    // The console's background, a colour index below 16 or a 0x00BBGGRR palette value,
    // becomes palette entry 0 (so a message box's red background shows as in DOS).
    void writeText(int row, int col, std::string_view text, int color, int background) override;
    void clear(int background) override;

    Framebuffer& screen() { return screen_; }
    bool active() const { return active_; }

private:
    void setBackground(int background);

    Framebuffer screen_ = Framebuffer::forMode(false);
    bool active_ = false;
};

// Enters the 640x350 EGA mode (forceEga, adapter code 4) or the best mode (640x480,
// adapter code 8) and stores the adapter in videoAdapter; false when the mode change
// failed (the caller shows message 6). The device is installed in the console first.
bool initGraphics(Console& console, FramebufferDevice& device, Settings& settings);

}  // namespace quelvor
