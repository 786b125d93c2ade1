#include "textui/main_menu.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "textui/date_check.h"
#include "textui/dialog_helpers.h"
#include "textui/field_editors.h"
#include "textui/menus.h"
#include "textui/run_progress_box.h"
#include "textui/screen_boxes.h"
#include "textui/text_helpers.h"
#include "textui/text_viewer.h"

namespace quelvor {

namespace {

constexpr std::string_view kBar = "  File  System  Time  Output  Visibility  Run  Quit  ";
constexpr size_t kNameField = 12;
// What a run answers for a mode it does not offer.
constexpr int16_t kRunModeUnknown = -3000;

enum MenuItem { kFileMenu = 1, kSystemMenu, kTimeMenu, kOutputMenu, kVisibilityMenu, kRunMenu, kQuitMenu };

// What a bar item asks of the main loop afterwards.
enum class Next { Bar, Redraw, Quit };

const char* const kRunModeNames[] = {"",           "Analytical Solution", "Ground Tracks",  "Orthographic View",
                                     "Tabular Output", "Star Background",     "Batch Mode"};

std::string mmddyy(int month, int day, int year) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", month % 100, day % 100, year % 100);
    return text;
}

class Menu {
public:
    Menu(Settings& settings, MenuState& state, const MainMenuHooks& hooks, Clock& clock)
        : s_(settings), m_(state), h_(hooks), clock_(clock) {}

    void run() {
        initialise();
        bool redraw = true;
        for (;;) {
            if (redraw) {
                redrawMainScreen();
                redraw = false;
            }
            boxColorsInUse().shadows = 0;
            SavedAreaPtr bar = menuBar(11, 15, kBar, m_.menuChoice);
            boxColorsInUse().shadows = colourMode() ? 1 : 0;
            const int item = m_.menuChoice;
            if (item == 0) {
                closeBox(bar);
                m_.menuChoice = 1;
                if (keyInputEnded()) {
                    return;
                }
                continue;
            }
            dialogCursor(s_);
            Next next = Next::Bar;
            switch (item) {
                case kFileMenu: next = fileMenu(); break;
                case kSystemMenu: next = systemMenu(); break;
                case kTimeMenu: timeMenu(); break;
                case kOutputMenu: outputMenu(); break;
                case kVisibilityMenu: visibilityMenu(); break;
                case kRunMenu: next = runMenu(); break;
                case kQuitMenu: next = quitMenu(); break;
                default: break;
            }
            closeBox(bar);
            if (next == Next::Quit) {
                return;
            }
            if (next == Next::Redraw) {
                redraw = true;
            } else {
                drawStatus();
            }
            if (keyInputEnded()) {
                return;
            }
        }
    }

private:
    bool colourMode() const { return s_.monochrome != 1; }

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
        if (h_.satelliteLoaded && !h_.satelliteLoaded()) {
            m_.satelliteNameField = std::string(kNameField, ' ');
        }
    }

    void redrawMainScreen() {
        syncLoadedName();
        Console& con = console();
        if (colourMode()) {
            con.setVideoMode(VideoMode::colourText);
            setBoxColors(kColourBoxColors);
        } else {
            con.setVideoMode(VideoMode::monoText);
            setBoxColors(kMonochromeBoxColors);
            con.setCursorShape(0, 7);
        }
        // drawMainScreen sets the screen's colours and clears it.
        drawMainScreen(s_, m_.satelliteNameField);
    }

    // The whole main screen again, so that a shorter new value leaves nothing of
    // the longer one it replaces.
    void drawStatus() {
        syncLoadedName();
        drawMainScreen(s_, m_.satelliteNameField);
    }

    void unload() {
        if (h_.unloadSatellite) {
            h_.unloadSatellite();
        }
    }

    void notAvailable(const char* what) {
        const std::string line = std::string("  ") + what;
        BoxText text = boxText({kErrorTitle, "", "This is not available in this version:"});
        text.push_back(cp437(line));
        text.push_back("");
        text.push_back(cp437(kPressAnyKey));
        showBoxAndWait(13, 20, text);
    }

