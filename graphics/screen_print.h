#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "foundation/settings.h"
#include "platform/framebuffer.h"

namespace quelvor {

// What "P" does besides keeping the picture: the printer dump of the screen with the
// printer type. Returns what the panel says of it ("Printed to PRINT003.PRN", "Sent to
// queue LASER" or the printer error).
using ScreenPrinter = std::function<std::string(const Framebuffer& screen, PrinterType printerType)>;

// The line "P" leaves on a graphics screen's free row: where the dump went and the
// picture's name (empty: none could be saved), at most `width` characters.
std::string printedScreenLine(std::string_view printed, std::string_view pictureName, int width);

// "P" on a graphics screen: the dump when a printer is wired, the picture kept as the next
// MAPnnn.PNG of the directory, and the line naming both at (row, 3) in yellow. The text
// colour is kept; the caller puts its pen back.
void printAndKeepScreen(Framebuffer& screen, const ScreenPrinter& printer, PrinterType printerType,
                        const std::string& directory, int row);

}  // namespace quelvor
