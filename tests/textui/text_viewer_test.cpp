/*
 * Drives the paged text viewer through the headless test harness. Each test writes a file into a
 * per-process temporary directory and scripts the keys the viewer will read. It then checks the
 * screen either when the call returns or, through captureWhenStarved, at the moment the key script
 * runs out. The cases cover unreadable and empty files, page lengths, the quit keys and how long
 * lines wrap. When ui_.keys.ended stays false, the viewer read no key beyond the scripted ones.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "headless_fixture.h"
#include "textui/text_viewer.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;

class TextViewer : public testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The process id keeps the directories of test processes running at once apart.
        dir_ = fs::temp_directory_path() / ("viewer-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        console_.setVideoMode(VideoMode::colourText);
    }
    void TearDown() override {
        // Full owner rights on the directory come first, so remove_all can enter and empty it.
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
        HeadlessTest::TearDown();
    }
    std::string file(const std::string& name, const std::string& contents) {
        const fs::path path = dir_ / name;
        // Binary mode writes the contents byte for byte, so the carriage returns of the \r\n test
        // reach the file.
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }
    static std::string numberedLines(int n) {
        std::string text;
        for (int i = 1; i <= n; ++i) {
            text += "line " + std::to_string(i) + "\n";
        }
        return text;
    }
    // The screen when the key script runs out (the viewer then waits for a key).
    void captureWhenStarved() {
        frontend_->setOnStarved([this] {
            // Only the first starvation is kept; later ones would otherwise overwrite the shot.
            if (!captured_) {
                captured_ = true;
                shot_ = console_.screen();
            }
        });
    }
    std::string shotText(int row, int col, int length) const { return shot_.textAt(row, col, length); }

    fs::path dir_;
    bool captured_ = false;
    TextScreen shot_;
};

constexpr const char* kPrompt = "Press any key to continue,  Q to QUIT";

TEST_F(TextViewer, FilesThatCannotBeRead) {
    EXPECT_FALSE(viewTextFile(ui_, (dir_ / "MISSING.TXT").string()));
    EXPECT_FALSE(viewTextFile(ui_, dir_.string()));  // a directory opens but does not read
    EXPECT_FALSE(opensForReading(dir_.string()));
    const std::string locked = file("LOCKED.TXT", "secret\n");
    ::chmod(locked.c_str(), 0);
    if (::access(locked.c_str(), R_OK) != 0) {  // the super-user reads it all the same
        EXPECT_FALSE(viewTextFile(ui_, locked));
        EXPECT_FALSE(opensForReading(locked));
    }
    EXPECT_TRUE(opensForReading(file("EMPTY.TXT", "")));
    EXPECT_FALSE(ui_.keys.ended);  // nothing waited for a key
}

TEST_F(TextViewer, EmptyFileClearsAndReturnsAtOnce) {
    // A mark that the viewer's clearing must overwrite.
    console_.writeCell(5, 5, Cell{'X', 0x1E});
    EXPECT_TRUE(viewTextFile(ui_, file("EMPTY.TXT", "")));
    EXPECT_EQ(text(5, 5, 1), " ");
    EXPECT_FALSE(ui_.keys.ended);
}

TEST_F(TextViewer, ShortFileWaitsOnceSoItCanBeRead) {
    keys("x");
    captureWhenStarved();
    EXPECT_TRUE(viewTextFile(ui_, file("SHORT.TXT", numberedLines(23))));
    EXPECT_FALSE(ui_.keys.ended);  // exactly one key was read
    keys("");
    // Shown in the window from column 2, the prompt after the 23rd line.
    console_.setTextWindow(1, 1, 25, 80);
    EXPECT_EQ(text(1, 2, 6), "line 1");
    EXPECT_EQ(text(23, 2, 7), "line 23");
    EXPECT_EQ(text(1, 1, 1), " ");
    EXPECT_EQ(text(25, 21, 37), kPrompt);
    // The low four bits, the text colour, are 14 (yellow).
    EXPECT_EQ(attr(25, 21) & 0x0F, 14);
}

TEST_F(TextViewer, PagesOf24Then23Lines) {
    keys("ab");  // answers the first two prompts; the third finds the script used up
    captureWhenStarved();
    EXPECT_TRUE(viewTextFile(ui_, file("LONG.TXT", numberedLines(50))));
    ASSERT_TRUE(captured_);
    // Third page: lines 48 to 50, then the prompt.
    EXPECT_EQ(shotText(1, 2, 7), "line 48");
    EXPECT_EQ(shotText(3, 2, 7), "line 50");
    // Row 4 is blank, so the last page is not filled out with earlier lines.
    EXPECT_EQ(shotText(4, 2, 7), "       ");
    EXPECT_EQ(shotText(25, 21, 37), kPrompt);
}

TEST_F(TextViewer, SecondPageStartsWithLine25) {
    keys("a");
    captureWhenStarved();
    viewTextFile(ui_, file("LONG.TXT", numberedLines(50)));
    ASSERT_TRUE(captured_);
    EXPECT_EQ(shotText(1, 2, 7), "line 25");
    EXPECT_EQ(shotText(23, 2, 7), "line 47");
    EXPECT_EQ(shotText(25, 21, 37), kPrompt);
}

TEST_F(TextViewer, TwentyFourLinesOnePromptAndTheKeyEnds) {
    keys("x");
    // Twenty-four lines fit the first page, so the one scripted key answers its only prompt.
    EXPECT_TRUE(viewTextFile(ui_, file("24.TXT", numberedLines(24))));
    EXPECT_FALSE(ui_.keys.ended);
}

TEST_F(TextViewer, QuitKeys) {
    // Each quit key ends the 100-line file at its first prompt.
    for (const char* key : {"q", "Q", "0"}) {
        keys(key);
        EXPECT_TRUE(viewTextFile(ui_, file("LONG.TXT", numberedLines(100)))) << key;
        EXPECT_FALSE(ui_.keys.ended) << key;  // no further page asked for a key
    }
}

TEST_F(TextViewer, LongLinesContinueOnTheNextScreenLine) {
    keys("x");
    // 88 characters: 79 fill columns 2 to 80, and the other 9 continue on row 2 from column 2.
    const std::string longLine = std::string(79, 'A') + "BCDEFGHIJ";
    viewTextFile(ui_, file("WIDE.TXT", longLine + "\nnext\n"));
    EXPECT_EQ(text(1, 2, 79), std::string(79, 'A'));
    EXPECT_EQ(text(2, 2, 9), "BCDEFGHIJ");
    EXPECT_EQ(text(3, 2, 4), "next");
}

TEST_F(TextViewer, SeventyNineColumnLinesTakeOneRowEach) {
    keys("x");
    const std::string row(79, '-');
    // A line exactly 79 wide fills its row without leaving a blank row after it, and the carriage
    // returns are not shown.
    viewTextFile(ui_, file("TABLE.TXT", row + "\r\n" + row + "\r\nend\r\n"));
    EXPECT_EQ(text(1, 2, 79), row);
    EXPECT_EQ(text(2, 2, 79), row);
    EXPECT_EQ(text(3, 2, 3), "end");
}

}  // namespace
}  // namespace quelvor
