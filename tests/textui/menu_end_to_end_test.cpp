// The program itself, run headless on key scripts, through the real main menu.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/runs/ground_tracks_png.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;
using testing::readWholeFile;

// The screens a headless run wrote: 25 rows of each, in the PC character set.
std::vector<std::vector<std::string>> parseScreens(const std::string& log) {
    std::vector<std::vector<std::string>> frames;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("=== frame", 0) != 0) {
            continue;
        }
        std::vector<std::string> rows;
        for (int r = 0; r < 25 && std::getline(in, line); ++r) {
            rows.push_back(utf8ToCp437Text(line));
        }
        frames.push_back(std::move(rows));
    }
    return frames;
}

class MenuEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::freshTestDirectory("quelvor-menu");
        const fs::path data = QUELVOR_TEST_DATA_DIR;
        fs::copy_file(data / "catalogue-1000.tle", dir_ / "CAT1000.TLE");
        fs::copy_file(data / "stations-sample.cty", dir_ / "QUELVOR.CTY");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }

    // Runs the program in the test's directory; the keys come from standard input.
    void run(const std::string& keys, const std::string& environment = "") {
        std::ofstream(dir_ / "keys.txt", std::ios::binary) << keys;
        const quelvor::testing::ProgramRun r =
            quelvor::testing::runProgram(dir_, "--headless --screens screens.txt", "keys.txt", environment);
        status_ = r.status;
        out_ = r.out;
        err_ = r.err;
        frames_ = parseScreens(readWholeFile(dir_ / "screens.txt"));
    }

    bool shown(int row, int column, const std::string& text) const {
        for (const auto& frame : frames_) {
            const std::string& r = frame[static_cast<size_t>(row - 1)];
            if (r.size() >= static_cast<size_t>(column - 1) + text.size() &&
                r.compare(static_cast<size_t>(column - 1), text.size(), text) == 0) {
                return true;
            }
        }
        return false;
    }
    bool shownUtf8(int row, int column, const char* text) const { return shown(row, column, utf8ToCp437Text(text)); }

    std::string lastRow(int row) const { return frames_.empty() ? "" : frames_.back()[static_cast<size_t>(row - 1)]; }

    fs::path dir_;
    int status_ = -1;
    std::string out_, err_;
    std::vector<std::vector<std::string>> frames_;
};

