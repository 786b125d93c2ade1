/*
 * Steps each satellite of the element file, or of the user's list, through the run clock and
 * writes a table line per step to the screen or to a numbered report file. readNextElementSet
 * reads one name and two lines at a time, findUserSatellite scans for a name and rewinds, and
 * readUserSatelliteNames takes the list from the defaults file or from the settings. BatchRun owns
 * the element stream and the output for one run; stop, escape and finish close them and restore
 * the console. batchMode then loads the last set the run read.
 */
#include "runs/batch_mode.h"

#include <fstream>
#include <limits>
#include <memory>
#include <optional>

#include "foundation/numbered_output.h"
#include "platform/keys.h"
#include "runs/run_dispatcher.h"

namespace quelvor {

ElementSetRead readNextElementSet(std::istream& in, const CalendarErrorReport& report) {
    std::string name;
    for (;;) {
        if (!readElementLine(in, name)) return {in.bad() ? SetRead::Unreadable : SetRead::EndOfFile, {}};
        // Blank lines and lines starting with '-' are skipped before a name; the two lines after
        // the name are taken as they come.
        if (name.find_first_not_of(" \t") != std::string::npos && name[0] != '-') break;
    }
    std::string line1, line2;
    // A file ending inside a record counts as its end, not as an error; only a bad stream is
    // Unreadable.
    if (!readElementLine(in, line1) || !readElementLine(in, line2))
        return {in.bad() ? SetRead::Unreadable : SetRead::EndOfFile, {}};
    std::optional<ElementSet> elements = parseElementRecord(name, line1, line2, report);
    // A record that reads but does not parse is Unreadable.
    if (!elements) return {SetRead::Unreadable, {}};
    return {SetRead::Found, *elements};
}

UserSatelliteSearch findUserSatellite(std::istream& in, std::string_view name, const CalendarErrorReport& report) {
    const NameMatcher matcher(name);
    UserSatelliteSearch search;
    // The scan stops at the first set the matcher accepts. When none matches, the outcome is
    // EndOfFile and lastRead still holds the last set read.
    for (;;) {
        ElementSetRead read = readNextElementSet(in, report);
        search.outcome = read.outcome;
        if (read.outcome == SetRead::Unreadable) return search;
        if (read.outcome == SetRead::EndOfFile) break;
        search.lastRead = std::move(read.elements);
        if (matcher.matches(search.lastRead->name)) break;
    }
    // The stream is rewound on a match or at the end so the next search scans from the top. After
    // an Unreadable record it is left where it failed.
    in.clear();
    in.seekg(0);
    return search;
}

std::vector<std::string> readUserSatelliteNames(const std::string& defaultsFile, const char (*settingsNames)[13],
                                                   int32_t settingsCount) {
    std::vector<std::string> names;
    std::ifstream in(defaultsFile);
    if (in) {
        std::string line;
        // The first 11 lines of the defaults file are skipped. A file shorter than that gives an
        // empty list, without falling back to the settings.
        for (int skipped = 0; skipped < 11; ++skipped)
            if (!readElementLine(in, line)) return names;
        while (names.size() < kMaxUserSatellites && readElementLine(in, line)) {
            // The name is columns 2 to 13 of each line. Blank names are dropped, and reading stops
            // at kMaxUserSatellites names.
            std::string name = line.size() > 1 ? line.substr(1, 12) : std::string();
            if (name.find_first_not_of(' ') != std::string::npos) names.push_back(std::move(name));
        }
        return names;
    }
    // The settings' non-empty names serve only when the defaults file cannot be opened.
    for (int32_t i = 0; i < settingsCount && i < kMaxUserSatellites; ++i)
        if (settingsNames[i][0] != '\0') names.emplace_back(settingsNames[i]);
    return names;
}

namespace {

class BatchRun {
public:
    BatchRun(const RunOptions& options, RunContext& ctx)
        : options_(options), ctx_(ctx), c_(ctx.console), progress_(ctx.progressShown()) {
        // read_ starts as the loaded satellite's set, and it goes back to the context only if
        // readAny_ becomes true.
        if (ctx.satelliteLoaded()) read_ = ctx.satellite().elements();
    }

    // The satellite loaded after the run: the last set read, as long as the run read one.
    bool readAny() const { return readAny_; }
    const ElementSet& lastRead() const { return read_; }

