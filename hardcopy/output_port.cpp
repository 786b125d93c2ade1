#include "hardcopy/output_port.h"

namespace quelvor {

PrinterStatus OutputPrinterPort::send(uint8_t byte) {
    pending_.push_back(byte);
    if (pending_.size() >= kBlockBytes) flush();
    return status_;
}

bool OutputPrinterPort::waitUntilReady(std::chrono::milliseconds limit) {
    // A device is ready for the next block once it has taken the last one.
    if (pending_.size() + 1 < kBlockBytes) return true;
    return flush() && output_.waitUntilReady(limit);
}

bool OutputPrinterPort::flush() {
    if (!pending_.empty() && !output_.write(pending_)) status_.bits |= PrinterStatus::kIoError;
    pending_.clear();
    return !status_.error();
}

}  // namespace quelvor
