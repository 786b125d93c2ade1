/*
 * Connects the console's graphics modes to a Framebuffer. Entering a mode builds a new
 * framebuffer, and the active flag decides whether present hands it to the front-end. Console text
 * and clears first turn the console's background into the framebuffer's background colour.
 */
#include "graphics/graphics_device.h"

#include <string>

namespace quelvor {

bool FramebufferDevice::enterMode(VideoMode mode, VideoConfig& config) {
    // Every entry replaces the framebuffer, so nothing drawn before survives a mode change.
    screen_ = Framebuffer::forMode(mode == VideoMode::egaGraphics);
    config = screen_.videoConfig();
    active_ = true;
    return true;
}

void FramebufferDevice::leaveMode() { active_ = false; }

void FramebufferDevice::present(Frontend& frontend) {
    if (active_) frontend.showPicture(screen_);
}

void FramebufferDevice::setBackground(int background) {
    if (background >= 0 && background < 16) {
        const Rgb c = Framebuffer::standardPalette()[static_cast<size_t>(background)];
        // Palette channels 0..255 are scaled to 0..63 and packed as 0x00BBGGRR; for example, 255
        // becomes 63 and 128 becomes 31.
        screen_.setBackgroundColor(static_cast<uint32_t>(c.b * 63 / 255) << 16 |
                                   static_cast<uint32_t>(c.g * 63 / 255) << 8 | static_cast<uint32_t>(c.r * 63 / 255));
    } else if (background >= 16) {
        // A negative background leaves the colour unchanged.
        screen_.setBackgroundColor(static_cast<uint32_t>(background));
    }
}

void FramebufferDevice::writeText(int row, int col, std::string_view text, int color, int background) {
    setBackground(background);
    const int previous = screen_.textColor();
    screen_.setTextColor(color);
    screen_.setTextPosition(row, col);
    screen_.outText(text);
    // The drawing's text colour is restored so console text does not change it.
    screen_.setTextColor(previous);
}

void FramebufferDevice::clear(int background) {
    setBackground(background);
    screen_.clearScreen();
}

bool initGraphics(Console& console, FramebufferDevice& device, Settings& settings) {
    console.setGraphicsDevice(&device);
    if (!console.setVideoMode(settings.forceEga ? VideoMode::egaGraphics : VideoMode::bestGraphics)) {
        return false;
    }
    settings.videoAdapter = console.videoConfig().adapter;
    return true;
}

}  // namespace quelvor
