#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/time_calendar.h"
#include "orbit/tracked_satellite.h"
#include "runs/run_dispatcher.h"

namespace quelvor {

// The colour of each position of the tracked list, on the map and in the table.
inline constexpr std::array<int, kMultiTrackMax> kMultiTrackColours = {14, 3, 2, 12, 13, 10};
// A name's search gives up after this many records that did not match.
inline constexpr int32_t kMultiTrackSearchLimit = 4000;
// At or below this altitude a satellite shows zeros under kBelowFloorName; the run goes on.
inline constexpr double kMultiTrackFloorKm = 160.0;
inline constexpr std::string_view kBelowFloorName = "Alt < 160 Km";
// The name of a panel slot without a satellite.
inline constexpr std::string_view kNoDataName = " No Data    ";
// Fixed messages: a read error while loading, fewer than two satellites.
inline constexpr int kMessageReadingError = 12;
inline constexpr int kMessageNeedsTwoSatellites = 15;

// What a multi-satellite run shows of one satellite at the current step.
struct MultiTrackEntry {
    std::string name;        // 12 characters; kBelowFloorName once it fell to the floor
    double latitude = 0.0;   // degrees, geodetic
    double longitude = 0.0;  // east, degrees 0..360
    double azimuth = 0.0, elevation = 0.0;  // degrees
    double rangeKm = 0.0;
    bool visible = false;
    bool belowFloor = false;  // at this step
};

enum class MultiTrackLoad {
    Loaded,    // two or more sets found
    TooFew,    // fewer than two names given or found
    NoFile,    // the element file cannot be opened
    ReadError, // the file could not be read, or a matching set could not be decoded
};

struct MultiTrackLoading {
    MultiTrackLoad result = MultiTrackLoad::TooFew;
    std::vector<ElementSet> sets;  // in the order of the names that were found
};

// The sets of the names, each the first set of the file whose name matches as the
// Satellite dialog's search matches it, read with the same record reader (so blank and
// "-" lines hide nothing). Blank names are skipped, a name not found within
// kMultiTrackSearchLimit records is left out, a name listed twice is taken twice; at most
// kMultiTrackMax sets.
// An epoch day outside its year is told to `report`.
MultiTrackLoading loadMultiTrackSatellites(std::string_view fileName, std::span<const std::string> names,
                                           const CalendarErrorReport& report = {});

// The names of the settings' multi-track list, as stored (12 characters each).
std::vector<std::string> multiTrackNames(const Settings& settings);

// One satellite at the run's instant: its position, and then either the floor (zeros,
// not visible, the name kBelowFloorName for the rest of the run) or its look angles and
// visibility. No revolution count and no Doppler shift.
void multiTrackStep(RunContext& ctx, TrackedSatellite& satellite, MultiTrackEntry& entry, Visibility visibility);

// The clock lines of both forms, 34 characters each:
// " UTC   HH:MM:SS.T  Date MM/DD/YYYY" and " Local HH:MM:SS.T  Date MM/DD/YYYY".
std::pair<std::string, std::string> multiTrackClockLines(const CurrentTime& now, int32_t utcOffsetHours);

// The two table lines of an entry (69 characters each): latitude, azimuth and range;
// longitude (west negative), elevation and "    Visible" or "NOT Visible".
std::pair<std::string, std::string> multiTrackTableLines(const MultiTrackEntry& entry);

// Where the map puts an east longitude (0..360): x in -180..180, and whether it wrapped.
struct MapLongitude {
    double x = 0.0;
    bool wrapped = false;
};
MapLongitude mapLongitude(double longitudeEast);

// The form a multi-satellite run shows: the map, the framed text screen, or the lines of
// the command line's report.
class MultiTrackView {
public:
    virtual ~MultiTrackView() = default;
    // Before loading (the map enters graphics mode); any status but Done ends the run with it.
    virtual RunStatus enter(RunContext& ctx) = 0;
    // The screen of the run, once the satellites are loaded.
    virtual RunStatus start(RunContext& ctx, std::span<const MultiTrackEntry> entries,
                            std::span<const TrackedSatellite> satellites) = 0;
    // Each step; firstStep for the first of the run.
    virtual RunStatus show(RunContext& ctx, std::span<const MultiTrackEntry> entries,
                           std::span<const TrackedSatellite> satellites, bool firstStep) = 0;
    // A key other than Esc between steps; true ends the run. The default pauses until the
    // next key, which ends the run when it is Esc.
    virtual bool key(RunContext& ctx, int code);
    // The stop instant was reached (Delta Time Mode).
    virtual void simulationOver(RunContext& ctx) = 0;
    // Every end of the run: back to the text screen.
    virtual void leave(RunContext& ctx) = 0;
};

// The run: loads the satellites of the settings' multi-track list from the run's element
// file (message 15 when fewer than two, message 12 on a read error; the run then ends
// with Done), steps all of them at each instant of Real Time or Delta Time Mode and hands
// each step to the view, reads the keyboard between steps, and unloads them at the end.
RunStatus multiTrackRun(const RunOptions& options, RunContext& ctx, MultiTrackView& view);

// The lines of `quelvor run --mode multi-table`: per step the time, then per satellite
// its name, latitude, longitude, azimuth, elevation, range and visible flag, to the
// report stream or the next numbered "SAT." file.
std::unique_ptr<MultiTrackView> makeMultiTrackReport();

}  // namespace quelvor
