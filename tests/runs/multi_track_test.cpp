#include "runs/multi_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "tests/runs/run_test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;

const std::string kCatalogue = std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle";

// The three lines of the catalogue's set whose name line begins with `name`.
std::string catalogueRecord(const std::string& name) {
    std::ifstream in(kCatalogue);
    std::string a, b, c;
    while (std::getline(in, a)) {
        if (a.rfind(name, 0) == 0 && std::getline(in, b) && std::getline(in, c)) return a + "\n" + b + "\n" + c + "\n";
    }
    ADD_FAILURE() << name << " is not in the catalogue";
    return {};
}

std::vector<std::string> loadedNames(const MultiTrackLoading& loading) {
    std::vector<std::string> names;
    for (const ElementSet& e : loading.sets) names.emplace_back(e.name);
    return names;
}

class MultiTrackLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing::freshTestDirectory("quelvor_multi_load"); }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& text) {
        const fs::path path = dir_ / "SETS.TLE";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    fs::path dir_;
};

TEST_F(MultiTrackLoaderTest, FindsWhatTheSingleSatelliteSearchFinds) {
    // A blank line and a separator line between sets (they shift a reader that takes the
    // file three lines at a time), and two sets whose names begin alike.
    const std::string file = write(catalogueRecord("HST") + "\n" + catalogueRecord("NOAA 15") + "--------\n" +
                                   catalogueRecord("NOAA 14") + catalogueRecord("ISS (ZARYA)"));
    struct Case {
        std::vector<std::string> names;
        MultiTrackLoad result;
        std::vector<std::string> found;
    } cases[] = {
        // The sets after the blank and the "-" line are found.
        {{"HST", "NOAA 15", "ISS"}, MultiTrackLoad::Loaded, {"HST", "NOAA 15", "ISS (ZARYA)"}},
        {{"iss", "noaa 14"}, MultiTrackLoad::Loaded, {"ISS (ZARYA)", "NOAA 14"}},
        // Several sets match: the first of the file.
        {{"NOAA", "HST"}, MultiTrackLoad::Loaded, {"NOAA 15", "HST"}},
        // Listed twice, taken twice.
        {{"ISS", "ISS"}, MultiTrackLoad::Loaded, {"ISS (ZARYA)", "ISS (ZARYA)"}},
        // Blank names are skipped, missing ones left out; fewer than two is too few.
        {{"", "HST", "   ", "MIR", "NOAA 14"}, MultiTrackLoad::Loaded, {"HST", "NOAA 14"}},
        {{"HST", "MIR"}, MultiTrackLoad::TooFew, {"HST"}},
        {{"HST"}, MultiTrackLoad::TooFew, {"HST"}},
        // Never more than six.
        {{"HST", "HST", "HST", "HST", "HST", "HST", "ISS"}, MultiTrackLoad::Loaded,
         {"HST", "HST", "HST", "HST", "HST", "HST"}},
    };
    for (const Case& c : cases) {
        const MultiTrackLoading loading = loadMultiTrackSatellites(file, c.names);
        EXPECT_EQ(loading.result, c.result) << ::testing::PrintToString(c.names);
        std::vector<std::string> found = loadedNames(loading);
        for (std::string& name : found) name.erase(name.find_last_not_of(' ') + 1);
        EXPECT_EQ(found, c.found) << ::testing::PrintToString(c.names);
    }
    // Each set is the one the single-satellite search loads.
    const MultiTrackLoading loading = loadMultiTrackSatellites(file, std::vector<std::string>{"NOAA 1", "ISS"});
    for (const ElementSet& e : loading.sets) {
        SatelliteFile single;
        const std::optional<ElementSet> alone = loadSatellite(single, file, e.name, SearchStart::FirstRecord);
        ASSERT_TRUE(alone);
        EXPECT_EQ(*alone, e);
    }
}

