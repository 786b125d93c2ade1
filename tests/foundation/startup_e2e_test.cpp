// The built program run headless from start to farewell, as a user would go through it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/test_support.h"

namespace fs = std::filesystem;
using quelvor::testing::readWholeFile;

namespace {

// One screen of the --screens log: 25 lines of text and 25 lines of attributes.
struct Screen {
    std::string header;
    std::vector<std::u32string> text;
    std::vector<std::string> attributes;

    // Rows and columns are 1-based screen positions, so at(1, 1, 3) reads the first three code
    // points of the top line. Text is held as decoded code points, so a box-drawing character
    // takes one column.
    std::u32string at(int row, int col, size_t length) const { return text[row - 1].substr(col - 1, length); }
    // Each attribute row holds two hex digits per column, so column 3 is read from characters 4
    // and 5 of the row string and parsed in base 16.
    int attribute(int row, int col) const {
        return std::stoi(attributes[row - 1].substr(static_cast<size_t>(col - 1) * 2, 2), nullptr, 16);
    }
};

// Takes the sequence length from the lead byte, 1 to 4 bytes, and folds six payload bits from each
// following byte. Example: "°" is 0xC2 0xB0, which gives (0x02 << 6) | 0x30 = 0xB0.
std::u32string decode(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// A frame starts at a line that begins with "=== frame", and that line becomes its header. The
// next 25 lines are text, one separator line is skipped, and then 25 lines are attributes. Lines
// outside frames are ignored.
std::vector<Screen> parseScreens(const std::string& log) {
    std::vector<Screen> screens;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("=== frame", 0) != 0) continue;
        Screen s;
        s.header = line;
        for (int r = 0; r < 25 && std::getline(in, line); ++r) s.text.push_back(decode(line));
        // Discards the single line between the text block and the attribute block.
        std::getline(in, line);
        for (int r = 0; r < 25 && std::getline(in, line); ++r) s.attributes.push_back(line);
        screens.push_back(s);
    }
    return screens;
}

class StartupEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = quelvor::testing::freshTestDirectory("quelvor-e2e");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program in the test's directory; returns its exit status.
    int run(const std::string& arguments) {
        // Every run asks for the screen log in screens.txt in the test directory, so each test can
        // inspect every frame the program drew.
        const quelvor::testing::ProgramRun r = quelvor::testing::runProgram(dir_, arguments + " --screens screens.txt");
        out_ = r.out;
        err_ = r.err;
        screens_ = parseScreens(readWholeFile(dir_ / "screens.txt"));
        return r.status;
    }
    // Returns the first logged frame whose text matches at the given position, or null when none
    // does. Tests use it to find a screen among all frames without depending on frame numbers.
    const Screen* find(int row, int col, const std::u32string& text) const {
        for (const auto& s : screens_) {
            if (s.at(row, col, text.size()) == text) return &s;
        }
        return nullptr;
    }

    fs::path dir_;
    std::string out_, err_;
    std::vector<Screen> screens_;
};

TEST_F(StartupEndToEnd, FirstRunShowsTitleAndMainScreenAndSaysGoodbye) {
    // The key script quits from the main screen and confirms. Exit status 0 is expected, and
    // standard error is printed if the check fails.
    EXPECT_EQ(run("--headless --keys 'q<Enter><Enter>'"), 0) << err_;
    EXPECT_EQ(out_, " Thank you for using QUELVOR.\r\n");
    EXPECT_EQ(err_, "");

    const Screen* title = find(19, 33, U"READING DATA");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->attribute(19, 33), 0x9E);  // blinking yellow on blue
    EXPECT_EQ(title->at(9, 33, 12), U"Version 2.80");
    EXPECT_EQ(title->at(1, 1, 3), U"╔══");
    EXPECT_EQ(title->at(3, 22, 2), U"╔═");
    EXPECT_EQ(title->at(10, 26, 1), U"╦");
    EXPECT_NE(title->header.find("hidden"), std::string::npos);

    const Screen* main = find(16, 30, U"┤ CURRENT STATUS BOX ├");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->at(17, 31, 13), U"Huntsville,AL");
    EXPECT_EQ(main->at(17, 63, 4), U"-12°");
    EXPECT_EQ(main->at(18, 31, 7), U"34.7317");
    EXPECT_EQ(main->at(18, 62, 8), U"-86.5967");
    EXPECT_EQ(main->at(19, 31, 6), U" 228.6");
    EXPECT_EQ(main->at(19, 62, 3), U" -5");
    EXPECT_EQ(main->at(20, 34, 3), U"MIR");  // found in the sample element file
    EXPECT_EQ(main->at(20, 54, 11), U"NASA819.TXT");
    EXPECT_EQ(main->at(21, 34, 12), U"Ground Track");
    EXPECT_EQ(main->at(21, 58, 9), U": Single ");
    EXPECT_EQ(main->at(22, 34, 5), U"Real ");
    EXPECT_EQ(main->at(22, 58, 7), U"LOS    ");
    EXPECT_EQ(main->attribute(18, 31), 0x1E);

    // The final frame must be blank in all 25 rows of 80 columns and carry attribute 0x07. This is
    // the screen left after the goodbye.
    const Screen& last = screens_.back();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(last.at(r, 1, 80), std::u32string(80, U' ')) << r;
    EXPECT_EQ(last.attribute(1, 1), 0x07);

    // A first run with no defaults file must write one byte-for-byte equal to the created.DEF
    // reference and leave NASA819.TXT in the directory.
    EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.DEF"),
              readWholeFile(fs::path(QUELVOR_TEST_DATA_DIR) / "defaults" / "created.DEF"));
    EXPECT_TRUE(fs::exists(dir_ / "NASA819.TXT"));
}

