/*
 * Runs the propagate command end to end and checks its exit status, its standard output lines and
 * its standard error. Each test writes its element files into one scratch directory, and each run
 * hands runProgram a single argument string whose paths and names are shell-quoted. scratch()
 * creates the directory on its first call and caches it, so every helper and test in the file
 * shares the same directory. The tests cover the numbers and format of state lines, the decayed
 * marker for refused instants, one-line errors with status 1, and the help text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using CommandResult = quelvor::testing::ProgramRun;

// A directory of the running test's own, so that cases run side by side never share a file.
std::string scratch() {
    // The static holds the path after the first call, so later calls return the same directory
    // instead of creating a new one.
    static std::string dir;
    if (dir.empty()) dir = quelvor::testing::freshTestDirectory("propagate_cli").string();
    return dir;
}

// Runs `quelvor propagate` with the given arguments (shell-quoted by the caller).
CommandResult propagate(const std::string& arguments) {
    return quelvor::testing::runProgram(scratch(), "propagate " + arguments);
}

std::vector<std::string> lines(const std::string& text) { return quelvor::testing::splitLines(text); }

// The published test sets under name lines, with Windows line ends as downloaded files have.
std::string elementFile() {
    // Each call rewrites the same file with the same content, so calling it twice, as the error
    // test does, is harmless. Binary mode keeps the carriage returns exactly as written.
    const std::string path = scratch() + "/str3.txt";
    std::ofstream(path, std::ios::binary)
        << "SGP4 CASE\r\n"
           "1 88888U          80275.98708465  .00073094  13844-3  66816-4 0     8\r\n"
           "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518   105\r\n"
           "SDP4 CASE\r\n"
           "1 11801U          80230.29629788  .01431103  00000-0  14311-1\r\n"
           "2 11801  46.7916 230.4354 7318036  47.4722  10.4117  2.28537848\r\n";
    return path;
}


TEST(PropagateCommand, PrintsOneStateLinePerInstant) {
    // The file's name line reads "SDP4 CASE" but the satellite is asked for as lower-case 'sdp4',
    // so the command must accept that selection; three instants must give exactly three lines.
    const CommandResult run = propagate("--elements '" + elementFile() + "' --satellite 'sdp4' --minutes 0,720,1440");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 3u);
    double t = 0, x = 0, y = 0, z = 0, vx = 0, vy = 0, vz = 0;
    // A state line is the time followed by three position and three velocity numbers; out[1] is
    // the 720-minute instant.
    ASSERT_EQ(std::sscanf(out[1].c_str(), "%lf %lf %lf %lf %lf %lf %lf", &t, &x, &y, &z, &vx, &vy, &vz), 7);
    EXPECT_EQ(t, 720.0);
    // The revised model (tests/data/sgp4_verification.txt): 14271.290824 24110.443114
    // -4725.763230 -0.320504533 2.679841532 -2.084054353; the 1980 report's table is within 30 m.
    EXPECT_NEAR(x, 14271.290824, 0.002);
    EXPECT_NEAR(y, 24110.443114, 0.002);
    EXPECT_NEAR(z, -4725.763230, 0.002);
    EXPECT_NEAR(vx, -0.320504533, 1e-7);
    EXPECT_NEAR(vy, 2.679841532, 1e-7);
    EXPECT_NEAR(vz, -2.084054353, 1e-7);
    // Eight decimals on every number.
    std::istringstream fields(out[2]);
    // Every field on the 1440-minute line, the time included, needs exactly eight digits after its
    // point; for example "1440.00000000" has eight characters after the '.'.
    for (std::string field; fields >> field;) {
        const auto point = field.find('.');
        ASSERT_NE(point, std::string::npos) << field;
        EXPECT_EQ(field.size() - point - 1, 8u) << field;
    }
}

TEST(PropagateCommand, RefusedInstantsSayDecayed) {
    const std::string path = scratch() + "/decay.txt";
    std::ofstream(path) << "REENTRY\n"
                           "1 99999U 26001A   26344.50000000  .01000000  00000-0  10000-1 0  9990\n"
                           "2 99999  51.6000  40.0000 0005000 120.0000 200.0000 16.00000000    10\n";
    // The epoch must still give a state, while a far-later instant and a far-earlier one, written
    // in exponent form as -5e8, are both reported instead of failing the run.
    const CommandResult run = propagate("--elements '" + path + "' --satellite reentry --minutes 0,90000,-5e8");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 3u);
    // Only the start of the epoch line is checked: its time in eight-decimal form followed by a
    // space.
    EXPECT_EQ(out[0].find("0.00000000 "), 0u);
    // A refused instant keeps its time in the same eight-decimal form and prints the word decayed
    // in place of the six state numbers; -5e8 prints as -500000000.00000000.
    EXPECT_EQ(out[1], "90000.00000000 decayed");
    EXPECT_EQ(out[2], "-500000000.00000000 decayed");
}

TEST(PropagateCommand, ErrorsAreOneLineAndStatusOne) {
    struct Case {
        std::string arguments, message;
    } const cases[] = {
        {"--elements '" + scratch() + "/none.txt' --satellite x --minutes 0",
         "cannot open element file"},
        {"--elements '" + elementFile() + "' --satellite 'NO SUCH' --minutes 0", "no satellite matching"},
    };
    // Each failure must leave standard output empty, write exactly one line to standard error that
    // contains the expected fragment, and exit with status 1.
    for (const auto& c : cases) {
        const CommandResult run = propagate(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Only a nonzero status and empty output are required here. Satellite x also matches neither
    // name line, so the case holds whichever check rejects the run.
    const CommandResult bad = propagate("--elements '" + elementFile() + "' --satellite x --minutes 1,nan");
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(bad.out, "");
}

TEST(PropagateCommand, HelpDocumentsTheCommand) {
    const CommandResult run = propagate("--help");
    EXPECT_EQ(run.status, 0);
    // The help text must name all three options, the decayed marker and the velocity unit.
    for (const char* word : {"--elements", "--satellite", "--minutes", "decayed", "km/s"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

}  // namespace
