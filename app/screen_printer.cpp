/*
 * Picks where printer dumps go and builds the two calls that send a framebuffer through
 * printScreenTo: one for the P key, one for the set-up after a new printer choice.
 */
#include "app/screen_printer.h"

#include "hardcopy/print_screen.h"

namespace quelvor {

std::string chosenPrinterDestination(const std::string& option, const char* environment) {
    // A non-empty option wins over the environment; a null environment, meaning the variable is
    // unset, yields the empty destination.
    if (!option.empty()) return option;
    return environment ? std::string(environment) : std::string();
}

ScreenPrinter makeScreenPrinter(std::string destination, const Settings& settings, Console& console) {
    return [destination = std::move(destination), &settings, &console](const Framebuffer& screen,
                                                                       PrinterType printerType) {
        const PrintRequest request{printerType, settings.satelliteColor, false};
        return printScreenTo(screen, request, printerDestinationFrom(destination), consoleDumpKeys(console)).text;
    };
}

void setUpPrinter(const Framebuffer& screen, PrinterType printerType) {
    printScreenTo(screen, {printerType, 0, true}, printerDestinationFrom(""), {});
}

}  // namespace quelvor
