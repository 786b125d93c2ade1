#include "textui/screen_boxes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/stop_program.h"
#include "platform/headless.h"

namespace quelvor {
namespace {

class ScreenBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        console().setFrontend(std::make_unique<HeadlessFrontend>());
        console().reset();
        console().setVideoMode(VideoMode::colourText);
        // A screen where every cell differs, so misplaced writes show.
        for (int r = 1; r <= kScreenRows; ++r) {
            for (int c = 1; c <= kScreenColumns; ++c) {
                console().writeCell(r, c, Cell{static_cast<uint8_t>('A' + (r * 7 + c) % 26), static_cast<uint8_t>(r + c)});
            }
        }
        before_ = console().screen();
    }
    const TextScreen& screen() { return console().screen(); }
    TextScreen before_;
};

TEST_F(ScreenBoxesTest, SetAttributesUsesTheAttributeFormulaAndKeepsCharacters) {
    struct Case { int text, background; uint8_t attr; } cases[] = {{30, 1, 0x9E}, {14, 1, 0x1E}, {7, 9, 0x17}, {23, 4, 0xC7}, {0, 7, 0x70}};
    for (const auto& c : cases) {
        console().setTextColor(c.text);
        console().setBackgroundColor(c.background);
        setAttributes(3, 4, 5, 9);
        for (int r = 3; r <= 5; ++r) {
            for (int col = 4; col <= 9; ++col) {
                EXPECT_EQ(screen().at(r, col).attr, c.attr);
                EXPECT_EQ(screen().at(r, col).ch, before_.at(r, col).ch);
            }
        }
        EXPECT_EQ(screen().at(6, 4), before_.at(6, 4));
        EXPECT_EQ(screen().at(3, 10), before_.at(3, 10));
    }
}

TEST_F(ScreenBoxesTest, SaveAndRestoreGiveBackExactlyTheArea) {
    SavedAreaPtr one = saveArea(7, 9, 7, 9);
    ASSERT_TRUE(one);
    console().writeCell(7, 9, Cell{'x', 0x4F});
    console().writeCell(7, 10, Cell{'y', 0x4F});
    EXPECT_EQ(restoreAndFree(one), 1);
    EXPECT_FALSE(one);
    EXPECT_EQ(screen().at(7, 9), before_.at(7, 9));
    EXPECT_EQ(screen().at(7, 10), (Cell{'y', 0x4F}));  // outside the area: untouched

    SavedAreaPtr box = saveArea(10, 20, 14, 60);
    EXPECT_EQ(box->top, 10);
    EXPECT_EQ(box->right, 60);
    console().setTextColor(15);
    console().setBackgroundColor(4);
    clearArea(1, 1, 25, 80);
    EXPECT_EQ(restoreArea(*box), 5);
    EXPECT_EQ(restoreArea(*box), 5);  // may be restored again until freed
    for (int r = 10; r <= 14; ++r) {
        for (int c = 20; c <= 60; ++c) EXPECT_EQ(screen().at(r, c), before_.at(r, c));
    }
    EXPECT_EQ(screen().at(9, 20), (Cell{' ', 0x4F}));
    SavedAreaPtr none;
    EXPECT_EQ(restoreAndFree(none), 0);
}

TEST_F(ScreenBoxesTest, AreasReachingOffTheScreenKeepToIt) {
    SavedAreaPtr edge = saveArea(23, 75, 27, 85);
    EXPECT_EQ(edge->bottom, 25);
    EXPECT_EQ(edge->right, 80);
    fillChars(20, 70, 30, 90, '#');
    EXPECT_EQ(screen().at(25, 80).ch, '#');
    EXPECT_EQ(restoreAndFree(edge), 3);
    EXPECT_EQ(screen().at(25, 80), before_.at(25, 80));
    SavedAreaPtr off = saveArea(30, 90, 40, 100);
    EXPECT_EQ(restoreAndFree(off), 0);
    SavedAreaPtr inverted = saveArea(10, 10, 5, 5);
    EXPECT_EQ(restoreAndFree(inverted), 0);
}