TEST_F(MultiTrackLoaderTest, AFileThatCannotBeOpenedOrASetThatCannotBeReadStopsTheLoading) {
    EXPECT_EQ(loadMultiTrackSatellites((dir_ / "NONE.TLE").string(), std::vector<std::string>{"A", "B"}).result,
              MultiTrackLoad::NoFile);
    // A matching set whose inclination is not a number.
    std::string broken = catalogueRecord("NOAA 15");
    broken.replace(broken.find("\n2 25338  ") + 10, 3, "x.y");
    const std::string file = write(catalogueRecord("HST") + broken);
    const MultiTrackLoading loading = loadMultiTrackSatellites(file, std::vector<std::string>{"HST", "NOAA 15"});
    EXPECT_EQ(loading.result, MultiTrackLoad::ReadError);
    EXPECT_TRUE(loading.sets.empty());
}

TEST(MultiTrackTextsTest, LongitudesAboveOneEightyAreWestAndTheLinesKeepTheirColumns) {
    EXPECT_DOUBLE_EQ(mapLongitude(200.0).x, -160.0);
    EXPECT_TRUE(mapLongitude(200.0).wrapped);
    EXPECT_DOUBLE_EQ(mapLongitude(180.0).x, 180.0);
    EXPECT_FALSE(mapLongitude(180.0).wrapped);

    MultiTrackEntry e{"ISS (ZARYA)"};
    e.latitude = -51.25;
    e.longitude = 200.0;
    e.azimuth = 359.99995;
    e.elevation = -3.5;
    e.rangeKm = 12345.678;
    const auto [first, second] = multiTrackTableLines(e);
    EXPECT_EQ(first, "Latitude   -51.2500\xF8  Azimuth    360.0000\xF8  Range 12345.68 Km" + std::string(8, ' '));
    EXPECT_EQ(second, "Longitude -160.0000\xF8  Elevation   -3.5000\xF8  NOT Visible" + std::string(14, ' '));
    e.visible = true;
    EXPECT_EQ(multiTrackTableLines(e).second.substr(44, 11), "    Visible");

    // 23:59:59.96 UTC on 31 December, six hours behind in local time.
    const CurrentTime now = currentTimeFromJuldat(2459945.5 - 0.04 / 86400.0, -6);
    const auto [utc, local] = multiTrackClockLines(now, -6);
    EXPECT_EQ(utc, " UTC   23:59:59.9  Date 12/31/2022");
    EXPECT_EQ(local, " Local 17:59:59.9  Date 12/31/2022");
}

// What a run showed: every step's entries and the satellites' states, and the keys it got.
class RecordingView : public MultiTrackView {
public:
    RunStatus enter(RunContext&) override {
        ++entered;
        return RunStatus::Done;
    }
    RunStatus start(RunContext&, std::span<const MultiTrackEntry>, std::span<const TrackedSatellite>) override {
        ++started;
        return RunStatus::Done;
    }
    RunStatus show(RunContext& ctx, std::span<const MultiTrackEntry> entries,
                   std::span<const TrackedSatellite> satellites, bool firstStep) override {
        steps.emplace_back(entries.begin(), entries.end());
        julianDates.push_back(ctx.now.julianDate);
        firstSteps.push_back(firstStep);
        std::vector<SatelliteState> s;
        std::vector<bool> sameAsFresh;
        for (const TrackedSatellite& satellite : satellites) {
            s.push_back(satellite.state());
            // A propagator made afresh for this instant gives the very same position.
            TrackedSatellite fresh(satellite.elements());
            const double minutes = runMinutesSinceEpoch(ctx.clock, ctx.now, satellite.elements());
            fresh.propagate(minutes, ctx.now.gmst);
            bool same = true;
            for (int x = 0; x < 3; ++x)
                same = same && fresh.state().positionKm[x] == satellite.state().positionKm[x] &&
                       fresh.state().velocityKmS[x] == satellite.state().velocityKmS[x];
            sameAsFresh.push_back(same);
        }
        states.push_back(std::move(s));
        freshAgrees.push_back(std::move(sameAsFresh));
        return RunStatus::Done;
    }
    void simulationOver(RunContext&) override { ++over; }
    void leave(RunContext&) override { ++left; }

