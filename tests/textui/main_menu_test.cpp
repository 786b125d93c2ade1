/*
 * Drives the main menu through key scripts and checks what it showed, what it left in the settings
 * and menu state, and which hooks it called. A recording front-end keeps every presented screen.
 * The fixture replaces each outside action with a hook that records its arguments into fields: a
 * prefix search over a small satellite catalogue, a delta-span check whose results a test can
 * script, and a run that snapshots the screen. Each run() call queues one script and runs mainMenu
 * until it quits. Several calls in one test therefore share settings, state and hook records, and
 * tests clear the frames where one run must be checked alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "textui/main_menu.h"
#include "textui/menus.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;

// Keeps every screen shown, so a test can ask what a dialog looked like.
class RecordingFrontend : public HeadlessFrontend {
public:
    // The base front-end presents first, then the screen is copied onto the end of frames, one
    // copy per call in presentation order. This lets shown() find dialogs that closed before the
    // menu returned.
    void present(const Frame& frame) override {
        HeadlessFrontend::present(frame);
        frames.push_back(*frame.screen);
    }
    std::vector<TextScreen> frames;
};

// One recorded setDeltaSpan call: the start date as month, day and two-digit year, the start time
// and length as the menu formatted them, and the time step.
struct DeltaSpanCall {
    int month, day, year;
    std::string startTime, length;
    double step;
};

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto frontend = std::make_unique<RecordingFrontend>();
        frontend_ = frontend.get();
        console_.setFrontend(std::move(frontend));
        // Each test gets its own directory, which TearDown removes. The menu only looks there in
        // tests that set state_.directory.
        dir_ = testing::freshTestDirectory("menu");
        state_.stationSearch.fileName = std::string(QUELVOR_TEST_DATA_DIR) + "/stations-sample.cty";

        // Records every search as "file|search|Y" for a search from the first record, or "|N" for
        // one that continues. A new search rewinds next_; any search then resumes at next_ and
        // returns the first catalogue name starting with the search text, stepping past it. For
        // "NOAA", the first call returns "NOAA 10" and leaves next_ at 2, the next returns "NOAA
        // 9" and leaves it at 3, and a third reaches the end and returns nullopt.
        hooks_.loadSatellite = [this](std::string_view file, std::string_view search,
                                      SearchStart start) -> std::optional<std::string> {
            const bool newSearch = start == SearchStart::FirstRecord;
            searches_.push_back(std::string(file) + "|" + std::string(search) + "|" + (newSearch ? 'Y' : 'N'));
            if (newSearch) {
                next_ = 0;
            }
            for (; next_ < catalogue_.size(); ++next_) {
                // rfind anchored at position 0 can only match at the start, so this is a prefix
                // test.
                if (catalogue_[next_].rfind(std::string(search), 0) == 0) {
                    // candidate_ holds the last offered name so acceptSatellite can copy it. A
                    // name that is only offered never reaches loadedName_.
                    candidate_ = catalogue_[next_++];
                    return candidate_;
                }
            }
            return std::nullopt;
        };
        // The only hook that changes loadedName_, so tests can tell an accepted set from one that
        // was merely shown.
        hooks_.acceptSatellite = [this] {
            loaded_ = true;
            loadedName_ = candidate_;
        };
        // Tests set loaded_ directly to start with a satellite loaded or not.
        hooks_.satelliteLoaded = [this] { return loaded_; };
        hooks_.closeSatelliteFile = [this] { ++closes_; };
        hooks_.unloadSatellite = [this] { loaded_ = false; };
        // Every call is recorded. With spanResults_ empty each call returns Ready; otherwise the
        // nth call returns spanResults_[n-1], so the list must hold an entry for every call the
        // script makes.
        hooks_.setDeltaSpan = [this](int16_t m, int16_t d, int16_t y, const std::string& t, const std::string& l,
                                     double step) {
            spans_.push_back({m, d, y, t, l, step});
            return spanResults_.empty() ? DeltaSpan::Ready : spanResults_[spans_.size() - 1];
        };
        // Only Tabular Output and Batch Mode are runnable here, so any other mode leads the menu
        // to its not-available box.
        hooks_.runAvailable = [](const Settings& s) { return s.run.mode == RunMode::TabularOutput || s.run.mode == RunMode::BatchMode; };
        // Copies the screen at the moment the run starts, which is how a test sees the progress
        // box drawn before it. The status to return is scripted through runStatus_.
        hooks_.runSimulation = [this](Settings& s, RunProgress*) {
            runs_.push_back(s.run.mode);
            runScreen_ = console_.screen();
            return runStatus_;
        };
        hooks_.printerSetup = [this](PrinterType type) { printer_ = type; };
        hooks_.stationGeometry = [this](double lat, double alt) { geometry_.emplace_back(lat, alt); };
        hooks_.runCommandInterpreter = [this] { ++shells_; };
    }

    void TearDown() override {
        fs::remove_all(dir_);
    }

    // Runs the menu on a key script that must end with the quit.
    void run(const std::string& script) {
        std::string error;
        ASSERT_TRUE(frontend_->addScript(script, error)) << error;
        // mainMenu returns either when the quit is confirmed or when the key script runs out; the
        // two checks below tell these apart.
        mainMenu(ui_, settings_, state_, hooks_, clock_);
        EXPECT_EQ(state_.quitRequested, 1) << "the script did not reach the quit";
        EXPECT_FALSE(ui_.keys.ended);
    }

    // Whether any screen shown had the text at (row, column).
    bool shown(int row, int column, const std::string& text) const {
        for (const TextScreen& s : frontend_->frames) {
            // Compares exactly text.size() cells, so the text must already be in the screen's
            // encoding.
            if (s.textAt(row, column, static_cast<int>(text.size())) == text) {
                return true;
            }
        }
        return false;
    }
    // Runs the UTF-8 text through cp437 so box marks and the degree sign compare equal to the
    // screen's cells.
    bool shownUtf8(int row, int column, const char* text) const { return shown(row, column, cp437(text)); }

    // Reads the screen as the menu left it on return, unlike shown(), which searches every frame.
    std::string now(int row, int column, int length) const { return console_.screen().textAt(row, column, length); }

    // Written in binary so the contents land byte for byte; returns the full path inside dir_.
    std::string writeFile(const std::string& name, const std::string& contents) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    // Q picks Quit on the bar, Enter opens it, and the second Enter answers the Quit ? box with
    // Yes, its first line.
    static constexpr const char* kQuit = "q<Enter><Enter>";

    Console console_;
    TextUi ui_{console_};
    RecordingFrontend* frontend_ = nullptr;
    fs::path dir_;
    Settings settings_;
    MenuState state_;
    MainMenuHooks hooks_;
    Clock clock_;
    // Order matters to the search tests: NOAA 10 comes before NOAA 9, so a search for NOAA offers
    // NOAA 10 first.
    std::vector<std::string> catalogue_ = {"MIR", "NOAA 10", "NOAA 9", "HST"};
    size_t next_ = 0;
    bool loaded_ = false;
    std::string candidate_, loadedName_;
    std::vector<std::string> searches_;
    int closes_ = 0;
    std::vector<DeltaSpanCall> spans_;
    // Scripted setDeltaSpan results, one per call in order; left empty, every call returns Ready.
    std::vector<DeltaSpan> spanResults_;
    std::vector<RunMode> runs_;
    // Done unless a test scripts another outcome for the next runs.
    RunStatus runStatus_ = RunStatus::Done;
    TextScreen runScreen_;
    std::optional<PrinterType> printer_;
    std::vector<std::pair<double, double>> geometry_;
    int shells_ = 0;
};

TEST_F(MainMenuTest, MainScreenBarAndQuit) {
    run(kQuit);
    EXPECT_TRUE(shown(11, 15, "  File  System  Time  Output  Visibility  Run  Quit  "));
    EXPECT_TRUE(shown(17, 31, "Huntsville,AL"));
    EXPECT_TRUE(shown(13, 59, " Quit ? "));
    EXPECT_TRUE(shown(14, 59, "Yes"));
}

TEST_F(MainMenuTest, QuitAnsweredNoOrEscGoesBackToTheBar) {
    // Answering No, and backing out with Esc, must both leave the bar usable. run() only passes if
    // the final q, Enter, Enter still reaches the quit.
    run("q<Enter><Down><Enter>q<Enter><Esc><Esc><Up>q<Enter><Enter>");
}

TEST_F(MainMenuTest, LoadSatelliteByPartialNameAnsweringNoThenYes) {
    settings_.run.mode = RunMode::AnalyticalSolution;  // Analytical Solution switches to Ground Tracks on a load
    run("f<Enter>l<Enter>noaa<Ctrl+End><Enter>"  // File, Load Satellite Elements, "noaa"
        "n<Enter>"                              // NOAA 10: No
        "y<Enter>" +                            // NOAA 9: Yes
        std::string(kQuit));
    // The first search starts from the first record; the second continues after NOAA 10 was
    // refused.
    ASSERT_EQ(searches_.size(), 2u);
    EXPECT_EQ(searches_[0], "NASA819.TXT|NOAA|Y");  // upper-cased, trailing blanks gone
    EXPECT_EQ(searches_[1], "NASA819.TXT|NOAA|N");
    EXPECT_TRUE(shownUtf8(13, 36, "< Found In File >"));
    EXPECT_TRUE(shown(14, 41, "NOAA 10"));
    EXPECT_TRUE(shown(14, 41, "NOAA 9"));
    // The name field is padded with blanks to 12 characters.
    EXPECT_EQ(state_.satelliteNameField, "NOAA 9      ");
    EXPECT_EQ(now(20, 34, 12), "NOAA 9      ");  // the status box shows it
    EXPECT_EQ(settings_.run.mode, RunMode::GroundTracks);
    EXPECT_TRUE(settings_.run.settingsChanged);
    EXPECT_EQ(state_.acceptChoice, 2);
    // The satellite file is closed once, after the search ends, and not once per match.
    EXPECT_EQ(closes_, 1);
    EXPECT_TRUE(loaded_);
    EXPECT_EQ(loadedName_, "NOAA 9");
}

// Only an accepted set replaces the loaded satellite: a search with no further match,
// Esc in the name field and Esc at "< Accept? >" all keep it loaded and named.
TEST_F(MainMenuTest, AbandonedOrFailedSearchesKeepTheLoadedSatellite) {
    struct Case {
        const char* keys;
        size_t searches;
        const char* box;  // a text the case must have shown at row 14, column 41
        bool notFound;    // the "Unable to locate" box came up
    } cases[] = {
        {"f<Enter>l<Enter>ZARYA<Ctrl+End><Enter>x", 1, nullptr, true},
        {"f<Enter>l<Enter>NOAA<Ctrl+End><Esc>", 0, nullptr, false},
        {"f<Enter>l<Enter>NOAA<Ctrl+End><Enter>n<Enter><Esc>", 2, "NOAA 9", false},
        {"f<Enter>l<Enter>NOAA<Ctrl+End><Enter><Esc>", 1, "NOAA 10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case starts with MIR loaded and named. Any accepted set would show up as a changed
        // loadedName_.
        loaded_ = true;
        loadedName_ = "MIR";
        searches_.clear();
        closes_ = 0;
        frontend_->frames.clear();
        state_.acceptChoice = 2;
        run(c.keys + std::string(kQuit));
        EXPECT_EQ(searches_.size(), c.searches);
        if (c.box) {
            EXPECT_TRUE(shown(14, 41, c.box));
        }
        EXPECT_TRUE(loaded_);
        EXPECT_EQ(loadedName_, "MIR");
        EXPECT_EQ(state_.satelliteNameField, "MIR         ");
        EXPECT_EQ(now(20, 34, 12), "MIR         ");
        // The file is closed once whenever a search ran, and not at all when Esc came before any
        // search.
        EXPECT_EQ(closes_, c.searches == 0 ? 0 : 1);
        EXPECT_EQ(shown(20, 30, "Unable to locate Satellite in this file."), c.notFound);
    }
}

// The status box names the loaded satellite, and none once nothing is loaded (after a
// re-entry, or when the defaults file named a set its file does not hold).
TEST_F(MainMenuTest, StatusBoxNamesNoSatelliteWhenNoneIsLoaded) {
    // With nothing loaded from the start, the status box stays blank throughout.
    loaded_ = false;
    run(kQuit);
    EXPECT_EQ(now(20, 34, 12), "            ");
    EXPECT_FALSE(shown(20, 34, "MIR"));

    loaded_ = true;
    // A fresh MenuState with a set loaded shows MIR in the status box. The run then unloads it by
    // ending in a re-entry, and the box must be blank afterwards.
    state_ = MenuState{};
    // Tabular Output passes runAvailable, so r reaches the replaced runSimulation.
    settings_.run.mode = RunMode::TabularOutput;
    settings_.run.timeMode = TimeMode::DeltaTime;
    hooks_.runSimulation = [this](Settings&, RunProgress*) {
        loaded_ = false;  // the run ended in a re-entry
        return RunStatus::Reentry;
    };
    frontend_->frames.clear();
    run("r<Enter>" + std::string(kQuit));
    EXPECT_TRUE(shown(20, 34, "MIR"));
    EXPECT_EQ(now(20, 34, 12), "            ");
}

TEST_F(MainMenuTest, ChangeSatelliteFileMissingDirectoryAndFound) {
    const std::string missing = (dir_ / "nofile.txt").string();
    ASSERT_LE(missing.size(), 200u);
    fs::create_directories(dir_ / "SUBDIR");
    writeFile("ELEMENTS.TXT", "MIR\n");
    // Names typed in the file dialogs are looked up in this directory.
    state_.directory = dir_;
    run("f<Enter>c<Enter>nofile.txt<Ctrl+End><Enter>"  // not there
        "x"                                         // any key: edit again
        "<Home>subdir<Ctrl+End><Enter>"             // a directory
        "<Esc>" +                                   // Esc leaves, the name is kept
        std::string(kQuit));
    EXPECT_TRUE(shown(15, 40, "Unable to locate Satellite data file."));
    // The name is stored upper-cased even though it names a directory, and Esc keeps it.
    EXPECT_STREQ(settings_.satelliteFileName, "SUBDIR");
    frontend_->frames.clear();
    run("f<Enter>c<Enter><Home>elements.txt<Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(22, 45, "Satellite data file was found."));
    EXPECT_FALSE(shown(15, 40, "Unable to locate Satellite data file."));
    // Stored upper-cased because the file on disk has that name.
    EXPECT_STREQ(settings_.satelliteFileName, "ELEMENTS.TXT");
    EXPECT_EQ(now(20, 54, 12), "ELEMENTS.TXT");
    // The settings keep the name as typed; the search opens it in the menu's directory.
    run("f<Enter>l<Enter>mir<Ctrl+End><Enter>y<Enter>" + std::string(kQuit));
    ASSERT_FALSE(searches_.empty());
    // The settings hold only the bare name; the search is given the menu's directory joined to it.
    EXPECT_EQ(searches_.front(), (dir_ / "ELEMENTS.TXT").string() + "|MIR|Y");
}

// A name opens the file of that name in upper case, else as typed, else the only file whose
// name differs from it in case alone.
TEST_F(MainMenuTest, FileNamesWithDashesAndInAnyCase) {
    // Twin.tle and twin.TLE differ in case alone, so on a case-sensitive file system TWIN.TLE
    // matches two files.
    writeFile("mixed.tle", "x\n");
    writeFile("cat-2206.tle", "x\n");
    writeFile("Twin.tle", "x\n");
    writeFile("twin.TLE", "x\n");
    const struct {
        const char* typed;
        const char* stored;
        bool found;
    } cases[] = {
        {"mixed.tle", "mixed.tle", true},
        {"CAT-2206.TLE", "cat-2206.tle", true},
        {"Cat-2206.Tle", "cat-2206.tle", true},
        {"TWIN.TLE", "TWIN.TLE", false},  // two files match: neither is taken
    };
    state_.directory = dir_;
    for (const auto& c : cases) {
        frontend_->frames.clear();
        // A found file brings up a box that x closes; a file that is not found is left with Esc.
        run(std::string("f<Enter>c<Enter><Home><Ctrl+End>") + c.typed + "<Enter>" + (c.found ? "x" : "<Esc>") + kQuit);
        EXPECT_STREQ(settings_.satelliteFileName, c.stored) << c.typed;
        EXPECT_EQ(shown(22, 45, "Satellite data file was found."), c.found) << c.typed;
    }
}

TEST_F(MainMenuTest, DeltaTimeModeIn2026) {
    run("t"            // Time
        "<Down>"       // confirms it from the bar
        "d<Enter>"     // Delta Time Mode
        "061526<Enter>"
        "120000<Enter>"
        "00010000<Enter>"
        "2<Enter>" +
        std::string(kQuit));
    EXPECT_EQ(settings_.run.timeMode, TimeMode::DeltaTime);
    // The six digits 061526 fill the mm/dd/yy field as 06/15/26.
    EXPECT_STREQ(settings_.startDate, "06/15/26");
    EXPECT_STREQ(settings_.startTime, "12:00:00");
    EXPECT_STREQ(settings_.simulationLength, "00:01:00:00");
    // The step is stored right-aligned with five decimals, so 2 becomes "  2.00000".
    EXPECT_STREQ(settings_.timeStepMinutes, "  2.00000");
    ASSERT_EQ(spans_.size(), 1u);
    // The hook gets the date as numbers, with the year kept at two digits.
    EXPECT_EQ(spans_[0].month, 6);
    EXPECT_EQ(spans_[0].day, 15);
    EXPECT_EQ(spans_[0].year, 26);
    EXPECT_EQ(spans_[0].startTime, "12:00:00");
    EXPECT_EQ(spans_[0].length, "00:01:00:00");
    EXPECT_DOUBLE_EQ(spans_[0].step, 2.0);
    EXPECT_TRUE(shownUtf8(13, 30, "< Starting Date (UTC) >"));
    EXPECT_TRUE(shown(14, 30, "Format:    [mm/dd/yy]  "));
    EXPECT_TRUE(shown(15, 42, "06/15/26"));
    EXPECT_EQ(now(22, 34, 5), "Delta");
}

TEST_F(MainMenuTest, StartDateFilledFromTheClockAndChecked) {
    clock_ = Clock([] { return int64_t{1781568000} * 1000000; });  // 2026-06-16 UTC
    // 2026 is not a leap year, so February 29 of 2026 is refused. x returns to the field, 022924
    // is accepted, and the three Enters keep the time, length and step.
    run("t<Enter>d<Enter>"
        "022926<Enter>"  // February 29 of 2026: refused
        "x"              // back to the field
        "022924<Enter>"  // 2024 is a leap year
        "<Enter><Enter><Enter>" +
        std::string(kQuit));
    // Only the prefix 06/1 is checked, so the check does not depend on which exact day is shown.
    EXPECT_TRUE(shown(15, 42, "06/1"));  // the clock's date first
    EXPECT_TRUE(shown(21, 38, "Invalid date was entered, change date."));
    ASSERT_EQ(spans_.size(), 1u);
    EXPECT_EQ(spans_[0].year, 24);
    EXPECT_EQ(spans_[0].month, 2);
    EXPECT_EQ(spans_[0].day, 29);
}

TEST_F(MainMenuTest, InvalidDateEscAbandonsAndSpanErrors) {
    // 02/30 is never a date. Esc on the error abandons the chain before any span call, yet Delta
    // Time mode stays chosen.
    run("t<Enter>d<Enter>023026<Enter><Esc>" + std::string(kQuit));
    EXPECT_TRUE(spans_.empty());
    EXPECT_EQ(settings_.run.timeMode, TimeMode::DeltaTime);

    // Calls 1 and 2 report a start not before the stop, and call 3 reports no satellite.
    spanResults_ = {DeltaSpan::StartNotBeforeStop, DeltaSpan::StartNotBeforeStop, DeltaSpan::NoSatellite};
    frontend_->frames.clear();
    // Four Enters reach span call 1, and x goes back to the date. Four more Enters reach call 2,
    // and Esc then ends the chain, so exactly two calls are made.
    run("t<Enter>d<Enter>010126<Enter><Enter><Enter><Enter>"
        "x"                          // after the start-after-stop error: again from the date
        "<Enter><Enter><Enter><Enter>"
        "<Esc>" +                    // Esc on the error ends the chain
        std::string(kQuit));
    EXPECT_EQ(spans_.size(), 2u);
    EXPECT_TRUE(shown(14, 30, "The STARTING date is AFTER the STOPPING date."));

    frontend_->frames.clear();
    // The third call returns NoSatellite, which brings up the no-satellite box.
    run("t<Enter>d<Enter><Enter><Enter><Enter><Enter>x" + std::string(kQuit));
    EXPECT_EQ(spans_.size(), 3u);
    EXPECT_TRUE(shown(14, 14, "         No satellite data is currently loaded,"));
}

TEST_F(MainMenuTest, TimeStepLimits) {
    // 0 is raised to the 0.00010 minimum; 250000 is cut to 100000.00000, which fills the field
    // without leading blanks; 0.5 is kept.
    const std::pair<const char*, const char*> cases[] = {{"0", "  0.00010"}, {"250000", "100000.00000"},
                                                         {"0.5", "  0.50000"}};
    for (const auto& [typed, stored] : cases) {
        run(std::string("t<Enter>d<Enter><Enter><Enter><Enter><Ctrl+End>") + typed + "<Enter>" + kQuit);
        EXPECT_STREQ(settings_.timeStepMinutes, stored) << typed;
    }
}

// Times off the clock and numbers that do not read whole get an error box; any key goes back
// to the field, Esc gives up the dialog chain.
TEST_F(MainMenuTest, TimesOffTheClockAndBrokenNumbersAreRefused) {
    run("t<Enter>d<Enter>061526<Enter>"
        "996000<Enter>x"        // start time 99:60:00: refused, back to the field
        "120000<Enter>"
        "00240000<Enter>x"      // a length of 24 hours written as hours: refused
        "00010000<Enter>"
        "<Ctrl+End>1.2.3<Enter>x"  // no number
        "<Ctrl+End>5<Enter>" +
        std::string(kQuit));
    EXPECT_TRUE(shown(21, 38, "Invalid time was entered, change time."));
    EXPECT_TRUE(shown(21, 38, "Invalid length was entered, change length."));
    EXPECT_TRUE(shown(21, 38, "Invalid number was entered, change number."));
    // Refused entries go back to their field rather than on, so only the final, valid chain
    // reaches setDeltaSpan.
    ASSERT_EQ(spans_.size(), 1u);
    EXPECT_EQ(spans_[0].startTime, "12:00:00");
    EXPECT_EQ(spans_[0].length, "00:01:00:00");
    EXPECT_DOUBLE_EQ(spans_[0].step, 5.0);

    // 23:59:60 has 60 seconds, 00006000 has 60 minutes, and "." alone is no number. Each is
    // refused, and Esc then gives up with no further span call.
    const char* abandoned[] = {"t<Enter>d<Enter><Enter>235960<Enter><Esc>",
                               "t<Enter>d<Enter><Enter><Enter>00006000<Enter><Esc>",
                               "t<Enter>d<Enter><Enter><Enter><Enter><Ctrl+End>.<Enter><Esc>"};
    for (const char* keys : abandoned) {
        run(keys + std::string(kQuit));
        EXPECT_EQ(spans_.size(), 1u) << keys;
    }
    // What was given up is not kept.
    EXPECT_STREQ(settings_.startTime, "12:00:00");
    EXPECT_STREQ(settings_.simulationLength, "00:01:00:00");
    EXPECT_STREQ(settings_.timeStepMinutes, "  5.00000");

    // The frequency: a broken number given up keeps the old one; the station's hours retried.
    run("v<Enter><Enter>a<Enter><Ctrl+End>12-3.4.5<Enter><Esc>" + std::string(kQuit));
    EXPECT_DOUBLE_EQ(settings_.frequencyHz, 145000000.0);
    // An altitude of 12-3 and an offset of 5.5 are each refused, and x returns to the field. The
    // offset must be whole.
    run("f<Enter>n<Enter>ville<Ctrl+End><Enter>y<Enter>"
        "<Ctrl+End>12-3<Enter>x<Ctrl+End>300<Enter>"
        "<Ctrl+End>5.5<Enter>x<Ctrl+End>3<Enter>" +
        std::string(kQuit));
    EXPECT_DOUBLE_EQ(settings_.stationAltitude, 300.0);
    EXPECT_EQ(settings_.utcOffsetHours, 3);

    // The system time as well.
    frontend_->frames.clear();
    // Hour 24 is refused; x returns to the field, and 06:30:00 sets the clock.
    run("s<Enter>s<Enter>245900<Enter>x063000<Enter>" + std::string(kQuit));
    EXPECT_TRUE(shown(21, 38, "Invalid time was entered, change time."));
    EXPECT_EQ(clock_.localNow(settings_.utcOffsetHours).hour, 6);
}

TEST_F(MainMenuTest, TwilightWarningUnlessRecommended) {
    // Down moves from the recommended -12 degrees to -13, which brings up the warning that x
    // dismisses.
    run("v<Enter><Enter>o<Enter>"   // Visible Passes, Optical
        "<Down><Enter>"             // -13 degrees
        "x" +                       // the warning
        std::string(kQuit));
    EXPECT_EQ(settings_.visibility, Visibility::Optical);
    EXPECT_EQ(settings_.twilightIndex, 10);
    EXPECT_DOUBLE_EQ(settings_.twilightAngle, -13.0);
    EXPECT_TRUE(shown(21, 36, cp437("The Recommended Twilight Setting is -12°")));
    EXPECT_EQ(now(17, 63, 4), cp437("-13°"));
    EXPECT_EQ(now(22, 58, 7), "Optical");

    frontend_->frames.clear();
    run("v<Enter><Enter>o<Enter><Up><Enter>" + std::string(kQuit));  // back to -12: no warning
    EXPECT_FALSE(shown(21, 36, cp437("The Recommended Twilight Setting is -12°")));
    EXPECT_DOUBLE_EQ(settings_.twilightAngle, -12.0);

    frontend_->frames.clear();
    // Esc warns as well, since it leaves the setting at -13 from the previous run.
    run("v<Enter><Enter>o<Enter><Esc>x" + std::string(kQuit));  // Esc still warns
    EXPECT_TRUE(shown(21, 36, cp437("The Recommended Twilight Setting is -12°")));
}

TEST_F(MainMenuTest, AmateurRadioFrequency) {
    run("v<Enter><Enter>a<Enter><Ctrl+End>435000000<Enter>" + std::string(kQuit));
    EXPECT_EQ(settings_.visibility, Visibility::AmateurRadio);
    EXPECT_DOUBLE_EQ(settings_.frequencyHz, 435000000.0);
    // The field first showed the old frequency right-aligned in 11 characters.
    EXPECT_TRUE(shown(14, 33, "  145000000"));
    run("v<Enter><Enter>a<Enter><Ctrl+End>-5<Enter>" + std::string(kQuit));
    // A negative frequency is stored as 0.
    EXPECT_DOUBLE_EQ(settings_.frequencyHz, 0.0);
}

TEST_F(MainMenuTest, OutputModesAndMultiSatellites) {
    loaded_ = true;
    run("o<Enter><Enter>t<Enter>"  // Single, Tabular Output
        "l<Enter>f<Enter>" +       // Latitude & Longitude, File
        std::string(kQuit));
    EXPECT_EQ(settings_.run.mode, RunMode::TabularOutput);
    EXPECT_EQ(settings_.run.tableCoordinates, TableCoordinates::LatitudeLongitude);
    EXPECT_EQ(settings_.run.tableDestination, OutputDestination::File);
    EXPECT_EQ(now(21, 34, 21), "Tabular Output File  ");

    frontend_->frames.clear();
    // Choosing Multi unloads the single satellite, sets the run mode to None and blanks the status
    // box. The list box then shows the stored multi-track names.
    run("o<Enter>m<Enter>d<Enter>x" + std::string(kQuit));  // Multi, Display Names
    EXPECT_TRUE(shown(15, 40, "MIR"));
    EXPECT_TRUE(shown(20, 40, "NOAA 9"));
    EXPECT_EQ(settings_.run.multiTrack, MultiTrackDisplay::NamesShown);
    EXPECT_EQ(settings_.run.mode, RunMode::None);
    EXPECT_FALSE(loaded_);
    EXPECT_EQ(now(21, 58, 8), ": Multi ");
    EXPECT_EQ(now(20, 34, 12), "            ");

    // Esc in the multi-track dialog turns the display Off.
    run("o<Enter>m<Enter><Esc>" + std::string(kQuit));
    EXPECT_EQ(settings_.run.multiTrack, MultiTrackDisplay::Off);
}

// Only a changed list is a change to save at quit: paging through the names is not one.
TEST_F(MainMenuTest, TheMultiTrackListPagedThroughIsNotEdited) {
    // Seven Enters move through the six stored names and out without changing one, so the edited
    // flag stays false.
    run("o<Enter>m<Enter>e<Enter><Enter><Enter><Enter><Enter><Enter><Enter>" + std::string(kQuit));
    EXPECT_EQ(settings_.multiTrackCount, 6);
    EXPECT_FALSE(settings_.multiTrackEdited);
}

TEST_F(MainMenuTest, TheMultiTrackListIsEditedInItsBox) {
    // MIR kept, NOAA 10 becomes ISS, Up goes back to it, HST typed over, the rest blanked.
    run("o<Enter>m<Enter>e<Enter>"
        "<Enter>iss<Ctrl+End><Enter><Up><Enter>hst<Enter><Ctrl+End><Enter><Ctrl+End><Down><Ctrl+End><Enter>" +
        std::string(kQuit));
    EXPECT_TRUE(shown(16, 40, "iss         "));  // upper-cased when the box closes
    // Trailing blank names are dropped from the count, which leaves three.
    EXPECT_EQ(settings_.multiTrackCount, 3);
    EXPECT_STREQ(settings_.multiTrackNames[0], "MIR");
    EXPECT_STREQ(settings_.multiTrackNames[1], "ISS");
    EXPECT_STREQ(settings_.multiTrackNames[2], "HST");
    EXPECT_EQ(settings_.run.multiTrack, MultiTrackDisplay::NamesShown);
    EXPECT_TRUE(settings_.multiTrackEdited);

    // Esc keeps what was typed before it; a blank name in the middle stays in the count.
    run("o<Enter>m<Enter>e<Enter><Ctrl+End><Enter><Enter><Enter>gps<Esc>" + std::string(kQuit));
    // The count runs to the last non-blank name: the first is blanked and GPS is fourth, which
    // gives 4.
    EXPECT_EQ(settings_.multiTrackCount, 4);
    EXPECT_STREQ(settings_.multiTrackNames[0], "");
    EXPECT_STREQ(settings_.multiTrackNames[3], "GPS");
}

TEST_F(MainMenuTest, AnalyticalSelectionAndHamWarning) {
    loaded_ = true;
    run("o<Enter><Enter>a<Enter>u<Enter><Esc>" + std::string(kQuit));
    EXPECT_EQ(settings_.run.mode, RunMode::AnalyticalSolution);
    EXPECT_EQ(settings_.run.satelliteSelection, SatelliteSelection::UserDefined);
    EXPECT_EQ(settings_.run.passDestination, OutputDestination::Screen);  // Esc in "< Analytical Output >" gives Screen
    // Picking Analytical Solution unloads the satellite, just as Multi does.
    EXPECT_FALSE(loaded_);
    EXPECT_EQ(now(21, 58, 9), "User Def.");

    settings_.visibility = Visibility::AmateurRadio;
    frontend_->frames.clear();
    // With Amateur Radio visibility, Tabular Output in RA/Dec brings up a box saying no HAM
    // parameters will be shown.
    run("o<Enter><Enter>t<Enter>r<Enter>x<Enter>" + std::string(kQuit));
    EXPECT_TRUE(shown(16, 14, "No special HAM output parameters will be displayed"));
    EXPECT_EQ(settings_.run.tableCoordinates, TableCoordinates::RaDec);
}

TEST_F(MainMenuTest, GroundTrackAndStarDialogs) {
    run("o<Enter><Enter>g<Enter>"
        "n<Enter>"        // no terminator
        "<Enter>"         // sensor yes
        "<End><Enter>"    // 50 degrees
        "<Down><Enter>" + // refresh after one revolution
        std::string(kQuit));
    EXPECT_FALSE(settings_.run.map.showSunTerminator);
    EXPECT_EQ(settings_.run.map.minSensorElevationDeg, 50);
    EXPECT_EQ(settings_.run.map.refreshRevolutions, 1);
    // West, no star names, and Home picks the first refresh choice, 5 minutes.
    run("o<Enter><Enter>s<Enter>w<Enter>n<Enter><Home><Enter>" + std::string(kQuit));
    EXPECT_EQ(settings_.run.mode, RunMode::StarBackground);
    EXPECT_EQ(settings_.run.sky.lookDirection, LookDirection::West);
    EXPECT_FALSE(settings_.run.sky.showStarNames);
    EXPECT_EQ(settings_.run.sky.refreshMinutes, 5);
    EXPECT_EQ(now(21, 58, 9), ": West   ");
}

TEST_F(MainMenuTest, RunRefusalsAndProgressBox) {
    settings_.run.mode = RunMode::AnalyticalSolution;  // Analytical Solution in Real Time Mode
    loaded_ = true;
    // Analytical Solution is refused outside Real Time Mode, and the refusal unloads the satellite
    // as well.
    run("r<Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(15, 22, "To use this mode you MUST be in"));
    EXPECT_TRUE(runs_.empty());
    EXPECT_FALSE(loaded_);

    settings_.run.mode = RunMode::GroundTracks;  // not available here
    frontend_->frames.clear();
    // Ground Tracks fails runAvailable, and the box names the mode.
    run("r<Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(16, 22, "  Ground Tracks"));
    EXPECT_TRUE(runs_.empty());

    settings_.run.mode = RunMode::TabularOutput;
    settings_.run.tableDestination = OutputDestination::File;
    settings_.run.settingsChanged = true;
    // The progress box is on screen when runSimulation is called, and a finished run clears
    // settingsChanged.
    run("r<Enter>" + std::string(kQuit));
    ASSERT_EQ(runs_.size(), 1u);
    EXPECT_EQ(runScreen_.textAt(12, 30, 20), cp437("┤ Tabulated Output ├"));
    EXPECT_EQ(runScreen_.textAt(13, 17, 7), "  File:");
    EXPECT_FALSE(settings_.run.settingsChanged);

    runStatus_ = RunStatus::NoSatellite;  // no satellite: the warning comes after the progress box closes
    frontend_->frames.clear();
    run("r<Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(12, 14, "         No satellite data is currently loaded,"));

    runStatus_ = RunStatus::DiskFull;
    frontend_->frames.clear();
    run("r<Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(22, 32, "Not enough free disk space."));

    runStatus_ = RunStatus::BadInputFile;
    frontend_->frames.clear();
    run("r<Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(21, 32, " The input file format is NOT compatible with"));

    // UnknownMode brings up the same not-available box as a mode refused before the run.
    runStatus_ = RunStatus::UnknownMode;  // a mode the run does not offer after all
    frontend_->frames.clear();
    run("r<Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(16, 22, "  Tabular Output"));
}

TEST_F(MainMenuTest, SystemDateTimePrinterColourLandAndShell) {
    // 010227 is read as mm/dd/yy and sets the clock to January 2, 2027.
    run("s<Enter><Enter>010227<Enter>" + std::string(kQuit));  // Set System Date
    EXPECT_EQ(clock_.localNow(settings_.utcOffsetHours).year, 2027);
    EXPECT_EQ(clock_.localNow(settings_.utcOffsetHours).month, 1);
    EXPECT_EQ(clock_.localNow(settings_.utcOffsetHours).day, 2);
    run("s<Enter>s<Enter>235900<Enter>" + std::string(kQuit));  // Set System Time: the next S
    EXPECT_EQ(clock_.localNow(settings_.utcOffsetHours).hour, 23);
    EXPECT_EQ(state_.systemTime, "23:59:00");
    // End selects the last printer type, which the printerSetup hook receives as well.
    run("s<Enter>p<Enter><End><Enter>" + std::string(kQuit));
    EXPECT_EQ(settings_.printerType, PrinterType::HpLaser300Dpi);
    EXPECT_EQ(printer_, PrinterType::HpLaser300Dpi);
    run("s<Enter>s<Enter><Home><Enter>" + std::string(kQuit));  // from Printer Type the next S: Satellite Color; Green
    EXPECT_EQ(settings_.satelliteColorIndex, 1);
    EXPECT_EQ(settings_.satelliteColor, 2);
    // Answering n to the land setting turns off land filling on the map.
    run("s<Enter>l<Enter>n<Enter>" + std::string(kQuit));
    EXPECT_FALSE(settings_.run.map.fillLand);
    run("s<Enter><End><Up><Enter>" + std::string(kQuit));  // Shell To DOS
    EXPECT_EQ(shells_, 1);
}

TEST_F(MainMenuTest, ViewTextFileAndItsErrors) {
    state_.directory = dir_;
    writeFile("NOTES.TXT", "first line of the notes\n");
    fs::create_directories(dir_ / "FOLDER");
    run("f<Enter>v<Enter><Home>notes.txt<Ctrl+End><Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(1, 2, "first line of the notes"));
    frontend_->frames.clear();
    // A directory is not a viewable file and gives the same not-found box as a missing name.
    run("f<Enter>v<Enter><Home>folder<Ctrl+End><Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(23, 48, " The view file was NOT found."));
    frontend_->frames.clear();
    run("f<Enter>v<Enter><Home>absent<Ctrl+End><Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(23, 48, " The view file was NOT found."));
}

TEST_F(MainMenuTest, InformationBox) {
    run("f<Enter>i<Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(14, 22, "Satellite Tracking Program"));
}

TEST_F(MainMenuTest, StationSearchAcceptAndManualEntry) {
    // "ville" matches HUNTSVILLE,AL. The altitude is then passed to the stationGeometry hook along
    // with the latitude.
    run("f<Enter>n<Enter>ville<Ctrl+End><Enter>"  // New Tracking Station, "ville"
        "y<Enter>"                              // HUNTSVILLE,AL: Yes
        "<Ctrl+End>300<Enter>"                  // altitude
        "<Ctrl+End>-6<Enter>" +                 // hours from UTC
        std::string(kQuit));
    EXPECT_TRUE(shown(14, 43, "HUNTSVILLE,AL"));
    EXPECT_TRUE(shown(19, 37, " 228.6 "));
    EXPECT_STREQ(settings_.stationName, "HUNTSVILLE,AL");
    EXPECT_DOUBLE_EQ(settings_.stationAltitude, 300.0);
    EXPECT_EQ(settings_.utcOffsetHours, -6);
    EXPECT_EQ(now(17, 31, 13), "HUNTSVILLE,AL");
    // The screen shows west as negative: the stored 273.4033 degrees east minus 360 gives
    // -86.5967.
    EXPECT_EQ(now(18, 62, 8), "-86.5967");
    ASSERT_FALSE(geometry_.empty());
    EXPECT_DOUBLE_EQ(geometry_.back().second, 300.0);
}

TEST_F(MainMenuTest, StationSearchRefusedEveryMatch) {
    // LE matches ALERT,CA and then POLE STATION; refusing both ends the search in the not-found
    // box.
    run("f<Enter>n<Enter><Ctrl+End>LE<Enter>"
        "n<Enter>"  // ALERT,CA
        "n<Enter>"  // POLE STATION
        "x" +       // the not-found box
        std::string(kQuit));
    EXPECT_TRUE(shown(14, 43, "ALERT,CA"));
    EXPECT_FALSE(shown(14, 43, "HUNTSVILLE,AL"));
    EXPECT_TRUE(shown(20, 20, "Unable to locate the Tracking Station. Try again with a"));
    // The geometry hook is still called, with the old latitude.
    EXPECT_STREQ(settings_.stationName, "Huntsville,AL");  // a failed search keeps the station
    EXPECT_DOUBLE_EQ(settings_.stationLatitude, 34.7317);
    EXPECT_DOUBLE_EQ(settings_.stationLongitudeEast, 273.4033);
    EXPECT_EQ(now(17, 31, 13), "Huntsville,AL");
    EXPECT_EQ(state_.acceptChoice, 1);
    ASSERT_FALSE(geometry_.empty());
    EXPECT_DOUBLE_EQ(geometry_.back().first, 34.7317);
}

TEST_F(MainMenuTest, StationSearchEscapedKeepsTheStation) {
    // Esc in the name runs no search; Esc at the first match never reaches the altitude field.
    run("f<Enter>n<Enter><Ctrl+End>LE<Esc>" +                  // Esc in the name: no search
        std::string("f<Enter>n<Enter><Ctrl+End>LE<Enter><Esc>") +  // Esc at the first match
        std::string(kQuit));
    EXPECT_TRUE(shown(14, 43, "ALERT,CA"));
    EXPECT_FALSE(shown(20, 20, "Unable to locate the Tracking Station. Try again with a"));
    EXPECT_FALSE(shown(19, 22, "Altitude (m)  [       ]"));
    EXPECT_STREQ(settings_.stationName, "Huntsville,AL");
    EXPECT_DOUBLE_EQ(settings_.stationLatitude, 34.7317);
    EXPECT_EQ(now(17, 31, 13), "Huntsville,AL");
}

TEST_F(MainMenuTest, StationUtcLimitAndMissingDatabase) {
    // Enter keeps the altitude, and an offset of 30 hours ends up as 0.
    run("f<Enter>n<Enter>ville<Ctrl+End><Enter>y<Enter><Enter><Ctrl+End>30<Enter>" + std::string(kQuit));
    EXPECT_EQ(settings_.utcOffsetHours, 0);
    state_.stationSearch.fileName = (dir_ / "NONE.CTY").string();
    frontend_->frames.clear();
    // With the station file missing, Enter goes straight to the missing-file box.
    run("f<Enter>n<Enter><Enter>x" + std::string(kQuit));
    EXPECT_TRUE(shown(20, 34, "Unable to locate QUELVOR.CTY data file."));
}

TEST_F(MainMenuTest, EndOfInputLeavesTheMenu) {
    std::string error;
    // A single Enter and then the end of input: the menu must return on its own without ever
    // reaching the quit.
    ASSERT_TRUE(frontend_->addScript("<Enter>", error));
    mainMenu(ui_, settings_, state_, hooks_, clock_);
    EXPECT_TRUE(ui_.keys.ended);
    EXPECT_EQ(state_.quitRequested, 0);
}

}  // namespace
}  // namespace quelvor
