#pragma once
#include <string>

#include "foundation/settings.h"
#include "platform/headless.h"
#include "platform/printer_output.h"

namespace quelvor {

// The dump of `quelvor run --mode map|globe|sky|multi-map --print DEST`: the run's last screen, of the printer
// type, to DEST (a file, a directory's numbered files, lp:QUEUE or a device). A file is
// created only when nothing of that name exists, unless overwriting was asked for.
class FinalScreenPrint {
public:
    FinalScreenPrint(std::string destination, bool overwrite)
        : destination_(std::move(destination)), overwrite_(overwrite) {}

    // Before the run: an error text when DEST is a file that exists and may not be replaced.
    std::string refusal() const;
    // After the run: the dump of the last picture the display kept, and where it went.
    PrintDelivery write(const HeadlessFrontend& display, PrinterType printerType, int trackColour) const;

private:
    std::string destination_;
    bool overwrite_;
};

}  // namespace quelvor
