#include "runs/run_dispatcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/numbered_output.h"
#include "foundation/stop_program.h"
#include "orbit/visibility.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "tests/runs/run_test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;
using testing::readLines;
using testing::readWholeFile;

constexpr int kHeadingRecords = 15;

// A run of the sample Mir element set from Huntsville, starting a minute before its
// epoch (7 March 1991, 20:09:28 UTC), with the output going to a scratch directory.
class RunFixture : public testing::RunContextTest {
protected:
    void SetUp() override {
        startRunContext("quelvor_run");
        ctx_->showMessage = [this](int n) { messages_.push_back(n); };
        ctx_->stopProgram = [this](std::string_view text) { stops_.emplace_back(text); };
        load("run_mir.tle", "MIR");
        span("20:09:00", "00:00:10:00");
        options_.mode = RunMode::TabularOutput;
        options_.timeMode = TimeMode::DeltaTime;
        options_.passFilter = PassFilter::AllPasses;
        options_.tableDestination = OutputDestination::File;
        options_.tableCoordinates = TableCoordinates::LatitudeLongitude;
    }
    void span(const char* start, const char* length, double step = 1.0) {
        ASSERT_NE(setDeltaSpan(3, 7, 1991, start, length, step, ctx_->satelliteLoaded(), settings_.utcOffsetHours, ctx_->clock, now_),
                  DeltaSpan::StartNotBeforeStop);
    }
    fs::path output(const std::string& name = "SAT.000") const { return dir_ / name; }
    std::string screenText(int row, int col, int length) const { return console_.screen().textAt(row, col, length); }

    std::vector<int> messages_;
    std::vector<std::string> stops_;
    std::vector<std::vector<SatelliteState>> steps_;
};

TEST_F(RunFixture, TableFileHoldsHeadingSeparatorAndOneLinePerStep) {
    ASSERT_EQ(runUnderProgressBox(), RunStatus::Done);
    EXPECT_EQ(ctx_->outputName, "SAT.000     ");
    const std::vector<std::string> lines = readLines(output());
    ASSERT_EQ(lines.size(), static_cast<size_t>(kHeadingRecords + 1 + 9));
    EXPECT_EQ(lines[7], std::string(30, ' ') + "Satellite:  Mir             ");
    EXPECT_EQ(lines[10], "     1 16609U 86 17  A 91 66.83991262  .00046826  00000-0  52346-3 0  3023 ");
    // The first step is already on a revolution never printed: its separator comes first.
    EXPECT_EQ(lines[kHeadingRecords], std::string(31, ' ') + "-- Rev # 28929 --");
    // One minute after the start, then one line a minute, up to a minute before the stop.
    EXPECT_EQ(lines[kHeadingRecords + 1].substr(0, 26), " Thr  07Mar91  20:10:00.0 ");
    EXPECT_EQ(lines.back().substr(0, 26), " Thr  07Mar91  20:18:00.0 ");
    for (size_t i = kHeadingRecords + 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 78u) << lines[i];
    // The progress box: the file name, the total, and the last record number shown.
    EXPECT_EQ(screenText(13, 26, 12), "SAT.000     ");
    EXPECT_EQ(screenText(14, 33, 2), "10");
    EXPECT_EQ(screenText(14, 44, 8), "Record #");
    EXPECT_EQ(screenText(14, 53, 2), "10");
    EXPECT_EQ(screenText(13, 37, 17), " Simulation Over ");
    EXPECT_TRUE(stops_.empty());
    // Run again without a new span: the same steps, and a counter that again ends at the total.
    ASSERT_EQ(runUnderProgressBox(), RunStatus::Done);
    EXPECT_EQ(ctx_->outputName, "SAT.001     ");
    EXPECT_EQ(readLines(output("SAT.001")), lines);
    EXPECT_EQ(screenText(14, 33, 2), "10");
    EXPECT_EQ(screenText(14, 53, 3), "10 ");
    // The next run takes the next name.
    span("20:09:00", "00:00:02:00");
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_EQ(ctx_->outputName, "SAT.002     ");
}

