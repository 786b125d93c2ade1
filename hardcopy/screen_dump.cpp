/*
 * Turns the framebuffer into printer command streams for Epson 9-pin, Epson 24-pin and HP PCL
 * printers. Each stream prints the screen turned a quarter: screen columns, taken from the right,
 * become the paper's lines and screen rows run across the page. The 9-pin dump waits for readiness
 * before every byte and ends at the first refusal. The 24-pin and laser dumps send through Sender
 * without waiting, keep only the status of the last byte, and judge the printer's state from it.
 * Each dump polls the DumpKeys between units of work and can end early.
 */
#include "hardcopy/screen_dump.h"

#include <array>
#include <string>

namespace quelvor {

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kFormFeed = 12;

// Palette indexes with a meaning for the dumps.
constexpr int kBackgroundBlue = 1;
constexpr int kLandRed = 4;
constexpr int kLightGrey = 7;  // frame, grid, coastlines, text
constexpr int kLightRed = 12;  // the terminator

// The 9-pin line: ESC L with 560 dots, a left margin, one byte per screen row, blank to the end.
constexpr int kNinePinLineBytes = 564;
// Eighty zero bytes after the four-byte ESC L header shift the printed image away from the left
// edge. Screen rows fill the bytes from index 84 onward.
constexpr int kNinePinMarginBytes = 80;
constexpr int kNinePinHeaderBytes = 4;

struct LaserScale {
    const char* dotsPerInch;
    double across;  // multiplies the screen's rows + 1
    double down;    // multiplies the screen's columns + 1
};

LaserScale laserScale(LaserResolution resolution) {
    switch (resolution) {
        case LaserResolution::dpi75: return {"75", 1.1, 1.0};
        case LaserResolution::dpi100: return {"100", 1.375, 1.4};
        case LaserResolution::dpi150: return {"150", 2.22, 2.3};
        case LaserResolution::dpi300: return {"300", 4.4, 4.6};
    }
    return {"75", 1.1, 1.0};
}

// Sends without waiting and keeps the printer's last word, as the 24-pin and laser dumps do.
class Sender {
public:
    explicit Sender(PrinterPort& port) : port_(port) {}
    void operator()(uint8_t byte) { status_ = port_.send(byte); }
    void text(const std::string& s) {
        for (char c : s) (*this)(static_cast<uint8_t>(c));
    }
    PrinterStatus status() const { return status_; }

private:
    PrinterPort& port_;
    PrinterStatus status_;
};

bool characterKeyWaiting(const DumpKeys& keys) {
    return keys.waiting && keys.waiting() == WaitingKey::character;
}

}  // namespace

// Counts columns from the right, so a dump that walks columnFromRight upward runs from the
// screen's right edge leftward. A columnFromRight larger than the width gives a negative column,
// which reads as 0 (nothing printed).
int screenDot(const Framebuffer& screen, int row, int columnFromRight) {
    const int column = screen.width() - columnFromRight;
    if (column < 0) return 0;
    const int colour = screen.pixelAt(column, row);
    if (colour == kBackgroundBlue || colour == kLandRed) return 0;
    return colour;
}

DumpResult dump9PinColour(const Framebuffer& screen, int trackColour, PrinterPort& port, const DumpKeys& keys) {
    DumpResult result;
    // The printer must say it is ready before each byte; one that never does is an error.
    auto send = [&](uint8_t byte) {
        if (!port.waitUntilReady(kPrinterReadyLimit)) return false;
        result.lastStatus = port.send(byte);
        return true;
    };
    auto sendAll = [&](std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) {
            if (!send(b)) return false;
        }
        return true;
    };
    auto printerGaveUp = [&] {
        result.end = DumpEnd::printerError;
        return result;
    };

    const int width = screen.width();
    const int height = screen.height();
    // Four line feeds come first, then ESC 3 21 sets the line spacing used between the 8-dot
    // lines. ESC 2, the default spacing, is sent again only when a key stops the dump.
    if (!sendAll({kLineFeed, kLineFeed, kLineFeed, kLineFeed, kEsc, '3', 21})) return printerGaveUp();

    std::array<uint8_t, kNinePinLineBytes> line{};
    line[0] = kEsc;
    line[1] = 'L';
    line[2] = 48;  // 560 dots, low byte first
    line[3] = 2;
    // Land red is excluded before the other tests, so a track colour of 4 still prints nothing.
    // Grey, light red and the track colour print, and every other index stays blank.
    const auto prints = [trackColour](int colour) {
        return colour != kLandRed && (colour == kLightGrey || colour == kLightRed || colour == trackColour);
    };
    // c steps leftward by 8 from the rightmost column, and each printed line packs columns c down
    // to c-7, with bit 7 for column c. On a 640-wide screen c takes the values 639, 631, … 15,
    // which makes 79 lines. The group that ends at column 7 is not printed.
    for (int c = width - 1; c > 7; c -= 8) {
        // Any waiting key stops the dump, including arrows. The key is taken so that it does not
        // reach the caller, and the loop is left before the line is built.
        if (keys.waiting && keys.waiting() != WaitingKey::none) {
            if (!sendAll({kEsc, '2'})) return printerGaveUp();
            if (keys.discard) keys.discard();
            result.end = DumpEnd::stoppedByKey;
            break;
        }
        // The bound 84 + y < 564 limits a line to 480 screen rows. Bytes past the last screen row
        // keep the zeros from the array's initialisation, so they print blank.
        for (int y = 0; y < height && kNinePinHeaderBytes + kNinePinMarginBytes + y < kNinePinLineBytes; ++y) {
            uint8_t dots = 0;
            for (int bit = 7; bit >= 0; --bit) {
                if (prints(screen.pixelAt(c - (7 - bit), y))) dots |= static_cast<uint8_t>(1u << bit);
            }
            line[static_cast<size_t>(kNinePinHeaderBytes + kNinePinMarginBytes + y)] = dots;
        }
        for (uint8_t b : line) {
            if (!send(b)) return printerGaveUp();
        }
        if (!sendAll({kCarriageReturn, kLineFeed})) return printerGaveUp();
    }
    if (!send(kFormFeed)) return printerGaveUp();
    return result;
}

