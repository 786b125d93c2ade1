/*
 * Runs the program's life in three calls. startProgram sets up text mode and colours, shows the
 * title, loads the map and reads the defaults file. runUntilQuit repeats the main menu until the
 * defaults check lets it quit. shutdownProgram restores the console state that startProgram saved
 * in StartupState, then stops the program.
 */
#include "foundation/startup.h"

#include <cctype>

#include "foundation/stop_program.h"
#include "platform/console.h"

namespace quelvor {

StartOptions parseStartArgument(std::string_view firstArgument) {
    StartOptions options;
    // A shorter argument, or one not starting with '/', gives the default options; "/mono" and
    // "/M" both set monochrome.
    if (firstArgument.size() < 2 || firstArgument[0] != '/') return options;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(firstArgument[1])));
    if (c == 'M') options.monochrome = true;
    if (c == 'E') options.forceEga = true;
    return options;
}

void startProgram(Console& con, Settings& settings, const StartOptions& options, const StartupHooks& hooks,
                   StartupState& state) {
    settings.twilightAngle = -12.0;
    con.clearScreen();
    con.setTextRows(25);
    settings.forceEga = options.forceEga;
    // These are saved before any mode or colour change, so that shutdownProgram can put them back.
    state.savedTextColor = con.textColor();
    state.savedBackground = con.backgroundColor();
    if (options.monochrome) {
        // With monochrome the adapter is set to EGA without asking the console; otherwise it comes
        // from the video configuration after a mode has been set.
        settings.videoAdapter = VideoAdapter::Ega;
        con.setVideoMode(VideoMode::monoText);
        settings.monochrome = true;
    } else {
        // Colour text is tried first, then monochrome text; when neither can be set, the start-up
        // mode is used.
        if (!con.setVideoMode(VideoMode::colourText) && !con.setVideoMode(VideoMode::monoText)) {
            con.setVideoMode(VideoMode::startUp);
        }
        settings.videoAdapter = con.videoConfig().adapter;
    }
    con.setBackgroundColor(1);
    con.setTextColor(14);
    con.clearScreen();
    if (hooks.showTitleScreen) hooks.showTitleScreen();
    con.present();

    if (hooks.loadWorldMap) hooks.loadWorldMap();
    // Its result is ignored: a missing defaults file that cannot be written still lets start-up go
    // on.
    readDefaults(settings, hooks.defaults);
    con.setCursorShape(1, 7);
    con.displayCursor(true);
}

void runUntilQuit(Settings& settings, const StartupHooks& hooks) {
    do {
        if (hooks.mainMenu) hooks.mainMenu(settings);
    } while (saveDefaultsOnQuit(settings, hooks.defaults) != QuitStep::Quit);
}

void shutdownProgram(Console& con, const StartupState& state) {
    con.setCursorShape(1, 7);
    con.displayCursor(true);
    con.setTextColor(state.savedTextColor);
    con.setBackgroundColor(state.savedBackground);
    con.clearScreen();
    con.setVideoMode(VideoMode::startUp);
    stopProgram(con, " Thank you for using QUELVOR.");
}

}  // namespace quelvor