    int entered = 0, started = 0, over = 0, left = 0;
    std::vector<std::vector<MultiTrackEntry>> steps;
    std::vector<std::vector<SatelliteState>> states;
    std::vector<std::vector<bool>> freshAgrees;
    std::vector<double> julianDates;
    std::vector<bool> firstSteps;
};

constexpr double kStartJulianDate = 2459745.5;  // 2022-06-15 00:00 UTC

class MultiTrackRunTest : public testing::RunContextTest {
protected:
    void SetUp() override {
        startRunContext("quelvor_multi_run");
        ctx_->showMessage = [this](int n) { messages_.push_back(n); };
        ctx_->elementFile = kCatalogue;
        ctx_->multiSatelliteRun = [this](const RunOptions& options, RunContext& ctx) {
            view_ = RecordingView{};
            return multiTrackRun(options, ctx, view_);
        };
        options_.mode = RunMode::None;
        options_.multiTrack = MultiTrackDisplay::TabularOutput;
        options_.timeMode = TimeMode::DeltaTime;
        settings_.stationLatitude = 51.5;
        settings_.stationLongitude = settings_.stationLongitudeEast = 359.9;
        span(6, 15, 2022, "00:00:00", "00:01:00:00", 1.0);
    }
    void span(int month, int day, int year, const char* start, const char* length, double step) {
        ASSERT_EQ(setDeltaSpan(month, day, year, start, length, step, true, settings_.utcOffsetHours, ctx_->clock, now_),
                  DeltaSpan::Ready);
    }
    void names(const std::vector<std::string>& list) { testing::setMultiTrackNames(settings_, list); }

    std::vector<int> messages_;
    RecordingView view_;
};

TEST_F(MultiTrackRunTest, FewerThanTwoSatellitesShowMessageFifteenAndNoRun) {
    struct Case {
        std::vector<std::string> names;
        std::string file;
        std::vector<int> messages;
    } cases[] = {
        {{"ISS", "NO SUCH SAT"}, kCatalogue, {kMessageNeedsTwoSatellites}},  // after the whole file
        {{"ISS"}, kCatalogue, {kMessageNeedsTwoSatellites}},                 // one name listed
        {{"ISS", "HST"}, "/nonexistent/SETS.TLE", {}},                       // no file: no message
    };
    for (const Case& c : cases) {
        names(c.names);
        ctx_->elementFile = c.file;
        messages_.clear();
        ASSERT_EQ(run(), RunStatus::Done);
        EXPECT_EQ(messages_, c.messages) << c.names[0];
        EXPECT_EQ(view_.entered, 1);
        EXPECT_EQ(view_.started, 0);
        EXPECT_TRUE(view_.steps.empty());
        EXPECT_EQ(view_.left, 1);
        EXPECT_FALSE(ctx_->satelliteLoaded());
    }
}

TEST_F(MultiTrackRunTest, EachSatelliteStepsOnItsOwnFromStartPlusOneStepToTheStop) {
    names({"ISS", "HST", "NOAA 15", "MOLNIYA 2-9", "GPS BIIR-2", "ISS"});
    ASSERT_EQ(run(), RunStatus::Done);
    // start + 1 min .. start + 59 min, then the end of the span; the list is unloaded after.
    ASSERT_EQ(view_.steps.size(), 59u);
    EXPECT_NEAR((view_.julianDates.front() - kStartJulianDate) * 1440.0, 1.0, 1e-6);
    EXPECT_NEAR((view_.julianDates.back() - kStartJulianDate) * 1440.0, 59.0, 1e-6);
    EXPECT_EQ(view_.firstSteps.front(), true);
    EXPECT_EQ(std::count(view_.firstSteps.begin(), view_.firstSteps.end(), true), 1);
    EXPECT_EQ(view_.over, 1);
    EXPECT_EQ(view_.left, 1);
    EXPECT_FALSE(ctx_->satelliteLoaded());
    EXPECT_TRUE(messages_.empty());
    for (size_t k = 0; k < view_.steps.size(); ++k) {
        const std::vector<MultiTrackEntry>& e = view_.steps[k];
        ASSERT_EQ(e.size(), 6u);
        EXPECT_EQ(e[0].name, "ISS (ZARYA) ");
        EXPECT_EQ(e[3].name, "MOLNIYA 2-9 ");
        // The same satellite twice: the same figures in both places.
        EXPECT_EQ(e[5].latitude, e[0].latitude);
        EXPECT_EQ(e[5].longitude, e[0].longitude);
        EXPECT_EQ(e[5].azimuth, e[0].azimuth);
        // Built once per run, each propagator (deep space too) gives what a fresh one gives.
        for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(view_.freshAgrees[k][i]) << k << " " << i;
    }
}

