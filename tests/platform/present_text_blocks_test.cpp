#include "platform/present_text_blocks.h"

#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>

#include "platform/present_terminal.h"
#include "tests/platform/terminal_cells.h"

namespace quelvor {
namespace {

TEST(FramebufferText, TextCellsLastWhileTheyShowTheirCharacter) {
    Framebuffer fb(64, 48, 16, VideoAdapter::Vga);
    fb.setTextColor(30);  // blinking yellow draws yellow
    fb.setTextPosition(2, 3);
    fb.outText("AB");
    EXPECT_EQ(fb.textAt(2, 3), (TextCell{'A', 14}));
    EXPECT_EQ(fb.textAt(2, 4), (TextCell{'B', 14}));
    EXPECT_EQ(fb.textAt(2, 5), std::nullopt);
    EXPECT_EQ(fb.textAt(1, 3), std::nullopt);
    // A dot drawn over the A ends it as text; the B stays.
    fb.putPixelAt(17, 17, 4);
    EXPECT_EQ(fb.textAt(2, 3), std::nullopt);
    EXPECT_EQ(fb.textAt(2, 4), (TextCell{'B', 14}));
    // The same character written again is text again; a dot in its own colour where the
    // glyph has ink changes nothing.
    fb.setTextPosition(2, 3);
    fb.outText("A");
    EXPECT_EQ(fb.textAt(2, 3), (TextCell{'A', 14}));
    fb.clearScreen();
    EXPECT_EQ(fb.textAt(2, 4), std::nullopt);
    // Off the grid: nothing kept, nothing read.
    fb.setTextPosition(4, 1);
    fb.outText("X");
    EXPECT_EQ(fb.textAt(4, 1), std::nullopt);
    EXPECT_EQ(fb.textAt(0, 1), std::nullopt);
    EXPECT_EQ(fb.textAt(1, 9), std::nullopt);
}

// A 4 x 3 cell screen: "Hi" in yellow on the first text row, below it a grey line one
// pixel wide down the left edge.
Framebuffer tinyScreen() {
    Framebuffer fb(32, 48, 16, VideoAdapter::Vga);
    fb.setTextColor(14);
    fb.setTextPosition(1, 1);
    fb.outText("Hi");
    for (int y = 16; y < 48; ++y) fb.putPixelAt(0, y, 7);
    return fb;
}

TEST(TextAndBlocks, BytesOfATinyScreen) {
    const Framebuffer fb = tinyScreen();
    struct Case {
        int columns, rows;
        std::string bytes;
    } cases[] = {
        // The text row as text; the line as left-half blocks, grey in front of black.
        {4, 3,
         "\x1b[1;1H\x1b[93;40mHi  \x1b[0m"
         "\x1b[2;1H\x1b[37;40m\u258C   \x1b[0m"
         "\x1b[3;1H\x1b[37;40m\u258C   \x1b[0m"},
        // Centred in a wider terminal.
        {8, 3,
         "\x1b[1;3H\x1b[93;40mHi  \x1b[0m"
         "\x1b[2;3H\x1b[37;40m\u258C   \x1b[0m"
         "\x1b[3;3H\x1b[37;40m\u258C   \x1b[0m"},
        // Two rows: the text row and one row for the whole drawing.
        {4, 2, "\x1b[1;1H\x1b[93;40mHi  \x1b[0m\x1b[2;1H\x1b[37;40m\u258C   \x1b[0m"},
        // Room for the text row only.
        {4, 1, "\x1b[1;1H\x1b[93;40mHi  \x1b[0m"},
        {0, 3, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(presentTextAndBlocks(fb, c.columns, c.rows), c.bytes) << c.columns << "x" << c.rows;
    }
}

using testing::parseTerminalCells;
using Shown = testing::ShownCells;

std::string textOf(const Shown& shown, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) {
        const auto it = shown.find({row, c});
        text += it == shown.end() ? std::string("?") : it->second.text;
    }
    return text;
}

// A map-like VGA screen: blue background, a header row, a two-row panel, a free last
// row, and a grey frame line and a yellow track line across the drawing.
Framebuffer panelScreen() {
    Framebuffer fb = Framebuffer::forMode(false);
    fb.setBackgroundColor(0x2A0000);
    fb.setTextColor(15);
    fb.setTextPosition(1, 5);
    fb.outText("QUELVOR header");
    fb.setTextPosition(28, 3);
    fb.outText(" Lat    12.3456");
    fb.setTextPosition(29, 3);
    fb.outText(" Long   45.6789");
    for (int y = 16; y < 27 * 16; ++y) fb.putPixelAt(320, y, 14);
    for (int x = 0; x < 640; ++x) fb.putPixelAt(x, 16 * 14, 7);
    return fb;
}

TEST(TextAndBlocks, TextRowsAreTextAndTheDrawingFillsTheRowsBetween) {
    const Framebuffer fb = panelScreen();
    struct Case {
        int columns, rows;
        int textLeft;  // where the 80 text columns begin
        int latRow;    // the panel's first row
        int drawingRows;
    } cases[] = {
        // 3 text rows; the 22 rows left go 21 to rows 2-27 and 1 to row 30.
        {80, 25, 1, 23, 21},
        // 47 rows left: 45.3 and 1.7 by the heights, 45 and 2 by the larger remainder.
        {160, 50, 41, 47, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        const Shown shown = parseTerminalCells(presentTextAndBlocks(fb, c.columns, c.rows));
        EXPECT_EQ(textOf(shown, 1, c.textLeft + 4, 14), "QUELVOR header");
        EXPECT_EQ(textOf(shown, c.latRow, c.textLeft + 2, 15), " Lat    12.3456");
        EXPECT_EQ(textOf(shown, c.latRow + 1, c.textLeft + 2, 15), " Long   45.6789");
        EXPECT_EQ(shown.at({1, c.textLeft + 4}).fg, 97);  // white
        EXPECT_EQ(shown.at({1, c.textLeft + 4}).bg, 44);  // on the blue background
        // The track shows in every drawing row, the frame line in one.
        int trackRows = 0, frameRows = 0;
        for (int r = 2; r < 2 + c.drawingRows; ++r) {
            bool track = false, frame = false;
            for (int col = 1; col <= c.columns; ++col) {
                const auto it = shown.find({r, col});
                if (it == shown.end()) continue;
                track = track || it->second.fg == 93 || it->second.bg == 103;
                frame = frame || (it->second.fg == 37 && it->second.text != " ");
            }
            trackRows += track;
            frameRows += frame;
        }
        EXPECT_EQ(trackRows, c.drawingRows);
        EXPECT_GE(frameRows, 1);
        EXPECT_LE(frameRows, 2);
        EXPECT_EQ(shown.count({c.rows + 1, 1}), 0u);
    }
}

TEST(TextAndBlocks, APanelChangeSendsOnlyItsRow) {
    Framebuffer fb = panelScreen();
    TerminalPictureWriter writer;
    ASSERT_EQ(writer.way(), TerminalGraphics::kBlocks);
    const std::string whole = writer.update(fb, 80, 25);
    EXPECT_NE(whole.find("\x1b[2J"), std::string::npos);
    fb.setTextPosition(28, 3);
    fb.outText(" Lat    12.9999");
    const std::string change = writer.update(fb, 80, 25);
    EXPECT_EQ(change.rfind("\x1b[23;1H", 0), 0u) << change;
    const std::regex move("\x1b\\[\\d+;\\d+H");
    EXPECT_EQ(std::distance(std::sregex_iterator(change.begin(), change.end(), move), std::sregex_iterator()), 1);
    EXPECT_NE(change.find("12.9999"), std::string::npos);
    EXPECT_EQ(writer.update(fb, 80, 25), "");
}

}  // namespace
}  // namespace quelvor
