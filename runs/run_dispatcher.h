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
#include "orbit/visibility.h"
#include "platform/console.h"
#include "runs/machine_report.h"
#include "runs/run_clock.h"
#include "runs/run_progress.h"
#include "runs/run_status.h"
#include "runs/tabular_output.h"

namespace quelvor {

// The station of the settings record, with its radius.
TrackingStation stationFromSettings(const Settings& settings);

struct RunContext;

// What a run mode does with the steps of the common time loop. The tabular outputs are
// displays; the graphics modes plug theirs in through RunContext::graphicsDisplay.
class RunDisplay {
public:
    virtual ~RunDisplay() = default;
    // Before the first step; any status but Done ends the run with it.
    virtual RunStatus begin(RunContext& ctx) = 0;
    // Each computed step, after the visibility flag; any status but Done ends the run.
    virtual RunStatus show(RunContext& ctx) = 0;
    // A key other than Esc between steps: the default pauses until the next key (Esc
    // then ends the run). Returns true to end the run.
    virtual bool key(RunContext& ctx, int code);
    // The stop instant was reached (Delta Time Mode); returns the run's status.
    virtual RunStatus simulationOver(RunContext& ctx) = 0;
    // Every end of the run, with the status being returned (close files, restore the screen).
    virtual void end(RunContext& ctx, RunStatus status) = 0;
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
    RunOptions options;            // the options of the run in progress (set when it starts)
    TrackingStation station;       // filled from the settings when a run starts
    InstantGeometry geometry;      // the station's frame and the Sun at the step's instant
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
    // Where an element set's epoch day outside its year is told (empty: stderr).
    CalendarErrorReport calendarError;
    std::function<void(std::string_view message)> stopProgram;
    std::function<int64_t(const std::string& directory)> freeDiskBytes;
    std::function<std::unique_ptr<RunDisplay>(RunMode mode, RunContext& ctx)> graphicsDisplay;
    std::function<RunStatus(const RunOptions& options, RunContext& ctx)> multiSatelliteRun;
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
RunStatus runSimulation(const RunOptions& options, RunContext& ctx);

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
// propagation, re-entry test, the revolution count and the Doppler shift (amateur radio)
// when fullPipeline, look angles, line of sight, the optical test (Optical). Batch runs
// leave out the revolution and Doppler. Returns false when the satellite re-enters.
bool computeStep(RunContext& ctx, TrackedSatellite& satellite, Visibility visibility, bool fullPipeline);

// Minutes from the set's epoch to the run's instant: the clock's own count for the set it
// counts from, exactly as it stepped; for another set, from the instant's Julian date.
double runMinutesSinceEpoch(const RunClock& clock, const CurrentTime& now, const ElementSet& elements);

// Calls ctx.elementSetUsed, when wired, for a set the run takes up.
void noteElementSetUsed(const RunContext& ctx, const ElementSet& elements);

// Polls the keyboard without waiting: the character code of a waiting key, or 0. An
// extended key is taken and reported as no key.
int pollRunKey(Console& console);

// Looks up the two element lines of `elements` (by name and epoch) in the element file.
bool findElementLines(const std::string& fileName, const ElementSet& elements, const CalendarErrorReport& report, std::string& line1,
                        std::string& line2);

// The text of the " Simulation Over " banner.
inline constexpr std::string_view kSimulationOver = " Simulation Over ";

}  // namespace quelvor
