#include "foundation/startup.h"

#include <cctype>
#include <string>

#include "foundation/stop_program.h"
#include "platform/console.h"

namespace quelvor {

namespace {

// A double-line row: left corner, fill, right corner, with optional joints.
std::string boxRow(int width, char left, char fill, char right) {
    std::string s(static_cast<size_t>(width), fill);
    s.front() = left;
    s.back() = right;
    return s;
}

}  // namespace

const char* const kLogoLines[4] = {
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF",
    " \xDB\xDF\xDB \xDB \xDB \xDB\xDF\xDF \xDB   \xDB \xDB \xDB\xDF\xDB \xDB\xDF\xDC ",
    " \xDB \xDB \xDB \xDB \xDB\xDF  \xDB   \xDB \xDB \xDB \xDB \xDB\xDF\xDC ",
    " \xDF\xDF\xDC \xDF\xDF\xDF \xDF\xDF\xDF \xDF\xDF\xDF  \xDF  \xDF\xDF\xDF \xDF \xDF ",
};

StartOptions parseStartArgument(std::string_view firstArgument) {
    StartOptions options;
    if (firstArgument.size() < 2 || firstArgument[0] != '/') return options;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(firstArgument[1])));
    if (c == 'M') options.monochrome = 1;
    if (c == 'E') options.egaOption = 1;
    return options;
}

void drawTitleScreen(const DefaultsHooks& hooks) {
    Console& con = console();
    con.displayCursor(false);
    if (hooks.drawFramedScreen) hooks.drawFramedScreen(2, 2, 25, 80);

    // Logo box: a 35-column upper panel (rows 3 to 10) over a 27-column lower one
    // (rows 10 to 16) whose joints sit on row 10.
    console().writeTextAt(3, 22, boxRow(35, '\xC9', '\xCD', '\xBB'));
    std::string inner = boxRow(35, '\xBA', ' ', '\xBA');
    for (int row = 4; row <= 9; ++row) console().writeTextAt(row, 22, inner);
    std::string joint = boxRow(35, '\xC8', '\xCD', '\xBC');
    joint[4] = '\xCB';
    joint[30] = '\xCB';
    console().writeTextAt(10, 22, joint);
    std::string lower = boxRow(27, '\xBA', ' ', '\xBA');
    for (int row = 11; row <= 15; ++row) console().writeTextAt(row, 26, lower);
    console().writeTextAt(16, 26, boxRow(27, '\xC8', '\xCD', '\xBC'));
    for (int i = 0; i < 4; ++i) console().writeTextAt(4 + i, 25, kLogoLines[i]);
    console().writeTextAt(9, 33, "Version 2.80");

    console().writeTextAt(17, 26, boxRow(27, '\xC9', '\xCD', '\xBB'));
    std::string readingInner = boxRow(27, '\xBA', ' ', '\xBA');
    for (int row = 18; row <= 20; ++row) console().writeTextAt(row, 26, readingInner);
    console().writeTextAt(21, 26, boxRow(27, '\xC8', '\xCD', '\xBC'));
    con.setTextColor(30);
    console().writeTextAt(19, 33, "READING DATA");
    con.setTextColor(7);
}

void startProgram(Settings& settings, const StartOptions& options, const StartupHooks& hooks,
                   StartupState& state) {
    Console& con = console();
    settings.twilightAngle = -12.0;
    con.clearScreen();
    con.setTextRows(25);
    settings.egaOption = options.egaOption;
    state.savedTextColor = con.textColor();
    state.savedBackground = con.backgroundColor();
    if (options.monochrome == 1) {
        settings.videoAdapter = 4;
        con.setVideoMode(VideoMode::monoText);
        settings.monochrome = 1;
    } else {
        if (!con.setVideoMode(VideoMode::colourText) && !con.setVideoMode(VideoMode::monoText)) {
            con.setVideoMode(VideoMode::startUp);
        }
        settings.videoAdapter = con.videoConfig().adapter;
    }
    con.setBackgroundColor(1);
    con.setTextColor(14);
    con.clearScreen();
    drawTitleScreen(hooks.defaults);
    con.present();

    if (hooks.loadWorldMap) hooks.loadWorldMap();
    readDefaults(settings, hooks.defaults);
    if (settings.printerType < 1 || settings.printerType > 6) settings.printerType = 1;
    con.setCursorShape(1, 7);
    con.displayCursor(true);
}

void runUntilQuit(Settings& settings, const StartupHooks& hooks) {
    do {
        if (hooks.mainMenu) hooks.mainMenu(settings);
    } while (saveDefaultsOnQuit(settings, hooks.defaults) != 0);
}

void shutdownProgram(const StartupState& state) {
    Console& con = console();
    con.setCursorShape(1, 7);
    con.displayCursor(true);
    con.setTextColor(state.savedTextColor);
    con.setBackgroundColor(state.savedBackground);
    con.clearScreen();
    con.setVideoMode(VideoMode::startUp);
    stopProgram(" Thank you for using QUELVOR.");
}

}  // namespace quelvor
