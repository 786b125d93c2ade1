/*
 * Checks the text-mode box routines against a console whose cells all start distinct: attributes
 * set over a block, areas saved and restored and clamped to the screen, border styles, cleared
 * areas, the framed screen, and the whole main screen compared with stored dumps. Each fixture
 * test fills the screen in SetUp and keeps a copy in before_. Any cell a routine should leave
 * alone can then be compared with its starting value. The last test swaps in a stub graphics
 * device to show that saving a box outside text mode stops the program with a message.
 */
#include "textui/screen_boxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/stop_program.h"
#include "platform/cp437.h"
#include "platform/headless.h"

namespace quelvor {
namespace {

// The characters of a block of the screen, one line per row, code page 437 shown as Unicode.
std::string blockText(const TextScreen& screen, int top, int left, int bottom, int right) {
    std::string out;
    // textAt reads `right - left + 1` cells from column `left`, so the right column is inclusive;
    // rows 4 to 10 and columns 9 to 21 give seven lines of thirteen characters each.
    for (int r = top; r <= bottom; ++r) out += cp437TextToUtf8(screen.textAt(r, left, right - left + 1)) + "\n";
    return out;
}

// The attributes of a block, one letter per cell from `legend` (pairs of a letter and an
// attribute); '?' for an attribute the legend lacks.
std::string blockAttributes(const TextScreen& screen, int top, int left, int bottom, int right,
                            std::initializer_list<std::pair<char, uint8_t>> legend) {
    std::string out;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            char letter = '?';
            // Every legend entry is tried, so when two letters share an attribute the later one
            // wins.
            for (const auto& [l, attr] : legend)
                if (screen.at(r, c).attr == attr) letter = l;
            out.push_back(letter);
        }
        out.push_back('\n');
    }
    return out;
}

