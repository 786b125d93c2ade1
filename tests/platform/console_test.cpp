/*
 * Tests for the text console and its key script parser, run against a headless front-end instead
 * of a real display. The fixture hands the console ownership of a HeadlessFrontend but keeps a raw
 * pointer to it. Through that pointer it feeds scripted keys, mouse events and idle polls, and
 * counts the frames presented. Screen checks read cells back through the console's screen and
 * readCell, with rows and columns counted from 1. A separate case plugs in a stub graphics device
 * to check how text mode, graphics mode and picture loss interact.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/framebuffer.h"
#include "platform/headless.h"
#include "platform/keys.h"

namespace quelvor {
namespace {

// Each case starts from a fresh console driven by its own script.
class ConsoleTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, because the console owns the front-end afterwards;
    // it stays valid while console_, a fixture member, lives.
    void SetUp() override {
        auto fe = std::make_unique<HeadlessFrontend>();
        headless_ = fe.get();
        console_.setFrontend(std::move(fe));
        console_.setVideoMode(VideoMode::colourText);
    }
    // On refusal the parser's error text is printed with the failed assertion.
    void script(std::string_view s) {
        std::string error;
        ASSERT_TRUE(headless_->addScript(s, error)) << error;
    }
    Console& con() { return console_; }
    Console console_;
    HeadlessFrontend* headless_ = nullptr;
};

// Worked case: text 30 is 16 or more, so blink sets bit 7 (0x80) and 30 - 16 = 14 gives 0x0E;
// background 1 lands in bits 4-6 as 0x10; together 0x9E. Background 9 reduces to 1, so 15 on 9
// gives 0x1F.
TEST(AttributeTest, FormulaPutsBlinkInBit7AndReducesBackground) {
    struct Case { int text, background; uint8_t attr; } cases[] = {
        {30, 1, 0x9E}, {14, 1, 0x1E}, {7, 0, 0x07}, {16, 0, 0x80}, {23, 4, 0xC7}, {15, 9, 0x1F}, {0, 7, 0x70},
    };
    for (const auto& c : cases) EXPECT_EQ(makeAttribute(c.text, c.background), c.attr) << c.text << " on " << c.background;
}

// 33 + 12 characters leaves the cursor at column 45, whose attribute is still the default 0x07, so
// nothing was written past the text.
TEST_F(ConsoleTest, WriteTextUsesColoursAndAdvances) {
    con().setTextColor(30);
    con().setBackgroundColor(1);
    con().setTextPosition(19, 33);
    con().writeText("READING DATA");
    EXPECT_EQ(con().screen().textAt(19, 33, 12), "READING DATA");
    EXPECT_EQ(con().screen().attributeAt(19, 33), 0x9E);
    EXPECT_EQ(con().screen().attributeAt(19, 45), 0x07);
    EXPECT_EQ(con().textRow(), 19);
    EXPECT_EQ(con().textColumn(), 45);
}

// Rows 5-7 and columns 10-14 hold 3x5 cells; "abcdefg" breaks after five characters, and screen
// column 15 outside the window stays blank.
TEST_F(ConsoleTest, WrappingAndCuttingAtTheWindowEdge) {
    con().setTextWindow(5, 10, 7, 14);  // 3 rows of 5 columns
    con().writeText("abcdefg");
    EXPECT_EQ(con().screen().textAt(5, 10, 5), "abcde");
    EXPECT_EQ(con().screen().textAt(6, 10, 5), "fg   ");
    EXPECT_EQ(con().readCell(5, 15).ch, ' ');

    // With wrap off, position (3,1) is relative to the window (screen row 7, column 10); text past
    // the last column is dropped and the reported column stays at 5.
    con().setWrap(false);
    con().setTextPosition(3, 1);
    con().writeText("1234567");
    EXPECT_EQ(con().screen().textAt(7, 10, 5), "12345");
    EXPECT_EQ(con().readCell(7, 15).ch, ' ');
    EXPECT_EQ(con().textColumn(), 5);
}

// Writing the bottom-right cell leaves the screen unscrolled, so "top" is still on row 1; only the
// next character scrolls everything up one row.
TEST_F(ConsoleTest, LastCellOfTheScreenDoesNotScrollUntilMoreTextComes) {
    con().setTextPosition(1, 1);
    con().writeText("top");
    con().setTextPosition(25, 80);
    con().writeText("X");
    EXPECT_EQ(con().screen().textAt(1, 1, 3), "top");
    EXPECT_EQ(con().readCell(25, 80).ch, 'X');
    con().writeText("Y");
    EXPECT_EQ(con().readCell(24, 80).ch, 'X');
    EXPECT_EQ(con().readCell(25, 1).ch, 'Y');
}

// Three lines in a two-row window push "one" out, while row 1 outside the window keeps "outside".
TEST_F(ConsoleTest, NewlineScrollsOnlyInsideTheWindow) {
    con().writeText("outside");
    con().setTextWindow(10, 1, 11, 80);
    con().setBackgroundColor(1);
    con().writeText("one\ntwo\nthree");
    EXPECT_EQ(con().screen().textAt(10, 1, 3), "two");
    EXPECT_EQ(con().screen().textAt(11, 1, 5), "three");
    EXPECT_EQ(con().screen().textAt(1, 1, 7), "outside");
    // Scrolling by -1 moves the window's rows down one; the new blank row gets text 7 on
    // background 1, hence 0x17.
    con().scrollWindow(-1);
    EXPECT_EQ(con().screen().textAt(11, 1, 3), "two");
    EXPECT_EQ(con().screen().attributeAt(10, 1), 0x17);  // blanks take the current colours
}

// Both corners lie outside the window yet are cleared to 0x1E, so clearing covers the whole
// screen, and the cursor reads back as 1,1.
TEST_F(ConsoleTest, ClearScreenUsesBackgroundAndHomesTheWindowPosition) {
    con().setTextColor(14);
    con().setBackgroundColor(1);
    con().setTextWindow(3, 3, 10, 40);
    con().setTextPosition(4, 4);
    con().clearScreen();
    EXPECT_EQ(con().readCell(1, 1), (Cell{' ', 0x1E}));
    EXPECT_EQ(con().readCell(25, 80), (Cell{' ', 0x1E}));
    EXPECT_EQ(con().textRow(), 1);
    EXPECT_EQ(con().textColumn(), 1);
}

// Row 0, row 26 and column 81 fall off the 25x80 screen and are dropped; reading off-screen gives
// a default Cell.
TEST_F(ConsoleTest, DirectCellsIgnoreOutsideTheScreen) {
    con().writeCell(0, 5, Cell{'A', 0x1F});
    con().writeCell(26, 5, Cell{'A', 0x1F});
    con().writeCell(5, 81, Cell{'A', 0x1F});
    con().writeCell(5, 80, Cell{'B', 0x1F});
    EXPECT_EQ(con().readCell(5, 80), (Cell{'B', 0x1F}));
    EXPECT_EQ(con().readCell(0, 0), Cell{});
}

// Colour text reports mode byte 3 and mono text 7; without a graphics device the graphics mode is
// refused and text mode stays. Asking for 43 rows returns the 25 rows in effect.
TEST_F(ConsoleTest, VideoModesAndConfiguration) {
    EXPECT_EQ(con().biosModeByte(), 3);
    EXPECT_TRUE(con().setVideoMode(VideoMode::monoText));
    EXPECT_EQ(con().biosModeByte(), 7);
    EXPECT_EQ(con().videoConfig().textColumns, 80);
    EXPECT_EQ(con().videoConfig().textRows, 25);
    EXPECT_FALSE(con().setVideoMode(VideoMode::vgaGraphics));  // no graphics device installed
    EXPECT_TRUE(con().inTextMode());
    EXPECT_EQ(con().setTextRows(43), 25);
}

// F10 reads as 0x4400; once the script is used up, readKey returns Esc.
TEST_F(ConsoleTest, KeysQueueWithPeekAndFlush) {
    script("a<Ctrl+Left><F10>");
    EXPECT_TRUE(con().keyWaiting());
    EXPECT_EQ(con().peekKey(), 'a');
    EXPECT_EQ(con().readKey(), 'a');
    EXPECT_EQ(con().readKey(), key::ctrlLeft);
    EXPECT_EQ(con().readKey(), 0x4400);
    EXPECT_FALSE(con().keyWaiting());
    EXPECT_EQ(con().readKey(), key::esc);  // the script ran out
}

// "<idle 2>" makes two polls report no key before x; a waiting readKey passes over "<idle 5>" and
// gets y at once.
TEST_F(ConsoleTest, IdleHoldsPollsButNotWaitingReads) {
    script("<idle 2>x<idle 5>y");
    EXPECT_FALSE(con().keyWaiting());
    EXPECT_FALSE(con().keyWaiting());
    EXPECT_TRUE(con().keyWaiting());
    EXPECT_EQ(con().readKey(), 'x');
    EXPECT_EQ(con().readKey(), 'y');
}

// Motion and press counts reset on every read; button 0 counts the two left clicks, button 1 the
// right one.
TEST_F(ConsoleTest, MouseCountersClearOnRead) {
    script("<mouse 25 25><click left><click left><click right>");
    EXPECT_TRUE(con().mouseReset());
    EXPECT_TRUE(con().waitForInput(0));
    int dx = 0, dy = 0;
    con().readMouseMotion(dx, dy);
    EXPECT_EQ(dx, 25);
    EXPECT_EQ(dy, 25);
    con().readMouseMotion(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(con().mousePresses(0), 2);
    EXPECT_EQ(con().mousePresses(0), 0);
    EXPECT_EQ(con().mousePresses(1), 1);
}

// Backspace erases the echoed x too, so the screen shows "no" followed by a blank.
TEST_F(ConsoleTest, ReadLineEchoesAndEdits) {
    script("nx<Backspace>o<Enter>");
    con().setTextPosition(18, 52);
    EXPECT_EQ(con().readLine(10), "no");
    EXPECT_EQ(con().screen().textAt(18, 52, 3), "no ");
}

// A write that leaves a cell as it was is no change and sends no frame.
TEST_F(ConsoleTest, PresentSendsOnlyWhenSomethingChanged) {
    con().writeText("x");
    con().present();
    int frames = headless_->framesPresented();
    con().present();
    EXPECT_EQ(headless_->framesPresented(), frames);
    con().writeCell(1, 1, Cell{'x', 0x07});  // same as what is there
    con().present();
    EXPECT_EQ(headless_->framesPresented(), frames);
    con().writeCell(1, 1, Cell{'y', 0x07});
    con().present();
    EXPECT_EQ(headless_->framesPresented(), frames + 1);
    EXPECT_EQ(headless_->lastFrame().at(1, 1).ch, 'y');
}

// A display that loses its picture while a graphics mode is on gets it back from the
// graphics device at once, no text is drawn over graphics, and leaving the mode ends the
// picture on the display.
TEST(ConsoleGraphicsTest, TextHiddenInGraphicsAndPictureRedrawnAfterLoss) {
    Console console;
    struct Display : HeadlessFrontend {
        bool textShown = true;
        bool lost = false;
        int pictureEnds = 0;
        void setTextShown(bool shown) override { textShown = shown; }
        // Reports a lost picture once and clears the flag, as a front-end would after a single
        // loss.
        bool takeRedrawRequest() override { return std::exchange(lost, false); }
        void endPicture() override { ++pictureEnds; }
    };
    struct Device : GraphicsDevice {
        int presented = 0;
        // Any requested mode is accepted and set to graphics in the config.
        bool enterMode(VideoMode, VideoConfig& config) override {
            config.mode = VideoMode::vgaGraphics;
            return true;
        }
        void leaveMode() override {}
        void present(Frontend&) override { ++presented; }
        void writeText(int, int, std::string_view, int, int) override {}
        void clear(int) override {}
    };
    auto owned = std::make_unique<Display>();
    Display* display = owned.get();
    Device device;
    console.setFrontend(std::move(owned));
    console.reset();
    console.setGraphicsDevice(&device);
    ASSERT_TRUE(console.setVideoMode(VideoMode::vgaGraphics));
    EXPECT_FALSE(display->textShown);
    EXPECT_FALSE(console.inTextMode());
    console.present();
    const int before = device.presented;
    // The loss is noticed while polling for keys; in graphics mode the console then has the device
    // present the picture again.
    display->lost = true;
    console.keyWaiting();
    EXPECT_GT(device.presented, before);
    EXPECT_EQ(display->pictureEnds, 0);
    ASSERT_TRUE(console.setVideoMode(VideoMode::colourText));
    EXPECT_TRUE(display->textShown);
    EXPECT_EQ(display->pictureEnds, 1);
    const int inText = device.presented;
    display->lost = true;
    console.keyWaiting();
    EXPECT_EQ(device.presented, inText);  // text mode: the front-end redraws the text itself
    // The device is a local declared after the console, so it is destroyed first; detaching it
    // leaves the console no pointer to it.
    console.setGraphicsDevice(nullptr);
}

// The headless front-end keeps the last picture shown, also after its mode ended.
TEST(ConsoleGraphicsTest, HeadlessKeepsTheLastPicture) {
    HeadlessFrontend headless;
    EXPECT_EQ(headless.lastPicture(), nullptr);
    Framebuffer picture = Framebuffer::forMode(true);
    picture.setColor(14);
    picture.clearScreen();
    const uint64_t shown = picture.revision();
    // The picture is cleared again after showing, so the revision check tells a kept copy from a
    // reference to the live framebuffer.
    headless.showPicture(picture);
    picture.clearScreen();
    headless.endPicture();
    ASSERT_NE(headless.lastPicture(), nullptr);
    EXPECT_EQ(headless.lastPicture()->height(), 350);
    EXPECT_EQ(headless.lastPicture()->revision(), shown);  // a copy, as it was shown
    EXPECT_NE(picture.revision(), shown);
}

TEST(KeyScriptTest, NamesNumbersAndErrors) {
    // Names, <LT>, hex and decimal codes, function keys, clicks, mouse motion and a non-ASCII
    // character all parse into single events.
    const KeyScript parsed = parseKeyScript("y<enter><LT><0x4800><27><F1><F12><click right><mouse -40 8>°");
    ASSERT_EQ(parsed.error, "");
    using K = ScriptEvent::Kind;
    std::vector<ScriptEvent> want = {{K::key, 'y', 0},     {K::key, 13, 0},     {K::key, '<', 0},
                                     {K::key, 0x4800, 0},  {K::key, 27, 0},     {K::key, 0x3B00, 0},
                                     {K::key, 0x8600, 0},  {K::press, 1, 0},    {K::motion, -40, 8},
                                     {K::key, 248, 0}};
    EXPECT_EQ(parsed.events, want);
    // Unknown names, F13, an unclosed bracket, a missing mouse coordinate, a zero idle and a zero
    // code are all refused, with no partial events kept.
    for (const char* bad : {"<nope>", "<F13>", "abc<enter", "<mouse 1>", "<idle 0>", "<0>"}) {
        const KeyScript refused = parseKeyScript(bad);
        EXPECT_NE(refused.error, "") << bad;
        EXPECT_TRUE(refused.events.empty()) << bad;
    }
}

}  // namespace
}  // namespace quelvor
