/*
 * Checks Framebuffer drawing by painting small screens and reading single pixels back: the
 * window-to-pixel mapping, line styles, clipping, line and ellipse rasterising, boundary flood
 * fill, text cells on the VGA and EGA grids and the six-bit background palette entry. Each test
 * builds its own Framebuffer, sets a colour, draws through the current position or a shape call,
 * then compares pixelAt values or rowText strings with the expected pattern.
 */
#include "platform/framebuffer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/font_cp437.h"

namespace quelvor {
namespace {

// One pixel row as text: '#' for the given colour, '.' for anything else.
std::string rowText(const Framebuffer& fb, int py, int colour, int from = 0, int to = -1) {
    // A negative end means the last column; both ends are inclusive, so from 4 to 26 yields 23
    // characters.
    if (to < 0) to = fb.width() - 1;
    std::string s;
    for (int px = from; px <= to; ++px) s += fb.pixelAt(px, py) == colour ? '#' : '.';
    return s;
}

TEST(FramebufferTest, WindowCornersMapToCornerPixels) {
    Framebuffer fb(64, 48, 16, VideoAdapter::Vga);
    // The window spans 360 by 222 units with y growing upwards, so window y 111 lands on pixel row
    // 0 and -111 on row 47, while the centre (0,0) lands on pixel (32, 24).
    fb.setWindow(-180, -111, 180, 111);
    struct Case {
        double x, y;
        int px, py;
    } cases[] = {{-180, 111, 0, 0}, {180, 111, 63, 0}, {-180, -111, 0, 47}, {180, -111, 63, 47}, {0, 0, 32, 24}};
    for (const auto& c : cases) {
        const std::optional<PixelPoint> p = fb.windowToPixel(c.x, c.y);
        ASSERT_TRUE(p) << c.x << "," << c.y;
        EXPECT_EQ(p->x, c.px) << c.x << "," << c.y;
        EXPECT_EQ(p->y, c.py) << c.x << "," << c.y;
    }
    const WindowPoint back = fb.pixelToWindow(63, 47);
    EXPECT_DOUBLE_EQ(back.x, 180);
    EXPECT_DOUBLE_EQ(back.y, -111);
    // A point outside the window has no pixel: x 186 lies past the right edge at 180.
    EXPECT_FALSE(fb.windowToPixel(186, 0));
    // getPixel takes window units: y -115 lies below the window and reads -1, while -110 lies
    // inside and reads the untouched index 0; as pixel rows both would be off the screen.
    EXPECT_EQ(fb.getPixel(0, -115), -1);
    EXPECT_EQ(fb.getPixel(0, -110), 0);
}

// The most significant bit of the pattern is the first pixel: 0x8080 gives one lit pixel then
// seven unlit, and the 16-bit pattern runs twice over the 32 pixels.
TEST(FramebufferTest, LineStylePatternsRepeatEverySixteenPixels) {
    struct Case {
        uint16_t pattern;
        const char* expected;
    } cases[] = {
        {0xFFFF, "################################"},
        {0xF0F0, "####....####....####....####...."},
        {0x8080, "#.......#.......#.......#......."},
        {0xFF00, "########........########........"},
    };
    for (const auto& c : cases) {
        Framebuffer fb(32, 4, 16, VideoAdapter::Vga);
        fb.setColor(7);
        fb.setLineStyle(c.pattern);
        fb.moveTo(0, 1);
        fb.lineTo(31, 1);
        EXPECT_EQ(rowText(fb, 1, 7), c.expected) << std::hex << c.pattern;
        EXPECT_EQ(rowText(fb, 0, 7), std::string(32, '.'));
        // Drawing a line moves the current position to its end point.
        EXPECT_DOUBLE_EQ(fb.currentPosition().x, 31);
    }
}

TEST(FramebufferTest, LinesFarOutsideTheScreenAreClippedNotWalked) {
    Framebuffer fb(16, 16, 16, VideoAdapter::Vga);
    fb.setColor(3);
    // Endpoints a trillion units away must be clipped to the screen before stepping; walking pixel
    // by pixel from -1e12 would not finish in time. The visible row still comes out fully lit.
    fb.moveTo(-1e12, 5);
    fb.lineTo(1e12, 5);
    EXPECT_EQ(rowText(fb, 5, 3), std::string(16, '#'));
    fb.moveTo(-50, -50);
    fb.lineTo(-10, -60);  // wholly outside: nothing drawn, position still moves
    EXPECT_DOUBLE_EQ(fb.currentPosition().x, -10);
    // Only the 16 pixels of the first line may be set, which shows the wholly outside line painted
    // none.
    int drawn = 0;
    for (uint8_t p : fb.pixels()) drawn += p != 0;
    EXPECT_EQ(drawn, 16);
}

TEST(FramebufferTest, DiagonalLineIsContinuousIncludingEndPoints) {
    Framebuffer fb(20, 10, 16, VideoAdapter::Vga);
    fb.setColor(12);
    fb.moveTo(2, 1);
    // Slope 7/15 is below one, so a continuous line holds exactly one pixel in each of the 16
    // columns from 2 to 17.
    fb.lineTo(17, 8);
    EXPECT_EQ(fb.pixelAt(2, 1), 12);
    EXPECT_EQ(fb.pixelAt(17, 8), 12);
    for (int px = 2; px <= 17; ++px) {
        int inColumn = 0;
        for (int py = 0; py < 10; ++py) inColumn += fb.pixelAt(px, py) == 12;
        EXPECT_EQ(inColumn, 1) << px;
    }
}

TEST(FramebufferTest, FilledEllipseIsSymmetricAndInscribed) {
    Framebuffer fb(32, 32, 16, VideoAdapter::Vga);
    fb.setColor(14);
    fb.ellipse(Shape::FILLED, 5, 5, 25, 15);  // 21 x 11 pixels
    // Row 10 is the middle row; columns 5 to 25 are lit and their neighbours 4 and 26 are not.
    EXPECT_EQ(rowText(fb, 10, 14, 4, 26), ".#####################.");
    EXPECT_EQ(fb.pixelAt(15, 5), 14);   // top and bottom touch the box
    EXPECT_EQ(fb.pixelAt(15, 15), 14);
    EXPECT_EQ(fb.pixelAt(5, 5), 0);     // corners stay outside
    EXPECT_EQ(fb.pixelAt(25, 15), 0);
    EXPECT_EQ(fb.pixelAt(15, 4), 0);
    // Each row reads the same from column 15 leftwards as rightwards, so the ellipse mirrors about
    // its centre column.
    for (int py = 5; py <= 15; ++py) {
        const std::string left = rowText(fb, py, 14, 5, 15);
        const std::string right = rowText(fb, py, 14, 15, 25);
        EXPECT_EQ(left, std::string(right.rbegin(), right.rend())) << py;
    }
    Framebuffer outline(32, 32, 16, VideoAdapter::Vga);
    outline.setColor(14);
    outline.ellipse(Shape::OUTLINE, 5, 5, 25, 15);
    EXPECT_EQ(outline.pixelAt(15, 10), 0);
    EXPECT_EQ(outline.pixelAt(5, 10), 14);
    EXPECT_EQ(outline.pixelAt(25, 10), 14);
    // The outline closes: a fill from inside stays inside.
    outline.setColor(1);
    // floodFill paints with the current colour and stops at the given boundary colour; a gap in
    // the outline would let colour 1 reach the corner (0,0).
    EXPECT_TRUE(outline.floodFill(15, 10, 14));
    EXPECT_EQ(outline.pixelAt(0, 0), 0);
    EXPECT_EQ(outline.pixelAt(15, 10), 1);
}

TEST(FramebufferTest, FloodFillStopsAtBoundaryAndPassesDottedGaps) {
    Framebuffer fb(40, 30, 16, VideoAdapter::Vga);
    fb.setColor(4);
    fb.rectangle(Shape::FILLED, 0, 0, 39, 29);  // everything "land"
    fb.setColor(7);
    fb.rectangle(Shape::OUTLINE, 5, 5, 30, 25);
    // Starting at x 5, pattern 0x8080 lights x 5, 13, 21 and 29 and leaves seven unlit pixels
    // between each pair for the fill to pass through.
    fb.setLineStyle(0x8080);
    fb.moveTo(5, 15);
    fb.lineTo(30, 15);  // dotted line splitting the box
    fb.setLineStyle(0xFFFF);
    fb.setColor(1);
    EXPECT_TRUE(fb.floodFill(10, 10, 7));
    EXPECT_EQ(fb.pixelAt(10, 20), 1);     // below the dotted line: reached through its gaps
    EXPECT_EQ(fb.pixelAt(6, 15), 1);      // a gap of the dotted line is filled
    EXPECT_EQ(fb.pixelAt(13, 15), 7);     // its dots stay
    EXPECT_EQ(fb.pixelAt(2, 2), 4);       // outside the boundary untouched
    EXPECT_EQ(fb.pixelAt(5, 10), 7);      // the boundary itself untouched
    EXPECT_EQ(fb.pixelAt(35, 28), 4);

    // Starting on the boundary colour or off the screen fills nothing.
    const auto before = fb.pixels();
    // Either start makes floodFill return false and leaves every pixel as it was.
    EXPECT_FALSE(fb.floodFill(5, 10, 7));
    EXPECT_FALSE(fb.floodFill(-3, 10, 7));
    EXPECT_EQ(fb.pixels(), before);
}

TEST(FramebufferTest, FloodFillDoesNotLeakThroughDiagonalBoundary) {
    Framebuffer fb(20, 20, 16, VideoAdapter::Vga);
    fb.setColor(7);
    fb.moveTo(0, 19);
    // At slope -1 each pixel of the line meets the next only at a corner, so the fill stays on its
    // side only if it never steps diagonally.
    fb.lineTo(19, 0);  // a staircase of single pixels
    fb.setColor(1);
    EXPECT_TRUE(fb.floodFill(0, 0, 7));
    EXPECT_EQ(fb.pixelAt(19, 19), 0);
    EXPECT_EQ(fb.pixelAt(2, 2), 1);
}

TEST(FramebufferTest, TextCellsSitOnTheAdaptersPixelRows) {
    struct Case {
        bool ega;
        int row, column;
        int top, left, cell;
    } cases[] = {{false, 28, 3, 432, 16, 16}, {false, 29, 3, 448, 16, 16}, {false, 1, 1, 0, 0, 16},
                 {true, 23, 3, 308, 16, 14},  {true, 24, 80, 322, 632, 14}};
    // Cells are 8 pixels wide and 16 rows high on VGA, 14 on EGA, counted from row and column 1:
    // EGA row 24, column 80 starts at y 23*14 = 322 and x 79*8 = 632.
    for (const auto& c : cases) {
        Framebuffer fb = Framebuffer::forMode(c.ega);
        fb.setColor(9);
        fb.rectangle(Shape::FILLED, 0, 0, 639, fb.height() - 1);
        fb.setTextColor(15 + 16);  // blinking white draws white
        fb.setTextPosition(c.row, c.column);
        fb.outText("A");
        EXPECT_EQ(fb.textColumn(), c.column + 1);
        const uint8_t* glyph = c.ega ? kFont8X14['A'] : kFont8X16['A'];
        // The loops also cover a one-pixel ring around the cell, which must keep fill colour 9,
        // while inside the cell glyph bits give 15 and the rest 0, so the glyph paints its own
        // background.
        for (int r = -1; r <= c.cell; ++r) {
            for (int k = -1; k <= 8; ++k) {
                const int px = c.left + k;
                const int py = c.top + r;
                if (px < 0 || px >= 640 || py < 0 || py >= fb.height()) continue;
                int expected = 9;
                if (r >= 0 && r < c.cell && k >= 0 && k < 8) expected = (glyph[r] & (0x80 >> k)) ? 15 : 0;
                ASSERT_EQ(fb.pixelAt(px, py), expected) << c.row << " " << r << " " << k;
            }
        }
    }
    // forMode(false) gives VGA with 30 text rows; forMode(true) gives EGA with 350 pixel rows and
    // 25 text rows.
    Framebuffer vga = Framebuffer::forMode(false);
    EXPECT_EQ(vga.videoConfig().textRows, 30);
    EXPECT_EQ(vga.videoConfig().adapter, VideoAdapter::Vga);
    Framebuffer ega = Framebuffer::forMode(true);
    EXPECT_EQ(ega.videoConfig().textRows, 25);
    EXPECT_EQ(ega.videoConfig().yPixels, 350);
    EXPECT_EQ(ega.videoConfig().adapter, VideoAdapter::Ega);
}

TEST(FramebufferTest, TextPastTheLastColumnIsCut) {
    Framebuffer fb(16, 16, 16, VideoAdapter::Vga);
    fb.setTextColor(15);
    fb.setTextPosition(1, 2);
    // A 16-pixel screen holds two 8-pixel columns; text from column 2 draws one block over x 8 to
    // 15 and drops the other two.
    fb.outText("\xDB\xDB\xDB");  // full blocks
    EXPECT_EQ(rowText(fb, 8, 15), "........########");
}

TEST(FramebufferTest, BackgroundEntryTakesSixBitPaletteValue) {
    Framebuffer fb(8, 8, 16, VideoAdapter::Vga);
    EXPECT_EQ(fb.palette()[0], (Rgb{0, 0, 0}));
    // The value holds blue in its high byte and red in its low byte on a 0-63 scale, widened to
    // 0-255: 0x2A is 42, and 42 * 255 / 63 gives 170. backgroundColor returns the value as set,
    // and entry 4 keeps its own red.
    fb.setBackgroundColor(0x2A0000);
    EXPECT_EQ(fb.palette()[0], (Rgb{0, 0, 170}));
    EXPECT_EQ(fb.backgroundColor(), 0x2A0000u);
    fb.setBackgroundColor(0x00003F);
    EXPECT_EQ(fb.palette()[0], (Rgb{255, 0, 0}));
    EXPECT_EQ(fb.palette()[4], (Rgb{170, 0, 0}));
}

}  // namespace
}  // namespace quelvor
