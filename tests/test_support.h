// Small helpers that tests of several folders share.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace quelvor::testing {

// An empty directory of the running test's own: the process id and the test's name keep
// test programs run side by side (ctest -j) and the cases of one program apart.
inline std::filesystem::path freshTestDirectory(const std::string& prefix) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        (prefix + "_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A file's bytes as they stand; empty when it cannot be read.
inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A text's lines, without their line ends.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A text file's lines, without their line ends.
inline std::vector<std::string> readLines(const std::filesystem::path& path) {
    return splitLines(readWholeFile(path));
}

// What the built program did when run from a shell.
struct ProgramRun {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out, err;
};

// Runs the built program in `dir` as a user would from a shell there. `arguments` is shell text
// (the caller quotes what needs it); standard input comes from `input` (relative to dir);
// `environment` is put before the command (VAR=value ...).
inline ProgramRun runProgram(const std::filesystem::path& dir, const std::string& arguments,
                             const std::string& input = "/dev/null", const std::string& environment = "") {
    const std::string command = "cd '" + dir.string() + "' && " + environment + " '" + QUELVOR_BINARY + "' " +
                                arguments + " >.test_stdout 2>.test_stderr <" + input;
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readWholeFile(dir / ".test_stdout");
    run.err = readWholeFile(dir / ".test_stderr");
    std::filesystem::remove(dir / ".test_stdout");
    std::filesystem::remove(dir / ".test_stderr");
    return run;
}

}  // namespace quelvor::testing
