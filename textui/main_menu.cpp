/*
 * Runs the program's main text menu: a bar of seven items, each of which opens pick lists and
 * dialogs that edit the shared Settings and a MenuState that lasts from one call to the next.
 * mainMenu clears the quit flag and runs a temporary Menu. The Menu's loop redraws the main screen
 * when asked, shows the bar, carries out the chosen item, and then redraws either the whole screen
 * or just the status. Work the menu cannot do itself, such as loading satellites, reading stars,
 * running a simulation or starting a command interpreter, goes through optional MainMenuHooks;
 * when a hook is missing, the menu shows a "not available" box instead. Pick lists turn their item
 * positions (counted from 1, with 0 for Esc) into enum values through constant arrays. File names
 * typed into dialogs are resolved against the menu state's directory: first in upper case, then as
 * typed, then by a search that ignores case.
 */
#include "textui/main_menu.h"

#include <cstring>

#include "foundation/numbered_choices.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "textui/date_check.h"
#include "textui/dialog_helpers.h"
#include "textui/field_editors.h"
#include "textui/menus.h"
#include "textui/multi_track_names.h"
#include "textui/run_progress_box.h"
#include "textui/screen_boxes.h"
#include "textui/text_helpers.h"
#include "textui/text_viewer.h"

namespace quelvor {

namespace {

// The bar's words, in order, give the item numbers that menuBar reports, matching MenuItem from
// File (1) to Quit (7).
constexpr std::string_view kBar = "  File  System  Time  Output  Visibility  Run  Quit  ";
// Width of the satellite name and file name fields as padded for their dialogs; it matches the
// twelve blanks between the brackets in those boxes.
constexpr size_t kNameField = 12;

// Item numbers as the bar reports them, starting at 1 because 0 stands for Esc at the bar.
enum MenuItem { kFileMenu = 1, kSystemMenu, kTimeMenu, kOutputMenu, kVisibilityMenu, kRunMenu, kQuitMenu };

// What a bar item asks of the main loop afterwards.
enum class Next { Bar, Redraw, Quit };

// The choices of each pick list, in the order of its items.
constexpr RunMode kRunModes[] = {RunMode::AnalyticalSolution, RunMode::GroundTracks,   RunMode::OrthographicView,
                                 RunMode::TabularOutput,      RunMode::StarBackground, RunMode::BatchMode};
// Each of these arrays must list its choices in the same order as the text lines of the box that
// uses it, since position N of the list picks element N-1.
constexpr TimeMode kTimeModes[] = {TimeMode::RealTime, TimeMode::DeltaTime};
constexpr SatelliteSet kSatelliteSets[] = {SatelliteSet::Single, SatelliteSet::Multi};
constexpr SatelliteSelection kSelections[] = {SatelliteSelection::All, SatelliteSelection::UserDefined};
constexpr OutputDestination kDestinations[] = {OutputDestination::Screen, OutputDestination::File};
constexpr TableCoordinates kCoordinates[] = {TableCoordinates::RaDec, TableCoordinates::LatitudeLongitude};
constexpr LookDirection kLookDirections[] = {LookDirection::North, LookDirection::East, LookDirection::South,
                                             LookDirection::West};
// "Edit Names" is "Display Names" with the names open to editing.
constexpr MultiTrackDisplay kMultiTracks[] = {MultiTrackDisplay::GroundTracks, MultiTrackDisplay::TabularOutput,
                                              MultiTrackDisplay::NamesShown, MultiTrackDisplay::NamesShown};
// Positions of "Display Names" and "Edit Names" in the multi-satellite list; both map to
// NamesShown and differ only in whether the names can be edited.
constexpr int kShowNames = 3, kEditNames = 4;
constexpr PassFilter kPassFilters[] = {PassFilter::VisiblePasses, PassFilter::AllPasses};
constexpr Visibility kVisibilities[] = {Visibility::LineOfSight, Visibility::Optical, Visibility::AmateurRadio};
constexpr PrinterType kPrinterTypes[] = {PrinterType::EpsonFxMx9Pin, PrinterType::EpsonLq24Pin,
                                         PrinterType::HpLaser75Dpi,  PrinterType::HpLaser100Dpi,
                                         PrinterType::HpLaser150Dpi, PrinterType::HpLaser300Dpi};
// "Yes" is item 1 in every yes/no box, so it maps to true and "No" maps to false.
constexpr bool kYesNo[] = {true, false};
// Item 1, "0 ° < Recommended", maps to 0 and item 11, "50°", maps to 50.
constexpr int kSensorElevationsDeg[] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
constexpr int kRefreshRevolutions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};  // "None", "1 Revs", "2" .. "9"
// Item 6, "15 (Recommended)", maps to 15; the values rise by 2 per item, starting at 5.
constexpr int kStarRefreshMinutes[] = {5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33};

// The item of a pick list that stands for a choice (the first when none does).
template <typename Choice, size_t N>
int positionOf(const Choice (&choices)[N], Choice choice) {
    // A choice that is not in the list gives 0, so the list opens on its first item. For example,
    // RunMode::None is not in kRunModes and gives position 1, while DeltaTime in kTimeModes gives
    // 2.
    const int number = numberOfChoice(choices, choice);
    return number == 0 ? 1 : number;
}

// The choice of a pick list's item (position from 1, as the list returns it).
template <typename Choice, size_t N>
Choice choiceAt(const Choice (&choices)[N], int position) {
    // A position outside the list falls back to the first choice. For example,
    // choiceAt(kTimeModes, 2) is DeltaTime, and position 5 would give RealTime.
    return choiceNumbered(choices, position).value_or(choices[0]);
}

// Used by runName for the "not available" box; None, and any value the switch does not cover, give
// the generic "This run".
const char* runModeName(RunMode mode) {
    switch (mode) {
        case RunMode::AnalyticalSolution: return "Analytical Solution";
        case RunMode::GroundTracks: return "Ground Tracks";
        case RunMode::OrthographicView: return "Orthographic View";
        case RunMode::TabularOutput: return "Tabular Output";
        case RunMode::StarBackground: return "Star Background";
        case RunMode::BatchMode: return "Batch Mode";
        case RunMode::None: break;
    }
    return "This run";
}

// Each part is reduced modulo 100 to fit two digits. For example, 12, 31, 105 becomes "12/31/05",
// which is eight characters and fits the 16-byte buffer.
std::string mmddyy(int month, int day, int year) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", month % 100, day % 100, year % 100);
    return text;
}