// The whole road of a new user: element file, satellite by a partial name, Delta Time
// Mode in 2026, Tabular Output to a file, Run, the file viewed, station search, the
// twilight warning, Quit with the save prompt.
TEST_F(MenuEndToEnd, TabularRunToFileAndBack) {
    run("f<Enter>c<Enter><Home>cat1000.tle<Enter>"  // Change Satellite File
        "x"                                         // "Satellite data file was found."
        "f<Enter>l<Enter>GOES 1<Ctrl+End><Enter>"   // Load Satellite Elements by a partial name
        "n<Enter>"                                  // GOES 1 (SMS-C): No
        "y<Enter>"                                  // GOES 10: Yes
        "t<Enter>d<Enter>"                          // Time: Delta Time Mode
        "061526<Enter>000000<Enter>00010000<Enter><Ctrl+End>10<Enter>"
        "v<Enter>a<Enter><Esc>"                     // Visibility: All Passes, mode kept
        "o<Enter>s<Enter>t<Enter>l<Enter>f<Enter>"  // Output: Single, Tabular, Lat & Long, File
        "r<Enter><idle 1000>"                       // Run; no key while it runs
        "x"                                         // " Simulation Over "
        "f<Enter>v<Enter><Home>sat.000<Ctrl+End><Enter>"  // View Text File
        "q"                                         // leave the viewer at the first prompt
        "f<Enter>n<Enter>VILLE<Ctrl+End><Enter>"    // New Tracking Station
        "y<Enter><Enter><Enter>"                    // accept, keep altitude and offset
        "f<Enter>n<Enter><Ctrl+End>LE<Enter>n<Enter>n<Enter>x"  // "LE": every match refused
        "v<Enter><Enter>o<Enter><Down><Enter>x"     // Optical, -13 degrees: the warning
        "q<Enter><Enter>"                           // Quit: Yes
        "y<Enter>");                                // save the changed defaults
    ASSERT_EQ(status_, 0) << err_;
    EXPECT_NE(out_.find(" Thank you for using QUELVOR."), std::string::npos);

    EXPECT_TRUE(shown(22, 45, "Satellite data file was found."));
    EXPECT_TRUE(shown(14, 41, "GOES 1 (SMS-"));
    EXPECT_TRUE(shown(14, 41, "GOES 10"));
    EXPECT_TRUE(shown(15, 42, "06/15/26"));
    EXPECT_TRUE(shownUtf8(12, 30, "┤ Tabulated Output ├"));
    EXPECT_TRUE(shown(13, 37, " Simulation Over "));

    // The numbered file, with the heading of this station and satellite.
    ASSERT_TRUE(fs::exists(dir_ / "SAT.000"));
    const std::string table = readWholeFile(dir_ / "SAT.000");
    EXPECT_NE(table.find("QUELVOR  Version 2.80"), std::string::npos);
    EXPECT_NE(table.find("Tracking Station:  Huntsville,AL"), std::string::npos);
    EXPECT_NE(table.find("Satellite: GOES 10"), std::string::npos);
    EXPECT_NE(table.find("1 24786U 97019A   22166.98796958"), std::string::npos);
    EXPECT_NE(table.find("Mon  15Jun26  00:10:00.0"), std::string::npos) << table.substr(0, 2000);
    // The viewer showed it from the window's first column.
    EXPECT_TRUE(shown(4, 32, "QUELVOR  Version 2.80"));
    EXPECT_TRUE(shown(25, 21, "Press any key to continue,  Q to QUIT"));

    // Station search: "VILLE" finds HUNTSVILLE,AL; "LE" passes it over.
    EXPECT_TRUE(shown(14, 43, "HUNTSVILLE,AL"));
    EXPECT_TRUE(shown(14, 43, "ALERT,CA"));
    EXPECT_TRUE(shown(20, 20, "Unable to locate the Tracking Station. Try again with a"));

    EXPECT_TRUE(shownUtf8(21, 36, "The Recommended Twilight Setting is -12°"));
    EXPECT_TRUE(shown(13, 59, " Quit ? "));
    EXPECT_TRUE(shown(18, 23, "Save The Current Data (Y/N) [N]"));
    EXPECT_TRUE(shown(24, 29, "NEW DEFAULT DATA SAVED"));

    // The saved defaults: the station accepted before the refused search, optical visibility.
    const std::string defaults = readWholeFile(dir_ / "QUELVOR.DEF");
    EXPECT_NE(defaults.find("HUNTSVILLE,AL"), std::string::npos) << defaults;
    EXPECT_EQ(defaults.find("POLE STATION"), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("CAT1000.TLE"), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("Visibility =  2"), std::string::npos) << defaults;
}

TEST_F(MenuEndToEnd, FileNamesThatCannotBeUsed) {
    fs::create_directories(dir_ / "FOLDER");
    std::string unreadable = "LOCKED.TLE";
    std::ofstream(dir_ / unreadable) << "x\n";
    ::chmod((dir_ / unreadable).c_str(), 0);
    if (::access((dir_ / unreadable).c_str(), R_OK) == 0) {
        unreadable = "/proc/1/mem";  // the super-user may open it but not read from its start
    }
    run("f<Enter>c<Enter><Home>nosuch.tle<Enter>"     // missing
        "x<Home>folder<Ctrl+End><Enter>"               // a directory
        "x<Home>" + unreadable + "<Ctrl+End><Enter>"   // unreadable
        "<Esc>"
        "f<Enter>v<Enter><Home>folder<Ctrl+End><Enter>x"   // the viewer on a directory
        "f<Enter>v<Enter><Home>nosuch.txt<Ctrl+End><Enter>x"
        "q<Enter><Enter>y<Enter>");
    ASSERT_EQ(status_, 0) << err_;
    int errors = 0;
    for (const auto& frame : frames_) {
        if (frame[14].find("Unable to locate Satellite data file.") != std::string::npos) {
            ++errors;
        }
    }
    EXPECT_GE(errors, 3);
    EXPECT_TRUE(shown(23, 48, " The view file was NOT found."));
    EXPECT_FALSE(shown(22, 45, "Satellite data file was found."));
}