TEST_F(ScreenBoxesTest, BorderStyles) {
    struct Case { int style; uint8_t h, v, tl, tr, bl, br; } cases[] = {
        {1, 196, 179, 218, 191, 192, 217}, {2, 205, 186, 201, 187, 200, 188}, {0, ' ', ' ', ' ', ' ', ' ', ' '}, {7, ' ', ' ', ' ', ' ', ' ', ' '},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        console().setTextColor(7);
        console().setBackgroundColor(0);
        fillChars(1, 1, 25, 80, '.');
        drawBorder(5, 10, 9, 20, c.style);
        EXPECT_EQ(screen().at(5, 10).ch, c.tl);
        EXPECT_EQ(screen().at(5, 20).ch, c.tr);
        EXPECT_EQ(screen().at(9, 10).ch, c.bl);
        EXPECT_EQ(screen().at(9, 20).ch, c.br);
        EXPECT_EQ(screen().at(5, 15).ch, c.h);
        EXPECT_EQ(screen().at(9, 11).ch, c.h);
        EXPECT_EQ(screen().at(6, 10).ch, c.v);
        EXPECT_EQ(screen().at(8, 20).ch, c.v);
        EXPECT_EQ(screen().at(7, 15).ch, '.');  // inside untouched
        EXPECT_EQ(screen().at(4, 10).ch, '.');
        EXPECT_EQ(screen().at(7, 21).ch, '.');
        EXPECT_EQ(screen().at(5, 10).attr, before_.at(5, 10).attr);  // characters only
    }
}

TEST_F(ScreenBoxesTest, ClearAreaTakesTheCurrentColours) {
    console().setTextColor(14);
    console().setBackgroundColor(1);
    clearArea(2, 3, 4, 80);
    EXPECT_EQ(screen().at(2, 3), (Cell{' ', 0x1E}));
    EXPECT_EQ(screen().at(4, 80), (Cell{' ', 0x1E}));
    EXPECT_EQ(screen().at(2, 2), before_.at(2, 2));
    EXPECT_EQ(screen().at(5, 3), before_.at(5, 3));
    EXPECT_EQ(screen().at(1, 1), before_.at(1, 1));  // the last cell did not scroll the screen
}

TEST_F(ScreenBoxesTest, FramedScreenCoversRowsOneToTwentyFiveAndColumnsOneToSeventyNine) {
    console().setTextColor(14);
    console().setBackgroundColor(1);
    drawFramedScreen(2, 2, 25, 80);
    EXPECT_EQ(screen().at(1, 1).ch, 201);
    EXPECT_EQ(screen().at(1, 40).ch, 205);
    EXPECT_EQ(screen().at(1, 79).ch, 187);
    EXPECT_EQ(screen().at(25, 1).ch, 200);
    EXPECT_EQ(screen().at(25, 79).ch, 188);
    EXPECT_EQ(screen().at(2, 1).ch, 186);
    EXPECT_EQ(screen().at(24, 79).ch, 186);
    EXPECT_EQ(screen().at(13, 40), (Cell{' ', 0x1E}));
    EXPECT_EQ(screen().at(1, 80), before_.at(1, 80));
    EXPECT_EQ(screen().at(25, 80), before_.at(25, 80));
}

TEST_F(ScreenBoxesTest, MainScreenLayoutAndStatusValues) {
    Settings s;
    s.stationLongitude = -86.5967;
    s.stationLongitudeEast = 273.4033;
    std::memcpy(s.satelliteName, "NOAA 10     ", 13);
    drawMainScreen(s, "NOAA 10     ");
    struct Expect { int row, col; const char* text; } texts[] = {
        {16, 30, "\xB4 CURRENT STATUS BOX \xC3"},
        {10, 30, "\xB4 M A I N    M E N U \xC3"},
        {17, 12, "Tracking Station = Huntsville,AL"},
        {17, 52, "Twilight = -12\xF8"},
        {18, 12, "Latitude (deg)   = 34.7317      Longitude  (deg) =-86.5967"},
        {19, 12, "Altitude (m)     =  228.6       UTC Offset (hrs) = -5"},
        {20, 12, "Current Satellite   = NOAA 10       File: NASA819.TXT"},
        {21, 12, "Current Output Mode = Ground Track            : Single "},
        {22, 12, "Current Time Mode   = Real     Visibility =   LOS    "},
        {6, 34, "Version 2.80"},
    };
    for (const auto& e : texts) {
        EXPECT_EQ(screen().textAt(e.row, e.col, static_cast<int>(std::strlen(e.text))), e.text) << e.row << "," << e.col;
    }
    EXPECT_EQ(screen().at(16, 10).ch, 218);
    EXPECT_EQ(screen().at(23, 72).ch, 217);
    EXPECT_EQ(screen().at(1, 24).ch, 218);
    EXPECT_EQ(screen().at(7, 56).ch, 217);
    EXPECT_EQ(screen().at(12, 69).ch, 217);
    EXPECT_EQ(screen().at(13, 2).ch, 176);
    EXPECT_EQ(screen().at(25, 80).ch, 217);
    EXPECT_EQ(screen().at(17, 31).attr, 0x1E);  // values in yellow
    EXPECT_EQ(screen().at(17, 12).attr, 0x12);  // labels in the body colour
    EXPECT_EQ(screen().at(3, 27).attr, 0x1C);   // logo letters in light red
    EXPECT_EQ(screen().at(24, 12).attr, 0x08);  // shadow under the status box
    EXPECT_EQ(screen().at(17, 73).attr, 0x08);
}