    RunStatus run() {
        c_.setTextColor(7);
        c_.setBackgroundColor(1);
        ctx_.settings.run.settingsChanged = false;
        toFile_ = options_.tableDestination == OutputDestination::File;
        if (toFile_) {
            // The output is opened before the element file, so a refused output or a full disk
            // ends the run first.
            const RunStatus opened = openOutput();
            if (opened != RunStatus::Done) return opened;
        } else {
            c_.clearScreen();
            c_.setTextWindow(1, 1, 25, 80);
        }
        const std::string fileName = runElementFile(ctx_);
        userDefined_ = options_.satelliteSelection == SatelliteSelection::UserDefined;

        int32_t recordCount = 0;
        if (userDefined_) {
            names_ = readUserSatelliteNames(ctx_.defaultsFile, ctx_.settings.userSatelliteNames,
                                               ctx_.settings.userSatelliteCount);
            recordCount = static_cast<int32_t>(names_.size());
        } else {
            recordCount = countElementSets(fileName).value_or(0);
        }
        elementsIn_ = openElementFile(fileName).stream;
        // No records, no user names, or an element file that cannot be opened all end as
        // BadInputFile, closing any output already opened.
        if (recordCount == 0 || !elementsIn_) return stop(RunStatus::BadInputFile);

        heading_.stationName = ctx_.settings.stationName;
        heading_.satelliteFileName = fileBaseName(fileName);
        heading_.twilightAngle = ctx_.settings.twilightAngle;
        heading_.visibility = ctx_.settings.visibility;
        if (toFile_ && (ctx_.reportFormat == ReportFormat::Csv || ctx_.reportFormat == ReportFormat::Json)) {
            rows_ = std::make_unique<RowReport>(*out_, ctx_.reportFormat, batchColumns());
            // The writer keeps this pointer until closeAll clears it, before rows_ is destroyed.
            ctx_.writer.rows = rows_.get();
        }

        int firstLine = 0;
        int32_t shownRecord = 0;
        for (int32_t record = 1; record <= recordCount; ++record) {
            const int found = nextSatellite(record);
            if (found < 0) return stop(RunStatus::BadInputFile);
            // 0 ends the list, and 2 skips a user name that is not in the file.
            if (found == 0) break;
            if (found == 2) continue;
            if (toFile_) progress_.satellite(record, recordCount, read_.name);
            heading_.fullName = recordName(read_);
            heading_.catalogueNumber = recordCatalogueNumber(read_);

            TrackedSatellite satellite(read_);
            const TableInputs in{&heading_, &satellite.state(), &ctx_.now, &ctx_.station, true};
            // firstStep is 0 for each satellite's first clock advance and 1 for every later one.
            ctx_.clock.firstStep = 0;
            for (;;) {
                advanceRunClock(ctx_.clock, read_, ctx_.station.utcOffsetHours, ctx_.now);
                ctx_.clock.firstStep = 1;
                if (runClockExpired(ctx_.clock, ctx_.now)) break;
                // A decayed satellite is passed over without a message.
                if (!computeStep(ctx_, satellite, ctx_.settings.visibility, false)) break;
                ctx_.writer.writeBatchLine(out_, c_, firstLine, options_.tableDestination, options_.passFilter,
                                             read_.name, in);
                if (toFile_) {
                    // firstLine is never reset between satellites, so the progress display is
                    // started once, at the first line of the run.
                    if (firstLine == 0) progress_.started(ctx_.outputName, recordCount);
                    // An estimate of the bytes written so far plus the reserve is compared with
                    // the free space measured at opening. Once it is reached, the run stops and
                    // the loaded set is left with a mean motion of zero.
                    if (ctx_.writer.linesWritten * kDiskBytesPerLine + kDiskReserveBytes >= freeBytes_) {
                        read_.meanMotion = 0.0;
                        readAny_ = true;
                        return stop(RunStatus::DiskFull);
                    }
                    // Told when it changes: once per satellite, not once per line.
                    if (record != shownRecord) progress_.record(record);
                    shownRecord = record;
                }
                firstLine = 1;
                const int code = pollRunKey(c_);
                if (code == key::esc) return escape();
                // On the screen, any other key pauses until the next one, and Esc then ends the
                // run; on a file run other keys are ignored.
                if (code != 0 && !toFile_ && c_.readKey() == key::esc) return escape();
            }
        }
        return finish();
    }

private:
    RunStatus openOutput() {
        out_ = openReportOutput(ctx_, OutputSeries::BatchFiles, file_, ctx_.outputName);
        if (!out_) return RunStatus::OutputRefused;
        // A stream from the context is not file_, so no free space is measured and the limit is
        // never reached.
        if (out_ != &file_) {
            freeBytes_ = std::numeric_limits<int64_t>::max();
            return RunStatus::Done;
        }
        freeBytes_ = ctx_.measureFreeSpace();
        // Too little space ends the run before anything is written.
        if (freeBytes_ <= kDiskReserveBytes) {
            read_.meanMotion = 0.0;
            readAny_ = true;
            return stop(RunStatus::DiskFull);
        }
        return RunStatus::Done;
    }

