/*
 * Keeps the text screen in memory and sends it to a Frontend only when it changed: each edit calls
 * touch(), which bumps changes_, and present() sends a frame when changes_ differs from
 * presented_. Text output moves a window-relative position that wraps and scrolls inside the text
 * window; in graphics modes, output, clearing and presenting go to the GraphicsDevice instead.
 * Keys and mouse input arrive when a read or poll pumps the front-end, and each such read presents
 * first.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/keys.h"

namespace quelvor {

namespace {
// A picture changes at most this often; faster changes are shown at the next poll or read.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);
// A graphics picture changes behind the console's back, so it is offered to the device
// at this rate; the device sends it only when it changed.
constexpr auto kPictureInterval = std::chrono::milliseconds(50);
// How long a poll waits when the loop around it reads the clock or the mouse.
constexpr int kPacedPollMs = 10;
}  // namespace

std::string TextScreen::rowText(int row) const { return textAt(row, 1, kScreenColumns); }

std::string TextScreen::rowTextUtf8(int row) const { return cp437TextToUtf8(rowText(row)); }

// Stops at the right screen edge rather than running into the next row: textAt(1, 78, 5) gives the
// three codes of columns 78 to 80, and a row outside 1..25 gives an empty string.
std::string TextScreen::textAt(int row, int col, int length) const {
    std::string out;
    for (int c = col; c < col + length && contains(row, c); ++c) out.push_back(static_cast<char>(at(row, c).ch));
    return out;
}

// Each attribute byte becomes two uppercase hex digits, high nibble first, so 0x1F prints as 1F.
std::string TextScreen::dump() const {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (int r = 1; r <= kScreenRows; ++r) out += rowTextUtf8(r) + "\n";
    out += "--- attributes\n";
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
            uint8_t a = at(r, c).attr;
            out.push_back(hex[a >> 4]);
            out.push_back(hex[a & 15]);
        }
        out.push_back('\n');
    }
    return out;
}

Console::Console() : frontend_(std::make_unique<HeadlessFrontend>()) { reset(); }

Console::~Console() {
    if (frontend_) frontend_->restore();
}

// Clearing inputEnded_ lets the new front-end be pumped again. presented_ becomes 0, which
// changes_ never equals because it starts at 1 and only grows, so with invalidate() the next
// present sends the whole screen.
void Console::setFrontend(std::unique_ptr<Frontend> frontend) {
    if (frontend_) frontend_->restore();
    frontend_ = frontend ? std::move(frontend) : std::make_unique<HeadlessFrontend>();
    inputEnded_ = false;
    presented_ = 0;
    frontend_->invalidate();
}

void Console::resetTextState() {
    screen_.cells.fill(Cell{});
    textColor_ = 7;
    background_ = 0;
    winTop_ = 1, winLeft_ = 1, winBottom_ = kScreenRows, winRight_ = kScreenColumns;
    row_ = col_ = 1;
    cursorVisible_ = true;
    cursorStart_ = 6, cursorEnd_ = 7;
    touch();
}

void Console::reset() {
    config_ = VideoConfig{};
    resetTextState();
    wrap_ = true;
    keys_.clear();
    mouseDx_ = mouseDy_ = 0;
    presses_[0] = presses_[1] = presses_[2] = 0;
    mouseReadSincePoll_ = clockReadSincePoll_ = false;
    inputEnded_ = false;
}

void Console::shutdown() { frontend_->restore(); }

void Console::shutdownCleared() { frontend_->restoreCleared(); }

// ---- video

bool Console::inTextMode() const {
    return config_.mode == VideoMode::startUp || config_.mode == VideoMode::colourText ||
           config_.mode == VideoMode::monoText;
}

// A graphics mode is entered on a copy of the configuration, committed only when the device
// accepts it, so a refusal leaves mode and screen unchanged. Any text mode keeps only the adapter,
// resets everything else and the text state, and has the front-end redraw the text screen whole.
bool Console::setVideoMode(VideoMode mode) {
    bool wasText = inTextMode();
    if (mode == VideoMode::egaGraphics || mode == VideoMode::vgaGraphics || mode == VideoMode::bestGraphics) {
        if (!graphics_) return false;
        VideoConfig next = config_;
        if (!graphics_->enterMode(mode, next)) return false;
        config_ = next;
        frontend_->setTextShown(false);
        return true;
    }
    if (!wasText && graphics_) {
        graphics_->leaveMode();
        frontend_->endPicture();
    }
    const VideoAdapter adapter = config_.adapter;
    config_ = VideoConfig{};
    config_.adapter = adapter;
    config_.mode = mode;
    config_.colors = mode == VideoMode::monoText ? 2 : 16;
    resetTextState();
    frontend_->setTextShown(true);
    frontend_->invalidate();
    return true;
}

int Console::biosModeByte() const {
    switch (config_.mode) {
        case VideoMode::monoText: return 7;
        case VideoMode::egaGraphics: return 0x10;
        case VideoMode::vgaGraphics:
        case VideoMode::bestGraphics: return 0x12;
        default: return 3;
    }
}

int Console::setTextRows(int) { return kScreenRows; }

// ---- text output

int Console::setTextColor(int color) {
    int old = textColor_;
    // Five bits are kept, bit 4 being blink, which makeAttribute moves to bit 7: 35 becomes 3.
    textColor_ = color & 31;
    return old;
}

long Console::setBackgroundColor(long color) {
    long old = background_;
    background_ = color < 0 ? 0 : color;
    return old;
}

// Clamping top and left first, then bottom and right against them, keeps the window at least one
// cell: (10, 5, 3, 90) becomes rows 10 to 10, columns 5 to 80.
void Console::setTextWindow(int top, int left, int bottom, int right) {
    top = std::clamp(top, 1, kScreenRows);
    bottom = std::clamp(bottom, top, kScreenRows);
    left = std::clamp(left, 1, kScreenColumns);
    right = std::clamp(right, left, kScreenColumns);
    winTop_ = top, winLeft_ = left, winBottom_ = bottom, winRight_ = right;
    row_ = col_ = 1;
}

TextWindow Console::textWindow() const { return {winTop_, winLeft_, winBottom_, winRight_}; }

void Console::setTextPosition(int row, int col) {
    row_ = std::clamp(row, 1, windowHeight());
    col_ = std::clamp(col, 1, windowWidth());
    touch();
}

bool Console::setWrap(bool on) {
    bool old = wrap_;
    wrap_ = on;
    return old;
}

void Console::newLine() {
    col_ = 1;
    if (row_ < windowHeight()) {
        ++row_;
    } else {
        scrollWindow(1);
    }
}

// After the window's last column is written, col_ sits one past the width. The move to the next
// line waits until here, and with wrapping off the character is dropped. The screen is touched
// only when the cell really changes.
void Console::putChar(uint8_t ch) {
    if (col_ > windowWidth()) {
        if (!wrap_) return;
        newLine();
    }
    Cell cell{ch, currentAttribute()};
    Cell& target = screen_.at(winTop_ + row_ - 1, winLeft_ + col_ - 1);
    if (!(target == cell)) {
        target = cell;
        touch();
    }
    ++col_;
}

// In graphics modes the text goes to the device at screen coordinates, with no handling of '\n' or
// '\r', and the position does not move. The final touch makes a cursor move on its own count as a
// change.
void Console::writeText(std::string_view text) {
    if (!inTextMode()) {
        if (graphics_) {
            graphics_->writeText(winTop_ + row_ - 1, winLeft_ + col_ - 1, text, textColor_,
                                 static_cast<int>(background_));
        }
        return;
    }
    for (char c : text) {
        if (c == '\n') {
            newLine();
        } else if (c == '\r') {
            col_ = 1;
        } else {
            putChar(static_cast<uint8_t>(c));
        }
    }
    touch();
}

void Console::clearRect(int top, int left, int bottom, int right) {
    Cell blank{' ', currentAttribute()};
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) screen_.at(r, c) = blank;
    }
    touch();
}

void Console::clearScreen() {
    if (!inTextMode()) {
        if (graphics_) graphics_->clear(static_cast<int>(background_));
        row_ = col_ = 1;
        return;
    }
    clearRect(1, 1, kScreenRows, kScreenColumns);
    row_ = col_ = 1;
}

void Console::clearWindow() {
    clearRect(winTop_, winLeft_, winBottom_, winRight_);
    row_ = col_ = 1;
}

// Scrolling up copies rows top-down and scrolling down bottom-up, so each source row is read
// before it is overwritten. In a 5-row window, lines = 2 moves rows 3 to 5 up to rows 1 to 3 and
// blanks rows 4 and 5.
void Console::scrollWindow(int lines) {
    int height = windowHeight();
    if (lines == 0) return;
    Cell blank{' ', currentAttribute()};
    if (lines >= height || -lines >= height) {
        clearRect(winTop_, winLeft_, winBottom_, winRight_);
        return;
    }
    if (lines > 0) {
        for (int r = winTop_; r <= winBottom_; ++r) {
            for (int c = winLeft_; c <= winRight_; ++c) {
                screen_.at(r, c) = r + lines <= winBottom_ ? screen_.at(r + lines, c) : blank;
            }
        }
    } else {
        for (int r = winBottom_; r >= winTop_; --r) {
            for (int c = winLeft_; c <= winRight_; ++c) {
                screen_.at(r, c) = r + lines >= winTop_ ? screen_.at(r + lines, c) : blank;
            }
        }
    }
    touch();
}

bool Console::displayCursor(bool on) {
    bool old = cursorVisible_;
    cursorVisible_ = on;
    touch();
    return old;
}

void Console::setCursorShape(int startLine, int endLine) {
    cursorStart_ = std::clamp(startLine, 0, 7);
    cursorEnd_ = std::clamp(endLine, 0, 7);
    touch();
}

CursorShape Console::cursorShape() const { return {cursorStart_, cursorEnd_}; }

// Positions are window-relative. Backspace blanks the last echoed character and steps back onto
// it. Codes outside 32..255, and characters past maxLength, are read but not kept. Esc returns
// what was typed, and readKey gives Esc once input has ended, so the loop always finishes.
std::string Console::readLine(int maxLength) {
    std::string line;
    int startRow = row_, startCol = col_;
    for (;;) {
        int key = readKey();
        if (key == key::enter || key == key::esc) break;
        if (key == key::backspace) {
            if (!line.empty()) {
                line.pop_back();
                setTextPosition(startRow, startCol + static_cast<int>(line.size()));
                writeText(" ");
                setTextPosition(startRow, startCol + static_cast<int>(line.size()));
            }
            continue;
        }
        if (key >= 32 && key < 256 && static_cast<int>(line.size()) < maxLength) {
            char ch = static_cast<char>(key);
            line.push_back(ch);
            writeText(std::string_view(&ch, 1));
        }
    }
    return line;
}

// ---- text screen memory

Cell Console::readCell(int row, int col) const {
    return TextScreen::contains(row, col) ? screen_.at(row, col) : Cell{};
}

void Console::writeCell(int row, int col, Cell cell) {
    if (!TextScreen::contains(row, col)) return;
    Cell& target = screen_.at(row, col);
    if (!(target == cell)) {
        target = cell;
        touch();
    }
}

// ---- presentation

void Console::present() {
    lastPresent_ = std::chrono::steady_clock::now();
    if (!inTextMode()) {
        if (graphics_) graphics_->present(*frontend_);
        presented_ = changes_;
        return;
    }
    if (presented_ == changes_) return;
    Frame frame;
    frame.screen = &screen_;
    frame.cursorRow = winTop_ + row_ - 1;
    frame.cursorCol = winLeft_ + std::min(col_, windowWidth()) - 1;
    frame.cursorVisible = cursorVisible_;
    frame.cursorStart = cursorStart_;
    frame.cursorEnd = cursorEnd_;
    frame.monochrome = config_.mode == VideoMode::monoText;
    frontend_->present(frame);
    presented_ = changes_;
}

// A graphics picture is offered every 50 ms whether or not the console saw changes. Text goes out
// only when it changed and 16 ms have passed since the last present.
void Console::presentIfDue() {
    if (!inTextMode() && graphics_) {
        if (std::chrono::steady_clock::now() - lastPresent_ >= kPictureInterval) present();
        return;
    }
    if (presented_ != changes_ && std::chrono::steady_clock::now() - lastPresent_ >= kFrameInterval) present();
}

// ---- keyboard

bool Console::pumpInput(int timeoutMs) {
    bool more = frontend_->pump(*this, timeoutMs);
    // The front-end has forgotten the picture it showed: it is sent whole.
    if (frontend_->takeRedrawRequest() && !inTextMode() && graphics_) graphics_->present(*frontend_);
    return more;
}

// Pumps only when the queue is empty. A loop that read the clock or the mouse since the previous
// poll gets a 10 ms wait, which paces it; otherwise the poll returns at once. Both flags are
// cleared on every call.
bool Console::keyWaiting() {
    presentIfDue();
    if (keys_.empty() && !inputEnded_) {
        int wait = (clockReadSincePoll_ || mouseReadSincePoll_) ? kPacedPollMs : 0;
        if (!pumpInput(wait)) inputEnded_ = true;
    }
    clockReadSincePoll_ = mouseReadSincePoll_ = false;
    return !keys_.empty();
}

// Keys already queued are still returned after input ended. From then on, each call made with an
// empty queue returns Esc at once.
int Console::readKey() {
    present();
    while (keys_.empty()) {
        if (inputEnded_ || !pumpInput(-1)) {
            inputEnded_ = true;
            if (keys_.empty()) return key::esc;
        }
        present();
    }
    int code = keys_.front();
    keys_.pop_front();
    return code;
}

int Console::peekKey() { return keyWaiting() ? keys_.front() : 0; }

void Console::flushKeys() {
    frontend_->discardPending();
    keys_.clear();
}

// A negative timeout passes -1 to the pump and waits for ever. Otherwise the remaining time is
// recomputed each round: with 100 ms and a pump returning empty after 30 ms, the next wait is
// about 70.
bool Console::waitForInput(int timeoutMs) {
    present();
    if (hasInput()) return true;
    if (inputEnded_) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<int64_t>(0, left.count()));
        }
        if (!pumpInput(wait)) {
            inputEnded_ = true;
            return hasInput();
        }
        if (hasInput()) return true;
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
        present();
    }
}

// ---- mouse

bool Console::mouseReset() {
    mouseDx_ = mouseDy_ = 0;
    presses_[0] = presses_[1] = presses_[2] = 0;
    return frontend_->hasMouse();
}

// A zero-wait pump brings in the latest motion before the counters are taken and zeroed; the flag
// paces the next keyWaiting.
void Console::readMouseMotion(int& dx, int& dy) {
    mouseReadSincePoll_ = true;
    if (!inputEnded_ && !pumpInput(0)) inputEnded_ = true;
    dx = mouseDx_;
    dy = mouseDy_;
    mouseDx_ = mouseDy_ = 0;
}

// Returns and clears the count; buttons outside 0..2 give 0.
int Console::mousePresses(int button) {
    if (button < 0 || button > 2) return 0;
    int n = presses_[button];
    presses_[button] = 0;
    return n;
}

void Console::addMouseMotion(int dx, int dy) {
    mouseDx_ += dx;
    mouseDy_ += dy;
}

void Console::addMousePress(int button) {
    if (button >= 0 && button <= 2) ++presses_[button];
}

}  // namespace quelvor