    // ---------------------------------------------------------------- File
    Next fileMenu() {
        SavedAreaPtr list;
        const int choice = choose(13, 21,
                                  boxText({"", "Change Satellite File", "Load Satellite Elements", "Read User Star Database",
                                       "New Tracking Station", "View Text File", "Information on QUELVOR", ""}),
                                  m_.fileChoice, list);
        m_.fileChoice = choice == 0 ? 1 : choice;
        Next next = Next::Bar;
        switch (choice) {
            case 1: changeSatelliteFile(); break;
            case 2: loadSatelliteElements(); break;
            case 3: readUserStars(); break;
            case 4: trackingStationDialogs(s_, m_, h_); break;
            case 5: next = viewFileDialog(); break;
            case 6: information(); break;
            default: break;
        }
        closeBox(list);
        return next;
    }

    void changeSatelliteFile() {
        SavedAreaPtr box = showBox(13, 4, boxText({"< Satellite Filename >", "Currently: [            ]", ""}));
        std::string field = padField(s_.satelliteFileName, kNameField);
        for (;;) {
            dialogCursor(s_);
            const int code = editFieldAt(14, 18, field, kFilterName);
            if (code == key::esc) {
                break;
            }
            const std::string name = typedFileName(field);
            if (opensForReading(name)) {
                const int colour = boxColorsInUse().bodyColor;
                boxColorsInUse().bodyColor = 14;
                showBoxAndWait(21, 43, boxText({"", "Satellite data file was found.", kPressAnyKey}));
                boxColorsInUse().bodyColor = colour;
                break;
            }
            const int answer = showBoxAndWait(
                13, 38,
                boxText({kErrorTitle, "", "Unable to locate Satellite data file.", "Try again with a different file name.",
                     "", "┤ Any key to continue, Esc to Exit ├"}));
            if (answer == key::esc) {
                break;
            }
        }
        // The name is kept even when the file was not found.
        storeText(s_.satelliteFileName, sizeof s_.satelliteFileName, typedFileName(field));
        closeBox(box);
    }

    // The loaded satellite changes only when a found set is accepted: Esc in the name
    // field, Esc at "< Accept? >" and a search with no further match all keep it.
    void loadSatelliteElements() {
        SavedAreaPtr box = showBox(13, 9, boxText({"< Satellite Name >", "  [             ]  ", ""}));
        dialogCursor(s_);
        std::string field = padField(m_.satelliteNameField, kNameField);
        const int code = editFieldAt(14, 14, field, kFilterAny);
        if (code == key::esc) {
            closeBox(box);
            return;
        }
        upperCaseText(field);
        if (!h_.loadSatellite || !h_.acceptSatellite) {
            closeBox(box);
            notAvailable("Load Satellite Elements");
            return;
        }
        std::string searchText = field;
        trimRight(searchText);
        char newSearch = 'Y';
        bool accepted = false;
        for (;;) {
            std::string found;
            const int result = h_.loadSatellite(s_.satelliteFileName, searchText, newSearch, found);
            newSearch = 'N';
            if (result != 0) {
                showBoxAndWait(18, 28,
                                  boxText({kErrorTitle, "", "Unable to locate Satellite in this file.",
                                       "Try again with a different search string.", "", kPressAnyKey}));
                break;
            }
            SavedAreaPtr foundBox = showBox(13, 32, boxText({"< Found In File >", "Name: [             ]", ""}));
            writeYellow(14, 41, found);
            const int answer = chooseAndClose(12, 59, boxText({"< Accept? >", "No", "Yes", ""}), m_.acceptChoice);
            closeBox(foundBox);
            if (answer == 0) {
                break;
            }
            m_.acceptChoice = answer;
            if (answer != 1) {
                h_.acceptSatellite();
                m_.satelliteNameField = padField(found, kNameField);
                accepted = true;
                break;
            }
        }
        if (h_.closeSatelliteFile) {
            h_.closeSatelliteFile();
        }
        if (accepted) {
            if (s_.satelliteSet == 1 && s_.runMode == 1) {
                s_.runMode = 2;
            }
            if (s_.satelliteSet == 2) {
                s_.satelliteSet = 1;
                s_.runMode = 2;
                s_.multiTrackDisplay = 0;
            }
            s_.settingsChanged = 1;
        }
        closeBox(box);
    }

