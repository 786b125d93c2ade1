/*
 * Runs the tracking-station dialogs: the user types a search string, the station database is
 * searched, each match is offered in turn, and altitude and UTC offset are then entered by hand.
 * findStation writes a match straight into the settings, so the station fields are saved first in
 * a StationFields and put back when the user escapes or no match is kept. The search state and the
 * last accept answer live in MenuState, so they carry over from one call to the next.
 */
#include <cstring>

#include "foundation/station_database.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "textui/dialog_helpers.h"
#include "textui/field_editors.h"
#include "textui/main_menu.h"
#include "textui/text_helpers.h"

namespace quelvor {

namespace {

// Altitude and hours from UTC, which the database does not hold.
void manualEntry(TextUi& ui, Settings& settings, const MainMenuHooks& hooks) {
    SavedAreaPtr box = showBox(ui, 18, 20,
                                boxText({"< Tracking Station >", "Altitude (m)  [       ]", "Hours From UTC [    ]",
                                     "ie, CDT = -5, CST = -6", ""}));
    dialogCursor(ui, settings);
    std::string altitude = padField(formatNumber("%6.1f", settings.stationAltitude), 7);
    std::string hours = padField(formatInteger("%3i", settings.utcOffsetHours), 4);
    writeYellow(ui, 20, 38, hours);  // both values are in view from the start
    // A number that does not read whole, given up at its error box, keeps the value there was.
    const double metres = stationAltitudeInRange(
        editNumberAt(ui, 19, 37, altitude, kFilterSigned, NumberKind::Real, false).value_or(settings.stationAltitude));
    settings.stationAltitude = metres;
    writeYellow(ui, 19, 37, padField(formatNumber("%6.1f", metres), 7));
    // The geometry hook hears of the new altitude before the hours are edited; with no hook set,
    // this step is skipped.
    if (hooks.stationGeometry) {
        hooks.stationGeometry(settings.stationLatitude, settings.stationAltitude);
    }

    // The hours stay as they were when the field gives no number; otherwise the value, cast to an
    // integer, goes through utcOffsetInRange.
    if (const std::optional<double> typed = editNumberAt(ui, 20, 38, hours, kFilterSigned, NumberKind::Whole, false)) {
        settings.utcOffsetHours = utcOffsetInRange(static_cast<int32_t>(*typed));
    }
    closeBox(ui, box);
}

// The station fields a database match overwrites, kept so that a refused or failed search
// leaves the station the user had.
struct StationFields {
    // A byte copy of the fixed name buffer, so the name comes back exactly as it was.
    char name[sizeof Settings::stationName];
    double latitude, longitude, longitudeEast, altitude;

    explicit StationFields(const Settings& s)
        : latitude(s.stationLatitude), longitude(s.stationLongitude), longitudeEast(s.stationLongitudeEast),
          altitude(s.stationAltitude) {
        std::memcpy(name, s.stationName, sizeof name);
    }
    // Restoring also runs the geometry hook again, so whatever it derives from latitude and
    // altitude follows the old station.
    void restore(Settings& s, const MainMenuHooks& hooks) const {
        std::memcpy(s.stationName, name, sizeof name);
        s.stationLatitude = latitude;
        s.stationLongitude = longitude;
        s.stationLongitudeEast = longitudeEast;
        s.stationAltitude = altitude;
        if (hooks.stationGeometry) {
            hooks.stationGeometry(s.stationLatitude, s.stationAltitude);
        }
    }
};

}  // namespace

void trackingStationDialogs(TextUi& ui, Settings& settings, MenuState& state, const MainMenuHooks& hooks) {
    SavedAreaPtr searchBox = showBox(ui, 13, 8, boxText({"< Tracking Station >", "[                    ]", ""}));
    dialogCursor(ui, settings);
    // The current station name seeds the field, padded to kStationSearchChars.
    std::string field = padField(settings.stationName, kStationSearchChars);
    if (editFieldAt(ui, 14, 11, field, kFilterAny) == key::esc) {
        closeBox(ui, searchBox);
        return;
    }
    // Blanks are trimmed from both ends, so the padding does not become part of the search string.
    trimBoth(field);

    // Without the database the dialog ends after the error box, and the station is left untouched.
    if (!stationDatabaseOpens(state.stationSearch)) {
        showBoxAndWait(ui, 18, 32,
                     boxText({kErrorTitle, "", "Unable to locate QUELVOR.CTY data file.", "",
                          "┤ Pressing any key accepts defaults ├"}));
        closeBox(ui, searchBox);
        return;
    }

    const StationFields before(settings);
    std::optional<std::string> foundName =
        findStation(state.stationSearch, field, SearchStart::FirstRecord, settings, hooks.stationGeometry);
    while (foundName) {
        SavedAreaPtr foundBox =
            showBox(ui, 13, 34, boxText({"< Tracking Station Found In File >", "Name: [                     ]", ""}));
        writeYellow(ui, 14, 43, *foundName);
        // The highlight starts on the last answer given. An answer of 0 is Esc, 1 (No) searches on
        // after the last match, and any other answer keeps the match.
        const int answer = chooseAndClose(ui, 17, 52, boxText({"< Accept? >", "No", "Yes", ""}), state.acceptChoice);
        closeBox(ui, foundBox);
        if (answer == 0) {
            // Esc abandons the search: the station stays the one the user had.
            state.acceptChoice = 1;
            state.stationSearch.file.close();
            before.restore(settings, hooks);
            closeBox(ui, searchBox);
            return;
        }
        state.acceptChoice = answer;
        if (answer != 1) {
            break;
        }
        foundName = findStation(state.stationSearch, field, SearchStart::AfterLastMatch, settings, hooks.stationGeometry);
    }
    // Reached when the first search finds nothing, or when every match was refused with No until
    // the search ran out; the settings go back to the saved station.
    if (!foundName) {
        showBoxAndWait(ui, 18, 18,
                     boxText({kErrorTitle, "", "Unable to locate the Tracking Station. Try again with a",
                          "different search string or add the data to QUELVOR.CTY.", "", kPressAnyKey}));
        before.restore(settings, hooks);
        closeBox(ui, searchBox);
        return;
    }
    // Manual entry runs only after a match has been accepted.
    manualEntry(ui, settings, hooks);
    closeBox(ui, searchBox);
}

}  // namespace quelvor
