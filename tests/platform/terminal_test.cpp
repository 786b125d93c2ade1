/*
 * Tests both sides of the terminal layer. KeyParser turns raw input bytes into InputEvent keys and
 * mouse reports, holding back partial escape sequences until more bytes or a timeout arrive.
 * terminalTooSmallText is checked for wrapping at many widths. AnsiWriter turns a Frame, which
 * points at a TextScreen and places the cursor, into escape output that sends only what changed
 * since its previous update. Its output is then run through libvterm in VtermScreen and compared
 * with the screen cell by cell.
 */
#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace quelvor {
namespace {

// Feeding everything at once and then calling timeout flushes what the parser still holds, such as
// a lone Esc.
std::vector<InputEvent> parseAll(std::string_view bytes, bool flush = true) {
    KeyParser parser;
    std::vector<InputEvent> out;
    parser.feed(bytes, out);
    if (flush) parser.timeout(out);
    return out;
}

std::vector<int> keysOf(const std::vector<InputEvent>& events) {
    std::vector<int> codes;
    // Non-key events become -1 so a stray mouse or other event shows up as a mismatch instead of
    // vanishing.
    for (const auto& e : events) codes.push_back(e.kind == InputEvent::Kind::key ? e.code : -1);
    return codes;
}

// Among the cases, a Shift modifier on an arrow gives the plain key, UTF-8 is translated to cp437
// codes, terminal replies and focus or paste marks produce nothing, and an unfinished CSI after
// the timeout comes out as Esc followed by its bytes.
TEST(KeyParserTest, KeySequencesOfCommonTerminals) {
    struct Case {
        const char* bytes;
        std::vector<int> keys;
    } cases[] = {
        {"a\r\x7f\b\t", {'a', key::enter, key::backspace, key::backspace, key::tab}},
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {key::up, key::down, key::right, key::left}},
        {"\x1bOA\x1bOD\x1bOH\x1bOF", {key::up, key::left, key::home, key::end}},
        {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {key::home, key::end, key::home, key::end, key::home, key::end}},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {key::ins, key::del, key::pageUp, key::pageDown}},
        {"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[1;5H", {key::ctrlLeft, key::ctrlRight, key::ctrlEnd, key::ctrlHome}},
        {"\x1b[1;2D\x1b[1;3A\x1b[5;5~", {key::left, 0x9800, key::ctrlPageUp}},
        {"\x1bOP\x1bOQ\x1bOR\x1bOS", {key::f1, key::f2, key::f3, key::f4}},
        {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[24~", {key::f1, key::f5, key::f6, key::f10, key::f12}},
        {"\x1b[1;2P\x1b[15;5~", {0x5400, 0x6200}},
        {"\xc3\xa9\xe2\x94\x80\xc2\xb0", {0x82, 0xC4, 0xF8}},  // é ─ ° as cp437
        {"\xe2\x82\xac", {}},                                  // € has no cp437 code
        {"\x1bx\x1b" "1", {0x2D00, 0x7800}},                   // Alt+x, Alt+1
        {"\x1b[?62;4c\x1b]11;rgb:0/0/0\x07\x1b_Gi=1;OK\x1b\\q", {'q'}},  // terminal replies dropped
        {"\x1b[I\x1b[O\x1b[200~", {}},                          // focus, paste marks
        {"\x1b[13;5u\x1b[97;5u", {13, 1}},
        {"\x1b", {key::esc}},                                   // lone Esc after the timeout
        {"\x1b\x1b[A", {key::esc, key::up}},
        {"\x1b[", {key::esc, '['}},
    };
    for (const auto& c : cases) EXPECT_EQ(keysOf(parseAll(c.bytes)), c.keys) << testing::PrintToString(c.bytes);
}

TEST(KeyParserTest, SplitSequencesWaitForTheirRest) {
    KeyParser parser;
    std::vector<InputEvent> out;
    // A lone Esc could start a sequence, so nothing is emitted until its rest or the timeout
    // arrives.
    parser.feed("\x1b", out);
    EXPECT_TRUE(parser.pending());
    parser.feed("[1;", out);
    EXPECT_TRUE(out.empty());
    // 5C completes Ctrl+Right; the three-byte UTF-8 character is split across two feeds and
    // appears only once its last byte comes, as cp437 0xDB.
    parser.feed("5C\xe2\x96", out);
    parser.feed("\x88", out);
    EXPECT_EQ(keysOf(out), (std::vector<int>{key::ctrlRight, 0xDB}));
    EXPECT_FALSE(parser.pending());
    parser.feed("\x1b[1;5", out);
    parser.timeout(out);  // a cut sequence is dropped, not typed
    EXPECT_EQ(out.size(), 2u);
}

TEST(KeyParserTest, MouseReports) {
    // SGR reports give button;column;row and end in M for press or m for release; the last report
    // is the X10 form, whose three bytes after ESC [ M are button and position each offset by 32,
    // so a space and two ! mean button 0 at 1,1.
    auto ev = parseAll("\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<35;12;6M\x1b[<2;1;1M\x1b[<64;3;3M\x1b[<65;3;3M\x1b[M !!");
    ASSERT_EQ(ev.size(), 7u);
    auto mouse = [](int x, int y, int button, bool pressed, int wheel) {
        InputEvent e;
        e.kind = InputEvent::Kind::mouse;
        e.x = x, e.y = y, e.button = button, e.pressed = pressed, e.wheel = wheel;
        return e;
    };
    EXPECT_EQ(ev[0], mouse(10, 5, 0, true, 0));
    EXPECT_EQ(ev[1], mouse(10, 5, -1, false, 0));   // release
    EXPECT_EQ(ev[2], mouse(12, 6, -1, false, 0));   // motion
    EXPECT_EQ(ev[3], mouse(1, 1, 1, true, 0));      // right button
    EXPECT_EQ(ev[4], mouse(3, 3, -1, false, -1));   // wheel up
    EXPECT_EQ(ev[5], mouse(3, 3, -1, false, 1));
    EXPECT_EQ(ev[6], mouse(1, 1, 0, true, 0));      // X10 form
}

TEST(KeyParserTest, GarbageNeverHangsOrCrashes) {
    // A fixed seed keeps the garbage reproducible, and about a third of the bytes are Esc so many
    // sequences start and are cut off.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<char>(rng() % 3 == 0 ? 0x1B : rng() & 0xFF));
        KeyParser parser;
        std::vector<InputEvent> out;
        parser.feed(bytes, out);
        parser.timeout(out);
        EXPECT_FALSE(parser.pending());
    }
}