class Menu {
public:
    Menu(TextUi& ui, Settings& settings, MenuState& state, const MainMenuHooks& hooks, Clock& clock)
        : ui_(ui), s_(settings), m_(state), h_(hooks), clock_(clock) {}

    // Returns only when the bar or an item asks to quit, or when the key script has run out. Esc
    // at the bar on its own never leaves the menu.
    void run() {
        initialise();
        // Starts true, so that the first pass sets the video mode and colour table before the bar
        // is drawn.
        bool redraw = true;
        for (;;) {
            if (redraw) {
                redrawMainScreen();
                redraw = false;
            }
            // The bar is drawn without shadows; boxes opened from it get shadows only in colour
            // mode.
            ui_.colors.shadows = 0;
            SavedAreaPtr bar = menuBar(ui_, 11, 15, kBar, m_.menuChoice);
            ui_.colors.shadows = colourMode() ? 1 : 0;
            const int item = m_.menuChoice;
            // Esc at the bar closes it and resets the remembered item to File. The menu comes back
            // unless readKey has marked the key script as ended; without that check, an ended
            // script would return Esc here forever.
            if (item == 0) {
                closeBox(ui_, bar);
                m_.menuChoice = 1;
                if (ui_.keys.ended) {
                    return;
                }
                continue;
            }
            // The dialog cursor is set once here, before any item opens its boxes.
            dialogCursor(ui_, s_);
            Next next = Next::Bar;
            switch (item) {
                case kFileMenu: next = fileMenu(); break;
                case kSystemMenu: next = systemMenu(); break;
                // The Time, Output and Visibility items never ask for a full redraw, so only the
                // status is drawn after them.
                case kTimeMenu: timeMenu(); break;
                case kOutputMenu: outputMenu(); break;
                case kVisibilityMenu: visibilityMenu(); break;
                case kRunMenu: next = runMenu(); break;
                case kQuitMenu: next = quitMenu(); break;
                default: break;
            }
            // The bar is closed after the item has closed its own boxes, so saved screen areas
            // come back in reverse order.
            closeBox(ui_, bar);
            if (next == Next::Quit) {
                return;
            }
            // Redraw waits for the next pass, which also resets the video mode. Otherwise the
            // status is drawn again at once.
            if (next == Next::Redraw) {
                redraw = true;
            } else {
                drawStatus();
            }
            // Checked after every item, because an ended key script makes every dialog end as if
            // Esc had been pressed.
            if (ui_.keys.ended) {
                return;
            }
        }
    }

private:
    // Colour mode follows the monochrome setting alone; it sets the video mode, the colour table
    // and whether boxes have shadows.
    bool colourMode() const { return !s_.monochrome; }

    // Runs once per MenuState, so the padded name fields keep what was edited in earlier calls of
    // mainMenu.
    void initialise() {
        if (m_.initialised) {
            return;
        }
        m_.initialised = true;
        m_.satelliteNameField = padField(s_.satelliteName, kNameField);
        m_.viewFileField = padField(s_.satelliteFileName, kNameField);
    }

    // The status box names the satellite that is loaded, not one a run or a refused search
    // has since unloaded.
    void syncLoadedName() {
        // Without a satelliteLoaded hook, the shown name is kept as it is.
        if (h_.satelliteLoaded && !h_.satelliteLoaded()) {
            m_.satelliteNameField = std::string(kNameField, ' ');
        }
    }

    // Sets the video mode and colour table again on every full redraw. In monochrome it also sets
    // the cursor shape.
    void redrawMainScreen() {
        syncLoadedName();
        Console& con = ui_.console;
        if (colourMode()) {
            con.setVideoMode(VideoMode::colourText);
            ui_.colors = kColourBoxColors;
        } else {
            con.setVideoMode(VideoMode::monoText);
            ui_.colors = kMonochromeBoxColors;
            con.setCursorShape(0, 7);
        }
        // drawMainScreen sets the screen's colours and clears it.
        drawMainScreen(ui_, s_, m_.satelliteNameField);
    }

    // The whole main screen again, so that a shorter new value leaves nothing of
    // the longer one it replaces.
    void drawStatus() {
        syncLoadedName();
        drawMainScreen(ui_, s_, m_.satelliteNameField);
    }

    // Does nothing when no unload hook is given.
    void unload() {
        if (h_.unloadSatellite) {
            h_.unloadSatellite();
        }
    }

    // Shows the feature's name, indented by two spaces, in an error box, and waits for a key
    // before returning.
    void notAvailable(const char* what) {
        const std::string line = std::string("  ") + what;
        BoxText text = boxText({kErrorTitle, "", "This is not available in this version:"});
        text.push_back(cp437(line));
        text.push_back("");
        text.push_back(cp437(kPressAnyKey));
        showBoxAndWait(ui_, 13, 20, text);
    }

    // ---------------------------------------------------------------- File
    Next fileMenu() {
        // The list's saved area stays open while a chosen dialog runs, so the list stays visible
        // behind it until the close at the end.
        SavedAreaPtr list;
        const int choice = choose(ui_, 13, 21,
                                  boxText({"", "Change Satellite File", "Load Satellite Elements", "Read User Star Database",
                                       "New Tracking Station", "View Text File", "Information on QUELVOR", ""}),
                                  m_.fileChoice, list);
        // Esc resets the remembered item to the first one; the System menu keeps its old item
        // instead.
        m_.fileChoice = choice == 0 ? 1 : choice;
        Next next = Next::Bar;
        switch (choice) {
            case 1: changeSatelliteFile(); break;
            case 2: loadSatelliteElements(); break;
            case 3: readUserStars(); break;
            case 4: trackingStationDialogs(ui_, s_, m_, h_); break;
            // Only the text viewer asks for a full redraw, because it covers the screen.
            case 5: next = viewFileDialog(); break;
            case 6: information(); break;
            default: break;
        }
        closeBox(ui_, list);
        return next;
    }