    void readUserStars() {
        SavedAreaPtr box = showBox(13, 20, boxText({"< Star Database Filename >", " Currently: [            ] ", ""}));
        dialogCursor(s_);
        std::string name = padField("STARS.DAT", 11);
        const int code = editFieldAt(14, 35, name, kFilterName);
        if (code != key::esc) {
            trimBoth(name);
            if (name.empty()) {
                name = "STARS.DAT";
            }
            if (!h_.readUserStars) {
                notAvailable("Read User Star Database");
            } else {
                SavedAreaPtr reading = showBox(20, 23, boxText({"", "Reading User Star Data", ""}));
                const int32_t stars = h_.readUserStars(typedFileName(name));
                closeBox(reading);
                if (stars > 0) {
                    s_.userStarsLoaded = 1;
                }
            }
        }
        closeBox(box);
    }

    Next viewFileDialog() {
        SavedAreaPtr box = showBox(13, 20, boxText({"< View Filename >", "Currently: [            ]", ""}));
        dialogCursor(s_);
        upperCaseText(m_.viewFileField);
        editFieldAt(14, 34, m_.viewFileField, kFilterName);
        if (viewTextFile(typedFileName(m_.viewFileField)) != 0) {
            showBoxAndWait(22, 46, boxText({kErrorTitle, " The view file was NOT found.", kPressAnyKey}));
            closeBox(box);
            return Next::Bar;
        }
        closeBox(box);
        return Next::Redraw;
    }

    void information() {
        const int colour = boxColorsInUse().bodyColor;
        boxColorsInUse().bodyColor = 14;
        const bool cursor = console().displayCursor(false);
        showBoxAndWait(12, 20,
                          boxText({"", "          QUELVOR", "Satellite Tracking Program", " ", "       Version 2.80", " ",
                               ""}));
        console().displayCursor(cursor);
        boxColorsInUse().bodyColor = colour;
    }

