#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

// The program's screen, keyboard and mouse: a Console (the program owns one, a test its own)
// holding the 80x25 text screen as cells, the text-output state (window, position,
// colours, wrapping, cursor), the key queue and the mouse counters. Where the screen
// is shown and where keys come from is a Frontend: the terminal or a headless script.
// Graphics modes are served by a GraphicsDevice that the graphics code installs.

#include "platform/video_adapter.h"

namespace quelvor {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// One character cell of the text screen: a cp437 code and an attribute byte
// (bit 7 blink, bits 4-6 background, bits 0-3 text colour).
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// The attribute of text colour t (0-31, 16 and above blinking) on background b
// (taken modulo 8): the blink bit of t becomes bit 7.
constexpr uint8_t makeAttribute(int textColor, int background) {
    return static_cast<uint8_t>(((((textColor >> 1) & 0xF8) | (background & 7)) << 4) | (textColor & 0x0F));
}

// The text screen's memory. Rows and columns count from 1.
struct TextScreen {
    std::array<Cell, kScreenColumns * kScreenRows> cells{};

    static bool contains(int row, int col) {
        return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenColumns;
    }
    Cell& at(int row, int col) { return cells[static_cast<size_t>((row - 1) * kScreenColumns + (col - 1))]; }
    const Cell& at(int row, int col) const {
        return cells[static_cast<size_t>((row - 1) * kScreenColumns + (col - 1))];
    }
    // The 80 cp437 codes of a row.
    std::string rowText(int row) const;
    // The same row as UTF-8 (what a person would see).
    std::string rowTextUtf8(int row) const;
    // The cp437 text from (row, col) of the given length.
    std::string textAt(int row, int col, int length) const;
    uint8_t attributeAt(int row, int col) const { return at(row, col).attr; }
    // 25 lines of UTF-8 text, then a line "--- attributes" and 25 lines of 80 hex pairs.
    std::string dump() const;
};

enum class VideoMode {
    startUp,       // the mode active when the program started (a colour text screen here)
    colourText,    // 80x25 16-colour text
    monoText,      // 80x25 monochrome text
    egaGraphics,   // 640x350, 16 colours
    vgaGraphics,   // 640x480, 16 colours
    bestGraphics,  // the highest-resolution graphics mode on offer
};


struct VideoConfig {
    int xPixels = 0;  // 0 in text modes
    int yPixels = 0;
    int textColumns = kScreenColumns;
    int textRows = kScreenRows;
    int colors = 16;
    VideoAdapter adapter = VideoAdapter::Vga;
    VideoMode mode = VideoMode::startUp;
};

// A text window in screen coordinates, inclusive.
struct TextWindow {
    int top = 1, left = 1, bottom = kScreenRows, right = kScreenColumns;
    bool operator==(const TextWindow&) const = default;
};

// The cursor's scan lines, 0 (top) to 7 (bottom) of the cell.
struct CursorShape {
    int startLine = 6, endLine = 7;
    bool operator==(const CursorShape&) const = default;
};

// What a front-end is asked to show.
struct Frame {
    const TextScreen* screen = nullptr;
    int cursorRow = 1;  // screen coordinates
    int cursorCol = 1;
    bool cursorVisible = true;
    int cursorStart = 6;  // scan lines 0 (top) to 7 (bottom) of the cell
    int cursorEnd = 7;
    bool monochrome = false;
};

class Console;
class Framebuffer;

// Where the screen is shown and the input comes from.
class Frontend {
public:
    virtual ~Frontend() = default;
    // Shows the frame; a front-end may send only what differs from what it showed last.
    virtual void present(const Frame& frame) = 0;
    // Moves waiting input into the console's queues (Console::pushKey and friends),
    // waiting up to timeoutMs for some (negative: until some arrives). Returns false
    // when no input will ever come again.
    virtual bool pump(Console& console, int timeoutMs) = 0;
    // Drops input typed ahead that has not reached the console yet (flushing the keyboard).
    virtual void discardPending() {}
    // Forgets what is shown, so the next present draws the whole screen.
    virtual void invalidate() {}
    // False while a graphics mode owns the display: the text screen is not drawn then.
    virtual void setTextShown(bool) {}
    // True once after the display was lost (resize, resume after Ctrl+Z): whatever is
    // on it must be drawn again in full.
    virtual bool takeRedrawRequest() { return false; }
    // Leaves the device as it was found; safe to call more than once.
    virtual void restore() {}
    // The same, then clears what the device shows, so that the program's last line stands
    // alone (not under what a shell left there).
    virtual void restoreCleared() { restore(); }
    virtual bool hasMouse() const { return false; }
    // Shows the graphics screen while a graphics mode owns the display; the front-end
    // chooses how, and may send only what changed since the picture it showed last.
    virtual void showPicture(const Framebuffer&) {}
    // The graphics mode ended: the picture goes, and the next present draws the whole text screen.
    virtual void endPicture() {}
};

// The graphics modes, installed by the graphics code.
class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;
    // Switches to egaGraphics, vgaGraphics or bestGraphics and fills in the configuration;
    // false when the mode cannot be offered.
    virtual bool enterMode(VideoMode mode, VideoConfig& config) = 0;
    // The console is going back to a text mode.
    virtual void leaveMode() = 0;
    // Called where the text screen would be presented, while a graphics mode is on.
    virtual void present(Frontend& frontend) = 0;
    // Text output and clearing while a graphics mode is on (row, col of the text grid).
    virtual void writeText(int row, int col, std::string_view text, int color, int background) = 0;
    virtual void clear(int background) = 0;
};