    // Repeats the edit until a file is found, or until Esc is pressed in the field or at the error
    // box.
    void changeSatelliteFile() {
        SavedAreaPtr box = showBox(ui_, 13, 4, boxText({"< Satellite Filename >", "Currently: [            ]", ""}));
        std::string field = padField(s_.satelliteFileName, kNameField);
        for (;;) {
            dialogCursor(ui_, s_);
            const int code = editFieldAt(ui_, 14, 18, field, kFilterName);
            if (code == key::esc) {
                break;
            }
            // typedFileName picks the case that exists, and inDirectory then adds the menu's
            // directory for the actual open.
            if (opensForReading(inDirectory(typedFileName(field, m_.directory)))) {
                const int colour = ui_.colors.bodyColor;
                // Yellow body text (14) only for this box; the previous colour is put back right
                // after.
                ui_.colors.bodyColor = 14;
                showBoxAndWait(ui_, 21, 43, boxText({"", "Satellite data file was found.", kPressAnyKey}));
                ui_.colors.bodyColor = colour;
                break;
            }
            // Esc at this box gives up; any other key returns to the field for another name.
            const int answer = showBoxAndWait(ui_, 
                13, 38,
                boxText({kErrorTitle, "", "Unable to locate Satellite data file.", "Try again with a different file name.",
                     "", "┤ Any key to continue, Esc to Exit ├"}));
            if (answer == key::esc) {
                break;
            }
        }
        // The name is kept even when the file was not found.
        storeText(s_.satelliteFileName, sizeof s_.satelliteFileName, typedFileName(field, m_.directory));
        closeBox(ui_, box);
    }

    // The loaded satellite changes only when a found set is accepted: Esc in the name
    // field, Esc at "< Accept? >" and a search with no further match all keep it.
    void loadSatelliteElements() {
        // Esc in the name field, or a missing hook, leaves before any search starts.
        SavedAreaPtr box = showBox(ui_, 13, 9, boxText({"< Satellite Name >", "  [             ]  ", ""}));
        dialogCursor(ui_, s_);
        std::string field = padField(m_.satelliteNameField, kNameField);
        // kFilterAny, so the search name may contain spaces and punctuation as well as letters and
        // digits.
        const int code = editFieldAt(ui_, 14, 14, field, kFilterAny);
        if (code == key::esc) {
            closeBox(ui_, box);
            return;
        }
        // The name is upper-cased before the search, and the field keeps that form.
        upperCaseText(field);
        // Both hooks are required: one to find a set and one to make it the loaded satellite.
        if (!h_.loadSatellite || !h_.acceptSatellite) {
            closeBox(ui_, box);
            notAvailable("Load Satellite Elements");
            return;
        }
        std::string searchText = field;
        // Trailing padding is dropped, so only the typed characters are searched for.
        trimRight(searchText);
        // The first search starts at the first record; every later one continues after the
        // previous match, so "No" moves on to the next matching set.
        SearchStart start = SearchStart::FirstRecord;
        bool accepted = false;
        for (;;) {
            const std::optional<std::string> candidate = h_.loadSatellite(inDirectory(s_.satelliteFileName), searchText, start);
            start = SearchStart::AfterLastMatch;
            // An empty result ends the search, whether it is the first search or a later one.
            if (!candidate) {
                showBoxAndWait(ui_, 18, 28,
                                  boxText({kErrorTitle, "", "Unable to locate Satellite in this file.",
                                       "Try again with a different search string.", "", kPressAnyKey}));
                break;
            }
            const std::string& found = *candidate;
            SavedAreaPtr foundBox = showBox(ui_, 13, 32, boxText({"< Found In File >", "Name: [             ]", ""}));
            writeYellow(ui_, 14, 41, found);
            // In the Accept list, item 1 is No, item 2 is Yes and 0 is Esc. The last real answer
            // is remembered so the list opens on it next time.
            const int answer = chooseAndClose(ui_, 12, 59, boxText({"< Accept? >", "No", "Yes", ""}), m_.acceptChoice);
            closeBox(ui_, foundBox);
            // Esc at "< Accept? >" stops without remembering the answer and without loading
            // anything.
            if (answer == 0) {
                break;
            }
            m_.acceptChoice = answer;
            // Any answer other than No, which here means Yes, makes the found set the loaded one
            // and shows its name in the status.
            if (answer != 1) {
                h_.acceptSatellite();
                m_.satelliteNameField = padField(found, kNameField);
                accepted = true;
                break;
            }
        }
        // The satellite file is closed however the search ended.
        if (h_.closeSatelliteFile) {
            h_.closeSatelliteFile();
        }
        // Accepting a satellite means single-satellite work. Analytical Solution moves to Ground
        // Tracks, and a multi-satellite setup switches to a single satellite with Ground Tracks
        // and multi-track display off.
        if (accepted) {
            RunOptions& run = s_.run;
            if (s_.satelliteSet == SatelliteSet::Single && run.mode == RunMode::AnalyticalSolution) {
                run.mode = RunMode::GroundTracks;
            }
            if (s_.satelliteSet == SatelliteSet::Multi) {
                s_.satelliteSet = SatelliteSet::Single;
                run.mode = RunMode::GroundTracks;
                run.multiTrack = MultiTrackDisplay::Off;
            }
            run.settingsChanged = true;
        }
        closeBox(ui_, box);
    }

