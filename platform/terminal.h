#pragma once
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/present_terminal.h"

// The terminal front-end: our own ANSI writer and key/mouse parser over /dev/tty
// in raw mode, shown in the terminal's alternate screen.

namespace quelvor {

struct TerminalStyle {
    bool utf8 = true;        // else cp437 graphics become ASCII stand-ins
    bool truecolor = false;  // exact VGA colours; else the terminal's 16 colours
};

// Turns frames into terminal output, sending only the cells that differ from what
// it sent before. Blinking cells show their character only while blinkVisible.
class AnsiWriter {
public:
    explicit AnsiWriter(TerminalStyle style = {}) : style_(style) {}
    std::string update(const Frame& frame, bool blinkVisible);
    // The next update clears the terminal and sends every cell.
    void invalidate() { shown_.reset(); }
    // True when the frame has cells with the blink bit.
    static bool hasBlinking(const TextScreen& screen);
    // SGR parameters (without ESC [ and m) for an attribute byte, blink bit ignored.
    std::string sgr(uint8_t attr, bool monochrome) const;

private:
    struct Shown {
        std::array<Cell, kScreenColumns * kScreenRows> cells;
        bool cursorVisible;
        int cursorRow, cursorCol, cursorStyle;
    };
    const std::string& cachedSgr(uint8_t attr, bool monochrome);
    TerminalStyle style_;
    std::optional<Shown> shown_;
    std::array<std::string, 256> sgrCache_[2];
};

// One event decoded from terminal input.
struct InputEvent {
    enum class Kind { key, mouse };
    Kind kind = Kind::key;
    int code = 0;  // key code
    // mouse: cell position from 1, button 0 left, 1 right, 2 middle, -1 none;
    // pressed, or a wheel step (+1 down, -1 up)
    int x = 0, y = 0, button = -1;
    bool pressed = false;
    int wheel = 0;
    bool operator==(const InputEvent&) const = default;
};

// Decodes xterm-style input: UTF-8 characters (to cp437), control keys, CSI and SS3
// key sequences with modifiers, SGR and X10 mouse reports. Terminal replies and
// unknown sequences are dropped whole.
class KeyParser {
public:
    void feed(std::string_view bytes, std::vector<InputEvent>& out);
    // An Esc (or the start of a sequence) is waiting for more bytes.
    bool pending() const { return !buffer_.empty(); }
    // No more bytes came in time: a waiting Esc is the Esc key; a cut sequence is dropped.
    void timeout(std::vector<InputEvent>& out);

private:
    // Decodes one event at the start of buffer_; returns bytes used, 0 when more are needed.
    size_t decode(std::vector<InputEvent>& out);
    std::string buffer_;
};

// The terminal front-end. Restores the terminal on every way out: restore(), normal
// exit, SIGINT, SIGTERM, SIGHUP, SIGQUIT and crash signals; Ctrl+Z suspends with the
// terminal restored and redraws on resume; a resize redraws; a terminal smaller than
// 80x25 shows a message instead of the screen.
class TerminalFrontend : public Frontend {
public:
    // Opens /dev/tty; null when there is no terminal.
    static std::unique_ptr<TerminalFrontend> open();
    ~TerminalFrontend() override;

    void present(const Frame& frame) override;
    bool pump(Console& console, int timeoutMs) override;
    void discardPending() override;
    void invalidate() override;
    void restore() override;
    void restoreCleared() override;
    bool hasMouse() const override { return true; }
    void setTextShown(bool shown) override;
    bool takeRedrawRequest() override;
    // The picture in the chosen way (TerminalPictureWriter).
    void showPicture(const Framebuffer& picture) override;
    void endPicture() override;

    // How pictures are shown: kitty, sixel or character cells (the default).
    void setPictureWay(TerminalGraphics way) { pictures_.setWay(way); }
    TerminalGraphics pictureWay() const { return pictures_.way(); }
    // Chooses that way: forced by the option, else by the environment value, else asked of
    // the terminal. Called before the first key is read: the key parser would drop the answer.
    void choosePictureWay(std::string_view option, const char* environment, Console& console);

    // Writes the request and collects what the terminal answers for up to timeoutMs,
    // stopping early after a device-attributes reply (ESC [ ? ... c). Keys in the
    // answer still reach the key queue.
    std::string query(std::string_view request, int timeoutMs, Console& console);

private:
    explicit TerminalFrontend(int fd, TerminalStyle style);
    // Bytes straight to the terminal; false when it is not ours (restored).
    bool writeRaw(std::string_view bytes);
    void enter();
    void showFrame();
    void readSize();
    void deliver(Console& console, const std::vector<InputEvent>& events, bool& any);
    bool readInput(Console& console, int waitMs, bool& any);

    int fd_;
    bool active_ = false;
    AnsiWriter writer_;
    std::optional<TextScreen> lastScreen_;
    // Whether lastScreen_ has blinking cells, so that polling need not scan it.
    bool lastScreenBlinks_ = false;
    Frame lastFrame_;
    KeyParser parser_;
    int columns_ = kScreenColumns, rows_ = kScreenRows;
    bool tooSmallShown_ = false;
    bool textShown_ = true;
    bool redrawRequested_ = false;
    bool blinkVisible_ = true;
    std::chrono::steady_clock::time_point nextBlink_{};
    std::chrono::steady_clock::time_point escDeadline_{};
    int mouseX_ = 0, mouseY_ = 0;
    TerminalPictureWriter pictures_;
};

// Whether the terminal takes UTF-8 (from the locale) and 24-bit colour (COLORTERM).
TerminalStyle detectTerminalStyle();

// What a terminal smaller than the screen shows instead of it, broken at blanks into lines
// of at most `columns` characters (a word longer than that is cut), joined by CR LF.
std::string terminalTooSmallText(int columns, int rows);

}  // namespace quelvor
