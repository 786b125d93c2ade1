#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/settings.h"
#include "foundation/station_database.h"
#include "orbit/element_set.h"
#include "runs/run_clock.h"
#include "runs/run_progress.h"
#include "runs/run_status.h"
#include "textui/text_ui.h"

namespace quelvor {

class Clock;

// What the menu calls in the layers above it; app/ wires them. An empty hook is
// treated as "not available in this program" and said so in a box.
struct MainMenuHooks {
    // Searches fileName for the first or next satellite whose name matches searchText
    // and holds it as the candidate; the loaded satellite stays until acceptSatellite.
    // The found name as stored, or no value when there is no further match.
    std::function<std::optional<std::string>(std::string_view fileName, std::string_view searchText,
                                             SearchStart start)>
        loadSatellite;
    // Makes the last found candidate the loaded satellite.
    std::function<void()> acceptSatellite;
    std::function<void()> closeSatelliteFile;
    // Whether a satellite is loaded; the status box names none when it is not.
    std::function<bool()> satelliteLoaded;
    // Unloads the current satellite (its mean motion becomes 0).
    std::function<void()> unloadSatellite;
    // The Delta Time Mode span.
    std::function<DeltaSpan(int16_t month, int16_t day, int16_t twoDigitYear, const std::string& startTime,
                          const std::string& length, double stepMinutes)>
        setDeltaSpan;
    // Whether the run the settings ask for can run in this program, and the run itself.
    std::function<bool(const Settings& settings)> runAvailable;
    // A run writing a report file tells its progress to the box the menu opened for it
    // (null when there is none).
    std::function<RunStatus(Settings& settings, RunProgress* progress)> runSimulation;
    // The user star file reader: the number of stars read.
    std::function<int32_t(const std::string& fileName)> readUserStars;
    std::function<void(PrinterType printerType)> printerSetup;
    std::function<void(double latitude, double altitude)> stationGeometry;
    // Runs the command interpreter with the terminal handed over, and takes it back.
    std::function<void()> runCommandInterpreter;
};

// The menu's own values, kept while the program runs (the menu may be entered again
// after the quit path went back to it).
struct MenuState {
    int menuChoice = 1;
    int fileChoice = 1;
    int systemChoice = 1;
    int multiChoice = 1;
    int acceptChoice = 2;  // 1 "No", 2 "Yes"
    int startDateEdited = 0;
    bool initialised = false;
    std::string satelliteNameField;  // 12 characters each
    std::string viewFileField;
    std::string systemTime = "00:00:00";
    int quitRequested = 0;
    StationSearch stationSearch;
    // Where the names typed into the file dialogs are looked up; empty: the working
    // directory. The settings keep the names as typed.
    std::filesystem::path directory;
};

// The program's home screen: the menu bar over the status box, every settings
// dialog, Run and Quit. Returns when Quit is confirmed, or when no input can come
// any more. The System menu reads and moves the program's clock.
void mainMenu(TextUi& ui, Settings& settings, MenuState& state, const MainMenuHooks& hooks, Clock& clock);

// The two station dialogs of the File menu: the search of the station database
// with acceptance of each match, then altitude and hours from UTC.
void trackingStationDialogs(TextUi& ui, Settings& settings, MenuState& state, const MainMenuHooks& hooks);

// A file name typed into a dialog as the program uses it: trimmed, upper-cased as
// the program's own names are, unless only the name as typed can be opened, or, when
// neither opens, the one file of its directory that has that name in another case.
// Relative names are looked up in directory (empty: the working directory).
std::string typedFileName(const std::string& field, const std::filesystem::path& directory = {});

// name as it is opened: relative names are taken in directory.
std::string fileInDirectory(const std::string& name, const std::filesystem::path& directory);

}  // namespace quelvor
