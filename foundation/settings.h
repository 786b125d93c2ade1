#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/run_options.h"
#include "platform/video_adapter.h"

namespace quelvor {

enum class PrinterType { EpsonFxMx9Pin, EpsonLq24Pin, HpLaser75Dpi, HpLaser100Dpi, HpLaser150Dpi, HpLaser300Dpi };

// The Output menu's first choice: one satellite, or several tracked together.
enum class SatelliteSet { Single, Multi };

// A multi-satellite run follows at most this many satellites: the length of its list.
inline constexpr int kMultiTrackMax = 6;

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
    Visibility visibility = Visibility::LineOfSight;
    char satelliteFileName[13] = "NASA819.TXT";
    char satelliteName[13] = "MIR";         // the defaults file's satellite; blank when not found
    PrinterType printerType = PrinterType::EpsonFxMx9Pin;
    int32_t satelliteColor = 14;            // palette index 2..15
    char defaultsHeader[40] = "   Multi-Track Satellite Names";
    // 12 characters each; one more byte keeps a full-length name terminated.
    char multiTrackNames[kMultiTrackMax][13] = {"MIR", "NOAA 10", "HST", "SEASAT 1", "GPS", "NOAA 9"};
    uint8_t multiTrackCount = 6;
    char userSatelliteNames[25][13] = {"MIR", "NOAA 10"};
    int32_t userSatelliteCount = 2;

    // ---- run-time state
    bool multiTrackEdited = false;  // the list was changed in the menu: a change to save at quit
    bool monochrome = false;    // the monochrome text mode
    bool forceEga = false;      // the EGA graphics mode, not the best one on offer
    VideoAdapter videoAdapter = VideoAdapter::Vga;  // of the video configuration
    double twilightAngle = -12.0;
    double frequencyHz = 145000000.0;
    char startDate[9] = "";           // "mm/dd/yy", today's date when first edited
    char startTime[9] = "00:00:00";   // "hr:mn:ss"
    char simulationLength[12] = "01:00:00:00";  // "dd:hr:mn:ss"
    char timeStepMinutes[16] = "1.0000000";

    // ---- the options of the next run (the menu's choices; not saved)
    RunOptions run;

    // ---- further menu state
    SatelliteSet satelliteSet = SatelliteSet::Single;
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