    // ---------------------------------------------------------------- System
    Next systemMenu() {
        SavedAreaPtr list;
        const int choice = choose(13, 26,
                                  boxText({"", "Set System Date", "Set System Time", "Set Both Date/Time", "Printer Type",
                                       "Satellite Color", "Shell To DOS", "Land Color Switch", ""}),
                                  m_.systemChoice, list);
        if (choice != 0) {
            m_.systemChoice = choice;
        }
        Next next = Next::Bar;
        switch (choice) {
            case 1: setSystemDate(); break;
            case 2: setSystemTime(); break;
            case 3:
                setSystemDate();
                setSystemTime();
                break;
            case 4: {
                const int type = chooseAndClose(13, 26,
                                                  boxText({"< Printer Type >", "Epson FX/MX ( 9 Pin)", "Epson LQ    (24 Pin)",
                                                       "HP Laser 75  dpi", "HP Laser 100 dpi", "HP Laser 150 dpi",
                                                       "HP Laser 300 dpi", ""}),
                                                  s_.printerType);
                if (type != 0) {
                    s_.printerType = static_cast<int16_t>(type);
                    if (h_.printerSetup) {
                        h_.printerSetup(s_.printerType);
                    }
                }
                break;
            }
            case 5: {
                const int colour = chooseAndClose(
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
            case 6:
                closeBox(list);
                shell();
                return Next::Redraw;
            case 7: {
                const int fill = chooseAndClose(13, 26, boxText({"< Fill In Land Area >", "Yes", "No", ""}), s_.fillLand);
                if (fill != 0) {
                    s_.fillLand = static_cast<int16_t>(fill);
                }
                break;
            }
            default: break;
        }
        closeBox(list);
        return next;
    }

    void setSystemDate() {
        const LocalDateTime now = clock_.localNow(s_.utcOffsetHours);
        std::string date = mmddyy(now.month, now.day, now.year);
        SavedAreaPtr box =
            showBox(13, 26, boxText({"< System Date >", "Format: [mm/dd/yy]", "Set To: [        ]", ""}));
        dialogCursor(s_);
        const int code = editMaskedAt(15, 37, date);
        if (code != key::esc) {
            // A date the clock refuses is left unreported, as a wrong key would be.
            clock_.setProgramDate(fullYear(twoDigitGroup(date, 6)), twoDigitGroup(date, 0), twoDigitGroup(date, 3),
                           s_.utcOffsetHours);
        }
        closeBox(box);
    }

    void setSystemTime() {
        SavedAreaPtr box =
            showBox(13, 26, boxText({"< System Time >", "Format: [hr:mn:ss]", "Set To: [        ]", ""}));
        dialogCursor(s_);
        m_.systemTime = padField(m_.systemTime, 8);
        for (;;) {
            if (editMaskedAt(15, 37, m_.systemTime) == key::esc) {
                break;
            }
            if (validClockGroups(m_.systemTime, 0)) {
                clock_.setProgramTime(twoDigitGroup(m_.systemTime, 0), twoDigitGroup(m_.systemTime, 3),
                               twoDigitGroup(m_.systemTime, 6), 0, s_.utcOffsetHours);
                break;
            }
            if (!invalidEntryRetry("time")) {
                break;
            }
        }
        closeBox(box);
    }

    void shell() {
        Console& con = console();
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
        SavedAreaPtr list;
        const int mode = choose(13, 26, boxText({"", "Real  Time Mode", "Delta Time Mode", ""}), s_.timeMode, list);
        if (mode != 0) {
            s_.timeMode = static_cast<int16_t>(mode);
        }
        if (mode == 2) {
            deltaTimeDialogs();
        }
        closeBox(list);
    }

    // The start date, checked; false when the user gave up with Esc.
    bool startDate() {
        if (m_.startDateEdited == 0) {
            // The field is a UTC date, so it starts from the clock's UTC date.
            const LocalDateTime now = clock_.localNow(0);
            storeText(s_.startDate, sizeof s_.startDate, mmddyy(now.month, now.day, now.year));
            m_.startDateEdited = 1;
        }
        // Given up at the error box, the field keeps the date it had before.
        const std::string before = padField(s_.startDate, 8);
        for (;;) {
            SavedAreaPtr box = showBox(
                13, 28, boxText({"< Starting Date (UTC) >", "Format:    [mm/dd/yy]  ", "Currently: [        ]  ", ""}));
            dialogCursor(s_);
            std::string date = padField(s_.startDate, 8);
            editMaskedAt(15, 42, date);
            storeText(s_.startDate, sizeof s_.startDate, date);
            closeBox(box);
            if (validDate(twoDigitGroup(date, 0), twoDigitGroup(date, 3), twoDigitGroup(date, 6))) {
                return true;
            }
            if (!invalidEntryRetry("date")) {
                storeText(s_.startDate, sizeof s_.startDate, before);
                return false;
            }
        }
    }

    // A start time or length, edited until its hours, minutes and seconds are those of a
    // clock (from `clockGroups` on); false when the user gave up with Esc at the error box.
    bool maskedStep(const char* title, const char* format, const char* current, char* field, size_t size,
                    size_t width, size_t clockGroups, const char* what) {
        const std::string before = padField(field, width);
        for (;;) {
            SavedAreaPtr box = showBox(13, 28, boxText({title, format, current, ""}));
            dialogCursor(s_);
            std::string text = padField(field, width);
            editMaskedAt(15, 42, text);
            storeText(field, size, text);
            closeBox(box);
            if (validClockGroups(text, clockGroups)) {
                return true;
            }
            if (!invalidEntryRetry(what)) {
                storeText(field, size, before);
                return false;
            }
        }
    }

    // The step in minutes; nothing when the user gave up with Esc at the error box.
    std::optional<double> timeStep() {
        SavedAreaPtr box = showBox(13, 28, boxText({"< Time Step (Minutes) >", "Currently: [            ]", ""}));
        dialogCursor(s_);
        std::string text = padField(s_.timeStepMinutes, 12);
        const std::optional<double> typed = editNumberAt(14, 42, text, kFilterDecimal, NumberKind::Real, false);
        if (!typed) {
            closeBox(box);
            return std::nullopt;
        }
        double step = *typed;
        if (step <= 0.0001) {
            step = 0.0001;
        } else if (step >= 100000.0) {
            step = 100000.0;
        }
        storeText(s_.timeStepMinutes, sizeof s_.timeStepMinutes, formatNumber("%9.5f", step));
        closeBox(box);
        return step;
    }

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
            const std::string date = padField(s_.startDate, 8);
            const int16_t span = h_.setDeltaSpan(twoDigitGroup(date, 0), twoDigitGroup(date, 3),
                                                 twoDigitGroup(date, 6), padField(s_.startTime, 8),
                                                 padField(s_.simulationLength, 11), step);
            if (span == -1) {
                noSatelliteWarning(13);
                return;
            }
            if (span != 1) {
                return;
            }
            const int answer = showBoxAndWait(
                13, 28,
                boxText({kErrorTitle, "The STARTING date is AFTER the STOPPING date.",
                     "Re-enter starting dates or Esc to exit.", kPressAnyKey}));
            if (answer == key::esc) {
                return;
            }
        }
    }

