#pragma once
#include <vector>

#include "hardcopy/screen_dump.h"
#include "platform/printer_output.h"

namespace quelvor {

// The printer port of today's machines: the dump's bytes go to a PrinterOutput in
// blocks; a block the destination refuses turns the status into an I/O error.
class OutputPrinterPort : public PrinterPort {
public:
    explicit OutputPrinterPort(PrinterOutput& output) : output_(output) {}
    PrinterStatus send(uint8_t byte) override;
    bool waitUntilReady(std::chrono::milliseconds limit) override;
    // Sends what is still held; false when the destination refused it.
    bool flush();

private:
    static constexpr size_t kBlockBytes = 4096;
    PrinterOutput& output_;
    std::vector<uint8_t> pending_;
    PrinterStatus status_;
};

}  // namespace quelvor
