#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/settings.h"

namespace quelvor {

inline constexpr const char* kDefaultsFileName = "QUELVOR.DEF";
inline constexpr const char* kFontFileName = "MODERN.FON";

// Line 1's codes as the file has them: the quit path compares and shows the codes
// themselves, so that a code the program does not know is shown as written.
struct DefaultsFileCodes {
    int32_t satelliteColor = 0;
    int printer = 0;
    int visibility = 0;
};

// How registering the font file went: Missing (no such file) is told to the user, another
// failure is not.
enum class FontRegistration { Registered, Missing, Failed };

// What the defaults code needs from later parts of the program; app/ wires them.
// An empty hook is skipped (a satellite search that cannot run finds nothing).
struct DefaultsHooks {
    // The folder of QUELVOR.DEF and of the element file it names; empty: the current one.
    std::filesystem::path directory;
    // Searches the element file for the satellite: the name as stored in the file (12
    // characters), or no value when it is not found or there is no file.
    std::function<std::optional<std::string>(std::string_view fileName, std::string_view satelliteName)>
        findSatellite;
    // The station's Earth radius and distance from the centre, from latitude and altitude.
    std::function<void(double latitudeDeg, double altitudeM)> setStationGeometry;
    // Registers the font file.
    std::function<FontRegistration(const std::string& fontFileName)> registerFont;
    // The numbered fixed-message box.
    std::function<void(int number)> showMessage;
    // The quit path's save prompt, shown the values in the file and the current ones:
    // true when the user asks to save. Unset: nothing is saved.
    std::function<bool(const Settings& inFile, const DefaultsFileCodes& inFileCodes, const Settings& current,
                       const DefaultsFileCodes& currentCodes)>
        askToSave;
    // After a yes: whether the file was written.
    std::function<void(bool saved)> showSaveResult;
};


// Start-up: reads QUELVOR.DEF from the hooks' directory into the settings, repairs
// out-of-range values and searches the element file for the named satellite; when the
// file cannot be opened, creates it (createDefaults). The font file is registered on
// both paths.
enum class DefaultsRead {
    Read,        // the file was read
    Created,     // it was missing and has been written from the built-in defaults
    NotWritten,  // it was missing and could not be written
};
DefaultsRead readDefaults(Settings& settings, const DefaultsHooks& hooks);

// Loads the built-in station and file settings, writes the sample element file when no
// file of that name exists yet, and writes QUELVOR.DEF. False when QUELVOR.DEF could
// not be written.
bool createDefaults(Settings& settings, const DefaultsHooks& hooks);

// Quit: compares the settings with QUELVOR.DEF and, when they differ, asks whether to
// save them (askToSave); a yes rewrites the file (all at once: an interrupted save leaves
// the old file).
enum class QuitStep {
    Quit,        // the program may go on quitting
    BackToMenu,  // the file was missing and has been created from the built-in defaults
};
QuitStep saveDefaultsOnQuit(Settings& settings, const DefaultsHooks& hooks);

// The codes line 1 of the file stores the printer type and the visibility as. A code the
// program does not know reads as nothing.
int printerFileCode(PrinterType printer);
std::optional<PrinterType> printerFromFileCode(int code);
int visibilityFileCode(Visibility visibility);
std::optional<Visibility> visibilityFromFileCode(int code);
DefaultsFileCodes defaultsFileCodes(const Settings& settings);

// Multi-track name `index` without its padding, and whether two records list the same
// names (the quit path saves an edited list).
std::string multiTrackName(const Settings& settings, int index);
bool sameMultiTrackList(const Settings& a, const Settings& b);

// The repairs of out-of-range station, colour and visibility values made after reading.
void repairDefaults(Settings& settings);

// The whole defaults file for these settings, with the first multiTrackCount multi-track
// lines and the first userCount user-defined names.
std::string formatDefaultsFile(const Settings& settings, int multiTrackCount, int userCount);

}  // namespace quelvor