std::string readFixture(const std::string& name) {
    // A fixture that does not open yields an empty string, so its test fails as a plain mismatch.
    std::ifstream in(std::string(QUELVOR_TEST_DATA_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ScreenBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        console_.setVideoMode(VideoMode::colourText);
        // A screen where every cell differs, so misplaced writes show.
        for (int r = 1; r <= kScreenRows; ++r) {
            for (int c = 1; c <= kScreenColumns; ++c) {
                // The character is 'A' plus (7r + c) mod 26 and the attribute is r + c; row 1,
                // column 1 gets 'I' with attribute 2.
                console_.writeCell(r, c, Cell{static_cast<uint8_t>('A' + (r * 7 + c) % 26), static_cast<uint8_t>(r + c)});
            }
        }
        // Copied after the fill, so every later comparison is against these distinct cells.
        before_ = console_.screen();
    }
    const TextScreen& screen() { return console_.screen(); }
    Console console_;
    TextUi ui_{console_};
    TextScreen before_;
};

TEST_F(ScreenBoxesTest, SetAttributesUsesTheAttributeFormulaAndKeepsCharacters) {
    // The expected attributes fit background (mod 8) times 16 plus the text colour, with text
    // colours of 16 and up carried into the top bit. For example, 23 on 4 is 0x80 + 0x40 + 7 =
    // 0xC7, and background 9 counts as 1 in 0x17.
    struct Case { int text, background; uint8_t attr; } cases[] = {{30, 1, 0x9E}, {14, 1, 0x1E}, {7, 9, 0x17}, {23, 4, 0xC7}, {0, 7, 0x70}};
    for (const auto& c : cases) {
        console_.setTextColor(c.text);
        console_.setBackgroundColor(c.background);
        setAttributes(console_, 3, 4, 5, 9);
        for (int r = 3; r <= 5; ++r) {
            for (int col = 4; col <= 9; ++col) {
                EXPECT_EQ(screen().at(r, col).attr, c.attr);
                EXPECT_EQ(screen().at(r, col).ch, before_.at(r, col).ch);
            }
        }
        // The cells just below and just right of the block keep their values, so the range is
        // inclusive and no wider.
        EXPECT_EQ(screen().at(6, 4), before_.at(6, 4));
        EXPECT_EQ(screen().at(3, 10), before_.at(3, 10));
    }
}

TEST_F(ScreenBoxesTest, SaveAndRestoreGiveBackExactlyTheArea) {
    // A one-cell area; the writes at (7,9) and (7,10) then test the restore on both sides of its
    // edge.
    SavedAreaPtr one = saveArea(console_, 7, 9, 7, 9);
    ASSERT_TRUE(one);
    console_.writeCell(7, 9, Cell{'x', 0x4F});
    console_.writeCell(7, 10, Cell{'y', 0x4F});
    // restoreAndFree returns the number of rows put back and empties the pointer.
    EXPECT_EQ(restoreAndFree(console_, one), 1);
    EXPECT_FALSE(one);
    EXPECT_EQ(screen().at(7, 9), before_.at(7, 9));
    EXPECT_EQ(screen().at(7, 10), (Cell{'y', 0x4F}));  // outside the area: untouched

    // Rows 10 to 14 and columns 20 to 60; the saved area keeps the corners it was given.
    SavedAreaPtr box = saveArea(console_, 10, 20, 14, 60);
    EXPECT_EQ(box->top, 10);
    EXPECT_EQ(box->right, 60);
    console_.setTextColor(15);
    console_.setBackgroundColor(4);
    // Clearing the whole screen in white on red (0x4F) leaves the old contents only in the saved
    // copy.
    clearArea(console_, 1, 1, 25, 80);
    EXPECT_EQ(restoreArea(console_, *box), 5);
    EXPECT_EQ(restoreArea(console_, *box), 5);  // may be restored again until freed
    for (int r = 10; r <= 14; ++r) {
        for (int c = 20; c <= 60; ++c) EXPECT_EQ(screen().at(r, c), before_.at(r, c));
    }
    // Row 9 lies just above the area, so it keeps the blank left by the clear.
    EXPECT_EQ(screen().at(9, 20), (Cell{' ', 0x4F}));
    SavedAreaPtr none;
    // An empty pointer restores nothing and reports zero rows.
    EXPECT_EQ(restoreAndFree(console_, none), 0);
}

TEST_F(ScreenBoxesTest, AreasReachingOffTheScreenKeepToIt) {
    // Rows 23 to 27 and columns 75 to 85 are clamped to the last row and column, leaving three
    // rows of six cells.
    SavedAreaPtr edge = saveArea(console_, 23, 75, 27, 85);
    EXPECT_EQ(edge->bottom, 25);
    EXPECT_EQ(edge->right, 80);
    // fillChars clamps the same way, reaching the bottom-right corner without writing past it.
    fillChars(console_, 20, 70, 30, 90, '#');
    EXPECT_EQ(screen().at(25, 80).ch, '#');
    EXPECT_EQ(restoreAndFree(console_, edge), 3);
    EXPECT_EQ(screen().at(25, 80), before_.at(25, 80));
    // An area wholly off the screen saves no rows, and neither does one whose bottom and right lie
    // above and left of its top and left.
    SavedAreaPtr off = saveArea(console_, 30, 90, 40, 100);
    EXPECT_EQ(restoreAndFree(console_, off), 0);
    SavedAreaPtr inverted = saveArea(console_, 10, 10, 5, 5);
    EXPECT_EQ(restoreAndFree(console_, inverted), 0);
}

TEST_F(ScreenBoxesTest, BorderStyles) {
    // The box of rows 5-9, columns 10-20, with the row and column around it.
    static constexpr const char* kBlankBorder = ".............\n"
                                                ".           .\n"
                                                ". ......... .\n"
                                                ". ......... .\n"
                                                ". ......... .\n"
                                                ".           .\n"
                                                ".............\n";
    struct Case { int style; const char* box; } cases[] = {
        {1, ".............\n"
            ".┌─────────┐.\n"
            ".│.........│.\n"
            ".│.........│.\n"
            ".│.........│.\n"
            ".└─────────┘.\n"
            ".............\n"},
        {2, ".............\n"
            ".╔═════════╗.\n"
            ".║.........║.\n"
            ".║.........║.\n"
            ".║.........║.\n"
            ".╚═════════╝.\n"
            ".............\n"},
        {0, kBlankBorder},  // any other style draws the border in blanks
        {7, kBlankBorder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        console_.setTextColor(7);
        console_.setBackgroundColor(0);
        // Dots everywhere make the blank border of styles 0 and 7 show against the untouched
        // inside and outside.
        fillChars(console_, 1, 1, 25, 80, '.');
        // The border sits on rows 5 and 9 and columns 10 and 20, so the inside is rows 6 to 8,
        // columns 11 to 19.
        drawBorder(console_, 5, 10, 9, 20, c.style);
        EXPECT_EQ(blockText(screen(), 4, 9, 10, 21), c.box);
        // Characters only: every attribute as it was.
        for (int r = 1; r <= kScreenRows; ++r)
            for (int col = 1; col <= kScreenColumns; ++col) ASSERT_EQ(screen().at(r, col).attr, before_.at(r, col).attr);
    }
}

TEST_F(ScreenBoxesTest, ClearAreaTakesTheCurrentColours) {
    console_.setTextColor(14);
    console_.setBackgroundColor(1);
    clearArea(console_, 2, 3, 4, 80);
    // Every cell of the screen: blanks in the area, the rest as it was (writing the area's
    // last cell, at the right edge, did not scroll the screen).
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
            // The area runs from row 2 to 4 and from column 3 to 80, the last column of the
            // screen.
            const bool inside = r >= 2 && r <= 4 && c >= 3;
            // Yellow on blue is 0x1E, as in the attribute cases of the first test.
            const Cell expected = inside ? Cell{' ', 0x1E} : before_.at(r, c);
            ASSERT_EQ(screen().at(r, c), expected) << r << "," << c;
        }
    }
}

