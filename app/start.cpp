/*
 * Starts the interactive program. It gives the console a terminal front end, or a headless one fed
 * by a key script, and wires the start-up and main-menu hooks to one Program object. It then runs
 * start-up, the menu loop and shutdown in that order. The hooks capture parts of Program by
 * reference, so Program lives for the whole run. A ProgramStop thrown during the run first gives
 * the console back, cleared or restored as the stop asks, and then leaves runInteractive.
 */
#include "app/start.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <iterator>

#include "app/main_menu_wiring.h"
#include "app/screen_printer.h"
#include "foundation/startup.h"
#include "foundation/stop_program.h"
#include "graphics/graphics_device.h"
#include "graphics/world_map.h"
#include "orbit/element_set.h"
#include "orbit/sun_moon_planets.h"
#include "orbit/time_calendar.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/data_path.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/vector_font.h"
#include "textui/menus.h"
#include "textui/save_prompt.h"
#include "textui/title_screen.h"

namespace quelvor {

namespace {

// Shown in the --help footer after the /MONO and /EGA line; its exit status 3 is the one the
// starvation handler in useHeadless throws.
constexpr const char* kHeadlessHelp =
    "Without a terminal (or with --headless) the program runs headless: it reads its keys from the "
    "--keys script, or from standard input when --keys is not given, and writes every screen it shows "
    "to the --screens file. A key script is plain text typed as it stands, with special keys in angle "
    "brackets: <Enter> <Esc> <Tab> <Backspace> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> "
    "<Ins> <Del> <Ctrl+Left> <Ctrl+Right> <Ctrl+End> <F1>..<F12>, <lt> for '<', <0x4800> for any key "
    "code, <mouse DX DY>, <click left>, <click right>, and <idle N> (the next N keyboard polls of a "
    "running display find no key). When the script runs out while the program waits for a key, it "
    "stops with exit status 3. Example (start, then Quit and Yes): quelvor --headless --keys 'q<Enter><Enter>'";

// Fills each hook with a closure over part of program; all capture by reference, so program must
// outlive hooks.
void wireHooks(StartupHooks& hooks, Program& program) {
    DefaultsHooks& d = hooks.defaults;
    hooks.showTitleScreen = [&console = program.console] { drawTitleScreen(console); };
    d.askToSave = [&console = program.console](const Settings& inFile, const DefaultsFileCodes& inFileCodes, const Settings& current,
                             const DefaultsFileCodes& currentCodes) {
        return askToSaveDefaults(console, inFile, inFileCodes, current, currentCodes);
    };
    d.showSaveResult = [&console = program.console](bool saved) { showDefaultsSaved(console, saved); };
    d.showMessage = [&ui = program.ui](int number) { showMessage(ui, static_cast<uint8_t>(number)); };
    // The calendar-error reporter is made once, when the hooks are wired, and every satellite
    // search reuses it.
    d.findSatellite = [report = calendarErrorOnScreen(program.console)](std::string_view fileName,
                                                                         std::string_view searchText) {
        return findSatelliteName(fileName, searchText, report);
    };
    // setStationGeometry, like the main menu's stationGeometry, stays unset: every run works out
    // its station's geometry from the settings when it starts (stationFromSettings).
    // Read into the program's one vector font, which the sky view selects later.
    d.registerFont = [&program](const std::string& name) {
        // A damaged font file and any value outside the three cases both end as Failed, because
        // the Damaged case only breaks out of the switch.
        switch (registerVectorFont(findDataFile(name), program.vectorFont)) {
            case VectorFontRead::Read: return FontRegistration::Registered;
            case VectorFontRead::Missing: return FontRegistration::Missing;
            case VectorFontRead::Damaged: break;
        }
        return FontRegistration::Failed;
    };
    hooks.loadWorldMap = [&program] {
        loadWorldMap(findDataFile("EARTH.DAT"),
                     [&program](int number) { showMessage(program.ui, static_cast<uint8_t>(number)); },
                     program.worldMap);
    };
    wireMainMenu(hooks, program);
}

// Builds the headless front end completely before handing it over: on a bad script or an
// unwritable screens file it returns false with error set, and the console is left without it.
bool useHeadless(Console& console, const InteractiveOptions& options, std::string& error) {
    auto frontend = std::make_unique<HeadlessFrontend>();
    std::string script = options.keys;
    // Without --keys, standard input is read to its end here as the whole script, before any
    // screen is shown.
    if (!options.keysGiven) script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (!frontend->addScript(script, error)) return false;
    if (!options.screensPath.empty() && !frontend->openFrameLog(options.screensPath)) {
        error = "cannot write the screens file " + options.screensPath;
        return false;
    }
    // When a wait finds no key left, this throw ends the run; runInteractive catches it, restores
    // the terminal and passes it on with status 3.
    frontend->setOnStarved([] {
        throw ProgramStop("quelvor: the key script ran out while the program waited for a key\n", 3,
                          ProgramStop::Stream::standardError, ProgramStop::Screen::restored);
    });
    console.setFrontend(std::move(frontend));
    return true;
}

}  // namespace

void addInteractiveOptions(CLI::App& app, InteractiveOptions& options) {
    app.add_flag("--headless", options.headless, "Run without a terminal (see below)");
    // Marks that --keys was given at all, so that an empty script given on the command line is
    // still used instead of standard input.
    app.add_option("--keys", options.keys, "Key script for a headless run")->each([&options](const std::string&) {
        options.keysGiven = true;
    });
    app.add_option("--screens", options.screensPath, "File that receives every screen of a headless run");
    app.add_option("--graphics", options.graphics,
                   "How the map is shown in the terminal: kitty, sixel, blocks (its text as text, the drawing in "
                   "Unicode quadrant blocks) or auto "
                   "(ask the terminal; the default, also set by the environment variable QUELVOR_GRAPHICS)")
        ->check(CLI::IsMember({"auto", "kitty", "sixel", "blocks"}));
    app.add_option("--printer", options.printer,
                   "Where P on a graphics screen sends the printer dump: a device file (/dev/usb/lp0), lp:QUEUE "
                   "(the print spooler, as raw data), a directory (its next free PRINT000.PRN..PRINT999.PRN) or "
                   "a file; default the environment variable QUELVOR_PRINTER, else the numbered files of the "
                   "current directory");
    app.footer(std::string("Interactive start: quelvor [/MONO | /EGA] (only the first two characters count, in any "
                           "case): /MONO monochrome text, /EGA EGA graphics for the map displays.\n\n") +
               kHeadlessHelp);
}

int runInteractive(const InteractiveOptions& options) {
    Program program;
    Console& console = program.console;
    bool headless = options.headless;
    // With no terminal available, the run becomes headless even without --headless.
    if (!headless) {
        if (auto terminal = TerminalFrontend::open()) {
            // The reference is taken before the move, because terminal is empty after it and the
            // console then owns the front end.
            TerminalFrontend& tty = *terminal;
            console.setFrontend(std::move(terminal));
            tty.choosePictureWay(options.graphics, std::getenv("QUELVOR_GRAPHICS"), console);
        } else {
            headless = true;
        }
    }
    if (headless) {
        std::string error;
        if (!useHeadless(console, options, error)) {
            std::cerr << "quelvor: " << error << '\n';
            // A bad key script or screens file ends here with status 2, before any start-up work.
            return 2;
        }
    }
    try {
        Settings settings;
        program.printerDestination = chosenPrinterDestination(options.printer, std::getenv(kPrinterVariable));
        // Set before start-up, so clock reads during start-up are already reported to the console.
        program.clock.setOnRead([&console] { console.noteClockRead(); });
        StartupHooks hooks;
        wireHooks(hooks, program);
        StartupState state;
        // Start-up, the menu loop and shutdown share settings and state and must run in this
        // order.
        startProgram(console, settings, parseStartArgument(options.firstArgument), hooks, state);
        runUntilQuit(settings, hooks);
        shutdownProgram(console, state);
    } catch (const ProgramStop& stop) {
        // The console is given back before the stop is rethrown, so whatever the caller prints
        // next reaches a restored terminal.
        if (stop.screen() == ProgramStop::Screen::cleared) {
            console.shutdownCleared();
        } else {
            console.shutdown();
        }
        throw;
    }
}

}  // namespace quelvor
