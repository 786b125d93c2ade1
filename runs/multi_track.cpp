/*
 * Runs a multi-satellite track. loadMultiTrackSatellites rewinds the element file once per listed
 * name and keeps the first matching set. multiTrackRun turns those sets into TrackedSatellite
 * objects in ctx.satellites, with a parallel list of MultiTrackEntry values, and on each step runs
 * every satellite through multiTrackStep before handing the entries to a MultiTrackView. The view
 * is called in a fixed order: enter before loading, start once the sets are loaded, show on each
 * step, simulationOver when a Delta Time span runs out, and leave on every exit after a successful
 * enter. MultiTrackReport is the view that writes one text line per step.
 */
#include "runs/multi_track.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "orbit/visibility.h"
#include "platform/keys.h"
#include "runs/machine_report.h"
#include "runs/tabular_output.h"

namespace quelvor {

namespace {

// True for an empty name or one made only of spaces and tabs, since find_first_not_of returns npos
// in both cases; both "" and "   " are skipped by the loader.
bool blankName(std::string_view name) { return name.find_first_not_of(" \t") == std::string_view::npos; }

// Adds the first set of the file whose name matches, if any within the search limit;
// ReadError when the file fails or that set cannot be decoded.
MultiTrackLoad findFirstMatch(std::istream& in, const std::string& name, std::vector<ElementSet>& sets,
                              const CalendarErrorReport& report) {
    const NameMatcher matcher(name);
    std::string candidate, line1, line2;
    // examined counts every complete record read, so the search stops after kMultiTrackSearchLimit
    // records; a match returns at once, so every record counted before it failed to match. A
    // failed readCompleteRecord at end of file also ends the loop.
    for (int32_t examined = 0; examined < kMultiTrackSearchLimit && readCompleteRecord(in, candidate, line1, line2);
         ++examined) {
        if (!matcher.matches(candidate)) continue;
        // Only the first match counts. If it decodes, it is appended and the search ends. If it
        // fails to decode, the whole load fails, and later records with the same name are never
        // tried.
        const std::optional<ElementSet> elements = parseElementRecord(candidate, line1, line2, report);
        if (!elements) return MultiTrackLoad::ReadError;
        sets.push_back(*elements);
        return MultiTrackLoad::Loaded;
    }
    // Hitting the limit or the end of the file without a match is not an error: the name is left
    // out and Loaded is returned. Only a stream that went bad gives ReadError.
    return in.bad() ? MultiTrackLoad::ReadError : MultiTrackLoad::Loaded;
}

// Builds the "Date MM/DD/YYYY" part that both clock lines end with.
std::string dateText(int32_t month, int32_t day, int32_t year) {
    return fmt::format("Date {}/{}/{}", twoDigits(month), twoDigits(day), integerField(year, 4));
}

// Clears every figure of the entry but leaves its name and belowFloor flag for the caller to set.
void zeroEntry(MultiTrackEntry& entry) {
    entry.latitude = entry.longitude = entry.azimuth = entry.elevation = entry.rangeKm = 0.0;
    entry.visible = false;
}

}  // namespace

MultiTrackLoading loadMultiTrackSatellites(std::string_view fileName, std::span<const std::string> names,
                                           const CalendarErrorReport& report) {
    MultiTrackLoading loading;
    const ElementFileReading reading = openElementFile(fileName);
    if (!reading.stream) {
        loading.result = MultiTrackLoad::NoFile;
        return loading;
    }
    std::istream& in = *reading.stream;
    for (const std::string& name : names) {
        // The cap is checked before each name, so no more than kMultiTrackMax sets come back, even
        // when the list is longer or a name repeats.
        if (static_cast<int>(loading.sets.size()) == kMultiTrackMax) break;
        if (blankName(name)) continue;
        // Each name searches from the start of the file. clear() drops the end-of-file and fail
        // state left by the previous search so that seekg(0) can rewind.
        in.clear();
        in.seekg(0);
        if (findFirstMatch(in, name, loading.sets, report) == MultiTrackLoad::ReadError) {
            loading.result = MultiTrackLoad::ReadError;
            // A read error discards the sets already found, so the caller gets either the full
            // result or none.
            loading.sets.clear();
            return loading;
        }
    }
    // Names that were not found do not count. For example, three names with only one found gives
    // TooFew.
    loading.result = loading.sets.size() < 2 ? MultiTrackLoad::TooFew : MultiTrackLoad::Loaded;
    return loading;
}

std::vector<std::string> multiTrackNames(const Settings& settings) {
    std::vector<std::string> names;
    // No more than kMultiTrackMax names are read; a stored count of zero or less yields an empty
    // list.
    const int count = std::min<int>(settings.multiTrackCount, kMultiTrackMax);
    for (int i = 0; i < count; ++i)
        names.push_back(fieldText(settings.multiTrackNames[i], sizeof settings.multiTrackNames[i]));
    return names;
}

void multiTrackStep(RunContext& ctx, TrackedSatellite& satellite, MultiTrackEntry& entry, Visibility visibility) {
    // The clock's stored minutes are reused only for the satellite whose epoch the clock counts
    // from. Every other satellite is placed from its own epoch at the same Julian date.
    const double minutes = runMinutesSinceEpoch(ctx.clock, ctx.now, satellite.elements());
    SatelliteState& s = satellite.state();
    // A refused instant is a satellite that came down.
    if (satellite.propagate(minutes, ctx.now.gmst) != PropagationStatus::kOk || s.altitudeKm <= kMultiTrackFloorKm) {
        zeroEntry(entry);
        entry.name = std::string(kBelowFloorName);
        entry.belowFloor = true;
        // The state's flag is cleared as well as the entry's, since views are handed both the
        // entries and the satellites.
        s.visible = false;
        return;
    }
    // belowFloor is reset on every step, but the name replaced above is never restored, so once a
    // satellite reaches the floor it keeps kBelowFloorName.
    entry.belowFloor = false;
    // lookAngles runs before stepVisibility and before the copies below, so the azimuth, elevation
    // and range taken from the state belong to this instant.
    lookAngles(s, ctx.station, ctx.geometry.stationFrame(ctx.station, ctx.now.gmst));
    s.visible = stepVisibility(visibility, s, ctx.station, ctx.now, ctx.settings.twilightAngle, ctx.geometry);
    entry.latitude = s.subLatitude;
    entry.longitude = s.subLongitudeEast;
    entry.azimuth = s.azimuth;
    entry.elevation = s.elevation;
    // The state's range is divided by 1000 for the Km column; for example, 1234567 becomes
    // 1234.567.
    entry.rangeKm = s.range / 1000.0;
    entry.visible = s.visible;
}

std::pair<std::string, std::string> multiTrackClockLines(const CurrentTime& now, int32_t utcOffsetHours) {
    const HoursMinutesSeconds utc = hoursToHms(now.utHours);
    const auto whole = static_cast<int32_t>(utc.s);
    // Seconds are split into whole seconds and one truncated decimal, not a rounded one: 42.87
    // gives whole 42 and tenths 8.
    const auto tenths = static_cast<int32_t>((utc.s - whole) * 10.0);
    const LocalDisplay local = localDateTime(now, utcOffsetHours);
    // The offset is a whole number of hours, so the same seconds text is used in both the UTC and
    // the local line.
    const std::string seconds = fmt::format(":{}.{}", twoDigits(whole), integerField(tenths, 1));
    return {fmt::format(" UTC   {}:{}{}  {}", twoDigits(utc.h), twoDigits(utc.m), seconds,
                        dateText(now.month, now.day, now.year)),
            fmt::format(" Local {}:{}{}  {}", twoDigits(local.h), twoDigits(local.m), seconds,
                        dateText(local.month, local.day, local.year))};
}

std::pair<std::string, std::string> multiTrackTableLines(const MultiTrackEntry& entry) {
    constexpr char kDegree = '\xF8';
    std::string first = fmt::format("Latitude  {}{}  Azimuth   {}{}  Range {} Km", fixedField(entry.latitude, 9, 4),
                                    kDegree, fixedField(entry.azimuth, 9, 4), kDegree, fixedField(entry.rangeKm, 8, 2));
    std::string second = fmt::format("Longitude {}{}  Elevation {}{}  {}",
                                     fixedField(signedLongitude(entry.longitude), 9, 4), kDegree,
                                     fixedField(entry.elevation, 9, 4), kDegree,
                                     entry.visible ? "    Visible" : "NOT Visible");
    return {textField(first, 69), textField(second, 69)};
}

MapLongitude mapLongitude(double longitudeEast) {
    // East longitudes above 180 move to the west half: 200 gives x = -160 with wrapped true.
    // Exactly 180 stays 180 and is not wrapped.
    if (longitudeEast > 180.0) return {longitudeEast - 360.0, true};
    return {longitudeEast, false};
}

bool MultiTrackView::key(RunContext& ctx, int) { return ctx.console.readKey() == key::esc; }

RunStatus multiTrackRun(const RunOptions& options, RunContext& ctx, MultiTrackView& view) {
    // Any satellite loaded for a single run is dropped and the clock reset before entering. This
    // leaves ctx.satellites holding only the multi-track sets, and advanceRunClock starts from the
    // span's start instant.
    ctx.settings.run.settingsChanged = false;
    ctx.unloadSatellite();
    ctx.clock.firstStep = 0;
    ctx.clock.minutesSinceEpoch = 0.0;
    const RunStatus entered = view.enter(ctx);
    if (entered != RunStatus::Done) return entered;
    // Every exit after a successful enter goes through this lambda. It shows the message when it
    // is non-zero, leaves the view and unloads the satellites again. A NoFile load passes 0, so no
    // message is shown.
    const auto end = [&ctx, &view](int message, RunStatus status = RunStatus::Done) {
        if (message != 0) ctx.message(message);
        view.leave(ctx);
        ctx.unloadSatellite();
        ctx.clock.firstStep = 0;
        return status;
    };

    const std::vector<std::string> names = multiTrackNames(ctx.settings);
    // Fewer than two stored names, blank or not, ends the run before the file is opened; blank
    // names are only filtered out during loading.
    if (names.size() < 2) return end(kMessageNeedsTwoSatellites);
    const MultiTrackLoading loading = loadMultiTrackSatellites(runElementFile(ctx), names, ctx.calendarError);
    switch (loading.result) {
        case MultiTrackLoad::NoFile: return end(0);
        case MultiTrackLoad::ReadError: return end(kMessageReadingError);
        case MultiTrackLoad::TooFew: return end(kMessageNeedsTwoSatellites);
        case MultiTrackLoad::Loaded: break;
    }
    std::vector<MultiTrackEntry> entries;
    for (const ElementSet& elements : loading.sets) {
        // ctx.satellites and entries are filled in the same order, so index i means the same
        // satellite in both when the loop steps them.
        ctx.satellites.emplace_back(elements);
        entries.push_back(MultiTrackEntry{textField(elements.name, 12)});
        noteElementSetUsed(ctx, elements);
    }
    // The first loaded set drives the clock, so every other satellite gets its minutes from its
    // own epoch through runMinutesSinceEpoch.
    const ElementSet clockElements = loading.sets.front();

    if (const RunStatus started = view.start(ctx, entries, ctx.satellites); started != RunStatus::Done)
        return end(0, started);
    // first is true only on the first pass; the loop's increment sets it false after each step.
    for (bool first = true;; first = false) {
        if (options.timeMode == TimeMode::RealTime) {
            // In Real Time Mode the loop never ends by itself; only a key or a view status stops
            // it.
            readClockNow(ctx.localClock, ctx.clock, clockElements, ctx.station.utcOffsetHours, ctx.now);
        } else {
            advanceRunClock(ctx.clock, clockElements, ctx.station.utcOffsetHours, ctx.now);
            // firstStep becomes 1 after the first advance, so later calls add to minutesSinceEpoch
            // instead of restarting from the start instant.
            ctx.clock.firstStep = 1;
            // Expiry is tested after advancing, so an instant at or past the stop is never
            // computed or shown.
            if (runClockExpired(ctx.clock, ctx.now)) {
                view.simulationOver(ctx);
                return end(0);
            }
        }
        for (size_t i = 0; i < entries.size(); ++i)
            multiTrackStep(ctx, ctx.satellites[i], entries[i], ctx.settings.visibility);
        if (const RunStatus shown = view.show(ctx, entries, ctx.satellites, first); shown != RunStatus::Done)
            return end(0, shown);
        const int code = pollRunKey(ctx.console);
        // Esc ends the run at once. Any other key that pollRunKey passes on goes to the view,
        // which may end the run.
        if (code == key::esc || (code != 0 && view.key(ctx, code))) return end(0);
    }
}

namespace {

// The lines of the command line: time, then per satellite its figures.
class MultiTrackReport : public MultiTrackView {
public:
    // Nothing is set up before loading, so a failed load or too few names creates no output file.
    RunStatus enter(RunContext&) override { return RunStatus::Done; }
    RunStatus start(RunContext& ctx, std::span<const MultiTrackEntry>, std::span<const TrackedSatellite>) override {
        // openReportOutput returns the context's report stream when there is one; otherwise it
        // opens the next numbered table file into file_. A null result becomes OutputRefused.
        out_ = openReportOutput(ctx, OutputSeries::TableFiles, file_, ctx.outputName);
        return out_ ? RunStatus::Done : RunStatus::OutputRefused;
    }
    RunStatus show(RunContext& ctx, std::span<const MultiTrackEntry> entries, std::span<const TrackedSatellite>,
                   bool) override {
        // Writes one line per step: the time, then seven fields for each satellite in list order,
        // with the visible flag written as 1 or 0.
        std::string line = isoTimeTenths(ctx.now);
        for (const MultiTrackEntry& e : entries) {
            line += fmt::format("  {} {} {} {} {} {} {}", textField(e.name, 12), fixedField(e.latitude, 9, 4),
                                fixedField(signedLongitude(e.longitude), 9, 4), fixedField(e.azimuth, 9, 4),
                                fixedField(e.elevation, 9, 4), fixedField(e.rangeKm, 8, 2), e.visible ? 1 : 0);
        }
        *out_ << line << '\n';
        // A failed write is reported as DiskFull, which ends the run through the run's end lambda.
        return out_->good() ? RunStatus::Done : RunStatus::DiskFull;
    }
    // Keys never end a report run, so only Esc stops it in Real Time Mode.
    bool key(RunContext&, int) override { return false; }
    void simulationOver(RunContext&) override {}
    // leave works whether or not start succeeded: out_ may still be null and file_ never opened.
    void leave(RunContext&) override {
        if (out_) out_->flush();
        if (file_.is_open()) file_.close();
        out_ = nullptr;
    }

private:
    std::ofstream file_;
    std::ostream* out_ = nullptr;
};

}  // namespace

std::unique_ptr<MultiTrackView> makeMultiTrackReport() { return std::make_unique<MultiTrackReport>(); }

}  // namespace quelvor