TEST_F(ScreenBoxesTest, FramedScreenCoversRowsOneToTwentyFiveAndColumnsOneToSeventyNine) {
    console_.setTextColor(14);
    console_.setBackgroundColor(1);
    // Asked for rows 2 to 25 and columns 2 to 80, the frame is expected at rows 1 to 25 and
    // columns 1 to 79. The two corners plus 77 fill characters make those 79 columns.
    drawFramedScreen(console_, 2, 2, 25, 80);
    auto line = [](const char* left, const char* middle, const char* right) {
        std::string text = left;
        for (int i = 0; i < 77; ++i) text += middle;
        return text + right + "\n";
    };
    std::string framed = line("╔", "═", "╗");
    for (int r = 2; r <= 24; ++r) framed += line("║", " ", "║");
    framed += line("╚", "═", "╝");
    EXPECT_EQ(blockText(screen(), 1, 1, 25, 79), framed);
    std::string yellowOnBlue;
    for (int r = 1; r <= 25; ++r) yellowOnBlue += std::string(79, 'Y') + "\n";
    // Every cell of the frame, border and inside alike, takes the current yellow on blue.
    EXPECT_EQ(blockAttributes(screen(), 1, 1, 25, 79, {{'Y', 0x1E}}), yellowOnBlue);
    // Column 80 is left as it was.
    for (int r = 1; r <= kScreenRows; ++r) EXPECT_EQ(screen().at(r, 80), before_.at(r, 80)) << r;
}

TEST_F(ScreenBoxesTest, MainScreenLayoutAndStatusValues) {
    Settings s;
    // The two longitudes describe one place, west as negative and east from 0 to 360: -86.5967 +
    // 360 = 273.4033.
    s.stationLongitude = -86.5967;
    s.stationLongitudeEast = 273.4033;
    // Twelve name characters plus the terminating null make 13 bytes; the same name is passed to
    // drawMainScreen.
    std::memcpy(s.satelliteName, "NOAA 10     ", 13);
    drawMainScreen(ui_, s, "NOAA 10     ");
    // The whole screen, characters and then attributes in hex: the values in yellow (1E), the
    // labels in the body colour (12), the logo in light red (1C) and the boxes' shadows (08).
    EXPECT_EQ(screen().dump(), readFixture("main_screen.txt"));
}