class Console {
public:
    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // ---- set-up
    // Replaces the front-end (the old one is restored first). Null installs an
    // empty headless one.
    void setFrontend(std::unique_ptr<Frontend> frontend);
    Frontend& frontend() { return *frontend_; }
    void setGraphicsDevice(GraphicsDevice* device) { graphics_ = device; }
    // Back to the state at program start: start-up mode, blank screen, colours 7 on 0,
    // full-screen window, cursor shown, empty key queue, mouse counters zero.
    void reset();
    // Restores the front-end's device (terminal modes); the console stays usable.
    void shutdown();
    // The same, leaving the device's screen cleared for the program's last line.
    void shutdownCleared();

    // ---- video
    // Text modes always succeed; graphics modes need a GraphicsDevice.
    bool setVideoMode(VideoMode mode);
    VideoMode videoMode() const { return config_.mode; }
    bool inTextMode() const;
    VideoConfig videoConfig() const { return config_; }
    // The BIOS video mode byte: 3 colour text (also the start-up mode), 7 monochrome
    // text, 0x10 EGA graphics, 0x12 VGA graphics.
    int biosModeByte() const;
    // The screen has 25 rows whatever is asked; returns the rows set.
    int setTextRows(int rows);
    int textRows() const { return kScreenRows; }

    // ---- text output (positions are inside the text window, from 1)
    int setTextColor(int color);  // returns the previous one
    int textColor() const { return textColor_; }
    long setBackgroundColor(long color);  // text backgrounds are taken modulo 8
    long backgroundColor() const { return background_; }
    uint8_t currentAttribute() const { return makeAttribute(textColor_, static_cast<int>(background_)); }
    // Window in screen coordinates, inclusive; the position moves to its (1, 1).
    void setTextWindow(int top, int left, int bottom, int right);
    TextWindow textWindow() const;
    void setTextPosition(int row, int col);
    int textRow() const { return row_; }
    int textColumn() const { return col_ > windowWidth() ? windowWidth() : col_; }
    bool setWrap(bool on);  // returns the previous setting
    // Writes cp437 text at the position in the current colours. '\n' starts the next
    // line, '\r' returns to column 1; past the window's last line the window scrolls up.
    // With wrapping on, text that reaches the right edge continues on the next line
    // (the move happens when the next character comes); with it off, it is cut there.
    void writeText(std::string_view text);
    // The same after moving to (row, col) of the window.
    void writeTextAt(int row, int col, std::string_view text) {
        setTextPosition(row, col);
        writeText(text);
    }
    void clearScreen();  // whole screen, current colours; position (1, 1) of the window
    void clearWindow();
    void scrollWindow(int lines);  // positive scrolls the window's contents up
    bool displayCursor(bool on);   // returns the previous setting
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorShape(int startLine, int endLine);
    CursorShape cursorShape() const;
    // Reads a line typed at the position, echoed in the current colours, ended by
    // Enter (Backspace edits, Esc ends it too); at most maxLength characters.
    std::string readLine(int maxLength);

    // ---- the text screen memory
    Cell readCell(int row, int col) const;  // a blank cell outside the screen
    void writeCell(int row, int col, Cell cell);  // ignored outside the screen
    const TextScreen& screen() const { return screen_; }

    // ---- presentation
    // Sends what changed to the front-end now. Reads and polls do it by themselves.
    void present();

    // ---- keyboard
    bool keyWaiting();
    int readKey();  // waits; Esc when no input will ever come
    int peekKey();  // the waiting key without taking it, or 0
    void flushKeys();
    // Waits up to timeoutMs (negative: for ever) for a key, a mouse move or a press.
    bool waitForInput(int timeoutMs);

    // ---- mouse (motion in mickeys: 8 per text column, 16 per text row)
    bool mouseReset();  // true when a mouse is present; clears the counters
    void readMouseMotion(int& dx, int& dy);     // since the last read
    int mousePresses(int button);               // 0 left, 1 right; since the last call

    // ---- for front-ends
    void pushKey(int code) { keys_.push_back(code); }
    void addMouseMotion(int dx, int dy);
    void addMousePress(int button);

    // ---- for the clock: a loop that reads the clock polls at display rate
    void noteClockRead() { clockReadSincePoll_ = true; }

private:
    int windowWidth() const { return winRight_ - winLeft_ + 1; }
    int windowHeight() const { return winBottom_ - winTop_ + 1; }
    void putChar(uint8_t ch);
    void newLine();
    void touch() { ++changes_; }
    // Blank screen, colours 7 on 0, full-screen window at (1, 1), the normal cursor.
    void resetTextState();
    bool hasInput() const { return !keys_.empty() || mouseDx_ != 0 || mouseDy_ != 0 || presses_[0] || presses_[1]; }
    void presentIfDue();
    bool pumpInput(int timeoutMs);
    void clearRect(int top, int left, int bottom, int right);

    std::unique_ptr<Frontend> frontend_;
    GraphicsDevice* graphics_ = nullptr;
    TextScreen screen_;
    VideoConfig config_;
    int textColor_ = 7;
    long background_ = 0;
    int winTop_ = 1, winLeft_ = 1, winBottom_ = kScreenRows, winRight_ = kScreenColumns;
    int row_ = 1, col_ = 1;
    bool wrap_ = true;
    bool cursorVisible_ = true;
    int cursorStart_ = 6, cursorEnd_ = 7;
    std::deque<int> keys_;
    int mouseDx_ = 0, mouseDy_ = 0;
    int presses_[3] = {0, 0, 0};
    bool mouseReadSincePoll_ = false;
    bool clockReadSincePoll_ = false;
    bool inputEnded_ = false;
    uint64_t changes_ = 1;
    uint64_t presented_ = 0;
    std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace quelvor
