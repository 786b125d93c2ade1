/*
 * Tests the batch run: reading element sets one at a time, the user's satellite list, and whole
 * runs through BatchFixture. The fixture starts a run context in a directory of its own and sets a
 * three-minute span on 16 June 2022. Its options select every satellite with all passes written to
 * a file, and each test changes what it needs before run() or runUnderProgressBox(). Output files
 * are read back as lines, the first kHeadingRecords of them heading, and checked for names,
 * columns, counts and progress calls.
 */
#include "runs/batch_mode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/headless.h"
#include "runs/run_dispatcher.h"
#include "tests/runs/run_test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;
using testing::readLines;
using testing::readWholeFile;

// Lines of heading before the first data line of a batch file.
constexpr size_t kHeadingRecords = 15;

std::string dataFile(const std::string& name) { return std::string(QUELVOR_TEST_DATA_DIR) + "/" + name; }

// The satellite names of a batch file's data lines, each once, in the order they come.
std::vector<std::string> namesInOrder(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (size_t i = kHeadingRecords; i < lines.size(); ++i) {
        // The name field is columns 2 to 13. Trailing spaces are cut, and an all-blank field
        // becomes empty, since find_last_not_of then returns npos and npos + 1 is 0.
        std::string name = lines[i].substr(1, 12);
        name.erase(name.find_last_not_of(' ') + 1);
        // Only a name equal to the previous one is skipped, so a satellite whose lines were split
        // by another's would appear twice.
        if (names.empty() || names.back() != name) names.push_back(name);
    }
    return names;
}

TEST(ReadNextElementSet, SkipsBlankAndDashLinesBetweenSets) {
    std::ifstream in(dataFile("batch_separated.tle"));
    ElementSetRead read;
    ElementSet e;
    std::vector<std::string> names;
    // Loops until the outcome is anything but Found, keeping the last set read.
    while ((read = readNextElementSet(in)).outcome == SetRead::Found) {
        e = read.elements;
        names.emplace_back(e.name);
    }
    EXPECT_EQ(read.outcome, SetRead::EndOfFile);
    // Names are held in 12 characters, cut or padded with spaces, while reportName is 17
    // characters wide.
    EXPECT_EQ(names, (std::vector<std::string>{"ATLAS CENTAU", "THOR AGENA D", "SL-3 R/B    ", "CALSPHERE 1 "}));
    EXPECT_EQ(std::string(e.reportName), "CALSPHERE 1      ");
    // The epoch year comes back with four digits.
    EXPECT_EQ(e.epochYear, 2022);
}

TEST(ReadNextElementSet, EndOfFileAndUnreadableRecords) {
    struct Case {
        const char* text;
        SetRead result;
    } cases[] = {
        {"", SetRead::EndOfFile},
        {"\n\n-\n", SetRead::EndOfFile},
        {"NAME\n1 00694U 63047A   22166.79551804  .00001081  00000+0  13025-3 0  9998\n", SetRead::EndOfFile},
        {"NAME\nnot an element line\nnor this one\n", SetRead::Unreadable},
    };
    // Blank and dash lines alone, or a name followed by only the first element line, end as end of
    // file; lines that are not element lines are unreadable.
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        EXPECT_EQ(readNextElementSet(in).outcome, c.result) << c.text;
    }
}

TEST(UserSatelliteNames, AtMost25FromLine12On) {
    // The file lists 30 names, and only 25 are taken.
    const std::vector<std::string> names = readUserSatelliteNames(dataFile("batch_user30.def"), nullptr, 0);
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(names.front(), "ECHOSTAR 14");
    EXPECT_EQ(names.back(), "NO SUCH SAT");
    // Without a defaults file, the list of the settings record.
    Settings settings;
    // When the file cannot be opened, the names come from the array and count passed in.
    EXPECT_EQ(readUserSatelliteNames("no such file", settings.userSatelliteNames, settings.userSatelliteCount),
              (std::vector<std::string>{"MIR", "NOAA 10"}));
}

class BatchFixture : public testing::RunContextTest {
protected:
    void SetUp() override {
        startRunContext("quelvor_batch");
        ctx_->elementFile = dataFile("batch_separated.tle");
        ctx_->defaultsFile = dataFile("batch_user30.def");
        // The length is days:hours:minutes:seconds; three minutes from 0:00 give two lines per
        // satellite, at 00:01 and 00:02.
        span(6, 16, 2022, "00:00:03:00");
        options_.mode = RunMode::BatchMode;
        options_.timeMode = TimeMode::DeltaTime;
        options_.passFilter = PassFilter::AllPasses;
        options_.tableDestination = OutputDestination::File;
        options_.satelliteSelection = SatelliteSelection::All;
    }
    void span(int32_t month, int32_t day, int32_t year, const char* length, const char* start = "00:00:00") {
        setDeltaSpan(month, day, year, start, length, 1.0, false, 0, ctx_->clock, now_);
    }
    fs::path output(const std::string& name = "QUELVOR.000") const { return dir_ / name; }
};

