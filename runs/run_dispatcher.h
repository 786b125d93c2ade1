#pragma once
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/numbered_output.h"
#include "foundation/settings.h"
#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/time_calendar.h"
#include "orbit/tracked_satellite.h"
#include "platform/console.h"
#include "runs/machine_report.h"
#include "runs/run_clock.h"
#include "runs/run_progress.h"
#include "runs/tabular_output.h"

namespace quelvor {

// What a run returns; the main menu picks its message from it.
enum RunStatus : int16_t {
    kRunNoGraphics = 0,         // graphics mode could not be entered (message 6 shown)
    kRunDone = 1,                // time used up, Esc, or an error already reported
    kRunNoSatellite = -1,       // no element set loaded
    kRunBadInputFile = -10,    // batch found no usable record
    kRunReentry = -500,          // the satellite decayed (message 1 shown, satellite unloaded)
    kRunDiskFull = -1000,       // the output disk is nearly full
    kRunOutputRefused = -2000,  // no numbered output file could be opened; stopProgram was called
    kRunUnknownMode = -3000,    // a run mode this program does not offer
};

// The run options the main menu hands to a run, in this order.
struct RunRequest {
    int16_t settingsChanged = 1;
    int16_t runMode = 2;             // 1 Analytical, 2 Ground Tracks, 3 Orthographic, 4 Tabular, 5 Stars, 6 Batch
    int16_t timeMode = 1;            // 1 Real Time, 2 Delta Time
    int16_t visibilityMode = 1;      // 1 LOS, 2 Optical, 3 HAM
    int16_t passFilter = 1;          // 1 Visible Passes, 2 All Passes
    int16_t tabularDestination = 1;  // 1 Screen, 2 File
    int16_t tabularCoordinates = 2;  // 1 Ra & Dec, 2 Latitude & Longitude
    int16_t satelliteSelection = 1;  // 1 All Satellites, 2 User Defined Satellites
    int16_t showStarNames = 1;
    int16_t lookDirection = 1;
    int16_t userStarsLoaded = 0;
    int16_t multiTrackDisplay = 0;   // 0 single, 11 multi Ground Tracks, 12 multi Tabular, 13 names shown
    int16_t showSunTerminator = 1;
    int16_t analyticalDestination = 1;
    int16_t starRefreshIndex = 6;
    int16_t reservedOption = 2;
    int16_t showSensor = 1;
    int16_t minElevationIndex = 1;
    int16_t monochrome = 0;
    int16_t printerType = 1;
    int16_t refreshRevs = 1;
    int16_t fillLand = 1;
};

RunRequest runRequestFromSettings(const Settings& settings);

// The station of the settings record, with its radius.
TrackingStation stationFromSettings(const Settings& settings);

struct RunContext;

// What a run mode does with the steps of the common time loop. The tabular outputs are
// displays; the graphics modes plug theirs in through RunContext::graphicsDisplay.
class RunDisplay {
public:
    virtual ~RunDisplay() = default;
    // Before the first step; any status but kRunDone ends the run with it.
    virtual int16_t begin(RunContext& ctx) = 0;
    // Each computed step, after the visibility flag; any status but kRunDone ends the run.
    virtual int16_t show(RunContext& ctx) = 0;
    // A key other than Esc between steps: the default pauses until the next key (Esc
    // then ends the run). Returns true to end the run.
    virtual bool key(RunContext& ctx, int code);
    // The stop instant was reached (Delta Time Mode); returns the run's status.
    virtual int16_t simulationOver(RunContext& ctx) = 0;
    // Every end of the run, with the status being returned (close files, restore the screen).
    virtual void end(RunContext& ctx, int16_t status) = 0;
    // Esc during the run.
    virtual void escape(RunContext&) {}
    // True for a display that is shown the visibility flag of the previous step (the
    // sky view computes the flag after drawing).
    virtual bool visibilityAfterShow() const { return false; }
};

// The records a run reads and writes, and the hooks of the layers above it.
struct RunContext {
    Settings& settings;
    CurrentTime& now;
    Console& console;
    // The satellites a run follows, stepped side by side; the program's loaded satellite
    // is a list of one, and an empty list means none is loaded. The single-satellite
    // displays show the first.
    std::vector<TrackedSatellite> satellites;
    RunClock clock;                // set by setDeltaSpan before a Delta Time run
    // The clock of Real Time Mode and of the pass run's timer (empty: none, as on the
    // command line).
    ClockSource localClock;
    RunRequest request;            // the options of the run in progress (set when it starts)
    TrackingStation station;       // filled from the settings when a run starts
    TableWriter writer;

    // The element file of Batch Mode (empty: settings.satelliteFileName) and the
    // defaults file holding the User Defined Satellites (read from line 12 on; when it
    // is missing the settings record's list is used).
    std::string elementFile;
    std::string defaultsFile = "QUELVOR.DEF";
    // The two element lines of the loaded satellite for the table heading; when empty
    // they are looked up in the element file.
    std::string elementLine1, elementLine2;

