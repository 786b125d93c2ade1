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

RunRequest runRequestFromSettings(const Settings& s) {
    RunRequest r;
    r.settingsChanged = s.settingsChanged;
    r.runMode = s.runMode;
    r.timeMode = s.timeMode;
    r.visibilityMode = s.visibilityMode;
    r.passFilter = s.passFilter;
    r.tabularDestination = s.tabularDestination;
    r.tabularCoordinates = s.tabularCoordinates;
    r.satelliteSelection = s.satelliteSelection;
    r.showStarNames = s.showStarNames;
    r.lookDirection = s.lookDirection;
    r.userStarsLoaded = s.userStarsLoaded;
    r.multiTrackDisplay = s.multiTrackDisplay;
    r.showSunTerminator = s.showSunTerminator;
    r.analyticalDestination = s.analyticalDestination;
    r.starRefreshIndex = s.starRefreshIndex;
    r.reservedOption = s.reservedOption;
    r.showSensor = s.showSensor;
    r.minElevationIndex = s.minElevationIndex;
    r.monochrome = s.monochrome;
    r.printerType = s.printerType;
    r.refreshRevs = s.refreshRevs;
    r.fillLand = s.fillLand;
    return r;
}

TrackingStation stationFromSettings(const Settings& s) {
    TrackingStation station;
    station.latitude = s.stationLatitude;
    station.longitudeEast = s.stationLongitudeEast;
    station.altitude = s.stationAltitude;
    station.utcOffsetHours = s.utcOffsetHours;
    setStationRadius(station);
    return station;
}

int64_t RunContext::measureFreeSpace() const {
    return freeDiskBytes ? freeDiskBytes(outputDirectory) : outputFreeDiskBytes(outputDirectory);
}

void RunContext::loadSatellite(const ElementSet& elements) {
    satellites.clear();
    if (elements.meanMotion > 0.0) satellites.emplace_back(elements);
}

void RunContext::message(int number) const {
    if (showMessage) showMessage(number);
}

std::ostream* openReportOutput(RunContext& ctx, OutputSeries series, std::ofstream& file, std::string& name) {
    if (ctx.reportStream) return ctx.reportStream;
    name = nextOutputName(series, ctx.outputDirectory);
    if (!name.empty()) file.open(outputPath(ctx.outputDirectory, name));
    if (name.empty() || !file) {
        if (ctx.stopProgram) ctx.stopProgram(kCannotOpenOutput);
        return nullptr;
    }
    return &file;
}

std::string runElementFile(const RunContext& ctx) {
    return ctx.elementFile.empty() ? std::string(ctx.settings.satelliteFileName) : ctx.elementFile;
}

std::string fileBaseName(const std::string& path) {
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
    return key::isExtended(code) ? 0 : code;
}

double runMinutesSinceEpoch(const RunClock& clock, const CurrentTime& now, const ElementSet& elements) {
    if (elements.epochJulianDate == clock.epochJulianDate) return clock.minutesSinceEpoch;
    return (now.julianDate - elements.epochJulianDate) * 1440.0;
}

bool computeStep(RunContext& ctx, TrackedSatellite& satellite, int visibilityMode, bool fullPipeline) {
    const double minutes = runMinutesSinceEpoch(ctx.clock, ctx.now, satellite.elements());
    if (satellite.propagate(minutes, ctx.now.gmst) != PropagationStatus::kOk) return false;
    SatelliteState& s = satellite.state();
    if (s.semiMajorAxis <= kReentrySemiMajorAxisM) return false;
    if (fullPipeline) satellite.countRevolution(ctx.now.julianDate);
    lookAngles(s, ctx.station, ctx.now);
    if (fullPipeline && visibilityMode == kVisibilityHam) dopplerShift(s, ctx.station, ctx.now, ctx.settings.frequencyHz);
    s.aboveHorizon = stepVisibility(visibilityMode, s, ctx.station, ctx.now, ctx.settings.twilightAngle);
    return true;
}

