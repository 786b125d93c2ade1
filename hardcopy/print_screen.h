#pragma once
#include "foundation/settings.h"
#include "hardcopy/screen_dump.h"
#include "platform/console.h"
#include "platform/printer_output.h"

namespace quelvor {

struct PrintRequest {
    PrinterType printerType = PrinterType::EpsonFxMx9Pin;
    int trackColour = 14;    // the satellite colour: the 9-pin dump prints only it among the drawing colours
    bool setupOnly = false;  // a new printer choice: nothing is sent
};

// The dump of the request's printer type: 9-pin, 24-pin or the laser at its resolution.
// A set-up call sends nothing and ends complete.
DumpResult printScreen(const Framebuffer& screen, const PrintRequest& request, PrinterPort& port, const DumpKeys& keys);

// The dump sent to a destination; says where it went or what went wrong. A set-up call
// touches no destination and says nothing. replaceFile lets a named file be replaced.
PrintDelivery printScreenTo(const Framebuffer& screen, const PrintRequest& request,
                            const PrinterDestination& destination, const DumpKeys& keys, bool replaceFile = false);

// The console's keyboard as a dump sees it: arrows and function keys are not characters.
DumpKeys consoleDumpKeys(Console& console);

}  // namespace quelvor
