/*
 * Tests program start-up and shutdown. This covers turning the single start argument into
 * monochrome and EGA options, the order and effects of startProgram on the console and settings,
 * the quit loop, and the ProgramStop exceptions. Each exception carries the last line, exit
 * status, stream and screen handling back to main. The fixture points the defaults directory at a
 * fresh test directory and replaces the map, font, geometry and title hooks with recorders, so
 * each test can check which steps ran and in what order. The title hook still draws on the
 * fixture's console.
 */
#include "foundation/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/stop_program.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "tests/test_support.h"
#include "textui/title_screen.h"

namespace fs = std::filesystem;

namespace quelvor {
namespace {

TEST(StartArgumentTest, FirstTwoCharactersInAnyCase) {
    // Only a leading slash and the next letter decide the options: M selects monochrome, E selects
    // EGA, and the rest of the argument is ignored. So "/ega/mono" sets EGA alone, and "-mono",
    // "MONO" or "/VGA" set nothing.
    struct Case {
        const char* argument;
        bool monochrome, ega;
    } cases[] = {
        {"", false, false},       {"/MONO", true, false}, {"/mono", true, false},     {"/m", true, false},
        {"/Mxyz", true, false},   {"/EGA", false, true},  {"/e", false, true},        {"/ega/mono", false, true},
        {"MONO", false, false},   {"/", false, false},    {"-mono", false, false},    {"/VGA", false, false},
    };
    for (const auto& c : cases) {
        StartOptions o = parseStartArgument(c.argument);
        EXPECT_EQ(o.monochrome, c.monochrome) << c.argument;
        EXPECT_EQ(o.forceEga, c.ega) << c.argument;
    }
}

class StartProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::freshTestDirectory("quelvor-startup");
        hooks_.defaults.directory = dir_;
        hooks_.loadWorldMap = [this] { calls_.push_back("map"); };
        hooks_.defaults.registerFont = [this](const std::string&) {
            calls_.push_back("font");
            return FontRegistration::Registered;
        };
        hooks_.defaults.setStationGeometry = [this](double, double) { calls_.push_back("geometry"); };
        hooks_.showTitleScreen = [this] {
            calls_.push_back("title");
            drawTitleScreen(console_);
        };
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    Console console_;
    StartupHooks hooks_;
    std::vector<std::string> calls_;
};

TEST_F(StartProgramTest, ColourStartInOrder) {
    // A one-line defaults file with colour, printer type and visibility fields is placed in the
    // directory the hooks use for defaults.
    std::ofstream(dir_ / "QUELVOR.DEF") << "                   Color =  14 Printer Type =     9 Visibility =  1\n";
    // The colours set before the start must be kept in the state for shutdown to restore, while
    // the console itself ends the start with text colour 7.
    console_.setTextColor(3);
    console_.setBackgroundColor(5);
    Settings s;
    s.twilightAngle = -5.0;
    StartupState state;
    startProgram(console_, s, StartOptions{}, hooks_, state);
    // The title is drawn before the map, font and geometry steps, so it is on screen while they
    // run.
    EXPECT_EQ(calls_, (std::vector<std::string>{"title", "map", "font", "geometry"}));
    EXPECT_EQ(state.savedTextColor, 3);
    EXPECT_EQ(state.savedBackground, 5);
    EXPECT_EQ(s.twilightAngle, -12.0);
    EXPECT_FALSE(s.forceEga);
    EXPECT_FALSE(s.monochrome);
    EXPECT_EQ(s.videoAdapter, VideoAdapter::Vga);
    EXPECT_EQ(s.printerType, PrinterType::EpsonFxMx9Pin);  // 9 is no printer
    EXPECT_EQ(console_.videoMode(), VideoMode::colourText);
    EXPECT_TRUE(console_.cursorVisible());
    EXPECT_EQ(console_.cursorShape(), (CursorShape{1, 7}));
    EXPECT_EQ(console_.textColor(), 7);
    EXPECT_EQ(console_.screen().textAt(19, 33, 12), "READING DATA");
    EXPECT_EQ(console_.screen().attributeAt(19, 33), 0x9E);
    EXPECT_EQ(console_.screen().attributeAt(9, 33), 0x1E);
}

TEST_F(StartProgramTest, MonochromeForcesAdapterCodeFour) {
    Settings s;
    StartupState state;
    startProgram(console_, s, parseStartArgument("/MONO"), hooks_, state);
    EXPECT_TRUE(s.monochrome);
    EXPECT_EQ(s.videoAdapter, VideoAdapter::Ega);
    EXPECT_EQ(console_.videoMode(), VideoMode::monoText);
    EXPECT_EQ(console_.biosModeByte(), 7);
}

TEST_F(StartProgramTest, EgaOptionIsRecorded) {
    Settings s;
    StartupState state;
    startProgram(console_, s, parseStartArgument("/ega"), hooks_, state);
    EXPECT_TRUE(s.forceEga);
    EXPECT_FALSE(s.monochrome);
}

TEST_F(StartProgramTest, QuitLoopsBackToTheMenuOnlyWhenTheFileWasMade) {
    Settings s;
    StartupState state;
    startProgram(console_, s, StartOptions{}, hooks_, state);
    int menus = 0;
    // Removing QUELVOR.DEF during the first menu pass makes runUntilQuit show the menu once more.
    // The test checks for exactly two passes and for the file being present afterwards.
    hooks_.mainMenu = [&](Settings&) {
        ++menus;
        if (menus == 1) fs::remove(dir_ / "QUELVOR.DEF");
    };
    runUntilQuit(s, hooks_);
    EXPECT_EQ(menus, 2);
    EXPECT_TRUE(fs::exists(dir_ / "QUELVOR.DEF"));
}

TEST_F(StartProgramTest, ShutdownRestoresAndSaysGoodbye) {
    Settings s;
    StartupState state;
    // StartOptions{true, false} means monochrome without EGA, so the test can watch shutdown take
    // the console from monochrome mode back to its start-up mode.
    startProgram(console_, s, StartOptions{true, false}, hooks_, state);
    ASSERT_EQ(console_.videoMode(), VideoMode::monoText);
    try {
        // shutdownProgram does not return normally here. It throws ProgramStop, and the console
        // has already been restored by the time the catch block runs.
        shutdownProgram(console_, state);
        FAIL() << "shutdown came back";
    } catch (const ProgramStop& stop) {
        EXPECT_EQ(stop.line(), " Thank you for using QUELVOR.\r\n");
        EXPECT_EQ(stop.status(), 0);
        EXPECT_EQ(stop.stream(), ProgramStop::Stream::standardOutput);
        EXPECT_EQ(stop.screen(), ProgramStop::Screen::cleared);
    }
    // Unwound with the screen already given back as it was found.
    EXPECT_EQ(console_.videoMode(), VideoMode::startUp);
    EXPECT_EQ(console_.textColor(), 7);
    EXPECT_TRUE(console_.cursorVisible());
}

TEST(StopProgramTest, FatalStopsCarryTheirLineToMain) {
    Console console;
    struct Case {
        std::function<void()> stop;
        std::string line;
        ProgramStop::Screen screen;
    } cases[] = {
        {[&console] { stopProgram(console, "Can not open output file"); }, "Can not open output file\r\n", ProgramStop::Screen::cleared},
        {[&console] { stopProgram(console); }, "Stop - Program terminated.\r\n", ProgramStop::Screen::cleared},
        {[] { stopWithLine("BOX: not in text mode"); }, "BOX: not in text mode\n", ProgramStop::Screen::restored},
    };
    // stopProgram clears the screen and ends its line with CR LF, using a fixed message when it
    // gets no text. stopWithLine needs no console, ends with a bare LF and leaves the screen
    // restored. All three carry status 0 on standard output.
    for (const Case& c : cases) {
        try {
            c.stop();
            ADD_FAILURE() << "no stop for " << c.line;
        } catch (const ProgramStop& stop) {
            EXPECT_EQ(stop.line(), c.line);
            EXPECT_EQ(stop.status(), 0);
            EXPECT_EQ(stop.stream(), ProgramStop::Stream::standardOutput);
            EXPECT_EQ(stop.screen(), c.screen);
        }
    }
}

}  // namespace
}  // namespace quelvor