    // The field is 11 wide here, one less than the other file name fields, and always starts as
    // "STARS.DAT" rather than the last name typed.
    void readUserStars() {
        SavedAreaPtr box = showBox(ui_, 13, 20, boxText({"< Star Database Filename >", " Currently: [            ] ", ""}));
        dialogCursor(ui_, s_);
        std::string name = padField("STARS.DAT", 11);
        const int code = editFieldAt(ui_, 14, 35, name, kFilterName);
        if (code != key::esc) {
            // A field left blank falls back to "STARS.DAT".
            trimBoth(name);
            if (name.empty()) {
                name = "STARS.DAT";
            }
            if (!h_.readUserStars) {
                notAvailable("Read User Star Database");
            } else {
                SavedAreaPtr reading = showBox(ui_, 20, 23, boxText({"", "Reading User Star Data", ""}));
                const int32_t stars = h_.readUserStars(inDirectory(typedFileName(name, m_.directory)));
                closeBox(ui_, reading);
                // The flag is set only when at least one star was read; a count of zero or less
                // leaves it as it was.
                if (stars > 0) {
                    s_.run.sky.userStarsLoaded = true;
                }
            }
        }
        closeBox(ui_, box);
    }

    // Esc in the field is not checked, so the file named in the field is viewed however editing
    // ended. The field lasts in MenuState from one call to the next.
    Next viewFileDialog() {
        SavedAreaPtr box = showBox(ui_, 13, 20, boxText({"< View Filename >", "Currently: [            ]", ""}));
        dialogCursor(ui_, s_);
        upperCaseText(m_.viewFileField);
        editFieldAt(ui_, 14, 34, m_.viewFileField, kFilterName);
        // A file that is viewed leaves the viewer's screen behind, so a full redraw is asked for;
        // a failed open only shows the error box.
        if (!viewTextFile(ui_, inDirectory(typedFileName(m_.viewFileField, m_.directory)))) {
            showBoxAndWait(ui_, 22, 46, boxText({kErrorTitle, " The view file was NOT found.", kPressAnyKey}));
            closeBox(ui_, box);
            return Next::Bar;
        }
        closeBox(ui_, box);
        return Next::Redraw;
    }

    void information() {
        const int colour = ui_.colors.bodyColor;
        ui_.colors.bodyColor = 14;
        // displayCursor returns the previous cursor state, which is put back after the box.
        const bool cursor = ui_.console.displayCursor(false);
        showBoxAndWait(ui_, 12, 20,
                          boxText({"", "          QUELVOR", "Satellite Tracking Program", " ", "       Version 2.80", " ",
                               ""}));
        ui_.console.displayCursor(cursor);
        ui_.colors.bodyColor = colour;
    }

    // ---------------------------------------------------------------- System
    Next systemMenu() {
        SavedAreaPtr list;
        const int choice = choose(ui_, 13, 26,
                                  boxText({"", "Set System Date", "Set System Time", "Set Both Date/Time", "Printer Type",
                                       "Satellite Color", "Shell To DOS", "Land Color Switch", ""}),
                                  m_.systemChoice, list);
        // Esc keeps the remembered item, so the list opens on the last real choice.
        if (choice != 0) {
            m_.systemChoice = choice;
        }
        Next next = Next::Bar;
        switch (choice) {
            case 1: setSystemDate(); break;
            case 2: setSystemTime(); break;
            // Both dialogs always run in turn; Esc in the date dialog still goes on to the time
            // dialog.
            case 3:
                setSystemDate();
                setSystemTime();
                break;
            case 4: {
                // Opens on the current printer. The setup hook is called after any choice, even
                // the same printer, but not after Esc.
                const int type = chooseAndClose(ui_, 13, 26,
                                                  boxText({"< Printer Type >", "Epson FX/MX ( 9 Pin)", "Epson LQ    (24 Pin)",
                                                       "HP Laser 75  dpi", "HP Laser 100 dpi", "HP Laser 150 dpi",
                                                       "HP Laser 300 dpi", ""}),
                                                  positionOf(kPrinterTypes, s_.printerType));
                if (type != 0) {
                    s_.printerType = choiceAt(kPrinterTypes, type);
                    if (h_.printerSetup) {
                        h_.printerSetup(s_.printerType);
                    }
                }
                break;
            }
            case 5: {
                // The list position itself is the colour index stored in the settings, and it also
                // opens the list highlighted.
                const int colour = chooseAndClose(ui_, 
                    10, 26,
                    boxText({"< Satellite Color >", "Green", "Cyan", "Red", "Magenta", "Brown", "Gray", "Lt. Blue",
                         "Lt. Green", "Lt. Cyan", "Lt. Red", "Lt. Magenta", "Yellow", ""}),
                    s_.satelliteColorIndex);
                if (colour != 0) {
                    s_.satelliteColorIndex = static_cast<int16_t>(colour);
                    setSatelliteColor(s_, colour);
                }
                break;
            }
            // The list is closed before the console is cleared for the shell, and the whole menu
            // screen is then redrawn.
            case 6:
                closeBox(ui_, list);
                shell();
                return Next::Redraw;
            case 7: {
                pick(13, 26, boxText({"< Fill In Land Area >", "Yes", "No", ""}), kYesNo, s_.run.map.fillLand);
                break;
            }
            default: break;
        }
        closeBox(ui_, list);
        return next;
    }

    // Starts the field from today's local date at the configured UTC offset.
    void setSystemDate() {
        const LocalDateTime now = clock_.localNow(s_.utcOffsetHours);
        std::string date = mmddyy(now.month, now.day, now.year);
        SavedAreaPtr box =
            showBox(ui_, 13, 26, boxText({"< System Date >", "Format: [mm/dd/yy]", "Set To: [        ]", ""}));
        dialogCursor(ui_, s_);
        const int code = editMaskedAt(ui_, 15, 37, date);
        if (code != key::esc) {
            // A date the clock refuses is left unreported, as a wrong key would be.
            clock_.setProgramDate(fullYear(twoDigitGroup(date, 6)), twoDigitGroup(date, 0), twoDigitGroup(date, 3),
                           s_.utcOffsetHours);
        }
        closeBox(ui_, box);
    }