TEST_F(MultiTrackRunTest, FiguresEqualThoseOfASingleSatelliteTabularRunAtTheSameInstants) {
    names({"HST", "MOLNIYA 2-9", "NOAA 15"});
    settings_.visibility = Visibility::Optical;
    ASSERT_EQ(run(), RunStatus::Done);
    const auto multi = view_.steps;
    ASSERT_EQ(multi.size(), 59u);
    for (size_t i = 0; i < 3; ++i) {
        // The same satellite alone, as a Tabular Output run writes its rows.
        const std::string name = multi.front()[i].name.substr(0, multi.front()[i].name.find_last_not_of(' ') + 1);
        SatelliteChoice chosen = chooseSatellite(kCatalogue, name);
        ASSERT_TRUE(chosen.found);
        ctx_->loadSatellite(chosen.elements);
        std::ostringstream rows;
        ctx_->reportStream = &rows;
        ctx_->reportFormat = ReportFormat::Csv;
        RunOptions single = options_;
        single.mode = RunMode::TabularOutput;
        single.multiTrack = MultiTrackDisplay::Off;
        single.tableDestination = OutputDestination::File;
        single.tableCoordinates = TableCoordinates::LatitudeLongitude;
        single.passFilter = PassFilter::AllPasses;
        ASSERT_EQ(runSimulation(single, *ctx_), RunStatus::Done);
        ctx_->reportStream = nullptr;
        const std::vector<std::string> lines = testing::splitLines(rows.str());
        ASSERT_EQ(lines.size(), multi.size() + 1) << name;  // with the heading row
        for (size_t k = 0; k < multi.size(); ++k) {
            // name,number,time,revolution,azimuth,elevation,range,latitude,longitude,altitude,visible
            std::vector<std::string> cells;
            std::stringstream row(lines[k + 1]);
            for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
            ASSERT_EQ(cells.size(), 11u);
            const MultiTrackEntry& e = multi[k][i];
            // The rows' rounding, and the instants, which agree to the rounding of a Julian
            // date (tens of microseconds): far below the table's last digits.
            EXPECT_NEAR(std::stod(cells[4]), e.azimuth, 1e-5) << name << " " << k;
            EXPECT_NEAR(std::stod(cells[5]), e.elevation, 1e-5) << name << " " << k;
            EXPECT_NEAR(std::stod(cells[6]), e.rangeKm, 1e-3) << name << " " << k;
            EXPECT_NEAR(std::stod(cells[7]), e.latitude, 1e-5) << name << " " << k;
            EXPECT_NEAR(std::stod(cells[8]), signedLongitude(e.longitude), 1e-5) << name << " " << k;
            EXPECT_EQ(cells[10].rfind("true", 0) == 0, e.visible) << name << " " << k;  // rows end in CR LF
        }
    }
}