TEST_F(StartupEndToEnd, ChangedDefaultsAreOfferedAndSaved) {
    fs::copy_file(fs::path(QUELVOR_TEST_DATA_DIR) / "defaults" / "west.DEF", dir_ / "QUELVOR.DEF");
    // The extra "y<Enter>" answers the save prompt that these changed defaults bring up. Without
    // it, the run stops waiting for keys, as the script-trouble test shows.
    EXPECT_EQ(run("--headless --keys 'q<Enter><Enter>y<Enter>'"), 0) << err_;
    EXPECT_EQ(out_, " Thank you for using QUELVOR.\r\n");
    const Screen* main = find(16, 30, U"┤ CURRENT STATUS BOX ├");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->at(18, 31, 7), U" 0.0010");
    EXPECT_EQ(main->at(18, 62, 8), U"-86.5967");
    EXPECT_EQ(main->at(20, 34, 12), U"            ");  // not in the (missing) element file
    const Screen* prompt = find(18, 23, U"Save The Current Data (Y/N) [");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->at(4, 28, 20), U"Current Default Data");
    std::string saved = readWholeFile(dir_ / "QUELVOR.DEF");
    // The saved defaults must contain this exact fixed-width line, so the test checks the field
    // layout as well as the values.
    EXPECT_NE(saved.find("    0.0010000  273.4033000    228.60  -6\n"), std::string::npos);
}

TEST_F(StartupEndToEnd, MonochromeOptionAnyCase) {
    // The /mono option is given in lower case and placed before the other options.
    EXPECT_EQ(run("/mono --headless --keys 'q<Enter><Enter>'"), 0) << err_;
    const Screen* main = find(16, 30, U"┤ CURRENT STATUS BOX ├");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->at(13, 2, 1), U" ");  // no shade fill
    EXPECT_EQ(main->attribute(13, 2), 0x70);
    EXPECT_EQ(out_, " Thank you for using QUELVOR.\r\n");
}

TEST_F(StartupEndToEnd, ScriptTroubleIsReportedWithItsOwnExitStatus) {
    // Exit status 2 marks a key script that cannot be parsed. Status 3 marks a script that ran out
    // while the program still waited for input. In neither case is the goodbye printed.
    EXPECT_EQ(run("--headless --keys '<Nope>'"), 2);
    EXPECT_NE(err_.find("unknown key name <Nope>"), std::string::npos);
    fs::copy_file(fs::path(QUELVOR_TEST_DATA_DIR) / "defaults" / "west.DEF", dir_ / "QUELVOR.DEF");
    EXPECT_EQ(run("--headless --keys 'q<Enter><Enter>'"), 3);  // waits at the save prompt with no keys left
    EXPECT_NE(err_.find("key script ran out"), std::string::npos);
    EXPECT_EQ(out_, "");
}

TEST_F(StartupEndToEnd, KeysFromStandardInputAndHelp) {
    // With no --keys option, the keys arrive on standard input through a shell pipe. Standard
    // output is redirected to a file so the goodbye line can be checked.
    std::string command = "cd '" + dir_.string() + "' && printf 'q<Enter><Enter>' | '" + QUELVOR_BINARY + "' --headless > out.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readWholeFile(dir_ / "out.txt"), " Thank you for using QUELVOR.\r\n");
    // --help must mention the headless option, the /MONO start option and the key-name syntax.
    command = "'" + std::string(QUELVOR_BINARY) + "' --help > '" + (dir_ / "help.txt").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::string help = readWholeFile(dir_ / "help.txt");
    EXPECT_NE(help.find("--headless"), std::string::npos);
    EXPECT_NE(help.find("/MONO"), std::string::npos);
    EXPECT_NE(help.find("<Enter>"), std::string::npos);
}

}  // namespace
