/*
 * Checks before a run whether a file destination may be written, and after the run prints the
 * headless display's last picture to the parsed destination.
 */
#include "app/final_screen_print.h"

#include <fmt/format.h>

#include "hardcopy/print_screen.h"
#include "platform/files.h"

namespace quelvor {

std::string FinalScreenPrint::refusal() const {
    const PrinterDestination destination = printerDestinationFrom(destination_);
    // Queues, devices and directories are never refused here; the only refusal is for an existing
    // plain file when overwrite was not given.
    if (overwrite_ || destination.kind != PrinterDestinationKind::file || !fileExists(destination.path)) return {};
    return fmt::format("\"{}\" already exists; give --overwrite to replace it", destination_);
}

PrintDelivery FinalScreenPrint::write(const HeadlessFrontend& display, PrinterType printerType, int trackColour) const {
    if (!display.lastPicture()) return {false, fmt::format("no screen to print to \"{}\"", destination_)};
    // No one is at the keyboard: nothing stops the dump.
    return printScreenTo(*display.lastPicture(), {printerType, trackColour, false}, printerDestinationFrom(destination_),
                         {}, overwrite_);
}

}  // namespace quelvor