    // Unlike the date, the time is checked, and the dialog repeats until it is valid or the user
    // gives up.
    void setSystemTime() {
        SavedAreaPtr box =
            showBox(ui_, 13, 26, boxText({"< System Time >", "Format: [hr:mn:ss]", "Set To: [        ]", ""}));
        dialogCursor(ui_, s_);
        // The last time typed is kept in MenuState and padded to the eight characters of
        // "hr:mn:ss".
        m_.systemTime = padField(m_.systemTime, 8);
        for (;;) {
            if (editMaskedAt(ui_, 15, 37, m_.systemTime) == key::esc) {
                break;
            }
            if (validClockGroups(m_.systemTime, 0)) {
                clock_.setProgramTime(twoDigitGroup(m_.systemTime, 0), twoDigitGroup(m_.systemTime, 3),
                               twoDigitGroup(m_.systemTime, 6), 0, s_.utcOffsetHours);
                break;
            }
            if (!invalidEntryRetry(ui_, "time")) {
                break;
            }
        }
        closeBox(ui_, box);
    }

    // The screen is cleared to text colour 7 on background 0 before the command interpreter gets
    // it; systemMenu then asks for a redraw.
    void shell() {
        Console& con = ui_.console;
        con.setTextColor(7);
        con.setBackgroundColor(0);
        con.clearScreen();
        if (h_.runCommandInterpreter) {
            h_.runCommandInterpreter();
        } else {
            notAvailable("Shell To DOS");
        }
    }

    // ---------------------------------------------------------------- Time
    void timeMenu() {
        // Opens on the current time mode. Real Time only sets the mode, while Delta Time also runs
        // the span dialogs.
        SavedAreaPtr list;
        const int mode = choose(ui_, 13, 26, boxText({"", "Real  Time Mode", "Delta Time Mode", ""}),
                                positionOf(kTimeModes, s_.run.timeMode), list);
        if (mode != 0) {
            s_.run.timeMode = choiceAt(kTimeModes, mode);
            // The mode is already Delta Time even if the span dialogs are given up part way.
            if (s_.run.timeMode == TimeMode::DeltaTime) {
                deltaTimeDialogs();
            }
        }
        closeBox(ui_, list);
    }

    // The start date, checked; false when the user gave up with Esc.
    bool startDate() {
        // Only the first time in a MenuState is the field filled with today's date; after that,
        // the user's last entry is shown.
        if (m_.startDateEdited == 0) {
            // The field is a UTC date, so it starts from the clock's UTC date.
            const LocalDateTime now = clock_.localNow(0);
            storeText(s_.startDate, sizeof s_.startDate, mmddyy(now.month, now.day, now.year));
            m_.startDateEdited = 1;
        }
        // Given up at the error box, the field keeps the date it had before.
        const std::string before = padField(s_.startDate, 8);
        for (;;) {
            SavedAreaPtr box = showBox(ui_, 
                13, 28, boxText({"< Starting Date (UTC) >", "Format:    [mm/dd/yy]  ", "Currently: [        ]  ", ""}));
            dialogCursor(ui_, s_);
            std::string date = padField(s_.startDate, 8);
            // How editing ended is not checked: the text is stored and validated even after Esc in
            // the field.
            editMaskedAt(ui_, 15, 42, date);
            storeText(s_.startDate, sizeof s_.startDate, date);
            closeBox(ui_, box);
            // validDate takes the month, day and year groups at offsets 0, 3 and 6.
            if (validDate(twoDigitGroup(date, 0), twoDigitGroup(date, 3), twoDigitGroup(date, 6))) {
                return true;
            }
            if (!invalidEntryRetry(ui_, "date")) {
                storeText(s_.startDate, sizeof s_.startDate, before);
                return false;
            }
        }
    }

    // A start time or length, edited until its hours, minutes and seconds are those of a
    // clock (from `clockGroups` on); false when the user gave up with Esc at the error box.
    bool maskedStep(const char* title, const char* format, const char* current, char* field, size_t size,
                    size_t width, size_t clockGroups, const char* what) {
        // clockGroups is a character offset. The start time uses 0, and the length uses 3 to skip
        // its "dd:" days, so in both cases the hours, minutes and seconds are checked.
        const std::string before = padField(field, width);
        for (;;) {
            SavedAreaPtr box = showBox(ui_, 13, 28, boxText({title, format, current, ""}));
            dialogCursor(ui_, s_);
            std::string text = padField(field, width);
            editMaskedAt(ui_, 15, 42, text);
            storeText(field, size, text);
            closeBox(ui_, box);
            // The edited text is already stored before this check, so a retry starts from what was
            // typed, and giving up restores the value held on entry.
            if (validClockGroups(text, clockGroups)) {
                return true;
            }
            if (!invalidEntryRetry(ui_, what)) {
                storeText(field, size, before);
                return false;
            }
        }
    }

    // The step in minutes; nothing when the user gave up with Esc at the error box.
    std::optional<double> timeStep() {
        // The step is stored clamped, so the field always shows the value that will be used.
        SavedAreaPtr box = showBox(ui_, 13, 28, boxText({"< Time Step (Minutes) >", "Currently: [            ]", ""}));
        dialogCursor(ui_, s_);
        std::string text = padField(s_.timeStepMinutes, 12);
        const std::optional<double> typed = editNumberAt(ui_, 14, 42, text, kFilterDecimal, NumberKind::Real, false);
        if (!typed) {
            closeBox(ui_, box);
            return std::nullopt;
        }
        double step = *typed;
        // Out-of-range steps are clamped rather than refused. For example, 0 becomes 0.0001, which
        // is stored as "  0.00010", and 250000 becomes 100000.
        if (step <= 0.0001) {
            step = 0.0001;
        } else if (step >= 100000.0) {
            step = 100000.0;
        }
        storeText(s_.timeStepMinutes, sizeof s_.timeStepMinutes, formatNumber("%9.5f", step));
        closeBox(ui_, box);
        return step;
    }

