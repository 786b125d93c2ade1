// The built program in a pseudo-terminal: the test is the terminal. It answers (or not) the
// start-up question about pictures, starts the menu's Ground Tracks run or a shell, and reads
// back, through a terminal emulator, the screen the program leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/present_terminal.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;
constexpr int kColumns = 160, kRows = 50;

class ProgramInPty : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::freshTestDirectory("quelvor_pty");
        fs::copy_file(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle", dir_ / "NASA819.TXT");
        // The defaults file as the program writes it, naming the space station.
        std::ifstream in(std::string(QUELVOR_TEST_DATA_DIR) + "/defaults/created.DEF", std::ios::binary);
        std::string defaults((std::istreambuf_iterator<char>(in)), {});
        const std::string mir = std::string(" MIR") + std::string(9, '\0');
        const size_t at = defaults.find(mir);
        ASSERT_NE(at, std::string::npos);
        defaults.replace(at, mir.size(), std::string(" ISS") + std::string(9, '\0'));
        std::ofstream(dir_ / "QUELVOR.DEF", std::ios::binary) << defaults;
    }
    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
        fs::remove_all(dir_);
    }

    void start(const char* forced, const char* shell = nullptr) {
        winsize size{};
        size.ws_col = kColumns;
        size.ws_row = kRows;
        child_ = ::forkpty(&master_, nullptr, nullptr, &size);
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            if (::chdir(dir_.c_str()) != 0) ::_exit(126);
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            ::unsetenv("COLORTERM");
            if (shell) ::setenv("COMSPEC", shell, 1);
            if (forced) {
                ::setenv("QUELVOR_GRAPHICS", forced, 1);
            } else {
                ::unsetenv("QUELVOR_GRAPHICS");
            }
            ::execl(QUELVOR_BINARY, QUELVOR_BINARY, static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    void send(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Reads until the output from `from` on holds the text (or the time is up).
    bool waitFor(const std::string& text, size_t from = 0, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out_.find(text, from) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[65536];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) return out_.find(text, from) != std::string::npos;
            out_.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    // Quits from the main menu and waits for the program to end.
    int quit() {
        send("q\r\r");
        waitFor("Thank you for using QUELVOR", 0, 5000);
        int status = 0;
        for (int i = 0; i < 100 && ::waitpid(child_, &status, WNOHANG) == 0; ++i) {
            waitFor("\x01", 0, 50);  // keep draining the terminal
        }
        if (::waitpid(child_, &status, WNOHANG) == 0 && !WIFEXITED(status)) return -1;
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The screen the output so far leaves on the terminal.
    std::vector<std::string> screenRows() const {
        VTerm* vt = vterm_new(kRows, kColumns);
        vterm_set_utf8(vt, 1);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
        vterm_input_write(vt, out_.data(), out_.size());
        std::vector<std::string> rows;
        for (int r = 0; r < kRows; ++r) {
            std::string text;
            for (int c = 0; c < kColumns; ++c) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
                const uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
                text += ch < 128 ? static_cast<char>(ch) : '#';
            }
            rows.push_back(text);
        }
        vterm_free(vt);
        return rows;
    }

    fs::path dir_;
    pid_t child_ = -1;
    int master_ = -1;
    std::string out_;
};

TEST_F(ProgramInPty, TheTerminalsAnswerChoosesKittyAndEscRemovesThePicture) {
    start(nullptr);
    ASSERT_TRUE(waitFor("\x1b_Gi=31")) << "no question about pictures";
    send("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
    ASSERT_TRUE(waitFor("Visibility"));
    const size_t menu = out_.size();
    send("r\r");
    ASSERT_TRUE(waitFor("\x1b_Ga=T,f=100", menu)) << "no kitty picture";
    const size_t picture = out_.size();
    send("\x1b");
    ASSERT_TRUE(waitFor("\x1b_Ga=d", picture)) << "the picture was not taken away";
    ASSERT_TRUE(waitFor("Visibility", picture));
    EXPECT_EQ(quit(), 0);
}

TEST_F(ProgramInPty, ForcedSixelIsNotAsked) {
    start("sixel");
    ASSERT_TRUE(waitFor("Visibility"));
    EXPECT_EQ(out_.find("\x1b_Gi=31"), std::string::npos);
    const size_t menu = out_.size();
    send("r\r");
    ASSERT_TRUE(waitFor("\x1bP0;0;0q\"1;1;640;480", menu)) << "no sixel picture";
    const size_t picture = out_.size();
    send("\x1b");
    ASSERT_TRUE(waitFor("Visibility", picture));
    EXPECT_EQ(quit(), 0);
}

// A terminal without pictures gets the map in its character cells, the header as text,
// and after Esc it shows exactly the main screen again with nothing of the map left
// around it.
TEST_F(ProgramInPty, CharacterCellsWithoutAnAnswerAndTheTextScreenComesBackWhole) {
    start(nullptr);
    ASSERT_TRUE(waitFor("\x1b_Gi=31"));
    send("\x1b[?1;2c");  // device attributes only: no sixel, no kitty
    ASSERT_TRUE(waitFor("Visibility"));
    const size_t menu = out_.size();
    send("r\r");
    ASSERT_TRUE(waitFor("Satellite Name:", menu)) << "no header text";
    ASSERT_TRUE(waitFor("\u2580\u2580\u2580\u2580", menu)) << "no blocks";
    // Let the run go for a few frames (the clock ticks on the panel).
    waitFor("\x01", 0, 600);
    const size_t picture = out_.size();
    send("\x1b");
    ASSERT_TRUE(waitFor("Visibility", picture));
    waitFor("\x01", 0, 300);

    VTerm* vt = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, out_.data(), out_.size());
    auto rowText = [&](int row, int from, int to) {
        std::string text;
        for (int c = from; c < to; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{row, c}, &cell);
            const uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
            text += ch < 128 ? static_cast<char>(ch) : '#';
        }
        return text;
    };
    EXPECT_NE(rowText(10, 0, 80).find("File  System  Time  Output  Visibility  Run  Quit"), std::string::npos)
        << rowText(10, 0, 80);
    EXPECT_NE(rowText(19, 0, 80).find("Current Satellite   = ISS (ZARYA)"), std::string::npos) << rowText(19, 0, 80);
    int leftovers = 0;
    for (int r = 0; r < kRows; ++r) {
        const std::string outside = r < 25 ? rowText(r, 80, kColumns) : rowText(r, 0, kColumns);
        leftovers += outside.find_first_not_of(' ') != std::string::npos;
    }
    EXPECT_EQ(leftovers, 0);
    vterm_free(vt);
    EXPECT_EQ(quit(), 0);
}

// Shell To DOS says how to come back, and Quit afterwards leaves the farewell line on a
// cleared screen, not under what the shell wrote.
TEST_F(ProgramInPty, ShellSaysHowToReturnAndQuitEndsOnAClearedScreen) {
    const fs::path shell = dir_ / "shell.sh";
    std::ofstream(shell) << "#!/bin/sh\necho shell was here\n";
    fs::permissions(shell, fs::perms::owner_all);
    start("blocks", shell.c_str());
    ASSERT_TRUE(waitFor("Visibility"));
    const size_t menu = out_.size();
    send("s\r\x1b[F\x1b[A\r");  // System, End, Up: Shell To DOS
    ASSERT_TRUE(waitFor("shell was here", menu));
    EXPECT_NE(out_.find("Type exit to return to QUELVOR.", menu), std::string::npos);
    ASSERT_TRUE(waitFor("Visibility", out_.find("shell was here", menu)));
    EXPECT_EQ(quit(), 0);
    const std::vector<std::string> rows = screenRows();
    EXPECT_NE(rows[0].find("Thank you for using QUELVOR."), std::string::npos) << rows[0];
    for (const std::string& row : rows) EXPECT_EQ(row.find("shell was here"), std::string::npos) << row;
}

}  // namespace
}  // namespace quelvor
