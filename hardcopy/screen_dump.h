#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/framebuffer.h"

namespace quelvor {

// The printer's status byte after a byte it was sent.
struct PrinterStatus {
    static constexpr uint8_t kTimeOut = 0x01;
    static constexpr uint8_t kIoError = 0x08;
    static constexpr uint8_t kOutOfPaper = 0x20;
    static constexpr uint8_t kNotBusy = 0x80;

    uint8_t bits = kNotBusy;
    bool error() const { return (bits & (kTimeOut | kIoError | kOutOfPaper)) != 0; }
};

// Where a dump sends its command stream.
class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    virtual PrinterStatus send(uint8_t byte) = 0;
    // False when the printer stayed busy for the whole limit.
    virtual bool waitUntilReady(std::chrono::milliseconds limit) = 0;
};

// The keyboard as a dump sees it between bytes.
enum class WaitingKey { none, character, other };  // other: arrows, function keys
struct DumpKeys {
    std::function<WaitingKey()> waiting;  // looks without taking the key
    std::function<void()> discard;        // takes the waiting key
};

enum class DumpEnd { complete, stoppedByKey, printerError };
struct DumpResult {
    DumpEnd end = DumpEnd::complete;
    PrinterStatus lastStatus;
    // What callers report: a dump is good unless the printer's last word was an error.
    bool printerError() const { return end == DumpEnd::printerError || lastStatus.error(); }
};

// How long the 9-pin dump waits for a busy printer before calling it a printer error.
inline constexpr std::chrono::milliseconds kPrinterReadyLimit{10000};

// The dot of the screen a dump prints at (row, screen column width - columnFromRight):
// 0 off the screen and for the blue background and the red land, else the colour index.
int screenDot(const Framebuffer& screen, int row, int columnFromRight);

// Epson 9-pin, colour-selective: only the frame and text grey, the terminator's light red
// and the track colour print. Eight screen columns a line, the screen turned a quarter.
DumpResult dump9PinColour(const Framebuffer& screen, int trackColour, PrinterPort& port, const DumpKeys& keys);

// Epson 24-pin, double density: every dot of screenDot, one dot per pixel.
DumpResult dump24Pin(const Framebuffer& screen, PrinterPort& port, const DumpKeys& keys);

enum class LaserResolution { dpi75, dpi100, dpi150, dpi300 };
// HP PCL raster at the resolution, each pixel a block of about the resolution's scale in dots.
DumpResult dumpLaser(const Framebuffer& screen, LaserResolution resolution, PrinterPort& port, const DumpKeys& keys);

}  // namespace quelvor