    // Asks in turn for the start date, start time, length and step. Giving up at any of them
    // stops, but values already accepted stay stored in the settings.
    void deltaTimeDialogs() {
        for (;;) {
            if (!startDate()) {
                return;
            }
            if (!maskedStep("< Starting Time (UTC) >", "Format:    [hr:mn:ss]  ", "Currently: [        ]  ",
                            s_.startTime, sizeof s_.startTime, 8, 0, "time") ||
                !maskedStep("< Length Of Simulation >", "Format:    [dd:hr:mn:ss]", "Currently: [           ]",
                            s_.simulationLength, sizeof s_.simulationLength, 11, 3, "length")) {
                return;
            }
            const std::optional<double> typedStep = timeStep();
            if (!typedStep) {
                return;
            }
            const double step = *typedStep;
            if (!h_.setDeltaSpan) {
                notAvailable("Delta Time Mode runs");
                return;
            }
            // The date is split into its month, day and year groups, as in the start date check.
            const std::string date = padField(s_.startDate, 8);
            switch (h_.setDeltaSpan(twoDigitGroup(date, 0), twoDigitGroup(date, 3), twoDigitGroup(date, 6),
                                    padField(s_.startTime, 8), padField(s_.simulationLength, 11), step)) {
                case DeltaSpan::Ready: return;
                case DeltaSpan::NoSatellite: noSatelliteWarning(13); return;
                // Only this result falls through to the error box. Any key there except Esc
                // repeats every dialog from the start date.
                case DeltaSpan::StartNotBeforeStop: break;
            }
            const int answer = showBoxAndWait(ui_, 
                13, 28,
                boxText({kErrorTitle, "The STARTING date is AFTER the STOPPING date.",
                     "Re-enter starting dates or Esc to exit.", kPressAnyKey}));
            if (answer == key::esc) {
                return;
            }
        }
    }

    // top is the box's row: 13 after the delta span dialogs and 11 after a run.
    void noSatelliteWarning(int top) {
        showBoxAndWait(ui_, top, 12,
                          boxText({kWarningTitle, "         No satellite data is currently loaded,",
                               "      Please select a satellite from the File Menu.", " ",
                               "(Disregard this warning for Analytical Solution options.)", " ", kPressAnyKey}));
    }

    // ---------------------------------------------------------------- Output
    void outputMenu() {
        SavedAreaPtr list;
        const int set = choose(ui_, 13, 32, boxText({"", "Single Satellite", "Multi-Satellites", ""}),
                               positionOf(kSatelliteSets, s_.satelliteSet), list);
        if (set != 0) {
            s_.satelliteSet = choiceAt(kSatelliteSets, set);
            // Each satellite set has its own follow-up dialogs, which may change the run mode.
            switch (s_.satelliteSet) {
                case SatelliteSet::Single: singleSatellite(); break;
                case SatelliteSet::Multi: multiSatellites(); break;
            }
        }
        closeBox(ui_, list);
    }

    // A pick list whose Esc keeps the old value.
    template <typename Choice, size_t N>
    void pick(int top, int left, const BoxText& text, const Choice (&choices)[N], Choice& value) {
        // The list opens on the value's current position; Esc returns 0 and leaves the value
        // unchanged.
        const int choice = chooseAndClose(ui_, top, left, text, positionOf(choices, value));
        if (choice != 0) {
            value = choiceAt(choices, choice);
        }
    }

    // Unlike pick, Esc here sets All. Either real choice clears the shown name and unloads the
    // satellite.
    void satelliteSelection() {
        RunOptions& run = s_.run;
        const int choice = chooseAndClose(ui_, 13, 34, boxText({"", "All Satellites", "User Defined Satellites", ""}),
                                          positionOf(kSelections, run.satelliteSelection));
        if (choice == 0) {
            run.satelliteSelection = SatelliteSelection::All;
            return;
        }
        run.satelliteSelection = choiceAt(kSelections, choice);
        run.settingsChanged = true;
        m_.satelliteNameField = std::string(kNameField, ' ');
        unload();
    }

    // multiSatellites leaves the mode at None, so it is set to Ground Tracks here to give the list
    // a real item to open on.
    void singleSatellite() {
        RunOptions& run = s_.run;
        if (run.mode == RunMode::None) {
            run.mode = RunMode::GroundTracks;
        }
        SavedAreaPtr list;
        const int mode = choose(ui_, 13, 34,
                                boxText({"", "Analytical Solution", "Ground Tracks", "Orthographic View", "Tabular Output",
                                     "Star Background", "Batch Mode", ""}),
                                positionOf(kRunModes, run.mode), list);
        if (mode == 0) {
            closeBox(ui_, list);
            return;
        }
        run.mode = choiceAt(kRunModes, mode);
        // Choosing any single-satellite mode turns off the multi-satellite display.
        run.multiTrack = MultiTrackDisplay::Off;
        switch (run.mode) {
            case RunMode::AnalyticalSolution: {
                satelliteSelection();
                const int destination = chooseAndClose(ui_, 13, 34, boxText({"< Analytical Output >", "Screen", "File", ""}),
                                                       positionOf(kDestinations, run.passDestination));
                // Esc at the destination list sets Screen rather than keeping the old destination.
                run.passDestination = destination == 0 ? OutputDestination::Screen : choiceAt(kDestinations, destination);
                break;
            }
            case RunMode::GroundTracks:
                pick(14, 34, boxText({"< Display Sun Terminator >", "Yes", "No", ""}), kYesNo, run.map.showSunTerminator);
                pick(14, 34, boxText({"< Display Sensor >", "Yes", "No", ""}), kYesNo, run.map.showSensor);
                // The minimum elevation is asked for only when the sensor is to be shown;
                // otherwise the old value stays.
                if (run.map.showSensor) {
                    pick(12, 34,
                         boxText({"< Minimum Sensor Elevation >", "0 ° < Recommended", "5 °", "10°", "15°", "20°", "25°",
                              "30°", "35°", "40°", "45°", "50°", ""}),
                         kSensorElevationsDeg, run.map.minSensorElevationDeg);
                }
                pick(12, 34, boxText({"< Refresh Screen >", "None", "1 Revs", "2", "3", "4", "5", "6", "7", "8", "9", ""}),
                     kRefreshRevolutions, run.map.refreshRevolutions);
                break;
            case RunMode::TabularOutput:
                pick(14, 24, boxText({"< Tabular Output >", "Ra & Dec", "Latitude & Longitude", ""}), kCoordinates,
                     run.tableCoordinates);
                // Amateur Radio visibility together with Ra & Dec tables gets a warning but is
                // still allowed.
                if (s_.visibility == Visibility::AmateurRadio && run.tableCoordinates == TableCoordinates::RaDec) {
                    const int colour = ui_.colors.bodyColor;
                    ui_.colors.bodyColor = 14;
                    showBoxAndWait(ui_, 15, 12,
                                      boxText({kWarningTitle, "No special HAM output parameters will be displayed",
                                           "with the Ra & Dec output setting. (Select Lat & Long",
                                           "for those special output items.)", ""}));
                    ui_.colors.bodyColor = colour;
                }
                pick(14, 24, boxText({"< Tabular Output >", "Screen", "File", ""}), kDestinations, run.tableDestination);
                break;
            case RunMode::StarBackground:
                pick(14, 24, boxText({"< Direction To Look >", "North", "East", "South", "West", ""}), kLookDirections,
                     run.sky.lookDirection);
                pick(14, 24, boxText({"< Display Star Names >", "Yes", "No", ""}), kYesNo, run.sky.showStarNames);
                pick(8, 24,
                     boxText({"< Screen Refresh >", "5  (Minutes)", "7", "9", "11", "13", "15 (Recommended)", "17", "19",
                          "21", "23", "25", "27", "29", "31", "33", ""}),
                     kStarRefreshMinutes, run.sky.refreshMinutes);
                break;
            case RunMode::BatchMode:
                satelliteSelection();
                pick(14, 24, boxText({"< Tabular Output >", "Screen", "File", ""}), kDestinations, run.tableDestination);
                break;
            // Orthographic View has no options to ask for.
            case RunMode::OrthographicView:
            case RunMode::None:
                break;
        }
        closeBox(ui_, list);
    }