TEST_F(BatchFixture, AllSatellitesOfAFileWithSeparators) {
    ASSERT_EQ(runUnderProgressBox(), RunStatus::Done);
    EXPECT_EQ(ctx_->outputName, "QUELVOR.000 ");
    const std::vector<std::string> lines = readLines(output());
    ASSERT_EQ(lines.size(), kHeadingRecords + 4 * 2);
    // The heading cuts the input file name to 13 characters.
    EXPECT_EQ(lines[8], std::string(20, ' ') + "Input File: batch_separat");
    EXPECT_EQ(namesInOrder(lines), (std::vector<std::string>{"ATLAS CENTAU", "THOR AGENA D", "SL-3 R/B", "CALSPHERE 1"}));
    EXPECT_EQ(lines[kHeadingRecords].substr(13, 20), " 16Jun22 00:01:00.0 ");
    EXPECT_EQ(lines[kHeadingRecords + 1].substr(13, 20), " 16Jun22 00:02:00.0 ");
    for (size_t i = kHeadingRecords; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 79u);
    // The progress box: the total (every three lines of the file count), the last record.
    EXPECT_EQ(console_.screen().textAt(14, 38, 5), "    6");
    EXPECT_EQ(console_.screen().textAt(14, 55, 5), "    4");
    EXPECT_EQ(console_.screen().textAt(13, 46, 17), " Simulation Over ");
    // The last set read stays loaded.
    ASSERT_TRUE(ctx_->satelliteLoaded());
    EXPECT_EQ(std::string(ctx_->satellite().elements().name), "CALSPHERE 1 ");
}

TEST_F(BatchFixture, ProgressToldOncePerSatellite) {
    testing::RecordingProgress progress;
    ctx_->progress = &progress;
    ASSERT_EQ(run(), RunStatus::Done);
    // Six records counted (every three lines of the file), four sets read, two lines each.
    EXPECT_EQ(progress.calls, (std::vector<std::string>{
                                  "satellite 1/6 ATLAS CENTAU", "started QUELVOR.000  6", "record 1",
                                  "satellite 2/6 THOR AGENA D", "record 2", "satellite 3/6 SL-3 R/B    ", "record 3",
                                  "satellite 4/6 CALSPHERE 1 ", "record 4", "finished"}));
}

TEST_F(BatchFixture, UserDefinedSatellitesInListOrderOnlyTheFirst25) {
    ctx_->elementFile = dataFile("catalogue-1000.tle");
    options_.satelliteSelection = SatelliteSelection::UserDefined;
    ASSERT_EQ(run(), RunStatus::Done);
    // The list's 25th name is absent from the catalogue and is skipped, leaving 24 names, written
    // in the order of the list.
    const std::vector<std::string> expected = {
        "ECHOSTAR 14", "ASTRA 2D", "FENGYUN 3B", "COSMOS 1844", "NSS-12",     "AIM",         "COSMOS 2428", "COSMOS 1975",
        "FENGYUN 2F",  "GOES 9",   "NOAA 13",    "RADUGA 31",   "AMSC 1",     "TEMPSAT 1",   "RADUGA-1 6",  "COMSATBW-2",
        "RADUGA 15",   "COSMOS 482 D", "COSMOS 2084", "RADUGA 5",   "TERRESTAR-1", "YAOGAN 6",   "SCD 2",       "THOR 5"};
    // "SMOS" is found as the first "S" of "COSMOS 482 DESCENT CRAFT", the name rule's
    // first match from the top of the file.
    const std::vector<std::string> lines = readLines(output());
    EXPECT_EQ(namesInOrder(lines), expected);
    EXPECT_EQ(lines.size(), kHeadingRecords + expected.size() * 2);
}

TEST_F(BatchFixture, VisiblePassesOnlyAndDecayedSatellitesSkipped) {
    // A day over Mir's sample file with a decaying set first: the decayed one is passed
    // over, and only steps above the horizon are printed.
    std::ofstream(dir_ / "mixed.tle") << std::ifstream(dataFile("run_decaying.tle")).rdbuf()
                                      << std::ifstream(dataFile("run_mir.tle")).rdbuf();
    ctx_->elementFile = (dir_ / "mixed.tle").string();
    options_.passFilter = PassFilter::VisiblePasses;
    // One day from 20:09 on 7 March 1991.
    span(3, 7, 1991, "01:00:00:00", "20:09:00");
    ASSERT_EQ(run(), RunStatus::Done);
    const std::vector<std::string> lines = readLines(output());
    ASSERT_GT(lines.size(), kHeadingRecords);
    EXPECT_EQ(namesInOrder(lines), std::vector<std::string>{" Mir"});
    for (size_t i = kHeadingRecords; i < lines.size(); ++i) {
        // Column 79 of each line must be 'Y', and the elevation in columns 42 to 47 must not be
        // negative.
        EXPECT_EQ(lines[i][78], 'Y') << lines[i];
        EXPECT_GE(std::stod(lines[i].substr(41, 6)), 0.0) << lines[i];
    }
}

