#include "graphics/graphics_device.h"

#include <string>

namespace quelvor {

bool FramebufferDevice::enterMode(VideoMode mode, VideoConfig& config) {
    screen_ = Framebuffer::forMode(mode == VideoMode::egaGraphics);
    config = screen_.videoConfig();
    active_ = true;
    cleared_ = false;
    shownColumns_ = shownRows_ = 0;
    return true;
}

void FramebufferDevice::leaveMode() {
    if (!active_) return;
    active_ = false;
    std::string out;
    if (way_ == TerminalGraphics::KITTY) out += "\x1b_Ga=d,d=A,q=2\x1b\\";
    out += "\x1b[0m\x1b[2J";
    console().frontend().writeRaw(out);
    console().frontend().invalidate();
}

void FramebufferDevice::present(Frontend& frontend) {
    if (!active_) return;
    int columns = kScreenColumns, rows = kScreenRows;
    frontend.displaySize(columns, rows);
    const bool whole = !cleared_ || columns != shownColumns_ || rows != shownRows_ || way_ != shownWay_;
    if (!whole && screen_.revision() == shownRevision_) return;
    std::string out;
    if (whole) out += "\x1b[0m\x1b[?25l\x1b[2J";
    std::vector<std::string> lines;
    switch (way_) {
        case TerminalGraphics::KITTY:
            out += "\x1b[H" + presentKitty(screen_, 1, columns, rows);
            break;
        case TerminalGraphics::SIXEL:
            out += "\x1b[H" + presentSixel(screen_);
            break;
        case TerminalGraphics::kHalfBlocks: {
            // Each row of blocks is placed by its own cursor move and ends with a reset,
            // so rows can be sent alone.
            const std::string all = presentHalfBlocks(screen_, columns, rows);
            constexpr std::string_view END = "\x1b[0m";
            for (size_t start = 0; start < all.size();) {
                size_t end = all.find(END, start);
                end = end == std::string::npos ? all.size() : end + END.size();
                lines.push_back(all.substr(start, end - start));
                start = end;
            }
            for (size_t i = 0; i < lines.size(); ++i) {
                if (whole || i >= shownLines_.size() || shownLines_[i] != lines[i]) out += lines[i];
            }
            break;
        }
    }
    if (out.empty() || frontend.writeRaw(out)) {
        cleared_ = true;
        shownWay_ = way_;
        shownRevision_ = screen_.revision();
        shownColumns_ = columns;
        shownRows_ = rows;
        shownLines_ = std::move(lines);
    }
}

void FramebufferDevice::invalidate() { cleared_ = false; }

void FramebufferDevice::setBackground(int background) {
    if (background >= 0 && background < 16) {
        const Rgb c = Framebuffer::standardPalette()[static_cast<size_t>(background)];
        screen_.setBackgroundColor(static_cast<uint32_t>(c.b * 63 / 255) << 16 |
                                   static_cast<uint32_t>(c.g * 63 / 255) << 8 | static_cast<uint32_t>(c.r * 63 / 255));
    } else if (background >= 16) {
        screen_.setBackgroundColor(static_cast<uint32_t>(background));
    }
}

void FramebufferDevice::writeText(int row, int col, std::string_view text, int color, int background) {
    setBackground(background);
    const int previous = screen_.textColor();
    screen_.setTextColor(color);
    screen_.setTextPosition(row, col);
    screen_.outText(text);
    screen_.setTextColor(previous);
}

void FramebufferDevice::clear(int background) {
    setBackground(background);
    screen_.clearScreen();
}

FramebufferDevice& graphicsDevice() {
    static FramebufferDevice device;
    return device;
}

int16_t initGraphics(Settings& settings) {
    console().setGraphicsDevice(&graphicsDevice());
    if (!console().setVideoMode(settings.egaOption == 1 ? VideoMode::egaGraphics : VideoMode::bestGraphics)) {
        return 0;
    }
    settings.videoAdapter = console().videoConfig().adapter;
    return 1;
}

}  // namespace quelvor