    void multiSatellites() {
        RunOptions& run = s_.run;
        SavedAreaPtr list;
        // Opens on the last item chosen in this MenuState, not on the current multi-track setting.
        const int choice = choose(ui_, 13, 34, boxText({"", "Ground Tracks", "Tabular Output", "Display Names", "Edit Names", ""}),
                                  m_.multiChoice, list);
        // Esc turns the multi-track display off, while the satellite set stays Multi as outputMenu
        // set it.
        if (choice == 0) {
            run.multiTrack = MultiTrackDisplay::Off;
            closeBox(ui_, list);
            return;
        }
        m_.multiChoice = choice;
        run.multiTrack = choiceAt(kMultiTracks, choice);
        // Both name items show the names list; only "Edit Names" opens it for editing.
        if (choice == kShowNames || choice == kEditNames) showMultiTrackNames(ui_, s_, choice == kEditNames);
        // A multi-satellite run has no single-satellite mode, and any loaded single satellite is
        // unloaded.
        run.mode = RunMode::None;
        run.settingsChanged = true;
        unload();
        m_.satelliteNameField = std::string(kNameField, ' ');
        closeBox(ui_, list);
    }

    // ---------------------------------------------------------------- Visibility
    void visibilityMenu() {
        // The pass list stays on screen behind the visibility list, and the two are closed in
        // reverse order at the end.
        SavedAreaPtr passes;
        const int filter = choose(ui_, 13, 40, boxText({"", "Visible Passes", "All Passes", ""}),
                                  positionOf(kPassFilters, s_.run.passFilter), passes);
        // Esc at the first list changes nothing. Esc at the second keeps the pass filter that was
        // just chosen.
        if (filter == 0) {
            closeBox(ui_, passes);
            return;
        }
        s_.run.passFilter = choiceAt(kPassFilters, filter);
        SavedAreaPtr modes;
        const int mode = choose(ui_, 13, 40, boxText({"", "Line Of Sight", "Optical", "Amateur Radio Output", ""}),
                                positionOf(kVisibilities, s_.visibility), modes);
        if (mode != 0) {
            s_.visibility = choiceAt(kVisibilities, mode);
            switch (s_.visibility) {
                case Visibility::AmateurRadio: frequency(); break;
                case Visibility::Optical: twilight(); break;
                case Visibility::LineOfSight: break;
            }
        }
        closeBox(ui_, modes);
        closeBox(ui_, passes);
    }

    void frequency() {
        SavedAreaPtr box = showBox(ui_, 13, 20, boxText({"< Enter Frequency (Hz) >", "Currently:[            ]", ""}));
        dialogCursor(ui_, s_);
        // The current frequency is shown without decimals, right-aligned in eleven characters and
        // padded to twelve.
        std::string field = padField(formatNumber("%11.0f", s_.frequencyHz), 12);
        if (const std::optional<double> hz = editNumberAt(ui_, 14, 33, field, kFilterSigned, NumberKind::Real, true)) {
            // A negative value, or one above 1e12 Hz, is stored as 0.
            s_.frequencyHz = *hz < 0.0 || *hz > 1e12 ? 0.0 : *hz;
        }
        closeBox(ui_, box);
    }

    void twilight() {
        // Item 1 is -4°, so item 9 is the recommended -12° (Nautical). The current index opens the
        // list highlighted.
        const int index = chooseAndClose(ui_, 
            8, 57,
            boxText({"< Set Twilight >", "-4°", "-5°", "-6° (Civil)", "-7°", "-8°", "-9°", "-10°", "-11°",
                 "-12°(Nautical)", "-13°", "-14°", "-15°", "-16°", "-17°", "-18°(Astro.)", "-19°", ""}),
            s_.twilightIndex);
        if (index != 0) {
            s_.twilightIndex = static_cast<int16_t>(index);
            setTwilight(s_, index);
        }
        // The warning appears for every result except item 9, including Esc (0). For example,
        // choosing "-6° (Civil)" (item 3) shows it.
        if (index != 9) {
            showBoxAndWait(ui_, 19, 34,
                              boxText({kWarningTitle, "", "The Recommended Twilight Setting is -12°", "", kPressAnyKey}));
        }
    }

