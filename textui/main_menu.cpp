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
#include "textui/screen_boxes.h"
#include "textui/text_helpers.h"
#include "textui/text_viewer.h"

namespace quelvor {

namespace {

constexpr std::string_view kBar = "  File  System  Time  Output  Visibility  Run  Quit  ";
constexpr size_t kNameField = 12;
// What a run answers for a mode it does not offer.
constexpr int16_t kRunModeUnknown = -3000;

enum MenuItem { FILE_MENU = 1, SYSTEM_MENU, TIME_MENU, OUTPUT_MENU, VISIBILITY_MENU, RUN_MENU, QUIT_MENU };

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
    Menu(Settings& settings, MenuState& state, const MainMenuHooks& hooks)
        : s_(settings), m_(state), h_(hooks) {}

    void run() {
        initialise();
        bool redraw = true;
        for (;;) {
            if (redraw) {
                drawMainScreen();
                redraw = false;
            }
            BOX_COLORS().shadows = 0;
            SavedAreaPtr bar = MENU_BAR(11, 15, kBar, m_.menuChoice);
            BOX_COLORS().shadows = colourMode() ? 1 : 0;
            const int item = m_.menuChoice;
            if (item == 0) {
                CLOSE_BOX(bar);
                m_.menuChoice = 1;
                if (INPUT_ENDED()) {
                    return;
                }
                continue;
            }
            DIALOG_CURSOR(s_);
            Next next = Next::Bar;
            switch (item) {
                case FILE_MENU: next = fileMenu(); break;
                case SYSTEM_MENU: next = systemMenu(); break;
                case TIME_MENU: timeMenu(); break;
                case OUTPUT_MENU: outputMenu(); break;
                case VISIBILITY_MENU: visibilityMenu(); break;
                case RUN_MENU: next = runMenu(); break;
                case QUIT_MENU: next = quitMenu(); break;
                default: break;
            }
            CLOSE_BOX(bar);
            if (next == Next::Quit) {
                return;
            }
            if (next == Next::Redraw) {
                redraw = true;
            } else {
                drawStatus();
            }
            if (INPUT_ENDED()) {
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
        m_.satelliteNameField = PAD_FIELD(s_.satelliteName, kNameField);
        m_.viewFileField = PAD_FIELD(s_.satelliteFileName, kNameField);
    }

    // The status box names the satellite that is loaded, not one a run or a refused search
    // has since unloaded.
    void syncLoadedName() {
        if (h_.satelliteLoaded && !h_.satelliteLoaded()) {
            m_.satelliteNameField = std::string(kNameField, ' ');
        }
    }

    void drawMainScreen() {
        syncLoadedName();
        Console& con = console();
        if (colourMode()) {
            con.setVideoMode(VideoMode::colourText);
            SET_BOX_COLORS(COLOUR_BOX_COLORS);
        } else {
            con.setVideoMode(VideoMode::monoText);
            SET_BOX_COLORS(MONOCHROME_BOX_COLORS);
            con.setCursorShape(0, 7);
        }
        // DRAW_MAIN_SCREEN sets the screen's colours and clears it.
        DRAW_MAIN_SCREEN(s_, m_.satelliteNameField);
    }

    // The whole main screen again, so that a shorter new value leaves nothing of
    // the longer one it replaces.
    void drawStatus() {
        syncLoadedName();
        DRAW_MAIN_SCREEN(s_, m_.satelliteNameField);
    }

    void unload() {
        if (h_.unloadSatellite) {
            h_.unloadSatellite();
        }
    }

    void notAvailable(const char* what) {
        const std::string line = std::string("  ") + what;
        BoxText text = BOX({kErrorTitle, "", "This is not available in this version:"});
        text.push_back(CP437(line));
        text.push_back("");
        text.push_back(CP437(kPressAnyKey));
        SHOW_BOX_AND_WAIT(13, 20, text);
    }

    // ---------------------------------------------------------------- File
    Next fileMenu() {
        SavedAreaPtr list;
        const int choice = CHOOSE(13, 21,
                                  BOX({"", "Change Satellite File", "Load Satellite Elements", "Read User Star Database",
                                       "New Tracking Station", "View Text File", "Information on QUELVOR", ""}),
                                  m_.fileChoice, list);
        m_.fileChoice = choice == 0 ? 1 : choice;
        Next next = Next::Bar;
        switch (choice) {
            case 1: changeSatelliteFile(); break;
            case 2: loadSatelliteElements(); break;
            case 3: readUserStars(); break;
            case 4: TRACKING_STATION_DIALOGS(s_, m_, h_); break;
            case 5: next = viewTextFile(); break;
            case 6: information(); break;
            default: break;
        }
        CLOSE_BOX(list);
        return next;
    }

    void changeSatelliteFile() {
        SavedAreaPtr box = SHOW_BOX(13, 4, BOX({"< Satellite Filename >", "Currently: [            ]", ""}));
        std::string field = PAD_FIELD(s_.satelliteFileName, kNameField);
        for (;;) {
            DIALOG_CURSOR(s_);
            const int code = EDIT_FIELD_AT(14, 18, field, FILTER_NAME);
            if (code == key::esc) {
                break;
            }
            const std::string name = TYPED_FILE_NAME(field);
            if (OPENS_FOR_READING(name)) {
                const int colour = BOX_COLORS().bodyColor;
                BOX_COLORS().bodyColor = 14;
                SHOW_BOX_AND_WAIT(21, 43, BOX({"", "Satellite data file was found.", kPressAnyKey}));
                BOX_COLORS().bodyColor = colour;
                break;
            }
            const int answer = SHOW_BOX_AND_WAIT(
                13, 38,
                BOX({kErrorTitle, "", "Unable to locate Satellite data file.", "Try again with a different file name.",
                     "", "┤ Any key to continue, Esc to Exit ├"}));
            if (answer == key::esc) {
                break;
            }
        }
        // The name is kept even when the file was not found.
        STORE_TEXT(s_.satelliteFileName, sizeof s_.satelliteFileName, TYPED_FILE_NAME(field));
        CLOSE_BOX(box);
    }

    // The loaded satellite changes only when a found set is accepted: Esc in the name
    // field, Esc at "< Accept? >" and a search with no further match all keep it.
    void loadSatelliteElements() {
        SavedAreaPtr box = SHOW_BOX(13, 9, BOX({"< Satellite Name >", "  [             ]  ", ""}));
        DIALOG_CURSOR(s_);
        std::string field = PAD_FIELD(m_.satelliteNameField, kNameField);
        const int code = EDIT_FIELD_AT(14, 14, field, FILTER_ANY);
        if (code == key::esc) {
            CLOSE_BOX(box);
            return;
        }
        UPPER_CASE_TEXT(field);
        if (!h_.loadSatellite || !h_.acceptSatellite) {
            CLOSE_BOX(box);
            notAvailable("Load Satellite Elements");
            return;
        }
        std::string searchText = field;
        TRIM_RIGHT(searchText);
        char newSearch = 'Y';
        bool accepted = false;
        for (;;) {
            std::string found;
            const int result = h_.loadSatellite(s_.satelliteFileName, searchText, newSearch, found);
            newSearch = 'N';
            if (result != 0) {
                SHOW_BOX_AND_WAIT(18, 28,
                                  BOX({kErrorTitle, "", "Unable to locate Satellite in this file.",
                                       "Try again with a different search string.", "", kPressAnyKey}));
                break;
            }
            SavedAreaPtr foundBox = SHOW_BOX(13, 32, BOX({"< Found In File >", "Name: [             ]", ""}));
            WRITE_YELLOW(14, 41, found);
            const int answer = CHOOSE_AND_CLOSE(12, 59, BOX({"< Accept? >", "No", "Yes", ""}), m_.acceptChoice);
            CLOSE_BOX(foundBox);
            if (answer == 0) {
                break;
            }
            m_.acceptChoice = answer;
            if (answer != 1) {
                h_.acceptSatellite();
                m_.satelliteNameField = PAD_FIELD(found, kNameField);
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
        CLOSE_BOX(box);
    }

    void readUserStars() {
        SavedAreaPtr box = SHOW_BOX(13, 20, BOX({"< Star Database Filename >", " Currently: [            ] ", ""}));
        DIALOG_CURSOR(s_);
        std::string name = PAD_FIELD("STARS.DAT", 11);
        const int code = EDIT_FIELD_AT(14, 35, name, FILTER_NAME);
        if (code != key::esc) {
            TRIM_BOTH(name);
            if (name.empty()) {
                name = "STARS.DAT";
            }
            if (!h_.readUserStars) {
                notAvailable("Read User Star Database");
            } else {
                SavedAreaPtr reading = SHOW_BOX(20, 23, BOX({"", "Reading User Star Data", ""}));
                const int32_t stars = h_.readUserStars(TYPED_FILE_NAME(name));
                CLOSE_BOX(reading);
                if (stars > 0) {
                    s_.userStarsLoaded = 1;
                }
            }
        }
        CLOSE_BOX(box);
    }

    Next viewTextFile() {
        SavedAreaPtr box = SHOW_BOX(13, 20, BOX({"< View Filename >", "Currently: [            ]", ""}));
        DIALOG_CURSOR(s_);
        UPPER_CASE_TEXT(m_.viewFileField);
        EDIT_FIELD_AT(14, 34, m_.viewFileField, FILTER_NAME);
        if (VIEW_TEXT_FILE(TYPED_FILE_NAME(m_.viewFileField)) != 0) {
            SHOW_BOX_AND_WAIT(22, 46, BOX({kErrorTitle, " The view file was NOT found.", kPressAnyKey}));
            CLOSE_BOX(box);
            return Next::Bar;
        }
        CLOSE_BOX(box);
        return Next::Redraw;
    }

    void information() {
        const int colour = BOX_COLORS().bodyColor;
        BOX_COLORS().bodyColor = 14;
        const bool cursor = console().displayCursor(false);
        SHOW_BOX_AND_WAIT(12, 20,
                          BOX({"", "          QUELVOR", "Satellite Tracking Program", " ", "       Version 2.80", " ",
                               ""}));
        console().displayCursor(cursor);
        BOX_COLORS().bodyColor = colour;
    }

    // ---------------------------------------------------------------- System
    Next systemMenu() {
        SavedAreaPtr list;
        const int choice = CHOOSE(13, 26,
                                  BOX({"", "Set System Date", "Set System Time", "Set Both Date/Time", "Printer Type",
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
                const int type = CHOOSE_AND_CLOSE(13, 26,
                                                  BOX({"< Printer Type >", "Epson FX/MX ( 9 Pin)", "Epson LQ    (24 Pin)",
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
                const int colour = CHOOSE_AND_CLOSE(
                    10, 26,
                    BOX({"< Satellite Color >", "Green", "Cyan", "Red", "Magenta", "Brown", "Gray", "Lt. Blue",
                         "Lt. Green", "Lt. Cyan", "Lt. Red", "Lt. Magenta", "Yellow", ""}),
                    s_.satelliteColorIndex);
                if (colour != 0) {
                    s_.satelliteColorIndex = static_cast<int16_t>(colour);
                    SET_SATELLITE_COLOR(s_, colour);
                }
                break;
            }
            case 6:
                CLOSE_BOX(list);
                shell();
                return Next::Redraw;
            case 7: {
                const int fill = CHOOSE_AND_CLOSE(13, 26, BOX({"< Fill In Land Area >", "Yes", "No", ""}), s_.fillLand);
                if (fill != 0) {
                    s_.fillLand = static_cast<int16_t>(fill);
                }
                break;
            }
            default: break;
        }
        CLOSE_BOX(list);
        return next;
    }

    void setSystemDate() {
        const LocalDateTime now = localNow(s_.utcOffsetHours);
        std::string date = mmddyy(now.month, now.day, now.year);
        SavedAreaPtr box =
            SHOW_BOX(13, 26, BOX({"< System Date >", "Format: [mm/dd/yy]", "Set To: [        ]", ""}));
        DIALOG_CURSOR(s_);
        const int code = EDIT_MASKED_AT(15, 37, date);
        if (code != key::esc) {
            // A date the clock refuses is left unreported, as a wrong key would be.
            setProgramDate(FULL_YEAR(TWO_DIGIT_GROUP(date, 6)), TWO_DIGIT_GROUP(date, 0), TWO_DIGIT_GROUP(date, 3),
                           s_.utcOffsetHours);
        }
        CLOSE_BOX(box);
    }

    void setSystemTime() {
        SavedAreaPtr box =
            SHOW_BOX(13, 26, BOX({"< System Time >", "Format: [hr:mn:ss]", "Set To: [        ]", ""}));
        DIALOG_CURSOR(s_);
        m_.systemTime = PAD_FIELD(m_.systemTime, 8);
        for (;;) {
            if (EDIT_MASKED_AT(15, 37, m_.systemTime) == key::esc) {
                break;
            }
            if (validClockGroups(m_.systemTime, 0)) {
                setProgramTime(TWO_DIGIT_GROUP(m_.systemTime, 0), TWO_DIGIT_GROUP(m_.systemTime, 3),
                               TWO_DIGIT_GROUP(m_.systemTime, 6), 0, s_.utcOffsetHours);
                break;
            }
            if (!invalidEntryRetry("time")) {
                break;
            }
        }
        CLOSE_BOX(box);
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
        const int mode = CHOOSE(13, 26, BOX({"", "Real  Time Mode", "Delta Time Mode", ""}), s_.timeMode, list);
        if (mode != 0) {
            s_.timeMode = static_cast<int16_t>(mode);
        }
        if (mode == 2) {
            deltaTimeDialogs();
        }
        CLOSE_BOX(list);
    }

    // The start date, checked; false when the user gave up with Esc.
    bool startDate() {
        if (m_.startDateEdited == 0) {
            // The field is a UTC date, so it starts from the clock's UTC date.
            const LocalDateTime now = localNow(0);
            STORE_TEXT(s_.startDate, sizeof s_.startDate, mmddyy(now.month, now.day, now.year));
            m_.startDateEdited = 1;
        }
        // Given up at the error box, the field keeps the date it had before.
        const std::string before = PAD_FIELD(s_.startDate, 8);
        for (;;) {
            SavedAreaPtr box = SHOW_BOX(
                13, 28, BOX({"< Starting Date (UTC) >", "Format:    [mm/dd/yy]  ", "Currently: [        ]  ", ""}));
            DIALOG_CURSOR(s_);
            std::string date = PAD_FIELD(s_.startDate, 8);
            EDIT_MASKED_AT(15, 42, date);
            STORE_TEXT(s_.startDate, sizeof s_.startDate, date);
            CLOSE_BOX(box);
            if (VALID_DATE(TWO_DIGIT_GROUP(date, 0), TWO_DIGIT_GROUP(date, 3), TWO_DIGIT_GROUP(date, 6))) {
                return true;
            }
            if (!invalidEntryRetry("date")) {
                STORE_TEXT(s_.startDate, sizeof s_.startDate, before);
                return false;
            }
        }
    }

    // A start time or length, edited until its hours, minutes and seconds are those of a
    // clock (from `clockGroups` on); false when the user gave up with Esc at the error box.
    bool maskedStep(const char* title, const char* format, const char* current, char* field, size_t size,
                    size_t width, size_t clockGroups, const char* what) {
        const std::string before = PAD_FIELD(field, width);
        for (;;) {
            SavedAreaPtr box = SHOW_BOX(13, 28, BOX({title, format, current, ""}));
            DIALOG_CURSOR(s_);
            std::string text = PAD_FIELD(field, width);
            EDIT_MASKED_AT(15, 42, text);
            STORE_TEXT(field, size, text);
            CLOSE_BOX(box);
            if (validClockGroups(text, clockGroups)) {
                return true;
            }
            if (!invalidEntryRetry(what)) {
                STORE_TEXT(field, size, before);
                return false;
            }
        }
    }

    // The step in minutes; nothing when the user gave up with Esc at the error box.
    std::optional<double> timeStep() {
        SavedAreaPtr box = SHOW_BOX(13, 28, BOX({"< Time Step (Minutes) >", "Currently: [            ]", ""}));
        DIALOG_CURSOR(s_);
        std::string text = PAD_FIELD(s_.timeStepMinutes, 12);
        const std::optional<double> typed = editNumberAt(14, 42, text, FILTER_DECIMAL, NumberKind::Real, false);
        if (!typed) {
            CLOSE_BOX(box);
            return std::nullopt;
        }
        double step = *typed;
        if (step <= 0.0001) {
            step = 0.0001;
        } else if (step >= 100000.0) {
            step = 100000.0;
        }
        STORE_TEXT(s_.timeStepMinutes, sizeof s_.timeStepMinutes, FORMAT_NUMBER("%9.5f", step));
        CLOSE_BOX(box);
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
            const std::string date = PAD_FIELD(s_.startDate, 8);
            const int16_t span = h_.setDeltaSpan(TWO_DIGIT_GROUP(date, 0), TWO_DIGIT_GROUP(date, 3),
                                                 TWO_DIGIT_GROUP(date, 6), PAD_FIELD(s_.startTime, 8),
                                                 PAD_FIELD(s_.simulationLength, 11), step);
            if (span == -1) {
                noSatelliteWarning(13);
                return;
            }
            if (span != 1) {
                return;
            }
            const int answer = SHOW_BOX_AND_WAIT(
                13, 28,
                BOX({kErrorTitle, "The STARTING date is AFTER the STOPPING date.",
                     "Re-enter starting dates or Esc to exit.", kPressAnyKey}));
            if (answer == key::esc) {
                return;
            }
        }
    }

    void noSatelliteWarning(int top) {
        SHOW_BOX_AND_WAIT(top, 12,
                          BOX({kWarningTitle, "         No satellite data is currently loaded,",
                               "      Please select a satellite from the File Menu.", " ",
                               "(Disregard this warning for Analytical Solution options.)", " ", kPressAnyKey}));
    }

    // ---------------------------------------------------------------- Output
    void outputMenu() {
        SavedAreaPtr list;
        const int set = CHOOSE(13, 32, BOX({"", "Single Satellite", "Multi-Satellites", ""}), s_.satelliteSet, list);
        if (set != 0) {
            s_.satelliteSet = static_cast<int16_t>(set);
        }
        if (set == 1) {
            singleSatellite();
        } else if (set == 2) {
            multiSatellites();
        }
        CLOSE_BOX(list);
    }

    // A Yes/No or other list whose Esc keeps the old value.
    void pick(int top, int left, const BoxText& text, int16_t& value) {
        const int choice = CHOOSE_AND_CLOSE(top, left, text, value);
        if (choice != 0) {
            value = static_cast<int16_t>(choice);
        }
    }

    void satelliteSelection() {
        const int choice =
            CHOOSE_AND_CLOSE(13, 34, BOX({"", "All Satellites", "User Defined Satellites", ""}), s_.satelliteSelection);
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
        const int mode = CHOOSE(13, 34,
                                BOX({"", "Analytical Solution", "Ground Tracks", "Orthographic View", "Tabular Output",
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
                    CHOOSE_AND_CLOSE(13, 34, BOX({"< Analytical Output >", "Screen", "File", ""}),
                                     s_.analyticalDestination);
                s_.analyticalDestination = static_cast<int16_t>(destination == 0 ? 1 : destination);
                break;
            }
            case 2:
                pick(14, 34, BOX({"< Display Sun Terminator >", "Yes", "No", ""}), s_.showSunTerminator);
                pick(14, 34, BOX({"< Display Sensor >", "Yes", "No", ""}), s_.showSensor);
                if (s_.showSensor == 1) {
                    pick(12, 34,
                         BOX({"< Minimum Sensor Elevation >", "0 ° < Recommended", "5 °", "10°", "15°", "20°", "25°",
                              "30°", "35°", "40°", "45°", "50°", ""}),
                         s_.minElevationIndex);
                }
                pick(12, 34, BOX({"< Refresh Screen >", "None", "1 Revs", "2", "3", "4", "5", "6", "7", "8", "9", ""}),
                     s_.refreshRevs);
                break;
            case 4:
                pick(14, 24, BOX({"< Tabular Output >", "Ra & Dec", "Latitude & Longitude", ""}),
                     s_.tabularCoordinates);
                if (s_.visibilityMode == 3 && s_.tabularCoordinates == 1) {
                    const int colour = BOX_COLORS().bodyColor;
                    BOX_COLORS().bodyColor = 14;
                    SHOW_BOX_AND_WAIT(15, 12,
                                      BOX({kWarningTitle, "No special HAM output parameters will be displayed",
                                           "with the Ra & Dec output setting. (Select Lat & Long",
                                           "for those special output items.)", ""}));
                    BOX_COLORS().bodyColor = colour;
                }
                pick(14, 24, BOX({"< Tabular Output >", "Screen", "File", ""}), s_.tabularDestination);
                break;
            case 5:
                pick(14, 24, BOX({"< Direction To Look >", "North", "East", "South", "West", ""}), s_.lookDirection);
                pick(14, 24, BOX({"< Display Star Names >", "Yes", "No", ""}), s_.showStarNames);
                pick(8, 24,
                     BOX({"< Screen Refresh >", "5  (Minutes)", "7", "9", "11", "13", "15 (Recommended)", "17", "19",
                          "21", "23", "25", "27", "29", "31", "33", ""}),
                     s_.starRefreshIndex);
                break;
            case 6:
                satelliteSelection();
                pick(14, 24, BOX({"< Tabular Output >", "Screen", "File", ""}), s_.tabularDestination);
                break;
            default: break;
        }
        CLOSE_BOX(list);
    }

    void multiSatellites() {
        SavedAreaPtr list;
        const int choice = CHOOSE(13, 34, BOX({"", "Ground Tracks", "Tabular Output", "Display Names", ""}),
                                  m_.multiChoice, list);
        if (choice == 0) {
            s_.multiTrackDisplay = 0;
            CLOSE_BOX(list);
            return;
        }
        m_.multiChoice = choice;
        if (choice == 3) {
            BoxText text = BOX({"┤ Current Multi-Track Satellites ├", "", "Satellite #1: ", "Satellite #2: ",
                                "Satellite #3: ", "Satellite #4: ", "Satellite #5: ", "Satellite #6: ", "",
                                kPressAnyKey});
            SavedAreaPtr names = SHOW_BOX(13, 24, text);
            const int count = std::min<int>(s_.multiTrackCount, 6);
            for (int i = 0; i < count; ++i) {
                WRITE_YELLOW(15 + i, 40, PAD_FIELD(s_.multiTrackNames[i], kNameField));
            }
            READ_KEY();
            CLOSE_BOX(names);
        }
        s_.multiTrackDisplay = static_cast<int16_t>(choice + 10);
        s_.runMode = 0;
        s_.settingsChanged = 1;
        unload();
        m_.satelliteNameField = std::string(kNameField, ' ');
        CLOSE_BOX(list);
    }

    // ---------------------------------------------------------------- Visibility
    void visibilityMenu() {
        SavedAreaPtr passes;
        const int filter = CHOOSE(13, 40, BOX({"", "Visible Passes", "All Passes", ""}), s_.passFilter, passes);
        if (filter == 0) {
            CLOSE_BOX(passes);
            return;
        }
        s_.passFilter = static_cast<int16_t>(filter);
        SavedAreaPtr modes;
        const int mode = CHOOSE(13, 40, BOX({"", "Line Of Sight", "Optical", "Amateur Radio Output", ""}),
                                s_.visibilityMode, modes);
        if (mode != 0) {
            s_.visibilityMode = static_cast<int16_t>(mode);
        }
        if (mode == 3) {
            frequency();
        } else if (mode == 2) {
            twilight();
        }
        CLOSE_BOX(modes);
        CLOSE_BOX(passes);
    }

    void frequency() {
        SavedAreaPtr box = SHOW_BOX(13, 20, BOX({"< Enter Frequency (Hz) >", "Currently:[            ]", ""}));
        DIALOG_CURSOR(s_);
        std::string field = PAD_FIELD(FORMAT_NUMBER("%11.0f", s_.frequencyHz), 12);
        if (const std::optional<double> hz = editNumberAt(14, 33, field, FILTER_SIGNED, NumberKind::Real, true)) {
            s_.frequencyHz = *hz < 0.0 || *hz > 1e12 ? 0.0 : *hz;
        }
        CLOSE_BOX(box);
    }

    void twilight() {
        const int index = CHOOSE_AND_CLOSE(
            8, 57,
            BOX({"< Set Twilight >", "-4°", "-5°", "-6° (Civil)", "-7°", "-8°", "-9°", "-10°", "-11°",
                 "-12°(Nautical)", "-13°", "-14°", "-15°", "-16°", "-17°", "-18°(Astro.)", "-19°", ""}),
            s_.twilightIndex);
        if (index != 0) {
            s_.twilightIndex = static_cast<int16_t>(index);
            SET_TWILIGHT(s_, index);
        }
        if (index != 9) {
            SHOW_BOX_AND_WAIT(19, 34,
                              BOX({kWarningTitle, "", "The Recommended Twilight Setting is -12°", "", kPressAnyKey}));
        }
    }

    // ---------------------------------------------------------------- Run
    Next runMenu() {
        if (s_.multiTrackDisplay == 0 && s_.timeMode == 1 && (s_.runMode == 1 || s_.runMode == 6)) {
            SHOW_BOX_AND_WAIT(13, 20,
                              BOX({kErrorTitle, "", "To use this mode you MUST be in",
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

        SavedAreaPtr progress;
        if (s_.multiTrackDisplay == 0 && s_.runMode == 6 && s_.tabularDestination == 2) {
            progress = SHOW_BOX(12, 20,
                                BOX({"┤ Batch Mode Output ├", "  Processing:",
                                     "  Total Records:        Record#         ", ""}));
        } else if (s_.multiTrackDisplay == 0 && s_.runMode == 1 && s_.analyticalDestination == 2) {
            BoxText text = BOX({"┤ Analytical Solution Output ├", ""});
            text.push_back(std::string(41, ' '));
            text.push_back("");
            progress = SHOW_BOX(12, 20, text);
        } else if (s_.multiTrackDisplay == 0 && s_.runMode == 4 && s_.tabularDestination == 2) {
            BoxText text = BOX({"┤ Tabulated Output ├", "  File:"});
            text.push_back("  Total Records:" + std::string(30, ' '));
            text.push_back("");
            progress = SHOW_BOX(12, 15, text);
        }

        const int16_t status = h_.runSimulation(s_);
        s_.settingsChanged = 0;

        Console& con = console();
        if (!con.inTextMode()) {
            con.setVideoMode(colourMode() ? VideoMode::colourText : VideoMode::monoText);
        }
        con.setTextWindow(1, 1, kScreenRows, kScreenColumns);
        if (progress) {
            CLOSE_BOX(progress);
        }
        if (status == -10) {
            SHOW_BOX_AND_WAIT(20, 30,
                              BOX({kErrorTitle, " The input file format is NOT compatible with",
                                   " this program. Correct the file format.", kPressAnyKey}));
        } else if (status == -1000) {
            SHOW_BOX_AND_WAIT(20, 30, BOX({kErrorTitle, "", "Not enough free disk space.", "", kPressAnyKey}));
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
        const int answer = CHOOSE_AND_CLOSE(13, 57, BOX({" Quit ? ", "Yes", "No", ""}), 1);
        if (answer != 1) {
            return Next::Bar;
        }
        m_.quitRequested = 1;
        return Next::Quit;
    }

    Settings& s_;
    MenuState& m_;
    const MainMenuHooks& h_;
};

}  // namespace

std::string TYPED_FILE_NAME(const std::string& field) {
    std::string typed = field.substr(0, std::min(field.find('\0'), field.size()));
    TRIM_BOTH(typed);
    std::string upper = typed;
    UPPER_CASE_TEXT(upper);
    if (OPENS_FOR_READING(upper)) {
        return upper;
    }
    if (OPENS_FOR_READING(typed)) {
        return typed;
    }
    // A downloaded file keeps its own case: "CAT2206.TLE" opens the only cat2206.tle there.
    if (const std::optional<std::string> found = findFileIgnoringCase(typed); found) {
        return *found;
    }
    return upper;
}

void MAIN_MENU(Settings& settings, MenuState& state, const MainMenuHooks& hooks) {
    state.quitRequested = 0;
    Menu(settings, state, hooks).run();
}

}  // namespace quelvor