DumpResult dump24Pin(const Framebuffer& screen, PrinterPort& port, const DumpKeys& keys) {
    Sender send(port);
    DumpResult result;
    // With a 480-row screen, across is 481, which is sent as the ESC * count with low byte 0xE1
    // and high byte 1.
    const int across = screen.height() + 1;  // print columns, one per screen row
    const int down = screen.width() + 1;     // dot rows, one per screen column from the right
    // ESC A 8 sets a line spacing of 8/60 inch, which is the height of one 24-dot band at the 180
    // dpi vertical density that mode 33 uses.
    send(kEsc);
    send('A');
    send(8);
    // Each band covers 24 consecutive columnFromRight values starting at band. The loop ends on a
    // printer error or a key stop, as well as at the last column.
    for (int band = 0; band < down && !send.status().error() && result.end == DumpEnd::complete; band += 24) {
        send(kEsc);
        send('*');
        send(33);
        send(static_cast<uint8_t>(across & 0xFF));
        send(static_cast<uint8_t>(across >> 8));
        if (send.status().error()) break;
        for (int i = 0; i < across; ++i) {
            // The key is only looked at here and never taken. It stays waiting for the caller.
            if (characterKeyWaiting(keys)) {
                result.end = DumpEnd::stoppedByKey;
                break;
            }
            // Each print column is sent as three bytes of 8 dots each, from the top of the band
            // down, with the most significant bit first.
            for (int third = 0; third < 3; ++third) {
                uint8_t dots = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    if (screenDot(screen, i, band + third * 8 + bit) > 0) dots |= static_cast<uint8_t>(0x80u >> bit);
                }
                send(dots);
            }
        }
        // A carriage return and line feed follow only a band that was finished without an error.
        if (result.end == DumpEnd::complete && !send.status().error()) {
            send(kCarriageReturn);
            send(kLineFeed);
        }
    }
    // ESC @ resets the printer only when the status so far shows no error. The form feed is sent
    // in every case.
    if (!send.status().error()) {
        send(kEsc);
        send('@');
    }
    send(kFormFeed);
    result.lastStatus = send.status();
    if (result.lastStatus.error()) result.end = DumpEnd::printerError;
    return result;
}

DumpResult dumpLaser(const Framebuffer& screen, LaserResolution resolution, PrinterPort& port, const DumpKeys& keys) {
    const LaserScale scale = laserScale(resolution);
    Sender send(port);
    DumpResult result;
    // The PCL sequence here is ESC *t<dpi>R to set the raster resolution and ESC *r0A to start
    // raster graphics at the left margin. Each row then goes out as ESC *b<n>W with n data bytes,
    // and ESC *rB ends the graphics.
    send.text(std::string("\x1b*t") + scale.dotsPerInch + "R");
    send.text("\x1b*r0A");
    // Worked case at 300 dpi on a 640×480 screen: across is 481 × 4.4 = 2116 dots, giving 265
    // bytes a row, and down is 641 × 4.6 = 2948 raster rows.
    const int across = static_cast<int>((screen.height() + 1) * scale.across);
    const int down = static_cast<int>((screen.width() + 1) * scale.down);
    const int rowBytes = (across + 7) / 8;
    const std::string rowCommand = "\x1b*b" + std::to_string(rowBytes) + "W";
    for (int k = 0; k < down && result.end == DumpEnd::complete; ++k) {
        send.text(rowCommand);
        // Each raster row maps back to a screen column by dividing by the down factor, and each
        // dot maps back to a screen row by dividing by the across factor. A single pixel therefore
        // repeats over a block of about 4 to 5 dots each way at 300 dpi.
        const int columnFromRight = static_cast<int>(k / scale.down);
        for (int j = 0; j < rowBytes; ++j) {
            uint8_t dots = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int row = static_cast<int>((8 * j + bit) / scale.across);
                if (screenDot(screen, row, columnFromRight) > 0) dots |= static_cast<uint8_t>(0x80u >> bit);
            }
            send(dots);
            // The key is checked after every data byte, so a stop comes within one byte. The
            // end-raster command and the form feed still follow.
            if (characterKeyWaiting(keys)) {
                result.end = DumpEnd::stoppedByKey;
                break;
            }
        }
    }
    send.text("\x1b*rB");
    send(kFormFeed);
    result.lastStatus = send.status();
    if (result.lastStatus.error()) result.end = DumpEnd::printerError;
    return result;
}

}  // namespace quelvor
