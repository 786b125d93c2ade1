#pragma once
#include <array>
#include <optional>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace quelvor {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct WindowPoint {
    double x = 0.0, y = 0.0;
};

struct PixelPoint {
    int x = 0, y = 0;
};

enum class Shape : uint8_t { OUTLINE, FILLED };

// A character that text output left on a text cell of the graphics screen.
struct TextCell {
    uint8_t code = ' ';  // code page 437
    uint8_t colour = 15;
    bool operator==(const TextCell&) const = default;
};

// The 16-colour indexed graphics screen. Drawing happens in real-valued window
// coordinates (y up) mapped onto the whole screen; colours are palette indexes
// (values above 15, such as the blinking text colours, draw as their low four bits).
// Presenters turn it into PNG, sixel, kitty or half-block output.
class Framebuffer {
public:
    // 640x480 with 30 text rows of 16 pixels (VGA), or 640x350 with 25 rows of 14 (EGA).
    static Framebuffer forMode(bool ega);

    // Any size, for tests and off-screen pictures; text cells are 8 pixels wide and
    // cellHeight (14 or 16) high.
    Framebuffer(int width, int height, int cellHeight, VideoAdapter adapter);

    // Pixel columns and rows, text grid, 16 colours, adapter code and graphics mode.
    VideoConfig videoConfig() const;
    // Counts drawing calls, so that a presenter can skip an unchanged screen.
    uint64_t revision() const { return revision_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int cellHeight() const { return cellHeight_; }

    // Physical pixels, row-major from the top-left corner.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    int pixelAt(int px, int py) const;  // -1 outside the screen
    void putPixelAt(int px, int py, int colorIndex);

    // Palette: the standard 16 colours; entry 0 is the background and can be changed.
    static const std::array<Rgb, 16>& standardPalette();
    const std::array<Rgb, 16>& palette() const { return palette_; }
    // A palette value holds blue, green and red on the 0..63 scale as 0x00BBGGRR.
    void setBackgroundColor(uint32_t paletteValue);
    uint32_t backgroundColor() const { return backgroundValue_; }

    // Window: (left, bottom) is the lower-left pixel, (right, top) the upper-right one.
    void setWindow(double left, double bottom, double right, double top);
    // Pixel of a window point; nothing when it lies outside the screen.
    std::optional<PixelPoint> windowToPixel(double x, double y) const;
    WindowPoint pixelToWindow(int px, int py) const;

    void setColor(int colorIndex) { color_ = colorIndex; }
    int color() const { return color_; }
    // 16-bit pattern, most significant bit first along each line; 0xFFFF is solid.
    void setLineStyle(uint16_t pattern) { lineStyle_ = pattern; }
    uint16_t lineStyle() const { return lineStyle_; }

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    WindowPoint currentPosition() const { return position_; }

    void rectangle(Shape shape, double x1, double y1, double x2, double y2);
    void ellipse(Shape shape, double x1, double y1, double x2, double y2);
    // Fills in the drawing colour every pixel reachable from (x, y) through
    // side-by-side neighbours without crossing the boundary colour. False when the
    // start is outside the screen or already the boundary colour.
    bool floodFill(double x, double y, int boundaryColor);

    void setPixel(double x, double y);
    int getPixel(double x, double y) const;  // -1 outside the screen

    void clearScreen();  // every pixel to the background index 0

    // Text at text rows and columns (1-based) in the code page 437 font: the glyph in
    // the text colour on background index 0. Text past the last column is cut off.
    void setTextColor(int colorIndex) { textColor_ = colorIndex; }
    int textColor() const { return textColor_; }
    void setTextPosition(int row, int column);
    int textRow() const { return textRow_; }
    int textColumn() const { return textColumn_; }
    void outText(std::string_view text);
    // The character text output wrote at (row, column) of the text grid, while the cell
    // still shows it (nothing was drawn over it since); none for a cell of the drawing.
    std::optional<TextCell> textAt(int row, int column) const;

private:
    void plot(int px, int py, int colorIndex);
    void drawLine(double fx0, double fy0, double fx1, double fy1);
    double toPixelX(double x) const;
    double toPixelY(double y) const;

    int width_ = 0;
    int height_ = 0;
    int cellHeight_ = 16;
    VideoAdapter adapter_ = VideoAdapter::Vga;
    uint64_t revision_ = 0;
    std::vector<uint8_t> pixels_;
    // What outText last wrote on each text cell (0: nothing since the last clear), so that
    // a presenter can show text as text; textAt checks it against the pixels.
    std::vector<uint16_t> textCells_;
    std::array<Rgb, 16> palette_{};
    uint32_t backgroundValue_ = 0;
    double left_ = 0.0, bottom_ = 0.0, right_ = 1.0, top_ = 1.0;
    int color_ = 15;
    uint16_t lineStyle_ = 0xFFFF;
    WindowPoint position_{};
    int textColor_ = 15;
    int textRow_ = 1;
    int textColumn_ = 1;
};

}  // namespace quelvor