    // Where numbered files go, and a stream that replaces them (the command line's
    // "--output -"): the report is written there byte for byte, without a disk guard.
    std::string outputDirectory = ".";
    std::ostream* reportStream = nullptr;
    std::string outputName;        // the numbered file used by the last run (padded to 12)
    // The form of the report file: the text report, or rows for scripts (CSV, JSON) or
    // a calendar of passes (iCalendar, pass runs only) made from the same steps and passes.
    // The screen always shows text.
    ReportFormat reportFormat = ReportFormat::Text;
    double reportStampJulianDate = 0.0;  // when the report is made (the calendar's DTSTAMP)
    // Lines of the text report that have no row in the other forms (a user name not in the
    // file, an epoch after the start) go here instead.
    std::function<void(std::string_view line)> reportNote;

    // Where a run writing a report file tells its progress (the box the menu opened for
    // it); none: nobody is shown it.
    RunProgress* progress = nullptr;

    // Hooks wired by the program: the fixed-message box, the fatal stop, the free space
    // measurement (tests simulate a small disk with it) and the graphics displays.
    std::function<void(int number)> showMessage;
    std::function<void(std::string_view message)> stopProgram;
    std::function<int64_t(const std::string& directory)> freeDiskBytes;
    std::function<std::unique_ptr<RunDisplay>(int runMode, RunContext& ctx)> graphicsDisplay;
    std::function<int16_t(const RunRequest& request, RunContext& ctx)> multiSatelliteRun;
    // Told of each element set a run takes up, once per set, with ctx.clock set (the
    // command line warns of sets far from their epoch with it).
    std::function<void(const ElementSet& elements, const RunContext& ctx)> elementSetUsed;

    RunContext(Settings& s, CurrentTime& n, Console& c) : settings(s), now(n), console(c) {}

    bool satelliteLoaded() const { return !satellites.empty(); }
    // The loaded satellite becomes this set alone; a mean motion of 0 or less is none.
    void loadSatellite(const ElementSet& elements);
    void unloadSatellite() { satellites.clear(); }
    // The first satellite of the run, the one a single-satellite display shows.
    TrackedSatellite& satellite() { return satellites.front(); }
    const TrackedSatellite& satellite() const { return satellites.front(); }

    int64_t measureFreeSpace() const;
    void message(int number) const;
    // progress, or one that shows nothing.
    RunProgress& progressShown() { return progress ? *progress : silentProgress_; }

private:
    RunProgress silentProgress_;
};

// Where a run's report goes: the stream that replaces the numbered files, else the next
// numbered file of `series` opened in `file`, its name set in `name`. nullptr when no
// file could be opened, after stopping the program with kCannotOpenOutput.
std::ostream* openReportOutput(RunContext& ctx, OutputSeries series, std::ofstream& file, std::string& name);

// The element file a run reads: the one the run was given, else the settings record's.
std::string runElementFile(const RunContext& ctx);
// A path without its directory, as the report headings show an element file.
std::string fileBaseName(const std::string& path);

// The run: chooses the mode's display, drives the time loop, reads the keyboard between
// steps and tears the screen down at the end.
int16_t runSimulation(const RunRequest& request, RunContext& ctx);

// Semi-major axis at or below which the satellite counts as re-entering.
inline constexpr double kReentrySemiMajorAxisM = 6525447.5;
// The disk-space guard: refuse at most this many free bytes, count this many per line.
inline constexpr int64_t kDiskReserveBytes = 2048;
inline constexpr int64_t kDiskBytesPerLine = 82;
// The fixed message of a re-entry.
inline constexpr int kMessageReentry = 1;
inline constexpr int kMessageNoGraphics = 6;
inline constexpr std::string_view kCannotOpenOutput = "Can not open output file";

// One step of the common pipeline after the clock, for one satellite at the run's instant:
// propagation, re-entry test, the revolution count and the Doppler shift (HAM) when
// fullPipeline, look angles, line of sight, the optical test (Optical). Batch runs leave
// out the revolution and Doppler. Returns false when the satellite re-enters.
bool computeStep(RunContext& ctx, TrackedSatellite& satellite, int visibilityMode, bool fullPipeline);

// Minutes from the set's epoch to the run's instant: the clock's own count for the set it
// counts from, exactly as it stepped; for another set, from the instant's Julian date.
double runMinutesSinceEpoch(const RunClock& clock, const CurrentTime& now, const ElementSet& elements);

// Calls ctx.elementSetUsed, when wired, for a set the run takes up.
void noteElementSetUsed(const RunContext& ctx, const ElementSet& elements);

// Polls the keyboard without waiting: the character code of a waiting key, or 0. An
// extended key is taken and reported as no key.
int pollRunKey(Console& console);

// Looks up the two element lines of `elements` (by name and epoch) in the element file.
bool findElementLines(const std::string& fileName, const ElementSet& elements, std::string& line1,
                        std::string& line2);

// The text of the " Simulation Over " banner.
inline constexpr std::string_view kSimulationOver = " Simulation Over ";

}  // namespace quelvor
