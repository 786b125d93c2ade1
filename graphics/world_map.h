#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/settings.h"
#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/sun_terminator.h"
#include "orbit/time_calendar.h"
#include "platform/framebuffer.h"

namespace quelvor {

inline constexpr int kWorldMapCapacity = 8122;

// Coastline points of EARTH.DAT, loaded once at start-up (the program keeps them); read by
// the map, the globe and the multi-satellite map.
struct WorldMap {
    std::array<float, kWorldMapCapacity> mapLatitude{};   // degrees, within -84..84
    std::array<float, kWorldMapCapacity> mapLongitude{};  // degrees
    std::array<uint8_t, kWorldMapCapacity> mapPen{};      // 2 line to the point, 3 move to it
    int32_t mapPointCount = 0;
};

// Shows the numbered fixed message box over the current screen and returns after a key.
using MessageHook = std::function<void(int messageNumber)>;
// The code of a waiting key without taking it (27 for Esc), or 0 when none waits.
using KeyPeekHook = std::function<int()>;

// Reads the coastline file into map and answers true. When the file is missing, damaged
// (a cut record) or unreadable, message 5 is shown, the map keeps its previous points and
// the answer is false.
bool loadWorldMap(const std::string& path, const MessageHook& showMessage, WorldMap& map);

// Blue background (palette entry 0 = 0x2A0000) and the highest colour as text colour.
void restoreGraphicsBackground(Framebuffer& screen);

// Frame, grid, land fill, header, coastlines, water fill and station mark.
// satelliteName: its first 17 characters go into the header.
void drawWorldMap(Framebuffer& screen, const Settings& settings, std::string_view satelliteName,
                    const WorldMap& map);

// What the status panel shows, gathered from the records of one step.
struct PanelData {
    std::string utcTime;    // 11 characters, " HH:MM:SS.T"
    std::string localTime;  // 11 characters
    int32_t utcMonth = 0, utcDay = 0, utcYear = 0;
    int32_t localMonth = 0, localDay = 0, localYear = 0;
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees, -180..180
    double azimuth = 0.0, elevation = 0.0;
    double rangeKm = 0.0;
    double altitudeKm = 0.0;
    int32_t revolution = 0;
    int32_t phase = 0;
    bool visible = false;
    double dopplerHz = 0.0;
    Visibility visibility = Visibility::LineOfSight;
    VideoAdapter videoAdapter = VideoAdapter::Vga;
};

// The panel's values from the records: times and dates from the current time and the
// station's offset, longitude folded into -180..180.
PanelData makePanelData(const SatelliteState& satellite, const CurrentTime& now, const Settings& settings,
                        bool visible, double dopplerHz);

// State of the map display kept between steps; a run or a map refresh starts afresh.
struct MapDisplayState {
    double previousLongitude = 0.0;
    int previousHemisphere = 0;

    struct SensorRing {
        std::array<float, 360> longitude{}, latitude{};
        std::array<int16_t, 360> saved{};
        int count = 0;
    } sensorRing;

    struct TerminatorCurve {
        std::array<float, 360> longitude{}, latitude{};  // the last computation
        std::array<float, 360> shownLongitude{}, shownLatitude{};
        std::array<int16_t, 360> saved{};
        bool shown = false;
    } terminatorCurve;

    struct SubsolarCross {
        double horizontalStart = 0.0, verticalStart = 0.0;
        double latitude = 0.0, longitude = 0.0;
        std::array<int16_t, 24> saved{};
        bool shown = false;
    } subsolarCross;

    // Dates last written to the panel (month, day, year); rewritten only when they change.
    std::array<int32_t, 3> utcDateShown{}, localDateShown{};
};

// Which status panel a graphic run shows: the map and globe panel (times at rows 2 and
// 3, data at rows 28-29 on VGA, 23-24 otherwise) or the sky view's.
enum class StatusPanelKind { MapAndGlobe, Sky };

// The status panel; firstPoint: the first step of a run or of a refresh.
void updateStatusPanel(Framebuffer& screen, MapDisplayState& state, TimeMode timeMode, StatusPanelKind kind,
                       bool firstPoint, const PanelData& data);

// Coverage radius in degrees for a minimum elevation in degrees and the satellite's
// geocentric radius in metres.
double coverageRadius(double minElevationDeg, double radiusM);

// Whether a track goes on from the previous point to this one by a line (true) or
// breaks with a move: by the mean motion (rev/day), the inclination (degrees), and the
// longitudes (-180..180) with their hemisphere flags (1 when the east longitude was above 180).
bool trackStepIsLine(double meanMotion, double inclination, double previousLongitude, int previousHemisphere,
                     double longitude, int hemisphere);

// Extends the ground track (firstPoint: starts it) and, with showSensor and redrawSensor,
// moves the sensor circle. The sub-satellite latitude is clamped to -84..84 in the state
// itself.
void plotTrackStep(Framebuffer& screen, MapDisplayState& state, SatelliteState& satellite,
                   const ElementSet& elements, int32_t satelliteColor, int minSensorElevationDeg, bool showSensor,
                   bool redrawSensor, bool firstPoint);

// Draws the day-night boundary of traceSunTerminator and the sub-solar cross in colour 12,
// erasing the previous ones when erasePrevious (the first drawing of a run erases
// nothing). Answers true when a key was waiting while drawing (Esc stops the drawing
// and is left waiting).
bool drawSunTerminator(Framebuffer& screen, MapDisplayState& state, const CurrentTime& now,
                       double stationLongitudeEast, bool erasePrevious, const KeyPeekHook& peekKey);

}  // namespace quelvor