TEST_F(RunFixture, VisiblePassesOfASatelliteThatNeverRisesLeaveOnlyTheHeading) {
    // From 89 degrees north a 51.6-degree orbit never clears the horizon.
    settings_.stationLatitude = 89.0;
    options_.passFilter = PassFilter::VisiblePasses;
    span("00:00:00", "01:00:00:00");
    ASSERT_EQ(run(), RunStatus::Done);
    const std::vector<std::string> lines = readLines(output());
    ASSERT_EQ(lines.size(), static_cast<size_t>(kHeadingRecords));
    EXPECT_EQ(lines.back(), std::string(15, ' ') + "HR:MN:Sec    Deg      Deg      Km       Deg    Deg       Km     ");
}

TEST_F(RunFixture, ReentryStopsTheRunAndUnloadsTheSatellite) {
    load("run_decaying.tle", "DECAYER");
    span("20:09:00", "01:00:00:00");
    ASSERT_EQ(run(), RunStatus::Reentry);
    EXPECT_FALSE(ctx_->satelliteLoaded());
    EXPECT_EQ(messages_, std::vector<int>{kMessageReentry});
    // The lines written before the decay are all there and whole.
    const std::string text = readWholeFile(output());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = readLines(output());
    ASSERT_GT(lines.size(), static_cast<size_t>(kHeadingRecords + 1));
    EXPECT_EQ(lines.back().size(), 78u);
    // A following run has no satellite.
    EXPECT_EQ(run(), RunStatus::NoSatellite);
}

TEST_F(RunFixture, DiskSpaceGuardStopsWithWholeLines) {
    ctx_->freeDiskBytes = [](const std::string&) { return kDiskReserveBytes + 3 * kDiskBytesPerLine; };
    span("20:09:00", "01:00:00:00");
    ASSERT_EQ(run(), RunStatus::DiskFull);
    const std::string text = readWholeFile(output());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = readLines(output());
    // Three lines are allowed for: the guard stops before the fourth.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kHeadingRecords + 1 + 3));
    EXPECT_EQ(lines.back().size(), 78u);

    // With no more than the reserve free, nothing is written at all.
    ctx_->freeDiskBytes = [](const std::string&) { return kDiskReserveBytes; };
    ASSERT_EQ(run(), RunStatus::DiskFull);
    EXPECT_EQ(fs::file_size(output("SAT.001")), 0u);
}

TEST_F(RunFixture, ProgressToldOfATableFile) {
    testing::RecordingProgress progress;
    ctx_->progress = &progress;
    span("20:09:00", "00:00:04:00");
    ASSERT_EQ(run(), RunStatus::Done);
    // Records 2 to the total, one a step, then the end.
    EXPECT_EQ(progress.calls,
              (std::vector<std::string>{"started SAT.000      4", "record 2", "record 3", "record 4", "finished"}));
    // The disk guard stops the run before the record it has no room for, with no end told.
    progress.calls.clear();
    ctx_->freeDiskBytes = [](const std::string&) { return kDiskReserveBytes + kDiskBytesPerLine + 1; };
    ASSERT_EQ(run(), RunStatus::DiskFull);
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"started SAT.001      4", "record 2", "record 3"}));
    // A table on the screen tells nothing.
    progress.calls.clear();
    options_.tableDestination = OutputDestination::Screen;
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_TRUE(progress.calls.empty());
}

TEST_F(RunFixture, AllNamesTakenStopsWithoutOverwriting) {
    for (int n = 0; n < kOutputSeriesSize; ++n)
        std::ofstream(output(outputFileName(OutputSeries::TableFiles, n))) << "earlier report\n";
    EXPECT_EQ(run(), RunStatus::OutputRefused);
    EXPECT_EQ(stops_, std::vector<std::string>{"Can not open output file"});
    EXPECT_EQ(readWholeFile(output("SAT.000")), "earlier report\n");
    EXPECT_EQ(readWholeFile(output("SAT.999")), "earlier report\n");
}