TEST_F(ScreenBoxesTest, StatusModeTexts) {
    using D = OutputDestination;
    using S = SatelliteSelection;
    using T = TimeMode;
    using V = Visibility;
    constexpr SatelliteSet kOne = SatelliteSet::Single, kMulti = SatelliteSet::Multi;
    constexpr MultiTrackDisplay kOff = MultiTrackDisplay::Off;
    constexpr LookDirection kNorth = LookDirection::North;
    struct Case {
        RunMode mode_;
        SatelliteSet set;
        MultiTrackDisplay display;
        OutputDestination destination;
        LookDirection look;
        SatelliteSelection selection;
        TimeMode timeMode;
        Visibility visibility;
        const char* mode;
        const char* detail;
        const char* time;
        const char* vis;
    } cases[] = {
        {RunMode::AnalyticalSolution, kOne, kOff, D::Screen, kNorth, S::All, T::RealTime, V::LineOfSight,
         "Analytical Solution   ", "All Sat. ", "Real ", "LOS    "},
        {RunMode::BatchMode, kOne, kOff, D::Screen, kNorth, S::UserDefined, T::DeltaTime, V::Optical,
         "Batch Mode            ", "User Def.", "Delta", "Optical"},
        {RunMode::TabularOutput, kOne, kOff, D::File, kNorth, S::All, T::RealTime, V::AmateurRadio,
         "Tabular Output File  ", ": Single ", "Real ", "HAM    "},
        {RunMode::TabularOutput, kOne, kOff, D::Screen, kNorth, S::All, T::RealTime, V::LineOfSight,
         "Tabular Output Screen", ": Single ", "Real ", "LOS    "},
        {RunMode::StarBackground, kOne, kOff, D::Screen, LookDirection::South, S::All, T::RealTime, V::LineOfSight,
         "Star Background       ", ": South  ", "Real ", "LOS    "},
        {RunMode::OrthographicView, kOne, kOff, D::Screen, kNorth, S::All, T::RealTime, V::LineOfSight,
         "Orthographic View     ", ": Single ", "Real ", "LOS    "},
        {RunMode::None, kMulti, MultiTrackDisplay::GroundTracks, D::Screen, kNorth, S::All, T::RealTime,
         V::LineOfSight, "Ground Track          ", ": Multi ", "Real ", "LOS    "},
        {RunMode::None, kMulti, MultiTrackDisplay::TabularOutput, D::Screen, kNorth, S::All, T::RealTime,
         V::LineOfSight, "Tabular Output", ": Multi ", "Real ", "LOS    "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Settings s;
        s.run.mode = c.mode_, s.satelliteSet = c.set, s.run.multiTrack = c.display;
        s.run.tableDestination = c.destination, s.run.sky.lookDirection = c.look, s.run.satelliteSelection = c.selection;
        s.run.timeMode = c.timeMode, s.visibility = c.visibility;
        drawMainScreen(s, "");
        EXPECT_EQ(screen().textAt(21, 34, static_cast<int>(std::strlen(c.mode))), c.mode);
        EXPECT_EQ(screen().textAt(21, 58, static_cast<int>(std::strlen(c.detail))), c.detail);
        EXPECT_EQ(screen().textAt(22, 34, 5), c.time);
        EXPECT_EQ(screen().textAt(22, 58, 7), c.vis);
    }
}

TEST_F(ScreenBoxesTest, MonochromeMainScreenHasNoShadeOrShadow) {
    Settings s;
    s.monochrome = true;
    drawMainScreen(s, "");
    EXPECT_EQ(screen().at(13, 2), (Cell{' ', 0x70}));
    EXPECT_EQ(screen().at(24, 12).attr, 0x70);
    EXPECT_EQ(screen().at(17, 31).attr, 0x7E);
    EXPECT_EQ(screen().at(17, 12).attr, 0x70);
}

TEST(ScreenBoxesStopTest, BoxesOutsideTextModeStopTheProgram) {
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
    console().reset();
    console().setGraphicsDevice(&graphics);
    ASSERT_TRUE(console().setVideoMode(VideoMode::vgaGraphics));
    try {
        saveArea(1, 1, 2, 2);
        ADD_FAILURE() << "a box was saved in graphics mode";
    } catch (const ProgramStop& stop) {
        EXPECT_EQ(stop.line(), "BOX: not in text mode\n");
        EXPECT_EQ(stop.status(), 0);
    }
    console().setVideoMode(VideoMode::colourText);
    console().setGraphicsDevice(nullptr);
    console().reset();
}

}  // namespace
}  // namespace quelvor