    // Reads up to the next satellite to run: 1 one is loaded, 2 this user name is not in
    // the file, 0 the file is exhausted, -1 a record cannot be read.
    int nextSatellite(int32_t record) {
        readAny_ = true;
        if (userDefined_) {
            const UserSatelliteSearch found = findUserSatellite(*elementsIn_, names_[static_cast<size_t>(record - 1)], ctx_.calendarError);
            // Even when the name is not found, read_ takes the last set the scan read, and that
            // set is the one loaded after the run.
            if (found.lastRead) read_ = *found.lastRead;
            if (found.outcome == SetRead::Found) noteElementSetUsed(ctx_, read_);
            return found.outcome == SetRead::Unreadable ? -1 : found.outcome == SetRead::Found ? 1 : 2;
        }
        const ElementSetRead read = readNextElementSet(*elementsIn_, ctx_.calendarError);
        if (read.outcome == SetRead::Found) {
            read_ = read.elements;
            noteElementSetUsed(ctx_, read_);
        }
        return read.outcome == SetRead::Unreadable ? -1 : read.outcome == SetRead::EndOfFile ? 0 : 1;
    }

    void closeAll() {
        elementsIn_.reset();
        // rows_ is finished before the flush and close so that its closing text reaches the
        // stream.
        if (rows_) rows_->finish();
        ctx_.writer.rows = nullptr;
        if (out_) out_->flush();
        if (file_.is_open()) file_.close();
        out_ = nullptr;
    }

    void teardown() {
        // Only a screen run changed the window and wrap.
        if (!toFile_) {
            c_.setTextWindow(1, 1, 25, 80);
            c_.setWrap(false);
        }
        c_.setCursorShape(1, 7);
        c_.displayCursor(true);
        ctx_.clock.firstStep = 0;
    }

    RunStatus stop(RunStatus status) {
        closeAll();
        teardown();
        return status;
    }

    RunStatus escape() {
        closeAll();
        if (!toFile_) {
            // Esc on a screen run resets the video mode to the settings' monochrome choice and
            // clears the screen; the run still counts as Done.
            c_.setVideoMode(ctx_.settings.monochrome ? VideoMode::monoText : VideoMode::colourText);
            c_.clearScreen();
        }
        teardown();
        return RunStatus::Done;
    }

    RunStatus finish() {
        if (toFile_) {
            // No elapsed time is given for batch runs.
            progress_.finished(std::nullopt);
        } else {
            // The banner stands outside the scrolling window.
            const int kept = c_.setTextColor(30);
            c_.setTextWindow(1, 1, 25, 80);
            c_.writeTextAt(23, 33, kSimulationOver);
            c_.setTextColor(kept);
        }
        // The output is closed before the wait for a key, so the file is complete while the banner
        // shows.
        closeAll();
        c_.readKey();
        teardown();
        return RunStatus::Done;
    }

    const RunOptions& options_;
    RunContext& ctx_;
    Console& c_;
    RunProgress& progress_;
    bool toFile_ = false;
    bool userDefined_ = false;
    std::vector<std::string> names_;
    std::unique_ptr<std::istream> elementsIn_;
    std::ofstream file_;
    std::ostream* out_ = nullptr;
    std::unique_ptr<RowReport> rows_;
    int64_t freeBytes_ = 0;
    TableHeadingInfo heading_;
    // The sets are read here, where the run leaves the last one loaded.
    ElementSet read_;
    bool readAny_ = false;
};

}  // namespace

RunStatus batchMode(const RunOptions& options, RunContext& ctx) {
    BatchRun run(options, ctx);
    const RunStatus status = run.run();
    // The last set read is loaded whatever the status, including DiskFull's zeroed mean motion.
    if (run.readAny()) ctx.loadSatellite(run.lastRead());
    return status;
}

}  // namespace quelvor