TEST_F(RunFixture, FatalStopLeavesTheRunThroughItsCaller) {
    for (int n = 0; n < kOutputSeriesSize; ++n)
        std::ofstream(output(outputFileName(OutputSeries::TableFiles, n))) << "earlier report\n";
    ctx_->stopProgram = [this](std::string_view text) { stopProgram(console_, std::string(text).c_str()); };
    try {
        run();
        FAIL() << "the run came back";
    } catch (const ProgramStop& stop) {
        EXPECT_EQ(stop.line(), "Can not open output file\r\n");
        EXPECT_EQ(stop.status(), 0);
    }
    // The run can be started again: nothing was left half-done.
    ctx_->stopProgram = [this](std::string_view text) { stops_.emplace_back(text); };
    EXPECT_EQ(run(), RunStatus::OutputRefused);
}

TEST_F(RunFixture, StreamOutputHoldsExactlyWhatTheFileHolds) {
    ASSERT_EQ(run(), RunStatus::Done);
    std::ostringstream stream;
    ctx_->reportStream = &stream;
    options_.settingsChanged = true;
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_EQ(stream.str(), readWholeFile(output()));
    EXPECT_FALSE(fs::exists(output("SAT.001")));
}

TEST_F(RunFixture, AnotherSatelliteIsNeverPropagatedWithTheLastOnesCoefficients) {
    std::ostringstream first, again;
    ctx_->reportStream = &first;
    ASSERT_EQ(run(), RunStatus::Done);
    // A different satellite, with no word of a change in the request.
    load("run_decaying.tle", "DECAYER");
    options_.settingsChanged = false;
    span("20:09:00", "00:00:02:00");
    std::ostringstream other;
    ctx_->reportStream = &other;
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_NE(other.str().find("Satellite: DECAYER"), std::string::npos);
    // Its own orbit: some 190 km lower than Mir's at the same minute.
    const auto lineAt = [](const std::string& table) {
        const size_t at = table.find(" Thr  07Mar91  20:10:00.0");
        return at == std::string::npos ? std::string() : table.substr(at, 78);
    };
    ASSERT_FALSE(lineAt(other.str()).empty());
    EXPECT_LT(std::stoi(lineAt(other.str()).substr(70, 5)) + 100, std::stoi(lineAt(first.str()).substr(70, 5)));
    // Back to Mir, again unannounced: the same table as the first time.
    load("run_mir.tle", "MIR");
    span("20:09:00", "00:00:10:00");
    ctx_->reportStream = &again;
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_EQ(again.str(), first.str());
}

TEST_F(RunFixture, RealTimeFileRunHasNoTotalAndEndsByEsc) {
    // The machine clock stands at 7 March 1991, 20:10 UTC and runs at its own pace.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    settings_.utcOffsetHours = 0;
    const Clock clock([] { return int64_t{668376600} * 1000000; });
    // Wired as the program wires it.
    ctx_->localClock = programClockSource(clock);
    options_.timeMode = TimeMode::RealTime;
    script("<idle 2><Esc>");
    const RunStatus status = runUnderProgressBox();
    ASSERT_EQ(status, RunStatus::Done);
    EXPECT_EQ(screenText(14, 33, 8), " UNKNOWN");
    const std::vector<std::string> lines = readLines(output());
    ASSERT_EQ(lines.size(), static_cast<size_t>(kHeadingRecords + 1 + 3));
    EXPECT_EQ(lines.back().substr(0, 26), " Thr  07Mar91  20:10:00.0 ");
}

// A display plugged in as the graphics modes plug theirs in.
class RecordingDisplay : public RunDisplay {
public:
    RecordingDisplay(std::vector<int>& flags, bool afterShow) : flags_(flags), afterShow_(afterShow) {}
    RunStatus begin(RunContext&) override { return RunStatus::Done; }
    RunStatus show(RunContext& ctx) override {
        flags_.push_back(ctx.satellite().state().visible);
        return RunStatus::Done;
    }
    RunStatus simulationOver(RunContext&) override { return RunStatus::Done; }
    void end(RunContext&, RunStatus) override {}
    bool visibilityAfterShow() const override { return afterShow_; }

private:
    std::vector<int>& flags_;
    bool afterShow_;
};

