#pragma once
#include <functional>
#include <string_view>

#include "foundation/defaults_file.h"
#include "foundation/settings.h"
#include "platform/console.h"

namespace quelvor {

// The options of the first command-line argument.
struct StartOptions {
    bool monochrome = false;  // "/M..." (any case)
    bool forceEga = false;    // "/E..."
};

// Only the first two characters count, in any case: "/M" monochrome, "/E" EGA;
// anything else is ignored.
StartOptions parseStartArgument(std::string_view firstArgument);

// The later parts start-up hands over to; app/ wires them. Empty hooks are skipped.
struct StartupHooks {
    DefaultsHooks defaults;
    // The title screen with its "READING DATA" box, drawn in yellow on blue.
    std::function<void()> showTitleScreen;
    // The coastline loader; it reports a missing or damaged file itself.
    std::function<void()> loadWorldMap;
    // The main menu; returns when the user has confirmed Quit.
    std::function<void(Settings&)> mainMenu;
};

// What start-up keeps to give back at the end.
struct StartupState {
    int savedTextColor = 7;
    long savedBackground = 0;
};

// Start-up: text mode, title screen with the blinking "READING DATA" box, world map,
// defaults file (an unknown printer type in it reads as the first one) and cursor, in that order.
void startProgram(Console& console, Settings& settings, const StartOptions& options, const StartupHooks& hooks,
                   StartupState& state);

// The main menu, then the defaults comparison and save prompt, until the quit is
// confirmed (a missing defaults file sends the user back to the menu once it is made).
void runUntilQuit(Settings& settings, const StartupHooks& hooks);

// Shutdown: cursor, colours and video mode back as they were, then stopProgram with the
// farewell line " Thank you for using QUELVOR." (exit status 0).
[[noreturn]] void shutdownProgram(Console& console, const StartupState& state);

}  // namespace quelvor
