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
void manualEntry(Settings& settings, const MainMenuHooks& hooks) {
    SavedAreaPtr box = SHOW_BOX(18, 20,
                                BOX({"< Tracking Station >", "Altitude (m)  [       ]", "Hours From UTC [    ]",
                                     "ie, CDT = -5, CST = -6", ""}));
    DIALOG_CURSOR(settings);
    std::string altitude = PAD_FIELD(FORMAT_NUMBER("%6.1f", settings.stationAltitude), 7);
    std::string hours = PAD_FIELD(FORMAT_INTEGER("%3i", settings.utcOffsetHours), 4);
    WRITE_YELLOW(20, 38, hours);  // both values are in view from the start
    // A number that does not read whole, given up at its error box, keeps the value there was.
    const double metres = stationAltitudeInRange(
        editNumberAt(19, 37, altitude, FILTER_SIGNED, NumberKind::Real, false).value_or(settings.stationAltitude));
    settings.stationAltitude = metres;
    WRITE_YELLOW(19, 37, PAD_FIELD(FORMAT_NUMBER("%6.1f", metres), 7));
    if (hooks.stationGeometry) {
        hooks.stationGeometry(settings.stationLatitude, settings.stationAltitude);
    }

    if (const std::optional<double> typed = editNumberAt(20, 38, hours, FILTER_SIGNED, NumberKind::Whole, false)) {
        settings.utcOffsetHours = utcOffsetInRange(static_cast<int32_t>(*typed));
    }
    CLOSE_BOX(box);
}

// The station fields a database match overwrites, kept so that a refused or failed search
// leaves the station the user had.
struct StationFields {
    char name[sizeof Settings::stationName];
    double latitude, longitude, longitudeEast, altitude;

    explicit StationFields(const Settings& s)
        : latitude(s.stationLatitude), longitude(s.stationLongitude), longitudeEast(s.stationLongitudeEast),
          altitude(s.stationAltitude) {
        std::memcpy(name, s.stationName, sizeof name);
    }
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

void TRACKING_STATION_DIALOGS(Settings& settings, MenuState& state, const MainMenuHooks& hooks) {
    SavedAreaPtr searchBox = SHOW_BOX(13, 8, BOX({"< Tracking Station >", "[                    ]", ""}));
    DIALOG_CURSOR(settings);
    std::string field = PAD_FIELD(settings.stationName, STATION_SEARCH_CHARS);
    if (EDIT_FIELD_AT(14, 11, field, FILTER_ANY) == key::esc) {
        CLOSE_BOX(searchBox);
        return;
    }
    TRIM_BOTH(field);
    char searchText[STATION_SEARCH_CHARS + 1] = {};
    STORE_TEXT(searchText, sizeof searchText, field);

    if (!STATION_DATABASE_OPENS(state.stationSearch)) {
        SHOW_BOX_AND_WAIT(18, 32,
                     BOX({kErrorTitle, "", "Unable to locate QUELVOR.CTY data file.", "",
                          "┤ Pressing any key accepts defaults ├"}));
        CLOSE_BOX(searchBox);
        return;
    }

    const StationFields before(settings);
    char foundName[STATION_NAME_CHARS + 1] = {};
    int16_t result = FIND_STATION(state.stationSearch, searchText, foundName, 'Y', settings, hooks.stationGeometry);
    while (result == 0) {
        SavedAreaPtr foundBox =
            SHOW_BOX(13, 34, BOX({"< Tracking Station Found In File >", "Name: [                     ]", ""}));
        WRITE_YELLOW(14, 43, foundName);
        const int answer = CHOOSE_AND_CLOSE(17, 52, BOX({"< Accept? >", "No", "Yes", ""}), state.acceptChoice);
        CLOSE_BOX(foundBox);
        if (answer == 0) {
            // Esc abandons the search: the station stays the one the user had.
            state.acceptChoice = 1;
            state.stationSearch.file.close();
            before.restore(settings, hooks);
            CLOSE_BOX(searchBox);
            return;
        }
        state.acceptChoice = answer;
        if (answer != 1) {
            break;
        }
        result = FIND_STATION(state.stationSearch, searchText, foundName, 'N', settings, hooks.stationGeometry);
    }
    if (result != 0) {
        SHOW_BOX_AND_WAIT(18, 18,
                     BOX({kErrorTitle, "", "Unable to locate the Tracking Station. Try again with a",
                          "different search string or add the data to QUELVOR.CTY.", "", kPressAnyKey}));
        before.restore(settings, hooks);
        CLOSE_BOX(searchBox);
        return;
    }
    manualEntry(settings, hooks);
    CLOSE_BOX(searchBox);
}

}  // namespace quelvor