TEST_F(RunFixture, PluggedDisplaysSeeTheFlagOfTheirStepOrOfThePreviousOne) {
    // A station Mir passes over during these minutes.
    settings_.stationLatitude = 12.0;
    settings_.stationLongitudeEast = 360.0 - 18.0;
    span("20:09:00", "00:00:40:00");
    std::vector<int> ofTheStep, ofThePrevious;
    bool afterShow = false;
    ctx_->graphicsDisplay = [&](RunMode mode, RunContext&) -> std::unique_ptr<RunDisplay> {
        EXPECT_EQ(mode, RunMode::StarBackground);
        return std::make_unique<RecordingDisplay>(afterShow ? ofThePrevious : ofTheStep, afterShow);
    };
    options_.mode = RunMode::StarBackground;
    ctx_->satellite().state().visible = false;
    ASSERT_EQ(run(), RunStatus::Done);
    afterShow = true;
    ctx_->satellite().state().visible = false;
    ASSERT_EQ(run(), RunStatus::Done);
    ASSERT_EQ(ofTheStep.size(), 39u);
    ASSERT_EQ(ofThePrevious.size(), 39u);
    EXPECT_NE(std::count(ofTheStep.begin(), ofTheStep.end(), 1), 0);
    EXPECT_NE(std::count(ofTheStep.begin(), ofTheStep.end(), 0), 0);
    EXPECT_EQ(ofThePrevious.front(), 0);
    for (size_t k = 1; k < ofTheStep.size(); ++k) EXPECT_EQ(ofThePrevious[k], ofTheStep[k - 1]) << k;
}

// Every satellite's state at each step, as a display of several satellites sees them.
class StatesDisplay : public RunDisplay {
public:
    explicit StatesDisplay(std::vector<std::vector<SatelliteState>>& steps) : steps_(steps) {}
    RunStatus begin(RunContext&) override { return RunStatus::Done; }
    RunStatus show(RunContext& ctx) override {
        std::vector<SatelliteState> states;
        for (const TrackedSatellite& satellite : ctx.satellites) states.push_back(satellite.state());
        steps_.push_back(std::move(states));
        return RunStatus::Done;
    }
    RunStatus simulationOver(RunContext&) override { return RunStatus::Done; }
    void end(RunContext&, RunStatus) override {}

private:
    std::vector<std::vector<SatelliteState>>& steps_;
};