TEST_F(BatchFixture, DiskGuardStopsWithWholeLinesAndUnloads) {
    // Room for the reserve and exactly five table lines.
    ctx_->freeDiskBytes = [](const std::string&) { return kDiskReserveBytes + 5 * kDiskBytesPerLine; };
    ASSERT_EQ(run(), RunStatus::DiskFull);
    EXPECT_FALSE(ctx_->satelliteLoaded());
    const std::vector<std::string> lines = readLines(output());
    // Five lines fit, and the last one is written whole.
    ASSERT_EQ(lines.size(), kHeadingRecords + 5);
    EXPECT_EQ(lines.back().size(), 79u);
}

TEST_F(BatchFixture, DiskGuardCountsTheBytesOfMachineRows) {
    // A JSON row takes the room of about three table lines: fewer rows fit, and the array is closed.
    ctx_->reportFormat = ReportFormat::Json;
    ctx_->freeDiskBytes = [](const std::string&) { return kDiskReserveBytes + 5 * kDiskBytesPerLine; };
    ASSERT_EQ(run(), RunStatus::DiskFull);
    const std::string text = readWholeFile(output());
    const nlohmann::json rows = nlohmann::json::parse(text);
    ASSERT_TRUE(rows.is_array());
    EXPECT_GE(rows.size(), 1u);
    EXPECT_LT(rows.size(), 5u);
    EXPECT_EQ(rows[0]["name"], "ATLAS CENTAUR 2");  // the whole name, not the report's 12 columns
    EXPECT_EQ(rows[0]["catalogue_number"], "00694");
}

TEST_F(BatchFixture, FilesWithoutUsableRecords) {
    std::ofstream(dir_ / "empty.tle") << "";
    ctx_->elementFile = (dir_ / "empty.tle").string();
    // An empty file has no record at all.
    EXPECT_EQ(run(), RunStatus::BadInputFile);

    // A bad record after a good one: the good one's lines stay.
    std::ofstream(dir_ / "broken.tle") << std::ifstream(dataFile("run_mir.tle")).rdbuf() << "BROKEN\nxx\nyy\n";
    ctx_->elementFile = (dir_ / "broken.tle").string();
    span(3, 7, 1991, "00:00:03:00");
    // The empty file's run took QUELVOR.000, so this run writes QUELVOR.001, and Mir's two lines
    // stay before the bad record ends the run.
    EXPECT_EQ(run(), RunStatus::BadInputFile);
    EXPECT_EQ(readLines(output("QUELVOR.001")).size(), kHeadingRecords + 2);

    // No user names at all.
    std::ofstream(dir_ / "short.def") << "only\nten\nlines\n";
    ctx_->defaultsFile = (dir_ / "short.def").string();
    options_.satelliteSelection = SatelliteSelection::UserDefined;
    EXPECT_EQ(run(), RunStatus::BadInputFile);
}

TEST_F(BatchFixture, ScreenOutputAndEsc) {
    options_.tableDestination = OutputDestination::Screen;
    TextScreen atEnd;
    // Called when the frontend has no more input; the screen copied then shows the finished run.
    frontend_->setOnStarved([&] { atEnd = console_.screen(); });
    ASSERT_EQ(run(), RunStatus::Done);
    EXPECT_EQ(atEnd.textAt(1, 29, 21), "QUELVOR  Version 2.80");
    EXPECT_EQ(atEnd.textAt(2, 55, 15), "Visibility: LOS");
    EXPECT_EQ(atEnd.textAt(4, 2, 10), " Satellite");
    EXPECT_EQ(atEnd.textAt(5, 2, 13), " ATLAS CENTAU");
    EXPECT_EQ(atEnd.textAt(12, 2, 13), " CALSPHERE 1 ");
    EXPECT_EQ(atEnd.textAt(23, 33, 17), " Simulation Over ");

    // Esc after the third line ends the run at once.
    auto frontend = std::make_unique<HeadlessFrontend>();
    std::string error;
    // The script idles twice, then sends Esc.
    ASSERT_TRUE(frontend->addScript("<idle 2><Esc>", error)) << error;
    // The console is reset before the new frontend is set.
    console_.reset();
    console_.setFrontend(std::move(frontend));
    options_.tableDestination = OutputDestination::File;
    ASSERT_EQ(run(), RunStatus::Done);
    // Three data lines follow the heading.
    EXPECT_EQ(readLines(output()).size(), kHeadingRecords + 3);
}

}  // namespace
}  // namespace quelvor
