#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace quelvor {

// All user choices: the station and files (saved in QUELVOR.DEF), run-time state set
// at start-up or by dialogs, and the run options the main menu hands to a run.
// Text fields are fixed-size and zero-terminated.
struct Settings {
    // ---- saved in the defaults file
    char stationName[20] = "Huntsville,AL";
    double stationLatitude = 34.7317;       // degrees north, -89.99..89.99
    double stationLongitude = 273.4033;     // degrees east as entered or read, -360..360
    double stationLongitudeEast = 273.4033; // the same folded into 0..360
    double stationAltitude = 228.6;         // metres, -275..9200
    int16_t utcOffsetHours = -5;
    int16_t visibilityMode = 1;             // 1 LOS, 2 Optical, 3 HAM
    char satelliteFileName[13] = "NASA819.TXT";
    char satelliteName[13] = "MIR";         // the defaults file's satellite; blank when not found
    int16_t printerType = 1;                // 1..6
    int32_t satelliteColor = 14;            // palette index 2..15
    char defaultsHeader[40] = "   Multi-Track Satellite Names";
    // 12 characters each; one more byte keeps a full-length name terminated.
    char multiTrackNames[6][13] = {"MIR", "NOAA 10", "HST", "SEASAT 1", "GPS", "NOAA 9"};
    uint8_t multiTrackCount = 6;
    char userSatelliteNames[25][13] = {"MIR", "NOAA 10"};
    int32_t userSatelliteCount = 2;

    // ---- run-time state
    int16_t monochrome = 0;     // 1 in the monochrome text mode
    int16_t egaOption = -1;     // 1 force EGA graphics, -1 best mode
    int32_t videoAdapter = 8;   // adapter code of the video configuration
    double twilightAngle = -12.0;
    double frequencyHz = 145000000.0;
    char startDate[9] = "";           // "mm/dd/yy", today's date when first edited
    char startTime[9] = "00:00:00";   // "hr:mn:ss"
    char simulationLength[12] = "01:00:00:00";  // "dd:hr:mn:ss"
    char timeStepMinutes[16] = "1.0000000";

    // ---- run options, in the order a run takes them
    int16_t settingsChanged = 1;
    int16_t runMode = 2;              // 1 Analytical .. 6 Batch, 0 none (multi-satellite)
    int16_t timeMode = 1;             // 1 real time, 2 delta time
    // visibilityMode (above) is the fourth
    int16_t passFilter = 1;
    int16_t tabularDestination = 1;   // 1 screen, 2 file
    int16_t tabularCoordinates = 2;   // 1 RA & Dec (optical), 2 latitude & longitude
    int16_t satelliteSelection = 1;   // 1 all, 2 user defined
    int16_t showStarNames = 1;
    int16_t lookDirection = 1;        // 1 N, 2 E, 3 S, 4 W
    int16_t userStarsLoaded = 0;
    int16_t multiTrackDisplay = 0;    // 0, 11, 12 or 13
    int16_t showSunTerminator = 1;
    int16_t analyticalDestination = 1;
    int16_t starRefreshIndex = 6;
    int16_t reservedOption = 2;       // sixteenth option, always 2
    int16_t showSensor = 1;
    int16_t minElevationIndex = 1;
    // monochrome and printerType (above) are the nineteenth and twentieth
    int16_t refreshRevs = 1;
    int16_t fillLand = 1;

    // ---- further menu state
    int16_t satelliteSet = 1;          // 1 single, 2 multi
    int16_t satelliteColorIndex = 12;  // 1..12 in the colour list
    int16_t twilightIndex = 9;         // 1..16

    // ---- bookkeeping of the defaults file
    bool defaultsRead = false;          // the file was read (or created) at start-up
    int32_t startupSatelliteColor = 14; // satelliteColor as read, compared at quit
    bool fontsRegistered = false;       // MODERN.FON registered with the graphics code
};

// satelliteColor from the colour list position k: 1-5 give k + 1, 6-12 give k + 2,
// 0 gives 14 (palette index 7 is never chosen).
void setSatelliteColor(Settings& settings, int k);

// twilightAngle from the twilight list index: -(index + 3) degrees; a result whose
// size is below 3 or above 19 becomes -12.
void setTwilight(Settings& settings, int index);

// The station's range rules, the same whether the station comes from the defaults file,
// the station database, a dialog or the command line.
// A latitude at or beyond a pole is just short of it (the station geometry divides by cos).
double stationLatitudeInRange(double degrees);
// Altitudes from the Dead Sea shore to above the highest observatories, metres.
double stationAltitudeInRange(double metres);
// A longitude beyond +-360 degrees is taken as 0; a west (negative) one is folded into 0..360.
double foldedLongitudeEast(double degrees);
// Local time is UTC plus whole hours; a day or more is no time zone.
int16_t utcOffsetInRange(int32_t hours);

// A fixed-size text field's text: its first `size` bytes, up to the first NUL.
inline std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace quelvor