TEST_F(RunFixture, TwoSatellitesSteppedInOneRunGiveExactlyTheStatesEachGivesAlone) {
    // Mir (near earth) and a Molniya (deep space, half-day resonance) over two revolutions of
    // Mir, so that both models, both integrators and both revolution counters are at work.
    // The Molniya set is given Mir's epoch: a run's clock counts its minutes from its first
    // set's epoch, so only then are the instants of its run alone those of the pair's.
    const ElementSet mir = ctx_->satellite().elements();
    SatelliteFile file;
    const std::optional<ElementSet> found = loadSatellite(
        file, std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle", "MOLNIYA 2-9", SearchStart::FirstRecord);
    ASSERT_TRUE(found);
    ElementSet molniya = *found;
    molniya.epochYear = mir.epochYear;
    molniya.epochDay = mir.epochDay;
    molniya.epoch = mir.epoch;
    molniya.epochJulianDate = mir.epochJulianDate;
    molniya.epochHours = mir.epochHours;
    span("20:09:00", "00:03:10:00");
    ctx_->graphicsDisplay = [&](RunMode, RunContext&) -> std::unique_ptr<RunDisplay> {
        return std::make_unique<StatesDisplay>(steps_);
    };
    options_.mode = RunMode::GroundTracks;
    for (const Visibility visibility : {Visibility::Optical, Visibility::AmateurRadio}) {
        settings_.visibility = visibility;
        const auto runOf = [&](std::initializer_list<ElementSet> sets) {
            ctx_->satellites.clear();
            for (const ElementSet& e : sets) ctx_->satellites.emplace_back(e);
            steps_.clear();
            EXPECT_EQ(run(), RunStatus::Done);
            return steps_;
        };
        const auto pair = runOf({mir, molniya});
        const auto mirAlone = runOf({mir});
        const auto molniyaAlone = runOf({molniya});
        ASSERT_EQ(pair.size(), 189u);
        ASSERT_EQ(mirAlone.size(), pair.size());
        ASSERT_EQ(molniyaAlone.size(), pair.size());
        for (size_t k = 0; k < pair.size(); ++k) {
            ASSERT_EQ(pair[k].size(), 2u);
            const SatelliteState* alone[] = {&mirAlone[k].front(), &molniyaAlone[k].front()};
            for (size_t i = 0; i < 2; ++i) {
                const SatelliteState& a = *alone[i];
                const SatelliteState& b = pair[k][i];
                for (int x = 0; x < 3; ++x) {
                    ASSERT_EQ(b.positionKm[x], a.positionKm[x]) << k << " " << i;
                    ASSERT_EQ(b.velocityKmS[x], a.velocityKmS[x]) << k << " " << i;
                }
                ASSERT_EQ(b.subLatitude, a.subLatitude) << k << " " << i;
                ASSERT_EQ(b.subLongitude, a.subLongitude) << k << " " << i;
                ASSERT_EQ(b.azimuth, a.azimuth) << k << " " << i;
                ASSERT_EQ(b.elevation, a.elevation) << k << " " << i;
                ASSERT_EQ(b.range, a.range) << k << " " << i;
                ASSERT_EQ(b.visible, a.visible) << k << " " << i;
                ASSERT_EQ(b.revolution, a.revolution) << k << " " << i;
                ASSERT_EQ(b.phase, a.phase) << k << " " << i;
                ASSERT_EQ(b.dopplerShiftHz, a.dopplerShiftHz) << k << " " << i;
            }
            // Two satellites, not one twice.
            const double* p0 = pair[k][0].positionKm;
            const double* p1 = pair[k][1].positionKm;
            ASSERT_GT(std::hypot(p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]), 100.0) << k;
        }
        EXPECT_EQ(pair.back()[0].revolution - pair.front()[0].revolution, 2);
    }
}

TEST_F(RunFixture, EscEndsAFileRunAfterWholeLines) {
    script("<idle 3><Esc>");
    span("20:09:00", "01:00:00:00");
    ASSERT_EQ(run(), RunStatus::Done);
    const std::vector<std::string> lines = readLines(output());
    EXPECT_EQ(lines.size(), static_cast<size_t>(kHeadingRecords + 1 + 4));
}

TEST_F(RunFixture, RefusalsBeforeAnythingIsWritten) {
    ctx_->unloadSatellite();
    EXPECT_EQ(run(), RunStatus::NoSatellite);
    EXPECT_FALSE(fs::exists(output()));

    load("run_mir.tle", "MIR");
    options_.mode = RunMode::GroundTracks;  // Ground Tracks, with no graphics display wired
    EXPECT_EQ(run(), RunStatus::NoGraphics);
    EXPECT_EQ(messages_, std::vector<int>{kMessageNoGraphics});
    options_.mode = RunMode::None;
    EXPECT_EQ(run(), RunStatus::UnknownMode);
}

