/*
 * Dispatches a run by its options and drives the single-satellite time loop. runSimulation resets
 * the table writer, copies the options and builds the station from the settings. It then hands
 * multi-satellite runs to the context's hook and analytical or batch runs to their own functions,
 * and sends table and graphics modes through runTimeLoop with a RunDisplay. runTimeLoop advances
 * the clock, propagates every satellite with computeStep, shows the step and polls the keyboard;
 * it calls the display's begin once, show per step and end on every exit. The two table displays
 * write to the screen, or to a numbered file with a free-space guard.
 */
#include "runs/run_dispatcher.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>

#include "foundation/numbered_output.h"
#include "orbit/visibility.h"
#include "platform/keys.h"
#include "runs/analytical_solution.h"
#include "runs/batch_mode.h"

namespace quelvor {

TrackingStation stationFromSettings(const Settings& s) {
    TrackingStation station;
    station.latitude = s.stationLatitude;
    station.longitudeEast = s.stationLongitudeEast;
    station.altitude = s.stationAltitude;
    station.utcOffsetHours = s.utcOffsetHours;
    // setStationRadius is called only after the latitude, longitude and altitude are filled in.
    setStationRadius(station);
    return station;
}

int64_t RunContext::measureFreeSpace() const {
    // A freeDiskBytes hook, when set, replaces the platform measurement.
    return freeDiskBytes ? freeDiskBytes(outputDirectory) : outputFreeDiskBytes(outputDirectory);
}

void RunContext::loadSatellite(const ElementSet& elements) {
    satellites.clear();
    // The list is cleared first, so a set whose mean motion is zero or negative leaves no
    // satellite loaded.
    if (elements.meanMotion > 0.0) satellites.emplace_back(elements);
}

void RunContext::message(int number) const {
    // Without a showMessage hook the message is dropped.
    if (showMessage) showMessage(number);
}

std::ostream* openReportOutput(RunContext& ctx, OutputSeries series, std::ofstream& file, std::string& name) {
    // An attached report stream takes priority: no numbered file is created and name is left
    // unchanged.
    if (ctx.reportStream) return ctx.reportStream;
    name = nextOutputName(series, ctx.outputDirectory);
    if (!name.empty()) file.open(outputPath(ctx.outputDirectory, name));
    // When no free numbered name exists or the open fails, the stopProgram hook is called if
    // present and null is returned.
    if (name.empty() || !file) {
        if (ctx.stopProgram) ctx.stopProgram(kCannotOpenOutput);
        return nullptr;
    }
    return &file;
}

std::string runElementFile(const RunContext& ctx) {
    // An element file given to the context overrides the one named in the settings.
    return ctx.elementFile.empty() ? std::string(ctx.settings.satelliteFileName) : ctx.elementFile;
}

std::string fileBaseName(const std::string& path) {
    // Only '/' separates directories: "data/sats.txt" gives "sats.txt", and a path without one is
    // returned whole.
    const size_t slash = path.find_last_of('/');
    return path.substr(slash == std::string::npos ? 0 : slash + 1);
}

bool RunDisplay::key(RunContext& ctx, int) { return ctx.console.readKey() == key::esc; }

void noteElementSetUsed(const RunContext& ctx, const ElementSet& elements) {
    if (ctx.elementSetUsed) ctx.elementSetUsed(elements, ctx);
}

int pollRunKey(Console& console) {
    if (!console.keyWaiting()) return 0;
    const int code = console.readKey();
    // The key is consumed either way, but extended keys read as 0, so callers treat them like no
    // key.
    return key::isExtended(code) ? 0 : code;
}

double runMinutesSinceEpoch(const RunClock& clock, const CurrentTime& now, const ElementSet& elements) {
    // The stored minutes apply only to the set whose epoch exactly equals the clock's. For any
    // other set they come from the current Julian date: an instant 0.5 day after that set's epoch
    // gives 720.
    if (elements.epochJulianDate == clock.epochJulianDate) return clock.minutesSinceEpoch;
    return (now.julianDate - elements.epochJulianDate) * 1440.0;
}

bool computeStep(RunContext& ctx, TrackedSatellite& satellite, Visibility visibility, bool fullPipeline) {
    const double minutes = runMinutesSinceEpoch(ctx.clock, ctx.now, satellite.elements());
    if (satellite.propagate(minutes, ctx.now.gmst) != PropagationStatus::kOk) return false;
    SatelliteState& s = satellite.state();
    // false marks the satellite as reentered: either propagation was refused or the semi-major
    // axis is at or below kReentrySemiMajorAxisM.
    if (s.semiMajorAxis <= kReentrySemiMajorAxisM) return false;
    // Revolution counting and Doppler shift run only in the full pipeline, and Doppler only for
    // AmateurRadio visibility.
    if (fullPipeline) satellite.countRevolution(ctx.now.julianDate);
    const StationFrame& frame = ctx.geometry.stationFrame(ctx.station, ctx.now.gmst);
    lookAngles(s, ctx.station, frame);
    if (fullPipeline && visibility == Visibility::AmateurRadio)
        dopplerShift(s, ctx.station, frame, ctx.settings.frequencyHz);
    s.visible = stepVisibility(visibility, s, ctx.station, ctx.now, ctx.settings.twilightAngle, ctx.geometry);
    return true;
}

bool findElementLines(const std::string& fileName, const ElementSet& elements, const CalendarErrorReport& report, std::string& line1,
                        std::string& line2) {
    const ElementFileReading reading = openElementFile(fileName);
    if (!reading.stream) return false;
    std::istream& in = *reading.stream;
    // Slides a three-line window over the file: a is the name line, b and c the element lines. On
    // a mismatch the window moves by one line, so a record is found on whatever line it starts.
    std::string a, b, c;
    if (!readElementLine(in, a) || !readElementLine(in, b)) return false;
    while (readElementLine(in, c)) {
        const std::optional<ElementSet> candidate = parseElementRecord(a, b, c, report);
        // A record matches only when the name, epoch and mean motion are all exactly equal; the
        // two lines after the name are returned.
        if (candidate && std::string_view(candidate->name) == std::string_view(elements.name) &&
            candidate->epochJulianDate == elements.epochJulianDate && candidate->meanMotion == elements.meanMotion) {
            line1 = b;
            line2 = c;
            return true;
        }
        a = std::move(b);
        b = std::move(c);
    }
    // A file shorter than three lines, or one without a match, leaves line1 and line2 untouched.
    return false;
}

namespace {

// At the text position, in blinking yellow (colour 30).
void writeSimulationOver(Console& console) {
    const int kept = console.setTextColor(30);
    console.writeText(kSimulationOver);
    // The previous text colour is restored after the banner.
    console.setTextColor(kept);
}

void restoreCursor(Console& console) {
    console.setCursorShape(1, 7);
    console.displayCursor(true);
}

// Needs a loaded satellite, since it reads ctx.satellite()'s element set.
TableHeadingInfo headingFor(const RunContext& ctx) {
    TableHeadingInfo info;
    info.stationName = ctx.settings.stationName;
    info.satelliteFileName = fileBaseName(runElementFile(ctx));
    const ElementSet& elements = ctx.satellite().elements();
    info.reportName = elements.reportName;
    info.elementLine1 = ctx.elementLine1;
    info.elementLine2 = ctx.elementLine2;
    info.twilightAngle = ctx.settings.twilightAngle;
    info.visibility = ctx.settings.visibility;
    info.fullName = recordName(elements);
    info.catalogueNumber = recordCatalogueNumber(elements);
    return info;
}

VideoMode textModeOf(const Settings& settings) {
    return settings.monochrome ? VideoMode::monoText : VideoMode::colourText;
}

// Tabular Output to the screen: a heading and a scrolling window of lines.
class TableScreenDisplay : public RunDisplay {
public:
    RunStatus begin(RunContext& ctx) override {
        // The window is reset to the full 25 by 80 text area before the table scrolls in it.
        ctx.console.setTextWindow(1, 1, 25, 80);
        heading_ = headingFor(ctx);
        return RunStatus::Done;
    }
    RunStatus show(RunContext& ctx) override {
        const RunOptions& o = ctx.options;
        const TableInputs in{&heading_, &ctx.satellite().state(), &ctx.now, &ctx.station,
                             o.tableCoordinates == TableCoordinates::RaDec};
        ctx.writer.writeTableLineScreen(ctx.console, firstLine_, o.passFilter, in);
        // firstLine_ is 0 only on the first call, so only that call tells the writer a new table
        // begins.
        firstLine_ = 1;
        return RunStatus::Done;
    }
    RunStatus simulationOver(RunContext& ctx) override {
        // The banner goes where the next line of the table would: the rows below the
        // 25th belong to graphics screens.
        writeSimulationOver(ctx.console);
        // Waits for any key, then returns to the text mode that the monochrome setting chooses.
        ctx.console.readKey();
        ctx.console.setVideoMode(textModeOf(ctx.settings));
        restoreCursor(ctx.console);
        ctx.console.clearScreen();
        return RunStatus::Done;
    }
    void end(RunContext& ctx, RunStatus) override {
        ctx.console.setTextWindow(1, 1, 25, 80);
        ctx.console.setWrap(false);
        restoreCursor(ctx.console);
    }

private:
    TableHeadingInfo heading_;
    int firstLine_ = 0;
};

// Tabular Output to a numbered "SAT." file (or to the stream that replaces it), with
// its progress told and the disk-space guard.
class TableFileDisplay : public RunDisplay {
public:
    RunStatus begin(RunContext& ctx) override {
        out_ = openReportOutput(ctx, OutputSeries::TableFiles, file_, ctx.outputName);
        if (!out_) return RunStatus::OutputRefused;
        // The free-space guard applies only to a file this display opened; a supplied report
        // stream gets the int64 maximum and is practically never limited.
        if (out_ == &file_) {
            freeBytes_ = ctx.measureFreeSpace();
            // Refuses to start when free space is already at or below kDiskReserveBytes.
            if (freeBytes_ <= kDiskReserveBytes) return RunStatus::DiskFull;
        } else {
            freeBytes_ = std::numeric_limits<int64_t>::max();
        }
        // Every run counts its records afresh, not on from the last run of the same span.
        ctx.clock.recordNumber = 2;
        heading_ = headingFor(ctx);
        // When the context holds no element lines, they are searched for in the element file. If
        // they are not found, they stay empty in the heading.
        if (heading_.elementLine1.empty())
            findElementLines(runElementFile(ctx), ctx.satellite().elements(), ctx.calendarError, heading_.elementLine1,
                             heading_.elementLine2);
        if (ctx.reportFormat == ReportFormat::Csv || ctx.reportFormat == ReportFormat::Json) {
            // CSV and JSON rows go through a RowReport that the writer uses while ctx.writer.rows
            // points at it; close() finishes the report and clears the pointer.
            rows_ = std::make_unique<RowReport>(*out_, ctx.reportFormat, tableColumns(layout(ctx)));
            ctx.writer.rows = rows_.get();
        }
        return RunStatus::Done;
    }
    RunStatus show(RunContext& ctx) override {
        RunProgress& progress = ctx.progressShown();
        if (firstLine_ == 0) {
            // Progress starts with the first line. Real Time runs have no known total, so none is
            // passed.
            progress.started(ctx.outputName, ctx.options.timeMode == TimeMode::RealTime
                                                 ? std::nullopt
                                                 : std::optional<int32_t>(ctx.clock.totalRecords));
        }
        // Each line written is charged kDiskBytesPerLine against the space measured at begin. The
        // run stops with DiskFull once that total plus the reserve reaches the free bytes.
        if (ctx.writer.linesWritten * kDiskBytesPerLine + kDiskReserveBytes >= freeBytes_) return RunStatus::DiskFull;
        progress.record(ctx.clock.recordNumber);
        const TableInputs in{&heading_, &ctx.satellite().state(), &ctx.now, &ctx.station,
                             ctx.options.tableCoordinates == TableCoordinates::RaDec};
        ctx.writer.writeTableLineFile(*out_, firstLine_, ctx.options.passFilter, in);
        ++ctx.clock.recordNumber;
        firstLine_ = 1;
        return RunStatus::Done;
    }
    RunStatus simulationOver(RunContext& ctx) override {
        // A run shorter than one step still leaves a file with its heading.
        if (firstLine_ == 0 && out_ && !rows_) writeHeadingOnly(ctx);
        ctx.progressShown().finished(std::nullopt);
        // The file is closed before the key wait. close() checks each member, so the later call
        // from end() finds nothing left to do.
        close(ctx);
        ctx.console.setTextColor(7);
        ctx.console.readKey();
        restoreCursor(ctx.console);
        return RunStatus::Done;
    }
    void end(RunContext& ctx, RunStatus) override {
        close(ctx);
        restoreCursor(ctx.console);
    }

private:
    static TableLayout layout(const RunContext& ctx) {
        return chooseTableLayout(ctx.options.tableCoordinates == TableCoordinates::RaDec, ctx.settings.visibility);
    }
    void writeHeadingOnly(RunContext& ctx) {
        for (const std::string& record : tableFileHeading(heading_, layout(ctx))) *out_ << record << '\n';
        // linesWritten is zeroed after the heading is written.
        ctx.writer.linesWritten = 0;
    }
    void close(RunContext& ctx) {
        if (rows_) rows_->finish();
        ctx.writer.rows = nullptr;
        if (out_) out_->flush();
        if (file_.is_open()) file_.close();
        out_ = nullptr;
    }
    TableHeadingInfo heading_;
    std::ofstream file_;
    std::ostream* out_ = nullptr;
    std::unique_ptr<RowReport> rows_;
    int64_t freeBytes_ = 0;
    int firstLine_ = 0;
};

RunStatus finish(RunDisplay& display, RunContext& ctx, RunStatus status) {
    display.end(ctx, status);
    // Every exit resets firstStep, so the next Delta Time run starts again from its span's start
    // instant.
    ctx.clock.firstStep = 0;
    return status;
}

// The common time loop: every satellite of the run at each instant, the clock counting
// from the first one's epoch.
RunStatus runTimeLoop(RunContext& ctx, RunDisplay& display) {
    const RunOptions& options = ctx.options;
    for (TrackedSatellite& satellite : ctx.satellites) {
        noteElementSetUsed(ctx, satellite.elements());
        // Each satellite's set is reported and its revolution count restarted before the clock is
        // reset.
        satellite.restartRevolutions();
    }
    ctx.settings.run.settingsChanged = false;
    ctx.clock.firstStep = 0;
    ctx.clock.minutesSinceEpoch = 0.0;
    // The first satellite's set drives the clock for every satellite of the run.
    const ElementSet& clockElements = ctx.satellite().elements();

    const RunStatus started = display.begin(ctx);
    if (started != RunStatus::Done) return finish(display, ctx, started);
    for (;;) {
        if (options.timeMode == TimeMode::RealTime) {
            readClockNow(ctx.localClock, ctx.clock, clockElements, ctx.station.utcOffsetHours, ctx.now);
        } else {
            advanceRunClock(ctx.clock, clockElements, ctx.station.utcOffsetHours, ctx.now);
            ctx.clock.firstStep = 1;
            // When the span is over, the status returned by simulationOver becomes the run's
            // result.
            if (runClockExpired(ctx.clock, ctx.now)) return finish(display, ctx, display.simulationOver(ctx));
        }
        // A display that wants the previous step's flag (the sky) gets it set after showing.
        SatelliteState& shownState = ctx.satellite().state();
        const bool flagAfterShow = display.visibilityAfterShow();
        const bool keptFlag = shownState.visible;
        bool reentered = false;
        for (TrackedSatellite& satellite : ctx.satellites)
            reentered = reentered || !computeStep(ctx, satellite, ctx.settings.visibility, true);
        if (reentered) {
            // Reentry calls display.end directly with Reentry, and the satellites are unloaded, so
            // a following run needs a new load.
            display.end(ctx, RunStatus::Reentry);
            ctx.unloadSatellite();
            ctx.message(kMessageReentry);
            restoreCursor(ctx.console);
            // A graphics display stays up for the message; the text screen comes back after it.
            if (!ctx.console.inTextMode()) {
                ctx.console.setVideoMode(textModeOf(ctx.settings));
                ctx.console.clearScreen();
            }
            ctx.clock.firstStep = 0;
            return RunStatus::Reentry;
        }
        const bool flag = shownState.visible;
        // The shown satellite's flag is swapped only around show. If it was not visible before and
        // is visible now, show sees false, and afterwards the state holds true again, ready to be
        // kept for the next step.
        if (flagAfterShow) shownState.visible = keptFlag;
        const RunStatus shown = display.show(ctx);
        if (flagAfterShow) shownState.visible = flag;
        if (shown != RunStatus::Done) return finish(display, ctx, shown);
        const int code = pollRunKey(ctx.console);
        if (code == key::esc) {
            // Esc lets the display react before the normal finish.
            display.escape(ctx);
            return finish(display, ctx, RunStatus::Done);
        }
        if (code != 0 && display.key(ctx, code)) return finish(display, ctx, RunStatus::Done);
    }
}

}  // namespace

RunStatus runSimulation(const RunOptions& options, RunContext& ctx) {
    // A fresh TableWriter for each run, so line counts from a previous run are not carried over.
    ctx.writer = TableWriter{};
    ctx.options = options;
    // The station is rebuilt from the current settings on every run.
    ctx.station = stationFromSettings(ctx.settings);

    // Without a multiSatelliteRun hook, a multi-track run reports NoGraphics even in its table
    // form.
    auto multiSatellite = [&]() -> RunStatus {
        if (ctx.multiSatelliteRun) return ctx.multiSatelliteRun(options, ctx);
        ctx.message(kMessageNoGraphics);
        return RunStatus::NoGraphics;
    };
    // A multi-satellite table comes first; a multi-satellite map once the text-only
    // modes have had their turn.
    if (options.multiTrack == MultiTrackDisplay::TabularOutput) return multiSatellite();
    if (options.mode == RunMode::AnalyticalSolution) return analyticalSolutionRun(options, ctx);
    if (options.mode == RunMode::BatchMode) return batchMode(options, ctx);
    if (options.multiTrack != MultiTrackDisplay::Off) return multiSatellite();

    switch (options.mode) {
        case RunMode::TabularOutput: {
            if (!ctx.satelliteLoaded()) return RunStatus::NoSatellite;
            if (options.tableDestination == OutputDestination::File) {
                TableFileDisplay display;
                return runTimeLoop(ctx, display);
            }
            TableScreenDisplay display;
            return runTimeLoop(ctx, display);
        }
        case RunMode::GroundTracks:
        case RunMode::OrthographicView:
        case RunMode::StarBackground: {
            // The screen is cleared before the satellite check, so it is cleared even when
            // NoSatellite follows.
            if (options.tableDestination != OutputDestination::File) ctx.console.clearScreen();
            if (!ctx.satelliteLoaded()) return RunStatus::NoSatellite;
            // A missing hook and a hook that returns null both end with NoGraphics.
            std::unique_ptr<RunDisplay> display = ctx.graphicsDisplay ? ctx.graphicsDisplay(options.mode, ctx) : nullptr;
            if (!display) {
                ctx.message(kMessageNoGraphics);
                return RunStatus::NoGraphics;
            }
            return runTimeLoop(ctx, *display);
        }
        case RunMode::None:
        case RunMode::AnalyticalSolution:
        case RunMode::BatchMode:
            // Analytical and batch runs were dispatched above, so these cases fall through to
            // UnknownMode.
            break;
    }
    return RunStatus::UnknownMode;
}

}  // namespace quelvor