TEST_F(MultiTrackRunTest, ASatelliteFallingToOneHundredSixtyKilometresShowsZerosAndTheRunGoesOn) {
    // Made up for the test: an orbit whose perigee (about 140 km) lies under the floor and
    // whose semi-major axis does not, so it dips below and comes back every revolution.
    const std::string dipper =
        "DIPPER\n"
        "1 99998U 99999A   91 66.83991262  .00000000  00000-0  00000-0 0  9990\n"
        "2 99998  51.6076  81.1752 0270000  33.4172 326.7419 15.80000000289296\n";
    std::ofstream(dir_ / "PAIR.TLE") << testing::readWholeFile(QUELVOR_TEST_DATA_DIR "/run_mir.tle") << dipper;
    ctx_->elementFile = (dir_ / "PAIR.TLE").string();
    names({"MIR", "DIPPER"});
    span(3, 7, 1991, "20:24:00", "00:02:00:00", 5.0);
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(view_.over, 1);  // the whole span was run
    ASSERT_EQ(view_.steps.size(), 23u);
    const auto& steps = view_.steps;
    EXPECT_EQ(steps.front()[1].name, "DIPPER      ");
    EXPECT_FALSE(steps.front()[1].belowFloor);
    size_t fell = 0;
    while (fell < steps.size() && !steps[fell][1].belowFloor) ++fell;
    ASSERT_LT(fell, steps.size());
    const MultiTrackEntry& down = steps[fell][1];
    EXPECT_EQ(down.name, kBelowFloorName);
    EXPECT_EQ(down.latitude, 0.0);
    EXPECT_EQ(down.longitude, 0.0);
    EXPECT_EQ(down.azimuth, 0.0);
    EXPECT_EQ(down.elevation, 0.0);
    EXPECT_EQ(down.rangeKm, 0.0);
    EXPECT_FALSE(down.visible);
    // Back above the floor it shows its figures again, under the floor's name for the rest of the run.
    size_t back = fell;
    while (back < steps.size() && steps[back][1].belowFloor) ++back;
    ASSERT_LT(back, steps.size());
    for (size_t k = back; k < steps.size(); ++k) EXPECT_EQ(steps[k][1].name, kBelowFloorName) << k;
    EXPECT_NE(steps[back][1].latitude, 0.0);
    EXPECT_NE(steps[back][1].rangeKm, 0.0);
    // Mir goes on all the while.
    for (size_t k = 1; k < steps.size(); ++k) {
        EXPECT_EQ(steps[k][0].name, " Mir        ");
        EXPECT_NE(steps[k][0].latitude, steps[k - 1][0].latitude) << k;
    }
}

TEST_F(MultiTrackRunTest, RealTimeStepsAtTheClocksInstantsUntilEsc) {
    names({"ISS", "HST"});
    options_.timeMode = TimeMode::RealTime;
    settings_.utcOffsetHours = -5;
    // A clock that moves on a second at each reading, from 19:00:00 local on 14 June 2022.
    int readings = 0;
    ctx_->localClock = [&readings](int32_t) {
        return LocalClockReading{2022, 6, 14, 19, 0, readings++, 0};
    };
    script("<idle 2><Esc>");
    ASSERT_EQ(run(), RunStatus::Done);
    ASSERT_EQ(view_.steps.size(), 3u);
    for (size_t k = 0; k < 3; ++k)  // 00:00:00 UTC on the 15th, then a second later each step
        EXPECT_NEAR((view_.julianDates[k] - kStartJulianDate) * 86400.0, static_cast<double>(k), 1e-3) << k;
    EXPECT_EQ(view_.over, 0);
    EXPECT_FALSE(ctx_->satelliteLoaded());
}

TEST_F(MultiTrackRunTest, EscEndsAndAnyOtherKeyPausesUntilTheNextKey) {
    names({"ISS", "HST"});
    struct Case {
        const char* keys;
        size_t steps;
    } cases[] = {
        {"<idle 3><Esc>", 4},
        {"<idle 3>x<Esc>", 4},           // Esc in the pause ends
        {"<idle 3>xq<idle 2><Esc>", 7},  // any other key resumes without losing a step
    };
    for (const Case& c : cases) {
        script(c.keys);
        ASSERT_EQ(run(), RunStatus::Done) << c.keys;
        EXPECT_EQ(view_.steps.size(), c.steps) << c.keys;
        EXPECT_EQ(view_.over, 0) << c.keys;
        EXPECT_EQ(view_.left, 1) << c.keys;
    }
}

}  // namespace
}  // namespace quelvor