    void noSatelliteWarning(int top) {
        showBoxAndWait(top, 12,
                          boxText({kWarningTitle, "         No satellite data is currently loaded,",
                               "      Please select a satellite from the File Menu.", " ",
                               "(Disregard this warning for Analytical Solution options.)", " ", kPressAnyKey}));
    }

    // ---------------------------------------------------------------- Output
    void outputMenu() {
        SavedAreaPtr list;
        const int set = choose(13, 32, boxText({"", "Single Satellite", "Multi-Satellites", ""}), s_.satelliteSet, list);
        if (set != 0) {
            s_.satelliteSet = static_cast<int16_t>(set);
        }
        if (set == 1) {
            singleSatellite();
        } else if (set == 2) {
            multiSatellites();
        }
        closeBox(list);
    }

    // A Yes/No or other list whose Esc keeps the old value.
    void pick(int top, int left, const BoxText& text, int16_t& value) {
        const int choice = chooseAndClose(top, left, text, value);
        if (choice != 0) {
            value = static_cast<int16_t>(choice);
        }
    }

    void satelliteSelection() {
        const int choice =
            chooseAndClose(13, 34, boxText({"", "All Satellites", "User Defined Satellites", ""}), s_.satelliteSelection);
        if (choice == 0) {
            s_.satelliteSelection = 1;
            return;
        }
        s_.satelliteSelection = static_cast<int16_t>(choice);
        s_.settingsChanged = 1;
        m_.satelliteNameField = std::string(kNameField, ' ');
        unload();
    }

    void singleSatellite() {
        if (s_.runMode == 0) {
            s_.runMode = 2;
        }
        SavedAreaPtr list;
        const int mode = choose(13, 34,
                                boxText({"", "Analytical Solution", "Ground Tracks", "Orthographic View", "Tabular Output",
                                     "Star Background", "Batch Mode", ""}),
                                s_.runMode, list);
        if (mode != 0) {
            s_.runMode = static_cast<int16_t>(mode);
            s_.multiTrackDisplay = 0;
        }
        switch (mode) {
            case 1: {
                satelliteSelection();
                const int destination =
                    chooseAndClose(13, 34, boxText({"< Analytical Output >", "Screen", "File", ""}),
                                     s_.analyticalDestination);
                s_.analyticalDestination = static_cast<int16_t>(destination == 0 ? 1 : destination);
                break;
            }
            case 2:
                pick(14, 34, boxText({"< Display Sun Terminator >", "Yes", "No", ""}), s_.showSunTerminator);
                pick(14, 34, boxText({"< Display Sensor >", "Yes", "No", ""}), s_.showSensor);
                if (s_.showSensor == 1) {
                    pick(12, 34,
                         boxText({"< Minimum Sensor Elevation >", "0 ° < Recommended", "5 °", "10°", "15°", "20°", "25°",
                              "30°", "35°", "40°", "45°", "50°", ""}),
                         s_.minElevationIndex);
                }
                pick(12, 34, boxText({"< Refresh Screen >", "None", "1 Revs", "2", "3", "4", "5", "6", "7", "8", "9", ""}),
                     s_.refreshRevs);
                break;
            case 4:
                pick(14, 24, boxText({"< Tabular Output >", "Ra & Dec", "Latitude & Longitude", ""}),
                     s_.tabularCoordinates);
                if (s_.visibilityMode == 3 && s_.tabularCoordinates == 1) {
                    const int colour = boxColorsInUse().bodyColor;
                    boxColorsInUse().bodyColor = 14;
                    showBoxAndWait(15, 12,
                                      boxText({kWarningTitle, "No special HAM output parameters will be displayed",
                                           "with the Ra & Dec output setting. (Select Lat & Long",
                                           "for those special output items.)", ""}));
                    boxColorsInUse().bodyColor = colour;
                }
                pick(14, 24, boxText({"< Tabular Output >", "Screen", "File", ""}), s_.tabularDestination);
                break;
            case 5:
                pick(14, 24, boxText({"< Direction To Look >", "North", "East", "South", "West", ""}), s_.lookDirection);
                pick(14, 24, boxText({"< Display Star Names >", "Yes", "No", ""}), s_.showStarNames);
                pick(8, 24,
                     boxText({"< Screen Refresh >", "5  (Minutes)", "7", "9", "11", "13", "15 (Recommended)", "17", "19",
                          "21", "23", "25", "27", "29", "31", "33", ""}),
                     s_.starRefreshIndex);
                break;
            case 6:
                satelliteSelection();
                pick(14, 24, boxText({"< Tabular Output >", "Screen", "File", ""}), s_.tabularDestination);
                break;
            default: break;
        }
        closeBox(list);
    }