// ---- writer

Frame frameOf(const TextScreen& screen, int row = 1, int col = 1, bool visible = false) {
    // The frame keeps a pointer to the screen, so the screen must outlive it; by default the
    // cursor is hidden at 1,1.
    Frame f;
    f.screen = &screen;
    f.cursorRow = row;
    f.cursorCol = col;
    f.cursorVisible = visible;
    return f;
}

// The message of a terminal too small for the screen fits its width, whatever the width.
TEST(TerminalTooSmall, MessageIsWrappedToTheTerminalsWidth) {
    for (const int columns : {79, 40, 20, 12, 3}) {
        const std::string text = terminalTooSmallText(columns, 10);
        std::string joined;
        size_t start = 0;
        for (;;) {
            const size_t end = text.find("\r\n", start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Each CRLF-separated line must fit the width and none may be empty, down to three
            // columns.
            EXPECT_LE(line.size(), static_cast<size_t>(columns)) << columns << ": " << line;
            EXPECT_FALSE(line.empty()) << columns;
            joined += line;
            if (end == std::string::npos) break;
            start = end + 2;
        }
        // Nothing of the message is lost: only blanks became line breaks.
        std::string words = "QUELVORneedsaterminalofatleast80columnsand25rows;thisonehas" + std::to_string(columns) +
                            "columnsand10rows.Pleaseenlargethewindow.";
        // The expected text is the message with every blank taken out and the column count put in,
        // so it matches the joined lines once their blanks are removed.
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        EXPECT_EQ(joined, words) << columns;
    }
}

TEST(AnsiWriterTest, SendsOnlyChangedCells) {
    TextScreen s;
    // As the rgb and ascii writers below show, the second flag chooses 24-bit colour forms and
    // false in the first gives the ASCII fallback.
    AnsiWriter w({true, false});
    std::string first = w.update(frameOf(s), true);
    // The first update of a writer begins with an attribute reset and a full clear.
    EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_EQ(w.update(frameOf(s), true), "");
    s.at(3, 7) = Cell{'A', 0x1E};
    // Attribute 0x1E has foreground 14 (6 plus the bright bit), sent as 93, and background 1, sent
    // as 44; the cursor is hidden while drawing and the cell is reached by one move.
    EXPECT_EQ(w.update(frameOf(s), true), "\x1b[?25l\x1b[3;7H\x1b[0;93;44mA");
    s.at(3, 8) = Cell{0xC4, 0x1E};
    s.at(3, 9) = Cell{0xC4, 0x1E};
    // The two adjacent cells share one cursor move and one SGR, and cp437 0xC4 goes out in its
    // UTF-8 form.
    EXPECT_EQ(w.update(frameOf(s), true), "\x1b[?25l\x1b[3;8H\x1b[0;93;44m\xe2\x94\x80\xe2\x94\x80");
    // Only the cursor changed: a move, the underline shape from the default cursorStart, and show.
    EXPECT_EQ(w.update(frameOf(s, 18, 52, true), true), "\x1b[18;52H\x1b[3 q\x1b[?25h");  // underline
    Frame block = frameOf(s, 18, 52, true);
    block.cursorStart = 0;
    EXPECT_EQ(w.update(block, true), "\x1b[1 q");
    EXPECT_EQ(w.update(frameOf(s, 18, 52, false), true), "\x1b[?25l");
}

TEST(AnsiWriterTest, ColourFormsAndAsciiFallback) {
    AnsiWriter sixteen({true, false}), rgb({true, true});
    // BIOS colours are reordered for ANSI, so 6 gives 33 and background 4 gives 41, and bright
    // foregrounds use the 90 range, as 15 gives 97.
    EXPECT_EQ(sixteen.sgr(0x9E, false), "0;93;44");   // blink bit is the program's business
    EXPECT_EQ(sixteen.sgr(0x06, false), "0;33;40");   // brown
    EXPECT_EQ(sixteen.sgr(0x4F, false), "0;97;41");
    EXPECT_EQ(sixteen.sgr(0x70, true), "0;30;47");    // monochrome reverse
    EXPECT_EQ(sixteen.sgr(0x19, true), "0;97;47");
    // In truecolor form, attribute 0x16 gives the VGA palette values: foreground 6 as 170,85,0 and
    // background 1 as 0,0,170.
    EXPECT_EQ(rgb.sgr(0x16, false), "0;38;2;170;85;0;48;2;0;0;170");

    TextScreen s;
    s.at(1, 1) = Cell{0xC9, 0x07};
    s.at(1, 2) = Cell{0xCD, 0x07};
    s.at(1, 3) = Cell{0xB0, 0x07};
    s.at(1, 4) = Cell{0xF8, 0x07};
    AnsiWriter ascii({false, false});
    std::string out = ascii.update(frameOf(s), true);
    // Without UTF-8, the four cp437 box and symbol characters fall back to plain ASCII in order.
    EXPECT_NE(out.find("+=.o"), std::string::npos);
}

// The writer's output run through a terminal emulator gives back the frame.
class VtermScreen {
public:
    // Builds an emulator of the program's screen size that reads UTF-8. libvterm positions count
    // from zero, so cell converts from the one-based rows and columns of TextScreen, while cursor
    // returns libvterm's values unchanged.
    VtermScreen() : vt_(vterm_new(kScreenRows, kScreenColumns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~VtermScreen() { vterm_free(vt_); }
    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    VTermScreenCell cell(int row, int col) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
        return c;
    }
    uint32_t rgb(VTermColor c) const {
        vterm_screen_convert_color_to_rgb(screen_, &c);
        return (uint32_t{c.rgb.red} << 16) | (uint32_t{c.rgb.green} << 8) | c.rgb.blue;
    }
    VTermPos cursor() const {
        VTermPos p{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
        return p;
    }

private:
    VTerm* vt_;
    VTermScreen* screen_;
};

// Reorders BIOS colour numbers, where 1 is blue and 4 red, into ANSI order, where 4 is blue and 1
// red.
constexpr int kBiosToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void expectSame(const VtermScreen& vt, const TextScreen& s, bool blinkVisible, bool truecolor) {
    static constexpr uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                          0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF,
                                          0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    int mismatches = 0;
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
            Cell want = s.at(r, c);
            VTermScreenCell got = vt.cell(r, c);
            // A cell with the blink bit set shows as a blank while blink is hidden; libvterm
            // reports an empty cell as character 0, taken here as a space.
            char32_t ch = (want.attr & 0x80) && !blinkVisible ? U' ' : cp437ToUnicode(want.ch);
            char32_t shownCh = got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]);
            // Bits 0 to 3 give the foreground and bits 4 to 6 the background; bit 7 is blink and
            // takes no part in colour.
            int fg = want.attr & 15, bg = (want.attr >> 4) & 7;
            bool colourOk;
            if (truecolor) {
                colourOk = VTERM_COLOR_IS_RGB(&got.fg) && vt.rgb(got.fg) == kVga[fg] && vt.rgb(got.bg) == kVga[bg];
            } else {
                colourOk = VTERM_COLOR_IS_INDEXED(&got.fg) && VTERM_COLOR_IS_INDEXED(&got.bg) &&
                           got.fg.indexed.idx == kBiosToAnsi[fg & 7] + (fg & 8) && got.bg.indexed.idx == kBiosToAnsi[bg];
            }
            // Only the first five mismatches are reported so a broken frame doesn't flood the log,
            // but the count covers all of them.
            if ((shownCh != ch || !colourOk) && ++mismatches <= 5) {
                ADD_FAILURE() << "cell " << r << "," << c << " want U+" << std::hex << static_cast<uint32_t>(ch)
                              << " attr " << int{want.attr} << " got U+" << got.chars[0];
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(AnsiWriterTest, TerminalEmulatorShowsTheFrameThroughManyUpdates) {
    for (bool truecolor : {false, true}) {
        SCOPED_TRACE(truecolor ? "truecolor" : "16 colours");
        std::mt19937 rng(42);
        TextScreen s;
        // Start attributes are masked to 0x7F so no cell blinks in the first full frame; later
        // changes use all eight bits.
        for (auto& cell : s.cells) cell = Cell{static_cast<uint8_t>(rng() & 0xFF), static_cast<uint8_t>(rng() & 0x7F)};
        AnsiWriter w({true, truecolor});
        VtermScreen vt;
        vt.feed(w.update(frameOf(s, 25, 80, true), true));
        expectSame(vt, s, true, truecolor);
        for (int round = 0; round < 20; ++round) {
            for (int k = 0; k < 50; ++k) {
                int r = 1 + static_cast<int>(rng() % kScreenRows), c = 1 + static_cast<int>(rng() % kScreenColumns);
                s.at(r, c) = Cell{static_cast<uint8_t>(rng() & 0xFF), static_cast<uint8_t>(rng() & 0xFF)};
            }
            // Blink visibility alternates each round so both states of blinking cells are checked.
            bool visible = round % 2 == 0;
            vt.feed(w.update(frameOf(s, 1 + round, 5, true), visible));
            expectSame(vt, s, visible, truecolor);
            // libvterm counts from zero, so the frame's row 1 + round and column 5 read back as
            // round and 4.
            EXPECT_EQ(vt.cursor().row, round);
            EXPECT_EQ(vt.cursor().col, 4);
        }
        // Writing the bottom-right cell must not scroll the terminal.
        s.at(25, 80) = Cell{'Z', 0x07};
        // Also changing the top-left cell means a scroll caused by writing the bottom-right one
        // would move it and be caught.
        s.at(1, 1) = Cell{'T', 0x07};
        vt.feed(w.update(frameOf(s, 10, 10, false), true));
        expectSame(vt, s, true, truecolor);
    }
}

}  // namespace
}  // namespace quelvor