bool findElementLines(const std::string& fileName, const ElementSet& elements, std::string& line1,
                        std::string& line2) {
    const ElementFileReading reading = openElementFile(fileName);
    if (!reading.stream) return false;
    std::istream& in = *reading.stream;
    std::string a, b, c;
    if (!readElementLine(in, a) || !readElementLine(in, b)) return false;
    while (readElementLine(in, c)) {
        ElementSet candidate;
        if (parseElementRecord(a, b, c, candidate) == 0 &&
            std::string_view(candidate.name) == std::string_view(elements.name) &&
            candidate.epochJulianDate == elements.epochJulianDate && candidate.meanMotion == elements.meanMotion) {
            line1 = b;
            line2 = c;
            return true;
        }
        a = std::move(b);
        b = std::move(c);
    }
    return false;
}

namespace {

// At the text position, in blinking yellow (colour 30).
void writeSimulationOver(Console& console) {
    const int kept = console.setTextColor(30);
    console.writeText(kSimulationOver);
    console.setTextColor(kept);
}

void restoreCursor(Console& console) {
    console.setCursorShape(1, 7);
    console.displayCursor(true);
}

TableHeadingInfo headingFor(const RunContext& ctx, int visibilityMode) {
    TableHeadingInfo info;
    info.stationName = ctx.settings.stationName;
    info.satelliteFileName = fileBaseName(runElementFile(ctx));
    const ElementSet& elements = ctx.satellite().elements();
    info.reportName = elements.reportName;
    info.elementLine1 = ctx.elementLine1;
    info.elementLine2 = ctx.elementLine2;
    info.twilightAngle = ctx.settings.twilightAngle;
    info.visibilityMode = visibilityMode;
    info.fullName = recordName(elements);
    info.catalogueNumber = recordCatalogueNumber(elements);
    return info;
}

char filterOf(const RunRequest& request) { return request.passFilter == 1 ? 'V' : 'A'; }

// Tabular Output to the screen: a heading and a scrolling window of lines.
class TableScreenDisplay : public RunDisplay {
public:
    explicit TableScreenDisplay(const RunRequest& request) : request_(request) {}
    int16_t begin(RunContext& ctx) override {
        ctx.console.setTextWindow(1, 1, 25, 80);
        heading_ = headingFor(ctx, request_.visibilityMode);
        return kRunDone;
    }
    int16_t show(RunContext& ctx) override {
        const TableInputs in{&heading_, &ctx.satellite().state(), &ctx.now, &ctx.station,
                             request_.tabularCoordinates == 1};
        ctx.writer.writeTableLineScreen(ctx.console, firstLine_, filterOf(request_), in);
        firstLine_ = 1;
        return kRunDone;
    }
    int16_t simulationOver(RunContext& ctx) override {
        // The banner goes where the next line of the table would: the rows below the
        // 25th belong to graphics screens.
        writeSimulationOver(ctx.console);
        ctx.console.readKey();
        ctx.console.setVideoMode(request_.monochrome == 1 ? VideoMode::monoText : VideoMode::colourText);
        restoreCursor(ctx.console);
        ctx.console.clearScreen();
        return kRunDone;
    }
    void end(RunContext& ctx, int16_t) override {
        ctx.console.setTextWindow(1, 1, 25, 80);
        ctx.console.setWrap(false);
        restoreCursor(ctx.console);
    }

private:
    RunRequest request_;
    TableHeadingInfo heading_;
    int firstLine_ = 0;
};

// Tabular Output to a numbered "SAT." file (or to the stream that replaces it), with
// its progress told and the disk-space guard.
class TableFileDisplay : public RunDisplay {
public:
    explicit TableFileDisplay(const RunRequest& request) : request_(request) {}
    int16_t begin(RunContext& ctx) override {
        out_ = openReportOutput(ctx, OutputSeries::TableFiles, file_, ctx.outputName);
        if (!out_) return kRunOutputRefused;
        if (out_ == &file_) {
            freeBytes_ = ctx.measureFreeSpace();
            if (freeBytes_ <= kDiskReserveBytes) return kRunDiskFull;
        } else {
            freeBytes_ = std::numeric_limits<int64_t>::max();
        }
        // Every run counts its records afresh, not on from the last run of the same span.
        ctx.clock.recordNumber = 2;
        heading_ = headingFor(ctx, request_.visibilityMode);
        if (heading_.elementLine1.empty())
            findElementLines(runElementFile(ctx), ctx.satellite().elements(), heading_.elementLine1,
                             heading_.elementLine2);
        if (ctx.reportFormat == ReportFormat::Csv || ctx.reportFormat == ReportFormat::Json) {
            rows_ = std::make_unique<RowReport>(*out_, ctx.reportFormat, tableColumns(layout()));
            ctx.writer.rows = rows_.get();
        }
        return kRunDone;
    }
    int16_t show(RunContext& ctx) override {
        RunProgress& progress = ctx.progressShown();
        if (firstLine_ == 0) {
            progress.started(ctx.outputName, request_.timeMode == 1 ? std::nullopt
                                                                     : std::optional<int32_t>(ctx.clock.totalRecords));
        }
        if (ctx.writer.linesWritten * kDiskBytesPerLine + kDiskReserveBytes >= freeBytes_) return kRunDiskFull;
        progress.record(ctx.clock.recordNumber);
        const TableInputs in{&heading_, &ctx.satellite().state(), &ctx.now, &ctx.station,
                             request_.tabularCoordinates == 1};
        ctx.writer.writeTableLineFile(*out_, firstLine_, request_.visibilityMode - 1, filterOf(request_), in);
        ++ctx.clock.recordNumber;
        firstLine_ = 1;
        return kRunDone;
    }
    int16_t simulationOver(RunContext& ctx) override {
        // A run shorter than one step still leaves a file with its heading.
        if (firstLine_ == 0 && out_ && !rows_) writeHeadingOnly(ctx);
        ctx.progressShown().finished(std::nullopt);
        close(ctx);
        ctx.console.setTextColor(7);
        ctx.console.readKey();
        restoreCursor(ctx.console);
        return kRunDone;
    }
    void end(RunContext& ctx, int16_t) override {
        close(ctx);
        restoreCursor(ctx.console);
    }

private:
    TableLayout layout() const {
        return chooseTableLayout(request_.tabularCoordinates == 1, request_.visibilityMode);
    }
    void writeHeadingOnly(RunContext& ctx) {
        for (const std::string& record : tableFileHeading(heading_, layout())) *out_ << record << '\n';
        ctx.writer.linesWritten = 0;
    }
    void close(RunContext& ctx) {
        if (rows_) rows_->finish();
        ctx.writer.rows = nullptr;
        if (out_) out_->flush();
        if (file_.is_open()) file_.close();
        out_ = nullptr;
    }
    RunRequest request_;
    TableHeadingInfo heading_;
    std::ofstream file_;
    std::ostream* out_ = nullptr;
    std::unique_ptr<RowReport> rows_;
    int64_t freeBytes_ = 0;
    int firstLine_ = 0;
};

int16_t finish(RunDisplay& display, RunContext& ctx, int16_t status) {
    display.end(ctx, status);
    ctx.clock.firstStep = 0;
    return status;
}

// The common time loop: every satellite of the run at each instant, the clock counting
// from the first one's epoch.
int16_t runTimeLoop(const RunRequest& request, RunContext& ctx, RunDisplay& display) {
    for (TrackedSatellite& satellite : ctx.satellites) {
        noteElementSetUsed(ctx, satellite.elements());
        satellite.restartRevolutions();
    }
    ctx.settings.settingsChanged = 0;
    ctx.clock.firstStep = 0;
    ctx.clock.minutesSinceEpoch = 0.0;
    const ElementSet& clockElements = ctx.satellite().elements();

    const int16_t started = display.begin(ctx);
    if (started != kRunDone) return finish(display, ctx, started);
    for (;;) {
        if (request.timeMode == 1) {
            readClockNow(ctx.localClock, ctx.clock, clockElements, ctx.station.utcOffsetHours, ctx.now);
        } else {
            advanceRunClock(ctx.clock, clockElements, ctx.station.utcOffsetHours, ctx.now);
            ctx.clock.firstStep = 1;
            if (runClockExpired(ctx.clock, ctx.now)) return finish(display, ctx, display.simulationOver(ctx));
        }
        // A display that wants the previous step's flag (the sky) gets it set after showing.
        SatelliteState& shownState = ctx.satellite().state();
        const bool flagAfterShow = display.visibilityAfterShow();
        const int16_t keptFlag = shownState.aboveHorizon;
        bool reentered = false;
        for (TrackedSatellite& satellite : ctx.satellites)
            reentered = reentered || !computeStep(ctx, satellite, request.visibilityMode, true);
        if (reentered) {
            display.end(ctx, kRunReentry);
            ctx.unloadSatellite();
            ctx.message(kMessageReentry);
            restoreCursor(ctx.console);
            // A graphics display stays up for the message; the text screen comes back after it.
            if (!ctx.console.inTextMode()) {
                ctx.console.setVideoMode(request.monochrome == 1 ? VideoMode::monoText : VideoMode::colourText);
                ctx.console.clearScreen();
            }
            ctx.clock.firstStep = 0;
            return kRunReentry;
        }
        const int16_t flag = shownState.aboveHorizon;
        if (flagAfterShow) shownState.aboveHorizon = keptFlag;
        const int16_t shown = display.show(ctx);
        if (flagAfterShow) shownState.aboveHorizon = flag;
        if (shown != kRunDone) return finish(display, ctx, shown);
        const int code = pollRunKey(ctx.console);
        if (code == key::esc) {
            display.escape(ctx);
            return finish(display, ctx, kRunDone);
        }
        if (code != 0 && display.key(ctx, code)) return finish(display, ctx, kRunDone);
    }
}

}  // namespace

