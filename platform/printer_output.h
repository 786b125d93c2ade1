#pragma once
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelvor {

// Where the bytes of a printer dump go. There is no parallel port: a dump goes to a
// printer's device file, to the system's print spooler as raw data, or to a file.
enum class PrinterDestinationKind {
    numberedFile,  // the next free PRINT000.PRN .. PRINT999.PRN of a directory
    device,        // a character device or pipe, written as the dump goes
    spooler,       // `lp -o raw -d QUEUE`, started without a shell
    file,          // a named file, created only if absent (or replaced when allowed)
};

struct PrinterDestination {
    PrinterDestinationKind kind = PrinterDestinationKind::numberedFile;
    std::string path;  // the directory, device or file; the queue for the spooler
};

// "" is the current directory's numbered files; "lp:QUEUE" the spooler; an existing
// directory its numbered files; an existing character device or pipe, or any path under
// /dev/, a device; anything else a file.
PrinterDestination printerDestinationFrom(std::string_view text);

// The highest numbered print file; past it a dump has nowhere to go.
inline constexpr int kLastPrintFileNumber = 999;

struct PrintDelivery {
    bool delivered = false;
    std::string text;  // "Printed to PRINT003.PRN", "Sent to queue LASER", or what went wrong
};

// One dump on its way to a destination. A device takes the bytes as they come; a file or
// the spooler gets the whole stream at the end, so a failed or stopped dump leaves no
// half-written numbered file behind.
class PrinterOutput {
public:
    explicit PrinterOutput(PrinterDestination destination, bool replaceFile = false);
    ~PrinterOutput();
    PrinterOutput(const PrinterOutput&) = delete;
    PrinterOutput& operator=(const PrinterOutput&) = delete;

    // False once the destination has refused bytes (a missing device, a write error).
    bool write(std::span<const uint8_t> bytes);
    // True when the printer can take a byte within the limit; files and the spooler always can.
    bool waitUntilReady(std::chrono::milliseconds limit);
    // Hands the collected stream over (or closes the device) and says where it went.
    PrintDelivery finish();

    const PrinterDestination& destination() const { return destination_; }

private:
    bool openDevice();

    PrinterDestination destination_;
    bool replaceFile_ = false;
    std::vector<uint8_t> collected_;
    int deviceFd_ = -1;
    std::string failure_;  // set when the device refused; reported by finish
};

}  // namespace quelvor