// Star Background as a new user reaches it: the user star database read from the File
// menu, the look direction, names and refresh chosen in the Output menu, a Delta Time run
// whose last screen "P" keeps.
TEST_F(MenuEndToEnd, StarBackgroundWithTheUserStars) {
    run("f<Enter>c<Enter><Home>cat1000.tle<Enter>x"   // Change Satellite File
        "f<Enter>l<Enter>ISS<Ctrl+End><Enter>y<Enter>"  // Load Satellite Elements: ISS (ZARYA)
        "f<Enter>r<Enter><Enter>"                      // Read User Star Database: STARS.DAT
        "t<Enter>d<Enter>"                             // Time: Delta Time Mode
        "061522<Enter>000000<Enter>00010000<Enter><Ctrl+End>10<Enter>"
        "o<Enter>s<Enter>s<Enter>"                     // Output: Single, Star Background
        "s<Enter>y<Enter><Enter>"                      // South, names, refresh 15 minutes
        "r<Enter><idle 100000>p<Esc>"                  // Run; "P" at " Simulation Over ", then one key more
        "q<Enter><Enter>n<Enter>");
    ASSERT_EQ(status_, 0) << err_;
    EXPECT_TRUE(shown(21, 11, " Current Output Mode = Star Background         : South"));
    EXPECT_FALSE(shown(15, 22, "This is not available in this version:"));
    const testing::IndexedPicture sky = testing::readIndexedPng((dir_ / "MAP000.PNG").string());
    ASSERT_TRUE(sky.ok);
    EXPECT_EQ(sky.palette[0], (Rgb{0, 0, 0}));
    int white = 0;
    for (int y = 48; y < sky.height - 64; ++y)
        for (int x = 0; x < sky.width; ++x) white += sky.at(x, y) == 15;
    EXPECT_GT(white, 1000);  // the user stars are there too
}

TEST_F(MenuEndToEnd, EmptyUserListAndAGlobeWithoutASatellite) {
    run("q<Enter><Enter>");  // the first start writes QUELVOR.DEF
    ASSERT_EQ(status_, 0) << err_;
    const std::string defaults = readWholeFile(dir_ / "QUELVOR.DEF");
    const size_t header = defaults.find("User Defined Satellite Names");
    ASSERT_NE(header, std::string::npos);
    std::ofstream(dir_ / "QUELVOR.DEF", std::ios::binary) << defaults.substr(0, defaults.find('\n', header) + 1);

    run("o<Enter>s<Enter>b<Enter>u<Enter>f<Enter>"        // Batch Mode, User Defined Satellites, File
        "t<Enter>d<Enter><Enter><Enter><Enter><Enter>x"   // Delta Time Mode; nothing loaded: the warning
        "r<Enter><idle 1>x"                               // Run with no user names: message 23
        "o<Enter>s<Enter>o<Enter>"                         // Orthographic View: offered, but
        "r<Enter>x"                                        // nothing is loaded: the warning
        "q<Enter><Enter>");
    ASSERT_EQ(status_, 0) << err_;
    EXPECT_TRUE(shown(14, 14, "         No satellite data is currently loaded,"));
    EXPECT_TRUE(shown(23, 2, " No User Defined Satellites  "));
    EXPECT_TRUE(shown(24, 2, " Edit QUELVOR.DEF and Add    "));
    EXPECT_FALSE(shown(21, 32, " The input file format is NOT compatible with"));
    EXPECT_FALSE(shown(15, 22, "This is not available in this version:"));
    EXPECT_FALSE(shown(16, 22, "  Orthographic View"));
    EXPECT_FALSE(fs::exists(dir_ / "QUELVOR.000"));
}

TEST_F(MenuEndToEnd, ShellRunsTheNamedInterpreter) {
    const fs::path script = dir_ / "shell.sh";
    std::ofstream(script) << "#!/bin/sh\necho ran > shell-ran.txt\n";
    fs::permissions(script, fs::perms::owner_all);
    run("s<Enter><End><Up><Enter>q<Enter><Enter>y<Enter>", "COMSPEC='" + script.string() + "'");
    ASSERT_EQ(status_, 0) << err_;
    EXPECT_TRUE(fs::exists(dir_ / "shell-ran.txt"));
}

}  // namespace
}  // namespace quelvor
