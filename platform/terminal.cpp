/*
 * Runs the program's text screen on a Unix terminal. AnsiWriter turns each frame into escape
 * sequences for only the cells that differ from what it last sent. KeyParser turns input bytes
 * into PC-style key codes and mouse events. TerminalFrontend owns the /dev/tty descriptor, raw
 * mode and the event loop. Saved and raw settings sit in file-level globals so signal handlers can
 * undo the terminal modes on a fatal signal, stop or exit and redo them on continue; handlers only
 * set flags and write to a self-pipe, which pump then acts on. TerminalFrontend::open must create
 * the frontend, since it saves the settings that enter derives raw mode from.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <vector>
#include <sstream>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "platform/cp437.h"
#include "platform/framebuffer.h"
#include "platform/keys.h"
#include "platform/present_terminal.h"

namespace quelvor {

namespace {

// A text-mode character blinks at about 1.9 Hz: this long on, as long off.
constexpr auto kBlinkHalfPeriod = std::chrono::milliseconds(267);
// An Esc not followed by more bytes within this time is the Esc key.
constexpr auto kEscTimeout = std::chrono::milliseconds(30);

// Mickeys per text cell, as a PC mouse driver counts them in an 80-column text mode.
constexpr int kMickeysPerColumn = 8;
constexpr int kMickeysPerRow = 16;
// A wheel step moves as far as a deliberate push of the mouse.
constexpr int kWheelMickeys = 24;

// CUP takes a 1-based row, then a 1-based column.
void appendCup(std::string& out, int row, int col) { fmt::format_to(std::back_inserter(out), "\x1b[{};{}H", row, col); }

// Only start decides, so a start of 6 gives 3 whatever end is.
int cursorStyle(int start, int end) {
    // DECSCUSR: 1 blinking block, 3 blinking underline. A cursor that starts in the
    // upper half of the cell is a block.
    (void)end;
    return start <= 4 ? 1 : 3;
}

}  // namespace

// ---------------------------------------------------------------- writer

bool AnsiWriter::hasBlinking(const TextScreen& screen) {
    // Attribute bit 0x80 marks a blinking cell; present uses this to decide whether pump must run
    // the blink timer.
    return std::any_of(screen.cells.begin(), screen.cells.end(), [](const Cell& c) { return (c.attr & 0x80) != 0; });
}

// The low four bits are the foreground and bits 4 to 6 the background; the blink bit 7 plays no
// part here. Monochrome folds colours: black stays 0, foreground 1..7 becomes 7 and 8..15 becomes
// 15, and any nonzero background becomes 7. For attr 0x1E, foreground 14 and background 1 become
// 15 and 7. The leading 0 resets all earlier attributes.
std::string AnsiWriter::sgr(uint8_t attr, bool monochrome) const {
    int fg = attr & 15;
    int bg = (attr >> 4) & 7;
    if (monochrome) {
        fg = fg == 0 ? 0 : (fg < 8 ? 7 : 15);
        bg = bg == 0 ? 0 : 7;
    }
    if (style_.truecolor) {
        const auto& vga = Framebuffer::standardPalette();
        const Rgb f = vga[static_cast<size_t>(fg)], b = vga[static_cast<size_t>(bg)];
        return fmt::format("0;38;2;{};{};{};48;2;{};{};{}", int{f.r}, int{f.g}, int{f.b}, int{b.r}, int{b.g}, int{b.b});
    }
    return fmt::format("0;{};{}", sgrForeground(fg), sgrBackground(bg));
}

// Each string is built once per mode and attribute, so the returned reference stays stable and
// update can compare addresses to skip repeating an SGR. An empty entry means not yet built, since
// a built one is never empty.
const std::string& AnsiWriter::cachedSgr(uint8_t attr, bool monochrome) {
    std::string& entry = sgrCache_[monochrome ? 1 : 0][attr];
    if (entry.empty()) entry = "\x1b[" + sgr(attr, monochrome) + "m";
    return entry;
}

// Repaints only cells that differ from shown_; when shown_ is empty after invalidate, it clears
// the screen and sends every cell. A blinking cell shows a space in its off phase. Bit 0x80, freed
// by dropping the blink bit, records that a cell went out in monochrome form, so switching modes
// repaints every cell.
std::string AnsiWriter::update(const Frame& frame, bool blinkVisible) {
    std::string out;
    bool full = !shown_;
    if (full) {
        out += "\x1b[0m\x1b[2J";
        shown_ = Shown{};
        shown_->cursorVisible = false;
        shown_->cursorRow = shown_->cursorCol = 0;
        shown_->cursorStyle = 0;
    }
    Shown& shown = *shown_;
    int curRow = -1, curCol = -1;
    // Starts null, so the first changed cell always sends its SGR and later cells with the same
    // attribute send none.
    const std::string* curSgr = nullptr;
    bool anyCell = false;
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
            Cell want = frame.screen->at(r, c);
            if ((want.attr & 0x80) && !blinkVisible) want.ch = ' ';
            want.attr &= 0x7F;
            if (frame.monochrome) want.attr |= 0x80;  // remembered apart from the colour form
            auto i = static_cast<size_t>((r - 1) * kScreenColumns + (c - 1));
            if (!full && shown.cells[i] == want) continue;
            // The cursor is hidden before the first changed cell so it does not wander visibly
            // while cells are drawn; it is shown again at the end.
            if (!anyCell) {
                out += "\x1b[?25l";
                anyCell = true;
            }
            // A move is sent only when the cell is not where the terminal cursor already stands
            // after the previous character.
            if (r != curRow || c != curCol) appendCup(out, r, c);
            const std::string& s = cachedSgr(want.attr & 0x7F, frame.monochrome);
            if (&s != curSgr) {
                out += s;
                curSgr = &s;
            }
            if (style_.utf8) {
                out += cp437ToUtf8(want.ch);
            } else {
                out.push_back(cp437ToAscii(want.ch));
            }
            curRow = r;
            // After the last column the cursor position is not relied on, so -1 forces an explicit
            // move for the next cell.
            curCol = c < kScreenColumns ? c + 1 : -1;
            shown.cells[i] = want;
        }
    }
    // Cell output moved the cursor, so after any cell it is moved back, shown again and given its
    // style only when that changed.
    int style = cursorStyle(frame.cursorStart, frame.cursorEnd);
    if (frame.cursorVisible) {
        if (anyCell || !shown.cursorVisible || shown.cursorRow != frame.cursorRow || shown.cursorCol != frame.cursorCol) {
            appendCup(out, frame.cursorRow, frame.cursorCol);
        }
        if (style != shown.cursorStyle) out += fmt::format("\x1b[{} q", style);
        if (anyCell || !shown.cursorVisible) out += "\x1b[?25h";
    } else if (shown.cursorVisible && !anyCell) {
        // When cells were drawn the cursor was already hidden before them.
        out += "\x1b[?25l";
    }
    shown.cursorVisible = frame.cursorVisible;
    shown.cursorRow = frame.cursorRow;
    shown.cursorCol = frame.cursorCol;
    // The style of a hidden cursor is left as it was, so showing it again resends the style only
    // if it differs.
    shown.cursorStyle = frame.cursorVisible ? style : shown.cursorStyle;
    return out;
}

// ---------------------------------------------------------------- parser

namespace {

// The four key codes for one key: plain, with Shift, with Ctrl and with Alt.
struct ExtendedKey {
    int plain, shift, ctrl, alt;
};

constexpr ExtendedKey kUp{0x4800, 0x4800, 0x8D00, 0x9800};
constexpr ExtendedKey kDown{0x5000, 0x5000, 0x9100, 0xA000};
constexpr ExtendedKey kLeft{0x4B00, 0x4B00, 0x7300, 0x9B00};
constexpr ExtendedKey kRight{0x4D00, 0x4D00, 0x7400, 0x9D00};
constexpr ExtendedKey kHome{0x4700, 0x4700, 0x7700, 0x9700};
constexpr ExtendedKey kEnd{0x4F00, 0x4F00, 0x7500, 0x9F00};
constexpr ExtendedKey kPgUp{0x4900, 0x4900, 0x8400, 0x9900};
constexpr ExtendedKey kPgDn{0x5100, 0x5100, 0x7600, 0xA100};
constexpr ExtendedKey kIns{0x5200, 0x5200, 0x9200, 0xA200};
constexpr ExtendedKey kDel{0x5300, 0x5300, 0x9300, 0xA300};

// F1 to F10 come from a formula, one step of 256 per key; F2 gives plain 0x3C00 and shift 0x5500.
// F11 and F12 have fixed codes.
ExtendedKey functionKey(int n) {
    if (n == 11) return {0x8500, 0x8700, 0x8900, 0x8B00};
    if (n == 12) return {0x8600, 0x8800, 0x8A00, 0x8C00};
    int k = (n - 1) * 256;
    return {0x3B00 + k, 0x5400 + k, 0x5E00 + k, 0x6800 + k};
}

// xterm modifier parameter: 1 + (shift 1, alt 2, ctrl 4).
int pick(const ExtendedKey& k, int modifier) {
    // A modifier of 1, or none, means no modifier; Ctrl wins over Alt, and Alt over Shift. A
    // modifier of 6 (Shift and Ctrl) gives m = 5 and so the Ctrl code.
    int m = modifier > 1 ? modifier - 1 : 0;
    if (m & 4) return k.ctrl;
    if (m & 2) return k.alt;
    if (m & 1) return k.shift;
    return k.plain;
}

// Alt with a letter or digit: the PC's scan code times 256.
int altCode(unsigned char c) {
    // A letter's code is its row's first code plus its position in the row, so 'e' gives 0x12 << 8
    // = 0x1200. '1'..'9' give 0x7800..0x8000 and '0' gives 0x8100; anything else gives 0. The c
    // check is needed because strchr finds the terminator when c is 0.
    static constexpr char kRows[] = "qwertyuiop";   // scan codes 0x10..
    static constexpr char kMiddle[] = "asdfghjkl";  // 0x1E..
    static constexpr char kBottom[] = "zxcvbnm";    // 0x2C..
    c = static_cast<unsigned char>(std::tolower(c));
    if (const char* p = std::strchr(kRows, c); p && c) return (0x10 + static_cast<int>(p - kRows)) << 8;
    if (const char* p = std::strchr(kMiddle, c); p && c) return (0x1E + static_cast<int>(p - kMiddle)) << 8;
    if (const char* p = std::strchr(kBottom, c); p && c) return (0x2C + static_cast<int>(p - kBottom)) << 8;
    if (c >= '1' && c <= '9') return (0x78 + (c - '1')) << 8;
    if (c == '0') return 0x8100;
    return 0;
}

InputEvent keyEvent(int code) {
    InputEvent e;
    e.code = code;
    return e;
}

// A mouse report's button byte (after the 32 of X10 is taken off).
InputEvent mouseEvent(int b, int x, int y, bool release) {
    // Bit 64 marks a wheel step, with bit 0 choosing +1. Motion (bit 32), a release or button
    // value 3 yields an event that carries only the position. Values 0, 1 and 2 map to buttons 0,
    // 2 and 1.
    InputEvent e;
    e.kind = InputEvent::Kind::mouse;
    e.x = x;
    e.y = y;
    if (b & 64) {
        e.wheel = (b & 1) ? 1 : -1;
        return e;
    }
    if (b & 32 || release || (b & 3) == 3) return e;
    static constexpr int kButton[3] = {0, 2, 1};
    e.button = kButton[b & 3];
    e.pressed = true;
    return e;
}

}  // namespace

// Decodes as many complete sequences as the buffer holds; a zero from decode means the rest is an
// unfinished sequence kept for the next feed or timeout.
void KeyParser::feed(std::string_view bytes, std::vector<InputEvent>& out) {
    buffer_.append(bytes);
    while (!buffer_.empty()) {
        size_t used = decode(out);
        if (used == 0) break;
        buffer_.erase(0, used);
    }
}

// Called once no more bytes came within the Esc timeout, and it always empties the buffer.
void KeyParser::timeout(std::vector<InputEvent>& out) {
    // A lone Esc is the Esc key; Esc with '[' or 'O' and nothing after was typed as
    // such (Alt+O for the latter); any longer cut sequence is dropped.
    if (buffer_ == "\x1b") {
        out.push_back(keyEvent(key::esc));
    } else if (buffer_ == "\x1b[") {
        out.push_back(keyEvent(key::esc));
        out.push_back(keyEvent('['));
    } else if (buffer_ == "\x1bO") {
        out.push_back(keyEvent(altCode('O')));
    }
    buffer_.clear();
}

// Returns how many bytes it consumed. It returns 0 only when the buffer holds the start of a
// sequence that more bytes could still complete.
size_t KeyParser::decode(std::vector<InputEvent>& out) {
    const std::string& b = buffer_;
    auto u = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    unsigned char c0 = u(0);
    if (c0 == 0x1B) {
        if (b.size() < 2) return 0;
        unsigned char c1 = u(1);
        if (c1 == '[') {
            if (b.size() < 3) return 0;
            // A release is recognised by its low two bits being 3, since this format does not say
            // which button was released.
            if (b[2] == 'M') {  // X10 mouse report: three bytes offset by 32
                if (b.size() < 6) return 0;
                int btn = u(3) - 32;
                out.push_back(mouseEvent(btn, u(4) - 32, u(5) - 32, (btn & 3) == 3));
                return 6;
            }
            // Skips parameter bytes, then intermediate bytes, to reach the final byte.
            size_t i = 2;
            while (i < b.size() && u(i) >= 0x30 && u(i) <= 0x3F) ++i;
            while (i < b.size() && u(i) >= 0x20 && u(i) <= 0x2F) ++i;
            // An unfinished sequence waits for more bytes, but once the buffer passes 64 bytes
            // without a final byte it is dropped whole.
            if (i >= b.size()) return b.size() > 64 ? b.size() : 0;
            if (u(i) < 0x40 || u(i) > 0x7E) return i;  // broken sequence: drop what came so far
            std::string_view params(b.data() + 2, i - 2);
            char final = b[i];
            size_t used = i + 1;
            // "<0;10;5M" is button 0 pressed at column 10, row 5, and a final 'm' is its release.
            // Each number is capped near 100000 against overflow, and fields past the third are
            // ignored.
            if (!params.empty() && params[0] == '<') {  // SGR mouse
                int n[3] = {0, 0, 0};
                int k = 0;
                for (char ch : params.substr(1)) {
                    if (ch == ';') {
                        if (++k > 2) break;
                    } else if (ch >= '0' && ch <= '9' && n[k] < 100000) {
                        n[k] = n[k] * 10 + (ch - '0');
                    }
                }
                if (final == 'M' || final == 'm') out.push_back(mouseEvent(n[0], n[1], n[2], final == 'm'));
                return used;
            }
            // Private-marker sequences are replies to queries, not keys, and are consumed without
            // events.
            if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '=')) return used;
            // num[1] defaults to 1, meaning no modifier, and the first digit of a field replaces
            // that default. "1;5A" gives num {1, 5} and so Ctrl+Up. A colon ends the parsing, so
            // sub-parameters are ignored.
            int num[2] = {0, 1};
            int k = 0;
            bool sawDigit = false;
            for (char ch : params) {
                if (ch == ';') {
                    if (++k > 1) break;
                    sawDigit = false;
                } else if (ch == ':') {
                    break;
                } else if (ch >= '0' && ch <= '9') {
                    if (!sawDigit) num[k] = 0;
                    sawDigit = true;
                    if (num[k] < 100000) num[k] = num[k] * 10 + (ch - '0');
                }
            }
            int mod = num[1];
            switch (final) {
                case 'A': out.push_back(keyEvent(pick(kUp, mod))); break;
                case 'B': out.push_back(keyEvent(pick(kDown, mod))); break;
                case 'C': out.push_back(keyEvent(pick(kRight, mod))); break;
                case 'D': out.push_back(keyEvent(pick(kLeft, mod))); break;
                case 'H': out.push_back(keyEvent(pick(kHome, mod))); break;
                case 'F': out.push_back(keyEvent(pick(kEnd, mod))); break;
                case 'P': case 'Q': case 'R': case 'S':
                    out.push_back(keyEvent(pick(functionKey(final - 'P' + 1), mod)));
                    break;
                // CSI Z, sent for Shift+Tab.
                case 'Z': out.push_back(keyEvent(0x0F00)); break;
                // The first number is the key's code point, and 127 becomes Backspace. Ctrl with a
                // lowercase letter gives its control character, so 'c' with modifier 5 gives 3;
                // Alt with a letter or digit gives its altCode. Codes of 0 or below produce
                // nothing.
                case 'u': {
                    int code = num[0];
                    int m = mod > 1 ? mod - 1 : 0;
                    if (code == 127) code = key::backspace;
                    if ((m & 4) && code >= 'a' && code <= 'z') code &= 0x1F;
                    else if ((m & 2) && altCode(static_cast<unsigned char>(code))) code = altCode(static_cast<unsigned char>(code));
                    if (code > 0 && code < 256) out.push_back(keyEvent(code));
                    else if (code >= 256) out.push_back(keyEvent(code));
                    break;
                }
                // In this form 11..15 are F1..F5, 17..21 are F6..F10, and 23 and 24 are F11 and
                // F12; "17~" is F6. Unknown numbers are consumed silently.
                case '~': {
                    int n = num[0];
                    std::optional<ExtendedKey> k2;
                    switch (n) {
                        case 1: case 7: k2 = kHome; break;
                        case 2: k2 = kIns; break;
                        case 3: k2 = kDel; break;
                        case 4: case 8: k2 = kEnd; break;
                        case 5: k2 = kPgUp; break;
                        case 6: k2 = kPgDn; break;
                        case 11: case 12: case 13: case 14: case 15: k2 = functionKey(n - 10); break;
                        case 17: case 18: case 19: case 20: case 21: k2 = functionKey(n - 11); break;
                        case 23: case 24: k2 = functionKey(n - 12); break;
                        default: break;
                    }
                    if (k2) out.push_back(keyEvent(pick(*k2, mod)));
                    break;
                }
                default: break;  // focus reports, replies and the like
            }
            return used;
        }
        // This form carries no modifiers, and an unknown third byte is still consumed with the
        // prefix.
        if (c1 == 'O') {
            if (b.size() < 3) return 0;
            switch (b[2]) {
                case 'A': out.push_back(keyEvent(key::up)); break;
                case 'B': out.push_back(keyEvent(key::down)); break;
                case 'C': out.push_back(keyEvent(key::right)); break;
                case 'D': out.push_back(keyEvent(key::left)); break;
                case 'H': out.push_back(keyEvent(key::home)); break;
                case 'F': out.push_back(keyEvent(key::end)); break;
                case 'M': out.push_back(keyEvent(key::enter)); break;
                case 'P': case 'Q': case 'R': case 'S': out.push_back(keyEvent(key::function(b[2] - 'P' + 1))); break;
                default: break;
            }
            return 3;
        }
        // These strings end at BEL or at Esc backslash. An Esc followed by anything else ends the
        // string without being consumed, so it starts the next sequence. A string past 4096 bytes
        // without an end is dropped whole.
        if (c1 == ']' || c1 == 'P' || c1 == '_' || c1 == '^' || c1 == 'X') {  // strings: dropped whole
            for (size_t i = 2; i < b.size(); ++i) {
                if (b[i] == '\a') return i + 1;
                if (b[i] == '\x1b') {
                    if (i + 1 >= b.size()) return 0;
                    return b[i + 1] == '\\' ? i + 2 : i;
                }
            }
            return b.size() > 4096 ? b.size() : 0;
        }
        // The first Esc becomes the Esc key, and the second one is decoded again on the next pass.
        if (c1 == 0x1B) {
            out.push_back(keyEvent(key::esc));
            return 1;
        }
        // Esc followed by a letter or digit is that key with Alt.
        if (int alt = altCode(c1)) {
            out.push_back(keyEvent(alt));
            return 2;
        }
        // Esc followed by any other byte is the Esc key, and that byte is decoded on its own next.
        out.push_back(keyEvent(key::esc));
        return 1;
    }
    if (c0 == 0x7F) {
        out.push_back(keyEvent(key::backspace));
        return 1;
    }
    // NUL bytes are consumed without an event.
    if (c0 < 0x80) {
        if (c0 != 0) out.push_back(keyEvent(c0));
        return 1;
    }
    // The lead byte gives the sequence length, and a stray continuation byte or invalid lead is
    // dropped alone. A bad continuation drops only the bytes before it: "\xC3A" drops one byte and
    // 'A' is then decoded normally.
    size_t len = (c0 & 0xE0) == 0xC0 ? 2 : (c0 & 0xF0) == 0xE0 ? 3 : (c0 & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0) return 1;
    if (b.size() < len) return 0;
    char32_t cp = c0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < len; ++k) {
        if ((u(k) & 0xC0) != 0x80) return k;
        cp = (cp << 6) | (u(k) & 0x3F);
    }
    // Characters with no code page 437 form produce nothing.
    int code = unicodeToCp437(cp);
    if (code > 0) out.push_back(keyEvent(code));
    return len;
}

// ---------------------------------------------------------------- terminal

namespace {

// What the signal handlers need, kept where they can reach it without locks.
volatile sig_atomic_t gActive = 0;
// gRedraw is set when the process continues and gResized on a window change; pump checks and
// clears both. gActive says whether the terminal is in the program's modes, and the handlers check
// it first.
volatile sig_atomic_t gRedraw = 0;
volatile sig_atomic_t gResized = 0;
// gFd is the descriptor the handlers restore or re-enter; enter sets it before the first use.
int gFd = -1;
// A self-pipe: handlers write to it so a blocked poll in readInput wakes up. Both ends stay -1 if
// the pipe could not be made.
int gWake[2] = {-1, -1};
termios gSaved{};
termios gRaw{};
bool gHandlersInstalled = false;

// kEnterSeq switches the terminal's modes on and kRestoreSeq switches them off. Both are sent only
// through writeAllSafe so signal handlers can send them.
constexpr char kEnterSeq[] = "\x1b[?1049h\x1b[?7l\x1b[?1000h\x1b[?1003h\x1b[?1006h\x1b[?25l\x1b[0m\x1b[2J";
constexpr char kRestoreSeq[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

// Uses nothing but write, so signal handlers may call it; any error other than EINTR abandons the
// rest silently.
void writeAllSafe(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// TCSADRAIN lets the restore sequence leave before the settings change. Callers clear gActive
// themselves.
void restoreSignalSafe() {
    if (!gActive) return;
    writeAllSafe(gFd, kRestoreSeq, sizeof kRestoreSeq - 1);
    ::tcsetattr(gFd, TCSADRAIN, &gSaved);
}

void enterSignalSafe() {
    ::tcsetattr(gFd, TCSADRAIN, &gRaw);
    writeAllSafe(gFd, kEnterSeq, sizeof kEnterSeq - 1);
}

// The write end is non-blocking, so a full pipe never blocks a handler. Only the byte's arrival
// matters, and readInput drains whatever is there.
void wake() {
    if (gWake[1] >= 0) {
        char c = 'w';
        [[maybe_unused]] ssize_t n = ::write(gWake[1], &c, 1);
    }
}

// Puts the terminal back, then re-raises the signal under its default action so the process ends
// by that same signal. SA_NODEFER at install lets that raise be delivered from inside the handler.
void onFatalSignal(int sig) {
    int savedErrno = errno;
    restoreSignalSafe();
    gActive = 0;
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = savedErrno;
}

// Restores the terminal before stopping. The default action is set and SIGTSTP unblocked, because
// a handler runs with its own signal blocked, so the raise stops the process here. On continuing,
// the handler is installed again for the next stop.
void onStop(int) {
    int savedErrno = errno;
    restoreSignalSafe();
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);
    // Running again: SIGCONT has put the terminal back in our modes.
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTSTP, &sa, nullptr);
    errno = savedErrno;
}

// Only while active: puts raw mode and the enter sequence back, then asks pump for a full redraw
// and wakes its poll.
void onContinue(int) {
    int savedErrno = errno;
    if (gActive) {
        enterSignalSafe();
        gRedraw = 1;
        wake();
    }
    errno = savedErrno;
}

// Only flags the change and wakes poll; pump reads the new size outside the handler.
void onResize(int) {
    int savedErrno = errno;
    gResized = 1;
    wake();
    errno = savedErrno;
}

// Registered with atexit so an exit without the destructor still leaves the terminal usable.
void restoreAtExit() {
    restoreSignalSafe();
    gActive = 0;
}

// Runs once per process. Both pipe ends are non-blocking, so wake never blocks and the drain loop
// in readInput ends once the pipe is empty. If the pipe fails, gWake stays -1 and readInput polls
// only the terminal.
void installHandlers() {
    if (gHandlersInstalled) return;
    gHandlersInstalled = true;
    if (::pipe(gWake) == 0) {
        for (int fd : gWake) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    auto install = [](int sig, void (*handler)(int), int flags) {
        struct sigaction sa {};
        sa.sa_handler = handler;
        sa.sa_flags = flags;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    };
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        install(sig, onFatalSignal, SA_RESETHAND | SA_NODEFER);
    }
    install(SIGTSTP, onStop, 0);
    install(SIGCONT, onContinue, SA_RESTART);
    install(SIGWINCH, onResize, SA_RESTART);
    std::atexit(restoreAtExit);
}

}  // namespace

// UTF-8 is read from the codeset of the environment's LC_CTYPE through a separate locale object,
// which leaves the process locale unchanged. Truecolor is taken from COLORTERM.
TerminalStyle detectTerminalStyle() {
    TerminalStyle style;
    style.utf8 = false;
    if (locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        const char* codeset = ::nl_langinfo_l(CODESET, loc);
        style.utf8 = codeset && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
        ::freelocale(loc);
    }
    const char* colorterm = std::getenv("COLORTERM");
    style.truecolor = colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
    return style;
}

// Opens /dev/tty directly, so it works with standard input or output redirected. The settings
// saved here into gSaved are what enter derives raw mode from and what every restore returns to.
std::unique_ptr<TerminalFrontend> TerminalFrontend::open() {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (!::isatty(fd) || ::tcgetattr(fd, &gSaved) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<TerminalFrontend> fe(new TerminalFrontend(fd, detectTerminalStyle()));
    fe->enter();
    return fe;
}

TerminalFrontend::TerminalFrontend(int fd, TerminalStyle style) : fd_(fd), writer_(style) {}

// restore does nothing if the terminal was already handed back.
TerminalFrontend::~TerminalFrontend() {
    restore();
    ::close(fd_);
}

// ISIG stays on, so Ctrl+C and Ctrl+Z still raise the signals handled above. Echo, line editing,
// CR translation and XON/XOFF flow control are turned off. VMIN 1 with VTIME 0 makes read wait for
// at least one byte. gFd is set before enterSignalSafe uses it, and gActive only after, so a
// handler never restores a half-entered terminal.
void TerminalFrontend::enter() {
    installHandlers();
    gFd = fd_;
    gRaw = gSaved;
    gRaw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    gRaw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    gRaw.c_cflag |= CS8;
    gRaw.c_cc[VMIN] = 1;
    gRaw.c_cc[VTIME] = 0;
    enterSignalSafe();
    gActive = 1;
    active_ = true;
    readSize();
}

// The active_ check makes a second call do nothing.
void TerminalFrontend::restore() {
    if (!active_) return;
    restoreSignalSafe();
    gActive = 0;
    active_ = false;
}

// The clear goes through writeAllSafe because writeRaw refuses once restore has cleared active_.
void TerminalFrontend::restoreCleared() {
    if (!active_) return;
    restore();
    constexpr char kClear[] = "\x1b[H\x1b[2J";
    writeAllSafe(fd_, kClear, sizeof kClear - 1);
}

// Returns false while the terminal is not in the program's modes, so nothing is sent while it is
// handed back.
bool TerminalFrontend::writeRaw(std::string_view bytes) {
    if (!active_) return false;
    writeAllSafe(fd_, bytes.data(), bytes.size());
    return true;
}

// Keeps the previous size when the ioctl fails or reports zero.
void TerminalFrontend::readSize() {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        columns_ = ws.ws_col;
        rows_ = ws.ws_row;
    }
}

// Forgets what the text writer and the picture output last sent, so the next output repaints
// whole, and lets the too-small message be shown again.
void TerminalFrontend::invalidate() {
    writer_.invalidate();
    tooSmallShown_ = false;
    pictures_.invalidate();
}

// Returning to text mode forgets what was shown, so the whole text screen is sent again.
void TerminalFrontend::setTextShown(bool shown) {
    textShown_ = shown;
    if (shown) {
        invalidate();
    } else {
        pictures_.invalidate();  // a graphics mode begins: its first picture goes whole
    }
}

void TerminalFrontend::showPicture(const Framebuffer& picture) {
    if (!active_) return;  // nothing is taken as shown while the terminal is not ours
    const std::string out = pictures_.update(picture, columns_, rows_);
    if (!out.empty()) writeRaw(out);
}

void TerminalFrontend::endPicture() {
    writeRaw(pictures_.end());
    invalidate();
}

// Graphics probes go through query, which keeps delivering any input typed during the wait to the
// console.
void TerminalFrontend::choosePictureWay(std::string_view option, const char* environment, Console& console) {
    pictures_.setWay(decideTerminalGraphics(option, environment, [&](std::string_view request, int timeoutMs) {
        return query(request, timeoutMs, console);
    }));
}

bool TerminalFrontend::takeRedrawRequest() {
    bool requested = redrawRequested_;
    redrawRequested_ = false;
    return requested;
}

// Copies the screen so that blink toggles and resize redraws can repaint it after the caller's
// frame is gone. Once the blink deadline has passed, a new frame restarts the blink cycle in its
// visible phase.
void TerminalFrontend::present(const Frame& frame) {
    lastScreen_ = *frame.screen;
    lastFrame_ = frame;
    lastFrame_.screen = &*lastScreen_;
    lastScreenBlinks_ = AnsiWriter::hasBlinking(*lastScreen_);
    auto now = std::chrono::steady_clock::now();
    if (nextBlink_ <= now) {
        blinkVisible_ = true;
        nextBlink_ = now + kBlinkHalfPeriod;
    }
    showFrame();
}

// Breaks the message into lines of at most the terminal's width, with a width of 0 or less treated
// as 1. At width 3 the word "QUELVOR" becomes "QUE", "LVO" and "R". Empty lines are skipped when
// joining.
std::string terminalTooSmallText(int columns, int rows) {
    const std::string text = fmt::format(
        "QUELVOR needs a terminal of at least {} columns and {} rows; this one has {} columns and {} rows. "
        "Please enlarge the window.",
        kScreenColumns, kScreenRows, columns, rows);
    const size_t width = static_cast<size_t>(std::max(columns, 1));
    std::vector<std::string> lines{""};
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // A word wider than the terminal (only a few columns wide) is cut into pieces.
        for (; word.size() > width; word.erase(0, width)) {
            if (!lines.back().empty()) lines.emplace_back();
            lines.back() = word.substr(0, width);
            lines.emplace_back();
        }
        std::string& line = lines.back();
        if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= width) {
            line += " " + word;
        } else {
            lines.push_back(word);
        }
    }
    std::string out;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        if (!out.empty()) out += "\r\n";
        out += line;
    }
    return out;
}

// The too-small message is written once until invalidated. Invalidating the writer there makes the
// text screen repaint whole once the terminal is large enough.
void TerminalFrontend::showFrame() {
    if (!active_ || !lastScreen_ || !textShown_) return;
    if (columns_ < kScreenColumns || rows_ < kScreenRows) {
        if (!tooSmallShown_) {
            writeRaw("\x1b[0m\x1b[?25l\x1b[2J\x1b[H" + terminalTooSmallText(columns_, rows_));
            tooSmallShown_ = true;
            writer_.invalidate();
        }
        return;
    }
    tooSmallShown_ = false;
    writeRaw(writer_.update(lastFrame_, blinkVisible_));
}

// Mouse motion goes to the console as relative mickeys from the last reported cell, so moving from
// column 10 to 12 adds 16. The first mouse event only records the position. Each wheel step adds
// 24 vertically.
void TerminalFrontend::deliver(Console& console, const std::vector<InputEvent>& events, bool& any) {
    for (const auto& e : events) {
        any = true;
        if (e.kind == InputEvent::Kind::key) {
            console.pushKey(e.code);
            continue;
        }
        if (mouseX_ > 0) {
            console.addMouseMotion((e.x - mouseX_) * kMickeysPerColumn, (e.y - mouseY_) * kMickeysPerRow);
        }
        mouseX_ = e.x;
        mouseY_ = e.y;
        if (e.wheel != 0) console.addMouseMotion(0, e.wheel * kWheelMickeys);
        if (e.pressed && e.button >= 0) console.addMousePress(e.button);
    }
}

// Returns false only on a poll error other than EINTR, or when the terminal read reports end of
// input or an error other than EINTR and EAGAIN. The wake pipe is drained so its bytes do not wake
// the next poll. A pending Esc is resolved only in a round with no terminal bytes after its
// deadline.
bool TerminalFrontend::readInput(Console& console, int waitMs, bool& any) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {gWake[0], POLLIN, 0}};
    int n = ::poll(fds, gWake[0] >= 0 ? 2 : 1, waitMs);
    if (n < 0) return errno == EINTR;
    if (gWake[0] >= 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (::read(gWake[0], drain, sizeof drain) > 0) {
        }
    }
    std::vector<InputEvent> events;
    auto now = std::chrono::steady_clock::now();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[1024];
        ssize_t got = ::read(fd_, buf, sizeof buf);
        if (got <= 0) return got < 0 && (errno == EINTR || errno == EAGAIN);
        parser_.feed(std::string_view(buf, static_cast<size_t>(got)), events);
        if (parser_.pending()) escDeadline_ = now + kEscTimeout;
    } else if (parser_.pending() && now >= escDeadline_) {
        parser_.timeout(events);
    }
    deliver(console, events, any);
    return true;
}

// Returns true once input was delivered, the timeout has passed, or a redraw needs the console
// while graphics are shown. It returns false when reading fails before any input was delivered. A
// negative timeout waits until input arrives, waking only for the Esc deadline and blink timers.
bool TerminalFrontend::pump(Console& console, int timeoutMs) {
    using namespace std::chrono;
    auto start = steady_clock::now();
    bool any = false;
    for (;;) {
        if (gResized) {
            gResized = 0;
            readSize();
            invalidate();
            redrawRequested_ = true;
            showFrame();
        }
        if (gRedraw) {
            gRedraw = 0;
            invalidate();
            redrawRequested_ = true;
            showFrame();
        }
        // A graphics picture is redrawn by the console, which needs the pump back for it.
        if (redrawRequested_ && !textShown_) return true;
        auto now = steady_clock::now();
        bool blinking = textShown_ && !tooSmallShown_ && lastScreenBlinks_;
        if (blinking && now >= nextBlink_) {
            blinkVisible_ = !blinkVisible_;
            nextBlink_ = now + kBlinkHalfPeriod;
            showFrame();
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = milliseconds(timeoutMs) - duration_cast<milliseconds>(now - start);
            wait = static_cast<int>(std::max<int64_t>(0, left.count()));
        }
        // Adds 1 ms so that poll wakes after the deadline rather than just before it.
        auto limit = [&](steady_clock::time_point t) {
            auto ms = static_cast<int>(std::max<int64_t>(0, duration_cast<milliseconds>(t - now).count() + 1));
            wait = wait < 0 ? ms : std::min(wait, ms);
        };
        if (parser_.pending()) limit(escDeadline_);
        if (blinking) limit(nextBlink_);
        if (!readInput(console, wait, any)) return any;
        if (any) return true;
        if (timeoutMs >= 0 && steady_clock::now() - start >= milliseconds(timeoutMs)) return true;
    }
}

// Flushes unread bytes from the terminal and drops any partial sequence held by the parser,
// discarding whatever that would have produced.
void TerminalFrontend::discardPending() {
    ::tcflush(fd_, TCIFLUSH);
    std::vector<InputEvent> dropped;
    parser_.timeout(dropped);
}

// Returns everything read before the deadline, or earlier once a complete device-attributes reply
// arrives. The same bytes go through the parser so that keys typed meanwhile still reach the
// console. The result is empty when the terminal is not active.
std::string TerminalFrontend::query(std::string_view request, int timeoutMs, Console& console) {
    using namespace std::chrono;
    std::string reply;
    if (!writeRaw(request)) return reply;
    auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    bool any = false;
    for (;;) {
        auto now = steady_clock::now();
        if (now >= deadline) break;
        pollfd p{fd_, POLLIN, 0};
        int n = ::poll(&p, 1, static_cast<int>(duration_cast<milliseconds>(deadline - now).count()) + 1);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        char buf[512];
        ssize_t got = ::read(fd_, buf, sizeof buf);
        if (got <= 0) break;
        reply.append(buf, static_cast<size_t>(got));
        std::vector<InputEvent> events;
        parser_.feed(std::string_view(buf, static_cast<size_t>(got)), events);
        deliver(console, events, any);
        // The device-attributes answer ends the reply, when it is the last one begun.
        size_t da = reply.rfind("\x1b[?");
        if (da != std::string::npos && parseTerminalGraphicsReply(std::string_view(reply).substr(da)).complete) break;
    }
    return reply;
}

}  // namespace quelvor
