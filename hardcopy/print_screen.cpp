/*
 * Routes a print request to one of the dump routines by printer type, and wraps that in a delivery
 * to a printer destination. printScreenTo builds a PrinterOutput and an OutputPrinterPort over it,
 * runs printScreen through the port, flushes what the port still holds, and only then asks the
 * output to finish, so the flush must come before finish. consoleDumpKeys adapts a Console to the
 * two callbacks that a dump polls between bytes.
 */
#include "hardcopy/print_screen.h"

#include "hardcopy/output_port.h"
#include "platform/keys.h"

namespace quelvor {

DumpResult printScreen(const Framebuffer& screen, const PrintRequest& request, PrinterPort& port, const DumpKeys& keys) {
    if (request.setupOnly) return {};
    switch (request.printerType) {
        case PrinterType::EpsonFxMx9Pin: return dump9PinColour(screen, request.trackColour, port, keys);
        case PrinterType::EpsonLq24Pin: return dump24Pin(screen, port, keys);
        case PrinterType::HpLaser75Dpi: return dumpLaser(screen, LaserResolution::dpi75, port, keys);
        case PrinterType::HpLaser100Dpi: return dumpLaser(screen, LaserResolution::dpi100, port, keys);
        case PrinterType::HpLaser150Dpi: return dumpLaser(screen, LaserResolution::dpi150, port, keys);
        case PrinterType::HpLaser300Dpi: return dumpLaser(screen, LaserResolution::dpi300, port, keys);
    }
    // A printerType value outside the listed cases falls back to the 9-pin colour dump.
    return dump9PinColour(screen, request.trackColour, port, keys);
}

PrintDelivery printScreenTo(const Framebuffer& screen, const PrintRequest& request,
                            const PrinterDestination& destination, const DumpKeys& keys, bool replaceFile) {
    if (request.setupOnly) return {true, {}};
    PrinterOutput output(destination, replaceFile);
    OutputPrinterPort port(output);
    const DumpResult dump = printScreen(screen, request, port, keys);
    // The port writes only in 4096-byte blocks, so without this flush the last partial block would
    // not reach the output before finish() reports the delivery.
    port.flush();
    PrintDelivery delivery = output.finish();
    // The printer's own last word counts even where the destination took every byte.
    if (delivery.delivered && dump.printerError()) return {false, "Printer error: the printer reported a fault"};
    return delivery;
}

DumpKeys consoleDumpKeys(Console& console) {
    return {[&console] {
                const int code = console.peekKey();
                // A peeked code of 0 means no key. Extended codes such as arrows and function keys
                // count as other, so the 24-pin and laser dumps, which stop only on a character,
                // print on past them.
                if (code == 0) return WaitingKey::none;
                return key::isExtended(code) ? WaitingKey::other : WaitingKey::character;
            },
            [&console] { console.readKey(); }};
}

}  // namespace quelvor
