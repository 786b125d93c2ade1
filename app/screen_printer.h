#pragma once
#include <string>

#include "foundation/settings.h"
#include "graphics/screen_print.h"
#include "platform/console.h"

namespace quelvor {

// Where the interactive program's dumps go: the --printer option, else the environment
// variable QUELVOR_PRINTER, else empty (the numbered PRINTnnn.PRN files of the current
// directory).
inline constexpr const char* kPrinterVariable = "QUELVOR_PRINTER";
std::string chosenPrinterDestination(const std::string& option, const char* environment);

// "P"'s printer: the dump of the printer type (the 9-pin one in the settings' satellite
// colour) to the destination, stopped by the console's keys as the dumps are.
ScreenPrinter makeScreenPrinter(std::string destination, const Settings& settings, Console& console);

// The menu's call after a new printer choice: the printer set-up, which sends nothing.
void setUpPrinter(const Framebuffer& screen, PrinterType printerType);

}  // namespace quelvor