    void multiSatellites() {
        SavedAreaPtr list;
        const int choice = choose(13, 34, boxText({"", "Ground Tracks", "Tabular Output", "Display Names", ""}),
                                  m_.multiChoice, list);
        if (choice == 0) {
            s_.multiTrackDisplay = 0;
            closeBox(list);
            return;
        }
        m_.multiChoice = choice;
        if (choice == 3) {
            BoxText text = boxText({"┤ Current Multi-Track Satellites ├", "", "Satellite #1: ", "Satellite #2: ",
                                "Satellite #3: ", "Satellite #4: ", "Satellite #5: ", "Satellite #6: ", "",
                                kPressAnyKey});
            SavedAreaPtr names = showBox(13, 24, text);
            const int count = std::min<int>(s_.multiTrackCount, 6);
            for (int i = 0; i < count; ++i) {
                writeYellow(15 + i, 40, padField(s_.multiTrackNames[i], kNameField));
            }
            readKey();
            closeBox(names);
        }
        s_.multiTrackDisplay = static_cast<int16_t>(choice + 10);
        s_.runMode = 0;
        s_.settingsChanged = 1;
        unload();
        m_.satelliteNameField = std::string(kNameField, ' ');
        closeBox(list);
    }

    // ---------------------------------------------------------------- Visibility
    void visibilityMenu() {
        SavedAreaPtr passes;
        const int filter = choose(13, 40, boxText({"", "Visible Passes", "All Passes", ""}), s_.passFilter, passes);
        if (filter == 0) {
            closeBox(passes);
            return;
        }
        s_.passFilter = static_cast<int16_t>(filter);
        SavedAreaPtr modes;
        const int mode = choose(13, 40, boxText({"", "Line Of Sight", "Optical", "Amateur Radio Output", ""}),
                                s_.visibilityMode, modes);
        if (mode != 0) {
            s_.visibilityMode = static_cast<int16_t>(mode);
        }
        if (mode == 3) {
            frequency();
        } else if (mode == 2) {
            twilight();
        }
        closeBox(modes);
        closeBox(passes);
    }

    void frequency() {
        SavedAreaPtr box = showBox(13, 20, boxText({"< Enter Frequency (Hz) >", "Currently:[            ]", ""}));
        dialogCursor(s_);
        std::string field = padField(formatNumber("%11.0f", s_.frequencyHz), 12);
        if (const std::optional<double> hz = editNumberAt(14, 33, field, kFilterSigned, NumberKind::Real, true)) {
            s_.frequencyHz = *hz < 0.0 || *hz > 1e12 ? 0.0 : *hz;
        }
        closeBox(box);
    }

