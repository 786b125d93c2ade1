/*
 * Tests the pass report of the analytical solution run in four layers. First come the formatting
 * pieces and the report lines built from a PassEvent. Then the daily windows a span is split into
 * and the rule that decides which passes are listed. Then whole runs driven through a RunContext,
 * and last the built program itself. Whole-run tests share the PassRun setup and compare their
 * report text with fixture files, which QUELVOR_UPDATE_FIXTURES can rewrite.
 */
#include "runs/analytical_solution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "orbit/element_set.h"
#include "orbit/propagate.h"
#include "orbit/time_calendar.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "runs/run_dispatcher.h"
#include "tests/runs/run_test_support.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

// Directory of the data files, fixed at build time by the QUELVOR_TEST_DATA_DIR definition; every
// data path below is built from it.
const std::string kData = QUELVOR_TEST_DATA_DIR;

using testing::readWholeFile;

// QUELVOR_UPDATE_FIXTURES=1 rewrites a fixture from the run (to be read over before it is
// committed).
void expectFixture(const std::string& actual, const std::string& name) {
    // Any value of the variable, even an empty one, turns the write on. The temporary stream is
    // closed at the end of this statement, before the read below, so the comparison then reads
    // back exactly what was written and passes.
    if (std::getenv("QUELVOR_UPDATE_FIXTURES") != nullptr) std::ofstream(kData + "/" + name, std::ios::binary) << actual;
    EXPECT_EQ(actual, readWholeFile(kData + "/" + name));
}

double julianDate(int32_t year, int32_t month, int32_t day, double hours) {
    // juldatFromCaldatGmt takes month, day and year in that order, unlike this helper's year,
    // month, day; value() unwraps the converted result.
    const double jd = juldatFromCaldatGmt(month, day, year, hours).value().julianDate;
    return jd;
}

// ---------------------------------------------------------------------------------------
// Pieces of the pass line

TEST(PassReportPieces, CompassPoints) {
    // One azimuth in degrees and the two-character point expected for it, a single letter being
    // padded with a space.
    struct Case {
        double azimuth;
        const char* point;
    };
    // Sectors are 45 degrees wide with borders at 23, 68, 113 and so on: 22.9 is still N, 23.0 is
    // NE, and from 338.0 through 360.0 it is N again. A small negative azimuth such as -0.5 still
    // reads N, while -1.0 yields "SE", the text passed as the second argument.
    const Case cases[] = {
        {0.0, "N "},    {22.9, "N "},   {23.0, "NE"},  {67.9, "NE"},  {68.0, "E "},  {112.9, "E "},
        {113.0, "SE"},  {157.9, "SE"},  {158.0, "S "}, {202.9, "S "}, {203.0, "SW"}, {247.9, "SW"},
        {248.0, "W "},  {292.9, "W "},  {293.0, "NW"}, {337.9, "NW"}, {338.0, "N "}, {359.99, "N "},
        {360.0, "N "},  {-0.5, "N "},   {-1.0, "SE"},
    };
    // Streaming the azimuth names the failing case in the test output.
    for (const Case& c : cases) EXPECT_EQ(compassPoint(c.azimuth, "SE"), c.point) << c.azimuth;
}