TEST_F(RunFixture, OpticalRaDecAndHamLayoutsInTheFile) {
    settings_.visibility = Visibility::Optical;
    options_.tableCoordinates = TableCoordinates::RaDec;
    ASSERT_EQ(run(), RunStatus::Done);
    std::vector<std::string> lines = readLines(output());
    EXPECT_EQ(lines[6].substr(0, 46), std::string(24, ' ') + "[ Optical Visibility ]");
    EXPECT_EQ(lines[13].substr(0, 20), "     Date    Time (U");
    // Ra & Dec lines: "hh:mm:ss" and a signed "dd:mm:ss".
    const std::string& first = lines[kHeadingRecords + 1];
    EXPECT_EQ(first[53], ':');
    EXPECT_TRUE(first[60] == '+' || first[60] == '-') << first;
    EXPECT_EQ(first[63], ':');

    settings_.visibility = Visibility::AmateurRadio;
    options_.tableCoordinates = TableCoordinates::LatitudeLongitude;
    settings_.frequencyHz = 145.0e6;
    ASSERT_EQ(run(), RunStatus::Done);
    lines = readLines(output("SAT.001"));
    EXPECT_EQ(lines[13], "   Date  Time (UTC) Azim  Elev   Range Lat    Long    Alt   Phs Dopp         ");
    // The shift scales with the satellite's speed against the station's: at most a few
    // kilohertz at 145 MHz, and not zero throughout.
    int largest = 0;
    for (size_t i = kHeadingRecords + 1; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 70u);
        largest = std::max(largest, std::abs(std::stoi(lines[i].substr(64, 6))));
    }
    EXPECT_GT(largest, 100);
    EXPECT_LT(largest, 4000);
}

// The table on the screen: a fixed heading, 79-column lines scrolling in the window
// of rows 5-24, a pause that loses no step, and " Simulation Over " at the end.
TEST_F(RunFixture, ScreenTableScrollsPausesAndEnds) {
    options_.tableDestination = OutputDestination::Screen;
    span("20:09:00", "00:00:30:00");
    TextScreen atEnd;
    frontend_->setOnStarved([&] { atEnd = console_.screen(); });
    script("<idle 5>x<idle 2>y");
    ASSERT_EQ(run(), RunStatus::Done);

    EXPECT_EQ(atEnd.textAt(1, 1, 19), "Visibility: LOS    ");
    EXPECT_EQ(atEnd.textAt(1, 29, 23), " QUELVOR  Version 2.80 ");
    EXPECT_EQ(atEnd.textAt(2, 7, 39), "Tracking Station: Huntsville,AL        ");
    EXPECT_EQ(atEnd.textAt(2, 51, 30), "Satellite:   Mir" + std::string(14, ' '));
    EXPECT_EQ(atEnd.textAt(3, 5, 20), "Date      Time (UTC)");
    EXPECT_EQ(atEnd.textAt(4, 15, 9), "HR:MN:Sec");
    // 29 steps, a separator and the banner: the window shows the last 20 rows.
    int minute = 29 - 19 + 10;
    for (int row = 5; row <= 23; ++row, ++minute) {
        const std::string line = atEnd.textAt(row, 2, 79);
        EXPECT_EQ(line.substr(0, 23), "Thr 07Mar91  20:" + std::to_string(minute) + ":00.0") << "row " << row;
        EXPECT_EQ(line.substr(41, 1), " ");
    }
    EXPECT_EQ(atEnd.textAt(24, 2, 17), " Simulation Over ");
    EXPECT_EQ(atEnd.attributeAt(24, 3), makeAttribute(30, 1));
    // Torn down: the whole screen is the window again and the cursor is back.
    EXPECT_EQ(console_.textWindow(), (TextWindow{1, 1, 25, 80}));
    EXPECT_TRUE(console_.cursorVisible());
}

TEST_F(RunFixture, EscOnTheScreenEndsTheRunAndPauseEscToo) {
    options_.tableDestination = OutputDestination::Screen;
    span("20:09:00", "01:00:00:00");
    script("<idle 2><Esc>");
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_EQ(console_.screen().textAt(5, 2, 47), std::string(30, ' ') + "-- Rev # 28929 --");
    // The third line came before the Esc was seen; no fourth.
    EXPECT_EQ(console_.screen().textAt(8, 2, 23), "Thr 07Mar91  20:12:00.0");
    EXPECT_EQ(console_.screen().textAt(9, 2, 23), std::string(23, ' '));

    // Esc while paused ends the run as well.
    script("<idle 1>p<Esc>");
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_EQ(console_.screen().textAt(7, 2, 23), "Thr 07Mar91  20:11:00.0");
    EXPECT_EQ(console_.screen().textAt(8, 2, 23), std::string(23, ' '));
}

}  // namespace
}  // namespace quelvor