// The status box's mode rows as the user reads them (columns 11-71, inside the box).
TEST_F(ScreenBoxesTest, StatusModeTexts) {
    using D = OutputDestination;
    using S = SatelliteSelection;
    using T = TimeMode;
    using V = Visibility;
    constexpr SatelliteSet kOne = SatelliteSet::Single, kMulti = SatelliteSet::Multi;
    constexpr MultiTrackDisplay kOff = MultiTrackDisplay::Off;
    constexpr LookDirection kNorth = LookDirection::North;
    struct Case {
        RunMode mode;
        SatelliteSet set;
        MultiTrackDisplay display;
        OutputDestination destination;
        LookDirection look;
        SatelliteSelection selection;
        TimeMode timeMode;
        Visibility visibility;
        const char* outputRow;
        const char* timeRow;
    } cases[] = {
        {RunMode::AnalyticalSolution, kOne, kOff, D::Screen, kNorth, S::All, T::RealTime, V::LineOfSight,
         " Current Output Mode = Analytical Solution     All Sat.      ",
         " Current Time Mode   = Real     Visibility =   LOS           "},
        {RunMode::BatchMode, kOne, kOff, D::Screen, kNorth, S::UserDefined, T::DeltaTime, V::Optical,
         " Current Output Mode = Batch Mode              User Def.     ",
         " Current Time Mode   = Delta    Visibility =   Optical       "},
        {RunMode::TabularOutput, kOne, kOff, D::File, kNorth, S::All, T::RealTime, V::AmateurRadio,
         " Current Output Mode = Tabular Output File     : Single      ",
         " Current Time Mode   = Real     Visibility =   HAM           "},
        {RunMode::TabularOutput, kOne, kOff, D::Screen, kNorth, S::All, T::RealTime, V::LineOfSight,
         " Current Output Mode = Tabular Output Screen   : Single      ",
         " Current Time Mode   = Real     Visibility =   LOS           "},
        {RunMode::StarBackground, kOne, kOff, D::Screen, LookDirection::South, S::All, T::RealTime, V::LineOfSight,
         " Current Output Mode = Star Background         : South       ",
         " Current Time Mode   = Real     Visibility =   LOS           "},
        {RunMode::OrthographicView, kOne, kOff, D::Screen, kNorth, S::All, T::RealTime, V::LineOfSight,
         " Current Output Mode = Orthographic View       : Single      ",
         " Current Time Mode   = Real     Visibility =   LOS           "},
        {RunMode::None, kMulti, MultiTrackDisplay::GroundTracks, D::Screen, kNorth, S::All, T::RealTime,
         V::LineOfSight, " Current Output Mode = Ground Track            : Multi       ",
         " Current Time Mode   = Real     Visibility =   LOS           "},
        {RunMode::None, kMulti, MultiTrackDisplay::TabularOutput, D::Screen, kNorth, S::All, T::RealTime,
         V::LineOfSight, " Current Output Mode = Tabular Output          : Multi       ",
         " Current Time Mode   = Real     Visibility =   LOS           "},
    };
    // The cases show what fills the slot after the mode name. Tabular output shows the table
    // destination and the star background shows the look direction. Other modes show Single, or
    // Multi from the satellite set. With RunMode::None under a multiple set, the multi-track
    // display names the mode. Analytical and batch modes show the satellite selection instead.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputRow);
        Settings s;
        // Comma expressions set several fields per line; each case changes only the fields that
        // pick the two status rows.
        s.run.mode = c.mode, s.satelliteSet = c.set, s.run.multiTrack = c.display;
        s.run.tableDestination = c.destination, s.run.sky.lookDirection = c.look, s.run.satelliteSelection = c.selection;
        s.run.timeMode = c.timeMode, s.visibility = c.visibility;
        drawMainScreen(ui_, s, "");
        // Both rows are read as 61 characters from column 11.
        EXPECT_EQ(screen().textAt(21, 11, 61), c.outputRow);
        EXPECT_EQ(screen().textAt(22, 11, 61), c.timeRow);
    }
}

// Monochrome: no shade, no shadows, black on grey with the values in yellow.
TEST_F(ScreenBoxesTest, MonochromeMainScreenHasNoShadeOrShadow) {
    Settings s;
    s.monochrome = true;
    drawMainScreen(ui_, s, "");
    EXPECT_EQ(screen().dump(), readFixture("main_screen_monochrome.txt"));
}

// A console outside the fixture, switched to graphics through a stub device whose enterMode always
// reports the VGA graphics mode.
TEST(ScreenBoxesStopTest, BoxesOutsideTextModeStopTheProgram) {
    Console console;
    class Graphics : public GraphicsDevice {
    public:
        bool enterMode(VideoMode, VideoConfig& config) override {
            config.mode = VideoMode::vgaGraphics;
            return true;
        }
        void leaveMode() override {}
        void present(Frontend&) override {}
        void writeText(int, int, std::string_view, int, int) override {}
        void clear(int) override {}
    };
    Graphics graphics;
    console.reset();
    console.setGraphicsDevice(&graphics);
    ASSERT_TRUE(console.setVideoMode(VideoMode::vgaGraphics));
    // saveArea must throw ProgramStop; reaching the next line records a failure instead.
    try {
        saveArea(console, 1, 1, 2, 2);
        ADD_FAILURE() << "a box was saved in graphics mode";
    } catch (const ProgramStop& stop) {
        // The stop carries the message line and exit status 0.
        EXPECT_EQ(stop.line(), "BOX: not in text mode\n");
        EXPECT_EQ(stop.status(), 0);
    }
    // The stub is declared after the console, so it is destroyed first. The console is set back to
    // text mode and its device pointer cleared while the stub still exists.
    console.setVideoMode(VideoMode::colourText);
    console.setGraphicsDevice(nullptr);
    console.reset();
}

}  // namespace
}  // namespace quelvor