int16_t runSimulation(const RunRequest& request, RunContext& ctx) {
    ctx.writer = TableWriter{};
    ctx.request = request;
    ctx.station = stationFromSettings(ctx.settings);
    ctx.settings.visibilityMode = request.visibilityMode;
    ctx.settings.monochrome = request.monochrome;
    ctx.settings.printerType = request.printerType;
    ctx.settings.fillLand = request.fillLand;

    auto multiSatellite = [&]() -> int16_t {
        if (ctx.multiSatelliteRun) return ctx.multiSatelliteRun(request, ctx);
        ctx.message(kMessageNoGraphics);
        return kRunNoGraphics;
    };
    if (request.multiTrackDisplay == 12) return multiSatellite();
    if (request.runMode == 1) return analyticalSolutionRun(request, ctx);
    if (request.runMode == 6) return batchMode(request, ctx);
    if (request.multiTrackDisplay >= 11) return multiSatellite();

    switch (request.runMode) {
        case 4: {
            if (!ctx.satelliteLoaded()) return kRunNoSatellite;
            if (request.tabularDestination == 2) {
                TableFileDisplay display(request);
                return runTimeLoop(request, ctx, display);
            }
            TableScreenDisplay display(request);
            return runTimeLoop(request, ctx, display);
        }
        case 2:
        case 3:
        case 5: {
            if (request.tabularDestination != 2) ctx.console.clearScreen();
            if (!ctx.satelliteLoaded()) return kRunNoSatellite;
            std::unique_ptr<RunDisplay> display =
                ctx.graphicsDisplay ? ctx.graphicsDisplay(request.runMode, ctx) : nullptr;
            if (!display) {
                ctx.message(kMessageNoGraphics);
                return kRunNoGraphics;
            }
            return runTimeLoop(request, ctx, *display);
        }
        default:
            return kRunUnknownMode;
    }
}

}  // namespace quelvor