    // ---------------------------------------------------------------- Run
    Next runMenu() {
        RunOptions& run = s_.run;
        const bool single = run.multiTrack == MultiTrackDisplay::Off;
        // A single-satellite Analytical Solution or Batch Mode run needs Delta Time. Refusing it
        // also marks the settings changed and unloads the satellite.
        if (single && run.timeMode == TimeMode::RealTime &&
            (run.mode == RunMode::AnalyticalSolution || run.mode == RunMode::BatchMode)) {
            showBoxAndWait(ui_, 13, 20,
                              boxText({kErrorTitle, "", "To use this mode you MUST be in",
                                   "Delta Time Mode, from the Time Menu.", "", kPressAnyKey}));
            run.settingsChanged = true;
            unload();
            m_.satelliteNameField = std::string(kNameField, ' ');
            return Next::Bar;
        }
        // Without a run hook, or when runAvailable rejects the settings, the run is reported as
        // not available and nothing is drawn over the screen.
        if (!h_.runSimulation || (h_.runAvailable && !h_.runAvailable(s_))) {
            notAvailable(runName());
            return Next::Bar;
        }

        Console& con = ui_.console;
        // The progress box may be absent, which is why it is checked before being closed.
        const std::unique_ptr<RunProgressBox> progress = openRunProgressBox(ui_, s_);
        const RunStatus status = h_.runSimulation(s_, progress.get());
        // Cleared after every run, whatever its result.
        run.settingsChanged = false;

        // A run may leave a graphics mode behind, so text mode is restored before any message box
        // is drawn.
        if (!con.inTextMode()) {
            con.setVideoMode(colourMode() ? VideoMode::colourText : VideoMode::monoText);
        }
        // The text window is reset to the whole screen in case the run narrowed it.
        con.setTextWindow(1, 1, kScreenRows, kScreenColumns);
        if (progress) {
            progress->close();
        }
        switch (status) {
            case RunStatus::BadInputFile:
                showBoxAndWait(ui_, 20, 30,
                                  boxText({kErrorTitle, " The input file format is NOT compatible with",
                                       " this program. Correct the file format.", kPressAnyKey}));
                break;
            case RunStatus::DiskFull:
                showBoxAndWait(ui_, 20, 30, boxText({kErrorTitle, "", "Not enough free disk space.", "", kPressAnyKey}));
                break;
            case RunStatus::NoSatellite:
                // Said even when a progress box was up: a run that found no satellite did nothing.
                noSatelliteWarning(11);
                break;
            case RunStatus::UnknownMode:
                notAvailable(runName());
                break;
            case RunStatus::Done:
            case RunStatus::NoGraphics:     // the run showed its message
            case RunStatus::Reentry:        // the run showed its message; the screen is redrawn at once
            case RunStatus::OutputRefused:  // the program has been told to stop
                break;
        }
        // Always the whole screen again: a run may have left a message box or its own
        // screen behind, even one that wrote only into its progress box.
        con.setTextColor(7);
        if (colourMode()) {
            con.setBackgroundColor(1);
        }
        con.clearScreen();
        return Next::Redraw;
    }

    // Names the run for "not available" messages; the names display is reported as multi-satellite
    // tabular output.
    const char* runName() const {
        switch (s_.run.multiTrack) {
            case MultiTrackDisplay::GroundTracks: return "Multi-Satellite Ground Tracks";
            case MultiTrackDisplay::TabularOutput:
            case MultiTrackDisplay::NamesShown: return "Multi-Satellite Tabular Output";
            case MultiTrackDisplay::Off: break;
        }
        return runModeName(s_.run.mode);
    }

    // ---------------------------------------------------------------- Quit
    Next quitMenu() {
        // The list opens on "Yes". "No", Esc and any other result return to the bar.
        const int answer = chooseAndClose(ui_, 13, 57, boxText({" Quit ? ", "Yes", "No", ""}), 1);
        if (answer != 1) {
            return Next::Bar;
        }
        // The flag lets mainMenu's caller tell a quit from an ended key script.
        m_.quitRequested = 1;
        return Next::Quit;
    }

    // A name typed into a dialog as it is opened.
    std::string inDirectory(const std::string& name) const { return fileInDirectory(name, m_.directory); }

    // References only: the Menu owns none of these, and mainMenu's temporary Menu is gone before
    // they could go out of scope.
    TextUi& ui_;
    Settings& s_;
    MenuState& m_;
    const MainMenuHooks& h_;
    Clock& clock_;
};

}  // namespace

std::string fileInDirectory(const std::string& name, const std::filesystem::path& directory) {
    // An empty directory leaves the name unchanged; otherwise std::filesystem joins them with the
    // platform's separator.
    return directory.empty() ? name : (directory / name).string();
}

std::string typedFileName(const std::string& field, const std::filesystem::path& directory) {
    // The field is cut at its first NUL, if any, and then trimmed, so fixed-size buffers and blank
    // padding both reduce to the typed name.
    std::string typed = field.substr(0, std::min(field.find('\0'), field.size()));
    trimBoth(typed);
    std::string upper = typed;
    upperCaseText(upper);
    // The upper-case spelling comes first. For example, "stars.dat" gives "STARS.DAT" when that
    // file opens.
    if (opensForReading(fileInDirectory(upper, directory))) {
        return upper;
    }
    if (opensForReading(fileInDirectory(typed, directory))) {
        return typed;
    }
    // A downloaded file keeps its own case: "CAT2206.TLE" opens the only cat2206.tle there.
    if (const std::optional<std::string> found = findFileIgnoringCase(fileInDirectory(typed, directory)); found) {
        // Keeps any directory part that was typed and takes the file name as it is spelled on
        // disk.
        return (std::filesystem::path(typed).parent_path() / std::filesystem::path(*found).filename()).string();
    }
    // When no spelling opens, the upper-case form is returned, so new names are stored in upper
    // case.
    return upper;
}

void mainMenu(TextUi& ui, Settings& settings, MenuState& state, const MainMenuHooks& hooks, Clock& clock) {
    // Cleared first, so a quit from an earlier call does not look like a quit from this one.
    state.quitRequested = 0;
    Menu(ui, settings, state, hooks, clock).run();
}

}  // namespace quelvor
