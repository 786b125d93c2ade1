/*
 * Connects the text-mode main menu to the program. A MenuRecords holds the element file, the
 * candidate and loaded satellite, the current time and the run context, and menuHooks gives the
 * menu lambdas that act on those records. The start-up closure builds the records on its first
 * call, preloads the defaults file's satellite, and then runs the menu. Later calls reuse the same
 * records, so a loaded satellite survives leaving and re-entering the menu.
 */
#include "app/main_menu_wiring.h"

#include <functional>
#include <memory>
#include <string>

#include "app/multi_track_wiring.h"
#include "app/screen_printer.h"
#include "foundation/stop_program.h"
#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/time_calendar.h"
#include "platform/command_interpreter.h"
#include "platform/data_path.h"
#include "platform/console.h"
#include "platform/vector_font.h"
#include "orbit/star_file.h"
#include "runs/batch_mode.h"
#include "graphics/run_displays.h"
#include "runs/run_clock.h"
#include "runs/run_dispatcher.h"
#include "textui/main_menu.h"
#include "textui/menus.h"

namespace quelvor {

namespace {

// One line at the start of the next text row, scrolling inside the window as writing does.
void writeErrorLine(Console& c, std::string_view line) {
    c.setTextPosition(c.textRow() + 1, 1);
    c.writeText(line);
}

// The loaded satellite and everything a run works on.
struct MenuRecords {
    // Members are built in declaration order, so `now` exists before `run` takes it; placing `run`
    // above `now` would hand it an unconstructed member.
    MenuRecords(Settings& settings, Program& program)
        : run(settings, now, program.console) {
        run.localClock = programClockSource(program.clock);
        run.showMessage = [&ui = program.ui](int number) { showMessage(ui, static_cast<uint8_t>(number)); };
        run.calendarError = calendarErrorOnScreen(program.console);
        run.stopProgram = [&ui = program.ui](std::string_view message) { stopProgram(ui.console, std::string(message).c_str()); };
        // One screen printer serves both the single-satellite graphics displays and the
        // multi-satellite map.
        const ScreenPrinter printer = makeScreenPrinter(program.printerDestination, settings, program.console);
        run.graphicsDisplay = programGraphicsDisplays(
            {program.graphics, program.worldMap, program.userStars, program.vectorFont, printer});
        MultiTrackMapOptions multiMap;
        multiMap.font = &program.vectorFont;
        multiMap.printScreen = printer;
        run.multiSatelliteRun = programMultiSatelliteRun(program.graphics, program.worldMap, multiMap);
    }
    // The set the Load Satellite Elements search last found, loaded only when accepted.
    ElementSet candidate;
    SatelliteFile satelliteFile;
    CurrentTime now;
    RunContext run;  // holds the loaded satellite
    MenuState menu;
};

bool userListEmpty(const RunContext& run, const Settings& s) {
    // The list counts as empty when reading the user satellite names through the defaults file
    // yields none.
    return readUserSatelliteNames(run.defaultsFile, s.userSatelliteNames, s.userSatelliteCount).empty();
}

MainMenuHooks menuHooks(Settings& settings, MenuRecords& r, Program& program) {
    MainMenuHooks h;
    h.printerSetup = [&program](PrinterType printerType) { setUpPrinter(program.graphics.screen(), printerType); };
    h.loadSatellite = [&r](std::string_view fileName, std::string_view searchText,
                           SearchStart start) -> std::optional<std::string> {
        // A found set becomes only the candidate; the loaded satellite changes only when
        // acceptSatellite runs, and the menu gets the set's name.
        std::optional<ElementSet> found = loadSatellite(r.satelliteFile, fileName, searchText, start, r.run.calendarError);
        if (!found) return std::nullopt;
        r.candidate = *found;
        return std::string(r.candidate.name);
    };
    h.acceptSatellite = [&r] { r.run.loadSatellite(r.candidate); };
    h.closeSatelliteFile = [&r] { r.satelliteFile.close(); };
    h.satelliteLoaded = [&r] { return r.run.satelliteLoaded(); };
    h.unloadSatellite = [&r] { r.run.unloadSatellite(); };
    h.setDeltaSpan = [&r, &settings](int16_t month, int16_t day, int16_t year, const std::string& startTime,
                                     const std::string& length, double step) {
        return setDeltaSpan(month, day, year, startTime, length, step, r.run.satelliteLoaded(),
                              settings.utcOffsetHours, r.run.clock, r.now);
    };
    h.runAvailable = [&r](const Settings& s) {
        // With a multi-track display the single mode does not matter; the run is offered when a
        // multi-satellite runner was wired.
        if (s.run.multiTrack != MultiTrackDisplay::Off) {
            return static_cast<bool>(r.run.multiSatelliteRun);
        }
        switch (s.run.mode) {
            case RunMode::GroundTracks:
            case RunMode::OrthographicView:
            case RunMode::StarBackground:
                // Graphics modes need both a wired display and graphicsRunOffered's consent for
                // that mode.
                return r.run.graphicsDisplay && graphicsRunOffered(s.run.mode);
            case RunMode::AnalyticalSolution:
            case RunMode::TabularOutput:
            case RunMode::BatchMode:
                return true;
            case RunMode::None:
                break;
        }
        return false;
    };
    h.runSimulation = [&r](Settings& s, RunProgress* progress) {
        const RunOptions& o = s.run;
        // An empty "User Defined Satellites" list has its own message, not that of a bad file.
        if (o.multiTrack == MultiTrackDisplay::Off && o.mode == RunMode::BatchMode &&
            o.satelliteSelection == SatelliteSelection::UserDefined && userListEmpty(r.run, s)) {
            r.run.showMessage(23);
            return RunStatus::Done;
        }
        // The progress pointer is set only around the run and cleared once it returns, so the
        // context does not keep the caller's object.
        r.run.progress = progress;
        const RunStatus status = runSimulation(o, r.run);
        r.run.progress = nullptr;
        return status;
    };
    h.readUserStars = [&program](const std::string& fileName) {
        // The star file is looked up on the data path, and the hook returns how many stars were
        // read.
        program.userStars = readStarFile(findDataFile(fileName));
        return static_cast<int32_t>(program.userStars.size());
    };
    h.runCommandInterpreter = [&r] { runCommandInterpreter(r.run.console); };
    return h;
}

}  // namespace

CalendarErrorReport calendarErrorOnScreen(Console& console) {
    return [&console](std::string_view line1, std::string_view line2) {
        writeErrorLine(console, line1);
        writeErrorLine(console, line2);
        // The read holds both lines on the screen until the user answers.
        console.readLine(20);
    };
}

void wireMainMenu(StartupHooks& hooks, Program& program) {
    // Made when the menu first runs (with the settings start-up read), kept for its returns.
    auto held = std::make_shared<std::unique_ptr<MenuRecords>>();
    // The closure shares ownership of the holder, so the records live as long as any copy of the
    // hook; the program is held by reference.
    hooks.mainMenu = [held, &program](Settings& settings) {
        std::unique_ptr<MenuRecords>& records = *held;
        if (!records) {
            records = std::make_unique<MenuRecords>(settings, program);
            // The satellite of the defaults file is the loaded one until the user picks another.
            if (std::string(settings.satelliteName).find_first_not_of(' ') != std::string::npos) {
                const std::optional<ElementSet> elements = loadSatellite(
                    records->satelliteFile, settings.satelliteFileName, settings.satelliteName, SearchStart::FirstRecord,
                    records->run.calendarError);
                records->satelliteFile.close();
                // A failed search still loads a default-constructed ElementSet.
                records->run.loadSatellite(elements.value_or(ElementSet{}));
            }
        }
        // The hooks are rebuilt on every entry to the menu, but all of them point at the same
        // records.
        mainMenu(program.ui, settings, records->menu, menuHooks(settings, *records, program), program.clock);
    };
}

}  // namespace quelvor
