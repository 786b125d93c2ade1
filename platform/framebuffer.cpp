/*
 * Implements the software 16-colour screen: an index per pixel, a window-to-pixel mapping set by
 * setWindow, and drawing calls that mostly end in plot, which clips to the screen and keeps the
 * low four bits of the colour. Public drawing calls bump revision_ before they draw. Lines go
 * through Liang-Barsky clipping and then Bresenham stepping under a 16-bit style pattern. Text
 * output draws glyphs from the code page 437 fonts and also records each character in textCells_,
 * which textAt later checks against the pixels to tell whether the text is still visible.
 */
#include "platform/framebuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/font_cp437.h"

namespace quelvor {

namespace {

constexpr int kCellWidth = 8;

// Nearest pixel; the caller has kept the value inside the screen or close to it.
int roundPixel(double v) {
    // floor(v + 0.5) rounds halves upward for negatives too: -0.5 gives 0 and 2.5 gives 3, which
    // is what the -0.5 lower bounds used elsewhere rely on.
    return static_cast<int>(std::floor(v + 0.5));
}

uint8_t sixToEight(uint32_t v) {
    // Scales a 6-bit channel to 8 bits: 63 gives 255, 32 gives 32 * 255 / 63 = 129 after integer
    // division; bits above the low six are dropped.
    return static_cast<uint8_t>((v & 0x3F) * 255 / 63);
}

// Clips the segment to the rectangle [lo, hi] in both axes (Liang-Barsky); t0 and t1
// are the parameters of the kept part.
bool clipSegment(double x0, double y0, double x1, double y1, double loX, double hiX, double loY,
                 double hiY, double& t0, double& t1) {
    t0 = 0.0;
    t1 = 1.0;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // Each pair (p, q) is one edge (left, right, bottom, top); the point at parameter t is inside
    // that edge when p * t <= q.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - loX, hiX - x0, y0 - loY, hiY - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: wholly outside when q is negative, otherwise this edge cannot cut
        // it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p means the segment enters across this edge, raising the start; positive p
        // means it leaves, lowering the end.
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

}  // namespace

const std::array<Rgb, 16>& Framebuffer::standardPalette() {
    static const std::array<Rgb, 16> palette = {{
        {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
        {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
        {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
        {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
    }};
    return palette;
}

Framebuffer Framebuffer::forMode(bool ega) {
    return ega ? Framebuffer(640, 350, 14, VideoAdapter::Ega) : Framebuffer(640, 480, 16, VideoAdapter::Vga);
}

Framebuffer::Framebuffer(int width, int height, int cellHeight, VideoAdapter adapter)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      cellHeight_(cellHeight == 14 ? 14 : 16),
      adapter_(adapter),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0),
      textCells_(static_cast<size_t>(width_ / kCellWidth) * static_cast<size_t>(height_ / cellHeight_), 0),
      palette_(standardPalette()) {
    // The default window matches pixels one to one with y growing downward (left 0, right width-1,
    // top 0, bottom height-1), so window (5, 7) is pixel (5, 7).
    setWindow(0.0, height_ - 1, width_ - 1, 0.0);
}

VideoConfig Framebuffer::videoConfig() const {
    VideoConfig config;
    config.xPixels = width_;
    config.yPixels = height_;
    // 640 / 8 = 80 columns; 480 / 16 = 30 or 350 / 14 = 25 rows.
    config.textColumns = width_ / kCellWidth;
    config.textRows = height_ / cellHeight_;
    config.colors = 16;
    config.adapter = adapter_;
    config.mode = adapter_ == VideoAdapter::Ega ? VideoMode::egaGraphics : VideoMode::vgaGraphics;
    return config;
}

int Framebuffer::pixelAt(int px, int py) const {
    if (px < 0 || py < 0 || px >= width_ || py >= height_) {
        return -1;
    }
    return pixels_[static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(px)];
}

void Framebuffer::putPixelAt(int px, int py, int colorIndex) {
    // Counts the change even when the point is off screen and nothing is drawn.
    ++revision_;
    plot(px, py, colorIndex);
}

void Framebuffer::plot(int px, int py, int colorIndex) {
    if (px < 0 || py < 0 || px >= width_ || py >= height_) {
        return;
    }
    // Only the low four bits are stored, so colour 17 draws as 1.
    pixels_[static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(px)] =
        static_cast<uint8_t>(colorIndex & 15);
}

void Framebuffer::setBackgroundColor(uint32_t paletteValue) {
    ++revision_;
    backgroundValue_ = paletteValue;
    // Palette entry 0 is rebuilt from the value: red from the low byte, green from the next, blue
    // from the third, each scaled from 0..63 to 0..255.
    palette_[0] = Rgb{sixToEight(paletteValue), sixToEight(paletteValue >> 8), sixToEight(paletteValue >> 16)};
}

void Framebuffer::setWindow(double left, double bottom, double right, double top) {
    // A window of no extent would divide by zero; keep the previous one.
    if (left == right || bottom == top) {
        return;
    }
    left_ = left;
    bottom_ = bottom;
    right_ = right;
    top_ = top;
}

double Framebuffer::toPixelX(double x) const {
    // Linear map: left_ goes to pixel 0 and right_ to width-1; e.g. a window 0..1 on a 640-wide
    // screen puts x = 0.5 at 319.5.
    return (x - left_) * (width_ - 1) / (right_ - left_);
}

double Framebuffer::toPixelY(double y) const {
    // Measured from top_, so a window with top above bottom turns y-up values into row numbers
    // growing downward.
    return (top_ - y) * (height_ - 1) / (top_ - bottom_);
}

std::optional<PixelPoint> Framebuffer::windowToPixel(double x, double y) const {
    const double fx = toPixelX(x);
    const double fy = toPixelY(y);
    // Accepts exactly the values that round to 0..width-1 and 0..height-1; the negated test also
    // rejects NaN.
    if (!(fx >= -0.5 && fx < width_ - 0.5 && fy >= -0.5 && fy < height_ - 0.5)) return std::nullopt;
    return PixelPoint{roundPixel(fx), roundPixel(fy)};
}

WindowPoint Framebuffer::pixelToWindow(int px, int py) const {
    // Inverse of toPixelX and toPixelY for whole pixels.
    return WindowPoint{left_ + px * (right_ - left_) / (width_ - 1), top_ - py * (top_ - bottom_) / (height_ - 1)};
}

void Framebuffer::moveTo(double x, double y) {
    position_ = WindowPoint{x, y};
}

void Framebuffer::lineTo(double x, double y) {
    ++revision_;
    drawLine(toPixelX(position_.x), toPixelY(position_.y), toPixelX(x), toPixelY(y));
    position_ = WindowPoint{x, y};
}

void Framebuffer::drawLine(double fx0, double fy0, double fx1, double fy1) {
    double t0 = 0.0;
    double t1 = 1.0;
    // Non-finite ends come from a far-off window point; a segment missing the screen, widened by
    // half a pixel on each side, draws nothing.
    if (!std::isfinite(fx0) || !std::isfinite(fy0) || !std::isfinite(fx1) || !std::isfinite(fy1) ||
        !clipSegment(fx0, fy0, fx1, fy1, -0.5, width_ - 0.5, -0.5, height_ - 0.5, t0, t1)) {
        return;
    }
    const double dx = fx1 - fx0;
    const double dy = fy1 - fy0;
    // Keep the pattern's phase where the line enters the screen.
    const int skipped = roundPixel(std::max(std::fabs(dx), std::fabs(dy)) * t0);
    // Clamping keeps clipped ends that round half a pixel past an edge on the screen.
    int x0 = std::clamp(roundPixel(fx0 + dx * t0), 0, width_ - 1);
    int y0 = std::clamp(roundPixel(fy0 + dy * t0), 0, height_ - 1);
    const int x1 = std::clamp(roundPixel(fx0 + dx * t1), 0, width_ - 1);
    const int y1 = std::clamp(roundPixel(fy0 + dy * t1), 0, height_ - 1);

    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    const int ax = std::abs(x1 - x0);
    const int ay = -std::abs(y1 - y0);
    // Bresenham with ay kept negative: err holds the error of both axes and e2 decides whether x,
    // y or both step, so the loop visits max(ax, -ay) + 1 pixels and ends exactly on (x1, y1).
    int err = ax + ay;
    // E.g. a horizontal line from pixel -20 to 100 enters at t0 = 19.5 / 120 = 0.1625, so skipped
    // = round(19.5) = 20 and the pattern starts at bit 20 & 15 = 4.
    unsigned k = static_cast<unsigned>(skipped);
    while (true) {
        // Bit k mod 16 of the style, counted from the most significant bit, decides each pixel; k
        // advances on blank pixels too, so gaps keep their length.
        if (lineStyle_ & (0x8000u >> (k & 15u))) {
            plot(x0, y0, color_);
        }
        ++k;
        if (x0 == x1 && y0 == y1) {
            break;
        }
        const int e2 = 2 * err;
        if (e2 >= ay) {
            err += ay;
            x0 += stepX;
        }
        if (e2 <= ax) {
            err += ax;
            y0 += stepY;
        }
    }
}

void Framebuffer::rectangle(Shape shape, double x1, double y1, double x2, double y2) {
    ++revision_;
    if (shape == Shape::OUTLINE) {
        // lineTo moves the current position; the outline restores it so drawing a rectangle leaves
        // the pen where it was.
        const WindowPoint saved = position_;
        moveTo(x1, y1);
        lineTo(x2, y1);
        lineTo(x2, y2);
        lineTo(x1, y2);
        lineTo(x1, y1);
        position_ = saved;
        return;
    }
    double ax = toPixelX(x1), bx = toPixelX(x2), ay = toPixelY(y1), by = toPixelY(y2);
    if (ax > bx) std::swap(ax, bx);
    if (ay > by) std::swap(ay, by);
    // After ordering the corners, the rectangle is kept when it overlaps the screen widened by
    // half a pixel; its corners are then rounded and clamped.
    if (!(bx >= -0.5 && ax < width_ - 0.5 && by >= -0.5 && ay < height_ - 0.5)) {
        return;
    }
    const int px0 = std::max(0, roundPixel(ax)), px1 = std::min(width_ - 1, roundPixel(bx));
    const int py0 = std::max(0, roundPixel(ay)), py1 = std::min(height_ - 1, roundPixel(by));
    for (int py = py0; py <= py1; ++py) {
        for (int px = px0; px <= px1; ++px) {
            plot(px, py, color_);
        }
    }
}

void Framebuffer::ellipse(Shape shape, double x1, double y1, double x2, double y2) {
    ++revision_;
    double ax = toPixelX(x1), bx = toPixelX(x2), ay = toPixelY(y1), by = toPixelY(y2);
    if (!std::isfinite(ax) || !std::isfinite(bx) || !std::isfinite(ay) || !std::isfinite(by)) {
        return;
    }
    if (ax > bx) std::swap(ax, bx);
    if (ay > by) std::swap(ay, by);
    // Anything wholly off the screen draws nothing; this also bounds the loops below.
    if (!(bx >= -0.5 && ax < width_ - 0.5 && by >= -0.5 && ay < height_ - 0.5)) {
        return;
    }
    // Bounding the far edges to a few screen sizes keeps the loops short and the int conversion in
    // range.
    ax = std::max(ax, -2.0 * width_);
    bx = std::min(bx, 3.0 * width_);
    ay = std::max(ay, -2.0 * height_);
    by = std::min(by, 3.0 * height_);
    const int px0 = roundPixel(ax), px1 = roundPixel(bx);
    const int py0 = roundPixel(ay), py1 = roundPixel(by);
    // Centre and semi-axes come from the rounded corners; e.g. corners (0, 0) and (10, 4) give
    // centre (5, 2), a = 5 and b = 2.
    const double cx = (px0 + px1) / 2.0;
    const double cy = (py0 + py1) / 2.0;
    const double a = (px1 - px0) / 2.0;
    const double b = (py1 - py0) / 2.0;

    // Half the ellipse's width on a row; a flat ellipse (b = 0) uses the full half-width. In the
    // example, row 1 has t = -0.5 and h = 5 * sqrt(0.75) = 4.33, so pixels 1 to 9.
    auto halfWidth = [&](int py) {
        if (b <= 0.0) return a;
        const double t = (py - cy) / b;
        return a * std::sqrt(std::max(0.0, 1.0 - t * t));
    };
    auto halfHeight = [&](int px) {
        if (a <= 0.0) return b;
        const double t = (px - cx) / a;
        return b * std::sqrt(std::max(0.0, 1.0 - t * t));
    };

    for (int py = py0; py <= py1; ++py) {
        const double h = halfWidth(py);
        const int left = roundPixel(cx - h);
        const int right = roundPixel(cx + h);
        if (shape == Shape::FILLED) {
            for (int px = std::max(left, 0); px <= std::min(right, width_ - 1); ++px) {
                plot(px, py, color_);
            }
        } else {
            // The outline keeps only the row's end points; plot drops any that fall off screen.
            plot(left, py, color_);
            plot(right, py, color_);
        }
    }
    if (shape == Shape::OUTLINE) {
        // The row extremes leave gaps where the outline runs flat; the column extremes fill them.
        for (int px = px0; px <= px1; ++px) {
            const double h = halfHeight(px);
            plot(px, roundPixel(cy - h), color_);
            plot(px, roundPixel(cy + h), color_);
        }
    }
}

bool Framebuffer::floodFill(double x, double y, int boundaryColor) {
    ++revision_;
    const int boundary = boundaryColor & 15;
    const std::optional<PixelPoint> seed = windowToPixel(x, y);
    // A start on the boundary colour fills nothing.
    if (!seed || pixelAt(seed->x, seed->y) == boundary) {
        return false;
    }
    const int sx = seed->x;
    const int sy = seed->y;
    const auto index = [this](int px, int py) {
        return static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(px);
    };
    // visited keeps a filled pixel from counting as open again when the fill colour is not the
    // boundary colour; without it the same runs would be stacked and refilled endlessly.
    std::vector<uint8_t> visited(pixels_.size(), 0);
    const auto open = [&](int px, int py) {
        return pixels_[index(px, py)] != boundary && !visited[index(px, py)];
    };
    // Scan-line fill: each stacked seed is widened to its whole run, and the rows
    // above and below are searched for new runs.
    std::vector<std::pair<int, int>> stack{{sx, sy}};
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        // A seed can be stacked more than once, or filled by another run, before it is popped.
        if (!open(px, py)) {
            continue;
        }
        int left = px;
        while (left > 0 && open(left - 1, py)) --left;
        int right = px;
        while (right < width_ - 1 && open(right + 1, py)) ++right;
        for (int i = left; i <= right; ++i) {
            visited[index(i, py)] = 1;
            pixels_[index(i, py)] = static_cast<uint8_t>(color_ & 15);
        }
        // Only the first open pixel of each open run in the neighbouring rows is stacked; popping
        // it later widens it to the whole run.
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= height_) continue;
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool o = open(i, ny);
                if (o && !inRun) stack.emplace_back(i, ny);
                inRun = o;
            }
        }
    }
    return true;
}

void Framebuffer::setPixel(double x, double y) {
    ++revision_;
    if (const std::optional<PixelPoint> p = windowToPixel(x, y)) {
        plot(p->x, p->y, color_);
    }
}

int Framebuffer::getPixel(double x, double y) const {
    const std::optional<PixelPoint> p = windowToPixel(x, y);
    return p ? pixelAt(p->x, p->y) : -1;
}

void Framebuffer::clearScreen() {
    ++revision_;
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    // Clearing also forgets recorded text, so textAt reports nothing until text is written again.
    std::fill(textCells_.begin(), textCells_.end(), uint16_t{0});
}

void Framebuffer::setTextPosition(int row, int column) {
    textRow_ = row;
    textColumn_ = column;
}

void Framebuffer::outText(std::string_view text) {
    ++revision_;
    const int columns = width_ / kCellWidth;
    for (const char ch : text) {
        // The column advances for every byte, including those cut off, so later characters keep
        // their places.
        const int column = textColumn_++;
        if (column < 1 || column > columns || textRow_ < 1) {
            continue;
        }
        const auto code = static_cast<uint8_t>(ch);
        // A row below the text grid records no cell, but its glyph is still plotted, clipped by
        // plot.
        if (textRow_ <= height_ / cellHeight_) {
            // Bit 8 marks the cell as written, so even code 0 in colour 0 is not 0; the colour
            // sits from bit 9 up and the code in the low byte: colour 14 with 'A' (65) gives
            // 0x1D41.
            textCells_[static_cast<size_t>((textRow_ - 1) * columns + column - 1)] =
                static_cast<uint16_t>(0x100 | (textColor_ & 15) << 9 | code);
        }
        const uint8_t* glyph = cellHeight_ == 14 ? kFont8X14[code] : kFont8X16[code];
        const int top = (textRow_ - 1) * cellHeight_;
        const int left = (column - 1) * kCellWidth;
        for (int r = 0; r < cellHeight_; ++r) {
            for (int c = 0; c < kCellWidth; ++c) {
                // Clear glyph bits are drawn in index 0, so text erases whatever was behind its
                // cell.
                plot(left + c, top + r, (glyph[r] & (0x80 >> c)) ? textColor_ : 0);
            }
        }
    }
}

std::optional<TextCell> Framebuffer::textAt(int row, int column) const {
    const int columns = width_ / kCellWidth;
    if (row < 1 || column < 1 || row > height_ / cellHeight_ || column > columns) return std::nullopt;
    const uint16_t written = textCells_[static_cast<size_t>((row - 1) * columns + column - 1)];
    if (written == 0) return std::nullopt;
    // Shifting by 9 yields the colour alone because it was masked to four bits when stored.
    const TextCell cell{static_cast<uint8_t>(written & 0xFF), static_cast<uint8_t>(written >> 9)};
    const uint8_t* glyph = cellHeight_ == 14 ? kFont8X14[cell.code] : kFont8X16[cell.code];
    const int top = (row - 1) * cellHeight_;
    const int left = (column - 1) * kCellWidth;
    // The cell counts only while every pixel still matches the glyph; drawing over even one of its
    // pixels hides it.
    for (int r = 0; r < cellHeight_; ++r) {
        for (int c = 0; c < kCellWidth; ++c) {
            const int expected = (glyph[r] & (0x80 >> c)) ? cell.colour : 0;
            if (pixels_[static_cast<size_t>(top + r) * static_cast<size_t>(width_) + static_cast<size_t>(left + c)] !=
                expected) {
                return std::nullopt;
            }
        }
    }
    return cell;
}

}  // namespace quelvor