TEST(PassReportPieces, DurationSplit) {
    struct Case {
        double hours;
        int32_t days, h, m, s;
    };
    // Each part is truncated, not rounded. For 10.9040 h: 10 h, then 0.904 × 60 = 54.24 min gives
    // 54, then 0.24 × 60 = 14.4 s gives 14. For 25 h 59 min 59.9 s: 1 day, 1 h, 59 min and 59 s,
    // the 0.9 s dropped.
    const Case cases[] = {
        {0.25, 0, 0, 15, 0},
        {7.0 / 60.0 + 24.24 / 3600.0, 0, 0, 7, 24},
        {1.5, 0, 1, 30, 0},
        {10.9040, 0, 10, 54, 14},
        {25.0 + 59.0 / 60.0 + 59.9 / 3600.0, 1, 1, 59, 59},
        {0.0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const DurationSplit d = durationSplit(c.hours);
        EXPECT_EQ(d.days, c.days) << c.hours;
        EXPECT_EQ(d.hours, c.h) << c.hours;
        EXPECT_EQ(d.minutes, c.m) << c.hours;
        EXPECT_EQ(d.seconds, c.s) << c.hours;
    }
}

TEST(PassReportPieces, TimeText) {
    EXPECT_EQ(passTimeText(5, 7, 9), " 05:07:09 ");
    EXPECT_EQ(passTimeText(23, 59, 59), " 23:59:59 ");
    // An hour of three digits does not fit the two-column field and prints as asterisks, while
    // minutes and seconds still print.
    EXPECT_EQ(passTimeText(100, 0, 0), " **:00:00 ");
}

// A pass rising at 13:30:12.6 UTC, up for 7 min 24.24 s, from azimuth 10 (N) to 200 (S), at most
// 45 degrees high and 812 at its closest; the line tests below change single fields of it.
PassEvent sampleEvent() {
    PassEvent e;
    e.riseTime = 13.5 + 12.6 / 3600.0;  // 13:30:12.6
    e.durationHours = 7.0 / 60.0 + 24.24 / 3600.0;
    e.riseAzimuth = 10.0;
    e.setAzimuth = 200.0;
    e.maxElevation = 45;
    e.minRange = 812;
    return e;
}

TEST(PassReportLines, FileLineColumns) {
    const double jd0 = julianDate(2022, 6, 15, 0.0);
    const std::string line = passFileLine("HST", sampleEvent(), jd0, -5.0);
    // At -5 hours the local time is 08:30:12, the 0.6 s of the rise truncated; the duration column
    // reads 00:07:24.
    EXPECT_EQ(line, " HST          15Jun22 13:30:12 15Jun22 08:30:12  N  TO S   45    812  00:07:24 ");
    EXPECT_EQ(line.size(), 79u);
    // substr offsets are zero-based, so offset 59 is column 60 of the printed line.
    EXPECT_EQ(line.substr(59, 2), "45");   // columns 60-61
    EXPECT_EQ(line.substr(63, 5), "  812");  // columns 64-68
}

TEST(PassReportLines, LocalDateAcrossMidnightAndTwoDigitYears) {
    PassEvent e = sampleEvent();
    e.riseTime = 2.25;  // 02:15 UTC is the evening before at UTC-6
    e.maxElevation = 7;
    // Six digits overflow the five-column range field and print as "*****".
    e.minRange = 123456;
    const std::string file = passFileLine("NOAA 19", e, julianDate(2001, 1, 1, 0.0), -6.0);
    // The file line pads an elevation of 7 with a space, " 7".
    EXPECT_EQ(file, " NOAA 19      01Jan01 02:15:00 31Dec00 20:15:00  N  TO S    7  *****  00:07:24 ");
    // The years print modulo 100, whatever the century.
    EXPECT_EQ(passFileLine("X", e, julianDate(1999, 12, 31, 0.0), 0.0).substr(14, 7), "31Dec99");
    EXPECT_EQ(passFileLine("X", e, julianDate(2010, 3, 5, 0.0), 0.0).substr(14, 7), "05Mar10");
}

TEST(PassReportLines, ScreenLineColumns) {
    const double jd0 = julianDate(2022, 6, 15, 0.0);
    PassEvent e = sampleEvent();
    e.maxElevation = 5;
    const std::string line = passScreenLine("HST", e, jd0, -5.0);
    // The screen line starts without the file line's leading space, zero-pads the elevation to
    // "05" and ends in two spaces, 80 characters in all.
    EXPECT_EQ(line, "HST          15Jun22 13:30:12 15Jun22 08:30:12  N  TO S  05      812  00:07:24  ");
    EXPECT_EQ(line.substr(57, 2), "05");     // columns 58-59
    EXPECT_EQ(line.substr(63, 5), "  812");  // columns 64-68
    EXPECT_EQ(line.size(), 80u);
}

TEST(PassReportLines, DurationsOfADayAndMoreKeepTheirHours) {
    // A geostationary satellite up for a whole window, and long passes of high orbits.
    const double jd0 = julianDate(2022, 6, 15, 0.0);
    const struct {
        double hours;
        const char* text;
    } cases[] = {{24.0, " 24:00:00 "}, {26.5, " 26:30:00 "}, {99.5, " 99:30:00 "}, {100.0, " **:00:00 "}};
    for (const auto& c : cases) {
        PassEvent e = sampleEvent();
        e.durationHours = c.hours;
        // From offset 69 the 79-character file line holds only the ten-character duration; the
        // screen line is cut to ten characters to leave out its two trailing spaces.
        EXPECT_EQ(passFileLine("GOES 15", e, jd0, 0.0).substr(69), c.text) << c.hours;
        EXPECT_EQ(passScreenLine("GOES 15", e, jd0, 0.0).substr(69, 10), c.text) << c.hours;
    }
}

TEST(PassReportLines, OtherLines) {
    // The padding follows the name's length: " NOSUCH" plus 22 spaces puts the message at offset
    // 29, and " LATE" plus 15 spaces puts it at offset 20.
    EXPECT_EQ(notFoundFileLine("NOSUCH"), " NOSUCH" + std::string(6 + 16, ' ') + "* SATELLITE DATA NOT FOUND *");
    EXPECT_EQ(epochAfterStartFileLine("LATE"),
              " LATE" + std::string(8 + 7, ' ') + "[ Starting Date Is BEFORE Epoch Date ]");
    // The screen forms are checked for their 80-character width and the place of the message,
    // which they print in mixed case.
    EXPECT_EQ(notFoundScreenLine("NOSUCH").size(), 80u);
    EXPECT_EQ(epochAfterStartScreenLine("LATE").size(), 80u);
    EXPECT_EQ(notFoundScreenLine("NOSUCH").substr(32, 28), "* Satellite Data NOT Found *");
    EXPECT_EQ(epochAfterStartScreenLine("LATE").substr(37, 38), "[ Starting Date Is BEFORE Epoch Date ]");
}

TEST(PassReportLines, Headings) {
    // Station name, input file name, visibility and twilight angle in degrees.
    PassReportInfo info{"Huntsville,AL", "NASA819.TXT", Visibility::LineOfSight, -12.0};
    const std::vector<std::string> file = passFileHeading(info);
    // Heading rows 7 to 9, counted from zero, hold station, visibility and input file, each after
    // 24 spaces and padded on the right.
    ASSERT_EQ(file.size(), 15u);
    EXPECT_EQ(file[7], std::string(24, ' ') + "Tracking Station: Huntsville,AL       ");
    EXPECT_EQ(file[8], std::string(24, ' ') + "[ Line Of Sight (LOS) Visibility ] ");
    EXPECT_EQ(file[9], std::string(24, ' ') + "Input File: NASA819.TXT  ");
    info.visibility = Visibility::Optical;
    // Only optical visibility adds the twilight angle, with one decimal, right after the bracket.
    EXPECT_EQ(passFileHeading(info)[8], std::string(24, ' ') + "[ Optical Visibility ]Twilight setting = -12.0");
    const std::vector<std::string> screen = passScreenHeading(info);
    ASSERT_EQ(screen.size(), 4u);
    for (const std::string& row : screen) EXPECT_EQ(row.size(), 79u) << row;
    // The screen heading fits station, file and visibility into its second row of 79 characters.
    EXPECT_EQ(screen[1], "Tracking Station: Huntsville,AL        File: NASA819.TXT    Visibility: Optical");
}

// ---------------------------------------------------------------------------------------
// Windows and listing

TEST(PassWindows, WholeDaysFromTheStartTheLastCutAtTheStop) {
    // 18:00 UTC on 17 June 2022. Window hours are counted from midnight of the day the window
    // starts, so 42.0 is 18:00 the next day.
    const double start = julianDate(2022, 6, 17, 18.0);
    struct Case {
        double days;
        std::vector<double> ends;  // endHours of each window
    };
    // One day gives one window ending at 18 + 24 = 42 h, and a quarter day one ending at 18 + 6 =
    // 24 h. Two and a half days give two whole windows and a last half-day one ending at 18 + 12 =
    // 30 h. A stop 1e-12 days past a whole day adds no sliver window.
    const Case cases[] = {
        {1.0, {42.0}},
        {0.25, {24.0}},
        {2.5, {42.0, 42.0, 30.0}},
        {1.0 + 1e-12, {42.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        const std::vector<PassWindowSpan> windows = passWindows(start, start + c.days);
        ASSERT_EQ(windows.size(), c.ends.size());
        for (size_t k = 0; k < windows.size(); ++k) {
            EXPECT_NEAR(windows[k].startHours, 18.0, 1e-6);
            EXPECT_NEAR(windows[k].endHours, c.ends[k], 1e-6);
            EXPECT_NEAR(windows[k].startJulianDate, start + static_cast<double>(k), 1e-9);
            EXPECT_NEAR(windows[k].julianDate0, julianDate(2022, 6, 17 + static_cast<int32_t>(k), 0.0), 1e-9);
        }
    }
    // A span whose stop equals its start gives no window at all.
    EXPECT_TRUE(passWindows(start, start).empty());
}

TEST(PassListing, NoPassTwiceAndNoneRisingAfterTheStop) {
    const double jd0 = julianDate(2022, 6, 17, 0.0);
    PassReport report;
    std::ostringstream out;
    // Lines go to out, and the stop is the end of the day, jd0 + 1.
    report.file = &out;
    report.stopJulianDate = jd0 + 1.0;
    report.satelliteName = "HST";
    PassEvent first = sampleEvent();  // 13:30:12 for 7 min 24 s
    EXPECT_TRUE(writePassLine(report, first, jd0, 0.0));
    // The next window sees the same pass again, rising at its start or a little off.
    PassEvent again = first;
    // Rising 3 minutes later and 3 minutes shorter, this pass ends when the first does, so it is
    // taken for the same pass and refused.
    again.riseTime += 3.0 / 60.0;
    again.durationHours -= 3.0 / 60.0;
    EXPECT_FALSE(writePassLine(report, again, jd0, 0.0));
    PassEvent later = first;
    // 1.6 h after the first rise, well past its end, so a different pass that is written.
    later.riseTime += 1.6;
    EXPECT_TRUE(writePassLine(report, later, jd0, 0.0));
    // Rising at or after the stop.
    PassEvent past = first;
    // 24.0 h from jd0 is exactly the stop, and a rise at the stop is refused as well.
    past.riseTime = 24.0;
    EXPECT_FALSE(writePassLine(report, past, jd0, 0.0));
    // Only first and later were written, one line each.
    EXPECT_EQ(report.linesWritten, 2);
    const std::string text = out.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(PassListing, APassCutAtItsWindowsEndIsListedOnByTheNext) {
    // Up for the whole span: each window lists it from its start to its end, whatever the
    // time of day the span starts at (the Julian dates round differently).
    for (int minute = 0; minute < 1440; minute += 7) {
        const double start = julianDate(2022, 6, 17, 0.0) + minute / 1440.0;
        const std::vector<PassWindowSpan> windows = passWindows(start, start + 2.0);
        ASSERT_EQ(windows.size(), 2u);
        // A fresh report for each start time, with only the stop set.
        PassReport report;
        report.stopJulianDate = start + 2.0;
        for (const PassWindowSpan& w : windows) {
            PassEvent e = sampleEvent();
            // The event fills its window exactly, so the second window's event begins where the
            // first one's ends, and both must still be accepted.
            e.riseTime = w.startHours;
            e.durationHours = w.endHours - w.startHours;
            EXPECT_TRUE(passToBeListed(report, e, w.julianDate0)) << minute;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Whole runs

struct PassRun {
    // Declared before ctx so that they are constructed first, since ctx takes them in its
    // initializer and members are built in declaration order.
    Settings settings;
    CurrentTime now;
    Console console;
    RunContext ctx{settings, now, console};
    std::ostringstream report;
    // Numbers passed to showMessage, in order, for the tests to compare.
    std::vector<int> messages;

    PassRun() {
        // snprintf bounds the copy by the field's size and ends it with a null character.
        std::snprintf(settings.satelliteFileName, sizeof settings.satelliteFileName, "PASS_SET.TLE");
        ctx.elementFile = kData + "/pass_set.tle";
        ctx.defaultsFile = kData + "/pass_defaults.def";
        ctx.reportStream = &report;
        ctx.showMessage = [this](int number) { messages.push_back(number); };
        // The run spans 0:00 UTC on 17 June 2022 to 1.5 days later, the same span the command test
        // gives as 01:12:00:00.
        ctx.clock.startJulianDate = julianDate(2022, 6, 17, 0.0);
        ctx.clock.stopJulianDate = ctx.clock.startJulianDate + 1.5;
        // A satellite loaded before the run, so the tests can see whether the run leaves one
        // loaded.
        ElementSet loaded;
        std::snprintf(loaded.name, sizeof loaded.name, "LOADED");
        loaded.meanMotion = 15.0;
        ctx.loadSatellite(loaded);
    }
};

// Goes through analyticalSolutionRun with RunOptions and the visibility held in settings, where
// most tests below pass these choices to runAnalyticalSolution as arguments.
TEST(AnalyticalSolutionRun, UserListReportMatchesTheFixture) {
    PassRun run;
    RunOptions options;
    options.mode = RunMode::AnalyticalSolution;
    options.satelliteSelection = SatelliteSelection::UserDefined;
    options.passDestination = OutputDestination::File;
    run.settings.visibility = Visibility::LineOfSight;
    EXPECT_EQ(analyticalSolutionRun(options, run.ctx), RunStatus::Done);
    expectFixture(run.report.str(), "pass_report_user_los.txt");
    EXPECT_TRUE(run.messages.empty());
    // No satellite stays loaded, and with it the name of the last one read is gone.
    EXPECT_FALSE(run.ctx.satelliteLoaded());
}

TEST(AnalyticalSolutionRun, AllSatellitesOpticalMatchesTheFixture) {
    PassRun run;
    // Optical visibility takes its twilight angle from settings, here -6 degrees.
    run.settings.twilightAngle = -6.0;
    EXPECT_EQ(runAnalyticalSolution(SatelliteSelection::All, OutputDestination::File, Visibility::Optical, run.ctx), PassRunOutcome::Done);
    expectFixture(run.report.str(), "pass_report_all_optical.txt");
}

TEST(AnalyticalSolutionRun, ProgressToldPerSatelliteOfAFileReport) {
    PassRun run;
    testing::RecordingProgress progress;
    run.ctx.progress = &progress;
    EXPECT_EQ(runAnalyticalSolution(SatelliteSelection::UserDefined, OutputDestination::File, Visibility::LineOfSight, run.ctx), PassRunOutcome::Done);
    // The user list's second name is not in the file: it has no turn.
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"satellite 1/4 TIROS N     ", "satellite 3/4 LATE OAO 2  ",
                                                        "satellite 4/4 MOLNIYA 2-10", "finished, timed"}));
    // A report on the screen tells nothing.
    progress.calls.clear();
    EXPECT_EQ(runAnalyticalSolution(SatelliteSelection::UserDefined, OutputDestination::Screen, Visibility::LineOfSight, run.ctx), PassRunOutcome::Done);
    EXPECT_TRUE(progress.calls.empty());
}

TEST(AnalyticalSolutionRun, FileReportGoesToTheNextNumberedFile) {
    // A directory of its own, emptied before and removed after, so files left by other runs cannot
    // change the number chosen.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quelvor_pass_run_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // An existing QUELVOR.000 makes the run take the next number.
    std::ofstream(dir / "QUELVOR.000") << "an earlier report\n";
    PassRun run;
    // With no report stream, the run writes a numbered file in outputDirectory.
    run.ctx.reportStream = nullptr;
    run.ctx.outputDirectory = dir.string();
    EXPECT_EQ(runAnalyticalSolution(SatelliteSelection::UserDefined, OutputDestination::File, Visibility::LineOfSight, run.ctx), PassRunOutcome::Done);
    // The name is kept with a trailing space, twelve characters in all.
    EXPECT_EQ(run.ctx.outputName, "QUELVOR.001 ");
    EXPECT_EQ(readWholeFile((dir / "QUELVOR.001").string()), readWholeFile(kData + "/pass_report_user_los.txt"));
    EXPECT_EQ(readWholeFile((dir / "QUELVOR.000").string()), "an earlier report\n");
    std::filesystem::remove_all(dir);
}

TEST(AnalyticalSolutionRun, EmptyUserListShowsMessage23AndDoesNothingElse) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quelvor_pass_empty_list";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream def(dir / "QUELVOR.DEF");
        for (int k = 0; k < 11; ++k) def << " header line " << k << "\n";
    }
    PassRun run;
    run.ctx.reportStream = nullptr;
    run.ctx.outputDirectory = dir.string();
    run.ctx.defaultsFile = (dir / "QUELVOR.DEF").string();
    // Text put on the screen before the run and checked afterwards, to show the screen was left as
    // it was.
    run.console.writeText("menu");
    EXPECT_EQ(runAnalyticalSolution(SatelliteSelection::UserDefined, OutputDestination::File, Visibility::LineOfSight, run.ctx), PassRunOutcome::NoUserNames);
    EXPECT_EQ(run.messages, std::vector<int>{kMessageNoUserSatellites});
    // The run stops before opening a report, so no numbered file is made.
    EXPECT_FALSE(std::filesystem::exists(dir / "QUELVOR.000"));
    EXPECT_EQ(run.console.screen().textAt(1, 1, 4), "menu");
    std::filesystem::remove_all(dir);
}

TEST(AnalyticalSolutionRun, RefusalsAndFailures) {
    {
        PassRun run;
        run.ctx.elementFile = kData + "/no_such_file.tle";
        EXPECT_EQ(runAnalyticalSolution(SatelliteSelection::All, OutputDestination::File, Visibility::LineOfSight, run.ctx), PassRunOutcome::NoElementFile);
        EXPECT_EQ(run.messages, std::vector<int>{kMessageUnknownError});
    }
    {
        // A record whose second line is damaged ends the run after the records before it.
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "quelvor_pass_damaged.tle";
        std::string text = readWholeFile(kData + "/pass_set.tle");
        // Replaces the first character of the record's second line, its line number 2, with "X".
        text.replace(text.find("2 11060"), 1, "X");
        std::ofstream(path, std::ios::binary) << text;
        PassRun run;
        run.ctx.elementFile = path.string();
        RunOptions options;
        options.satelliteSelection = SatelliteSelection::All;
        options.passDestination = OutputDestination::File;
        run.settings.visibility = Visibility::LineOfSight;
        EXPECT_EQ(analyticalSolutionRun(options, run.ctx), RunStatus::BadInputFile);
        // The report keeps the lines of HST and holds none of TIROS N.
        EXPECT_NE(run.report.str().find(" HST  "), std::string::npos);
        EXPECT_EQ(run.report.str().find(" TIROS N  "), std::string::npos);
        // The console says what went wrong and which key goes on.
        std::string screen;
        // Joins all 25 rows of 80 columns so the messages can be searched across the whole screen.
        for (int row = 1; row <= 25; ++row) screen += run.console.screen().textAt(row, 1, 80) + "\n";
        const size_t error = screen.find(" FILE READ ERROR");
        ASSERT_NE(error, std::string::npos) << screen;
        // The search for the prompt starts at the error text, so the prompt must come after it.
        EXPECT_NE(screen.find(" Press Enter to continue.", error), std::string::npos) << screen;
        std::filesystem::remove(path);
    }
}

TEST(AnalyticalSolutionRun, EscapeEndsTheRun) {
    // A run without keys, whose report serves as the reference.
    PassRun whole;
    EXPECT_EQ(runAnalyticalSolution(SatelliteSelection::All, OutputDestination::File, Visibility::LineOfSight, whole.ctx), PassRunOutcome::Done);
    PassRun run;
    run.console.pushKey('x');  // any other key is dropped
    // 27 is the key code of Esc.
    run.console.pushKey(27);
    EXPECT_EQ(runAnalyticalSolution(SatelliteSelection::All, OutputDestination::File, Visibility::LineOfSight, run.ctx), PassRunOutcome::Done);
    EXPECT_NE(run.report.str().find("Analytical Solution"), std::string::npos);
    // The interrupted report is shorter and a prefix of the whole one, so the run stopped early
    // and did not write anything different.
    EXPECT_LT(run.report.str().size(), whole.report.str().size());
    EXPECT_EQ(whole.report.str().compare(0, run.report.str().size(), run.report.str()), 0);
}

TEST(AnalyticalSolutionRun, ScreenRunListsInTheScrollingWindowAndRestoresTheScreen) {
    PassRun run;
    run.ctx.reportStream = nullptr;
    EXPECT_EQ(runAnalyticalSolution(SatelliteSelection::UserDefined, OutputDestination::Screen, Visibility::LineOfSight, run.ctx), PassRunOutcome::Done);
    // After the run, the text window covers all 25 rows again and the top row is blank.
    const TextWindow window = run.console.textWindow();
    EXPECT_EQ(window.top, 1);
    EXPECT_EQ(window.bottom, 25);
    EXPECT_EQ(run.console.screen().textAt(1, 1, 80), std::string(80, ' '));
}

// The closing message on row 23 stands below the report's last line, not over it.
TEST(AnalyticalSolutionRun, ScreenRunScrollsItsLastLinesClearOfTheClosingMessage) {
    // A frontend that keeps a copy of every frame presented, so the test can find the frame in
    // which the closing message appears.
    struct Recording : HeadlessFrontend {
        void present(const Frame& frame) override {
            HeadlessFrontend::present(frame);
            frames.push_back(*frame.screen);
        }
        std::vector<TextScreen> frames;
    };
    PassRun run;
    auto frontend = std::make_unique<Recording>();
    // The reference stays usable after the move because the console owns the frontend for the rest
    // of the test.
    Recording& recording = *frontend;
    run.console.setFrontend(std::move(frontend));
    run.ctx.reportStream = nullptr;
    run.ctx.clock.stopJulianDate = run.ctx.clock.startJulianDate + 3.0;  // more lines than the window holds
    EXPECT_EQ(runAnalyticalSolution(SatelliteSelection::All, OutputDestination::Screen, Visibility::LineOfSight, run.ctx), PassRunOutcome::Done);
    // The closing message stands in row 23, columns 32 to 52.
    const auto over = std::find_if(recording.frames.begin(), recording.frames.end(), [](const TextScreen& s) {
        return s.textAt(23, 32, 21) == " Simulation is over  ";
    });
    ASSERT_NE(over, recording.frames.end());
    EXPECT_NE(over->textAt(22, 1, 80), std::string(80, ' '));  // the last line, moved up
    // The rest of row 23 and all of row 24 are blank around and below the message.
    EXPECT_EQ(over->textAt(23, 1, 31), std::string(31, ' '));
    EXPECT_EQ(over->textAt(23, 53, 28), std::string(28, ' '));
    EXPECT_EQ(over->textAt(24, 1, 80), std::string(80, ' '));
}

// The built program, as a user runs it: the defaults file of the current directory holds the
// station and the user list.
TEST(AnalyticalSolutionCommand, PassesRunPrintsTheReport) {
    const std::filesystem::path dir = testing::freshTestDirectory("quelvor_pass_command");
    std::filesystem::copy_file(kData + "/pass_defaults.def", dir / "QUELVOR.DEF");
    // The element path is quoted for the shell, and "--output -" sends the report to standard
    // output. The length of 01:12:00:00 matches PassRun's day and a half, so the same fixture
    // applies.
    const testing::ProgramRun run =
        testing::runProgram(dir, "run --mode passes --select user --elements '" + kData +
                                     "/pass_set.tle' --start 2022-06-17T00:00:00 --length 01:12:00:00 --output -");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, readWholeFile(kData + "/pass_report_user_los.txt"));
    // The defaults file is read, never rewritten; no numbered file is left.
    EXPECT_EQ(readWholeFile(dir / "QUELVOR.DEF"), readWholeFile(kData + "/pass_defaults.def"));
    EXPECT_FALSE(std::filesystem::exists(dir / "QUELVOR.000"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quelvor