    void twilight() {
        const int index = chooseAndClose(
            8, 57,
            boxText({"< Set Twilight >", "-4°", "-5°", "-6° (Civil)", "-7°", "-8°", "-9°", "-10°", "-11°",
                 "-12°(Nautical)", "-13°", "-14°", "-15°", "-16°", "-17°", "-18°(Astro.)", "-19°", ""}),
            s_.twilightIndex);
        if (index != 0) {
            s_.twilightIndex = static_cast<int16_t>(index);
            setTwilight(s_, index);
        }
        if (index != 9) {
            showBoxAndWait(19, 34,
                              boxText({kWarningTitle, "", "The Recommended Twilight Setting is -12°", "", kPressAnyKey}));
        }
    }

    // ---------------------------------------------------------------- Run
    Next runMenu() {
        if (s_.multiTrackDisplay == 0 && s_.timeMode == 1 && (s_.runMode == 1 || s_.runMode == 6)) {
            showBoxAndWait(13, 20,
                              boxText({kErrorTitle, "", "To use this mode you MUST be in",
                                   "Delta Time Mode, from the Time Menu.", "", kPressAnyKey}));
            s_.settingsChanged = 1;
            unload();
            m_.satelliteNameField = std::string(kNameField, ' ');
            return Next::Bar;
        }
        if (!h_.runSimulation || (h_.runAvailable && !h_.runAvailable(s_))) {
            notAvailable(runName());
            return Next::Bar;
        }

        Console& con = console();
        const std::unique_ptr<RunProgressBox> progress = openRunProgressBox(s_, con);
        const int16_t status = h_.runSimulation(s_, progress.get());
        s_.settingsChanged = 0;

        if (!con.inTextMode()) {
            con.setVideoMode(colourMode() ? VideoMode::colourText : VideoMode::monoText);
        }
        con.setTextWindow(1, 1, kScreenRows, kScreenColumns);
        if (progress) {
            progress->close();
        }
        if (status == -10) {
            showBoxAndWait(20, 30,
                              boxText({kErrorTitle, " The input file format is NOT compatible with",
                                   " this program. Correct the file format.", kPressAnyKey}));
        } else if (status == -1000) {
            showBoxAndWait(20, 30, boxText({kErrorTitle, "", "Not enough free disk space.", "", kPressAnyKey}));
        } else if (status == -1) {
            // Said even when a progress box was up: a run that found no satellite did nothing.
            noSatelliteWarning(11);
        } else if (status == kRunModeUnknown) {
            notAvailable(runName());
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

    const char* runName() const {
        if (s_.multiTrackDisplay == 11) {
            return "Multi-Satellite Ground Tracks";
        }
        if (s_.multiTrackDisplay >= 12) {
            return "Multi-Satellite Tabular Output";
        }
        return s_.runMode >= 1 && s_.runMode <= 6 ? kRunModeNames[s_.runMode] : "This run";
    }

    // ---------------------------------------------------------------- Quit
    Next quitMenu() {
        const int answer = chooseAndClose(13, 57, boxText({" Quit ? ", "Yes", "No", ""}), 1);
        if (answer != 1) {
            return Next::Bar;
        }
        m_.quitRequested = 1;
        return Next::Quit;
    }

    Settings& s_;
    MenuState& m_;
    const MainMenuHooks& h_;
    Clock& clock_;
};

}  // namespace

std::string typedFileName(const std::string& field) {
    std::string typed = field.substr(0, std::min(field.find('\0'), field.size()));
    trimBoth(typed);
    std::string upper = typed;
    upperCaseText(upper);
    if (opensForReading(upper)) {
        return upper;
    }
    if (opensForReading(typed)) {
        return typed;
    }
    // A downloaded file keeps its own case: "CAT2206.TLE" opens the only cat2206.tle there.
    if (const std::optional<std::string> found = findFileIgnoringCase(typed); found) {
        return *found;
    }
    return upper;
}

void mainMenu(Settings& settings, MenuState& state, const MainMenuHooks& hooks, Clock& clock) {
    state.quitRequested = 0;
    Menu(settings, state, hooks, clock).run();
}

}  // namespace quelvor
