/*
 * Runs a full 24-pin dump of a framebuffer through OutputPrinterPort into a PrinterOutput and
 * checks what reaches the destination. One test decodes the ESC/P bytes of the first numbered file
 * back into dots and finds the single set screen pixel. The other writes to a device that refuses
 * data.
 */
#include "hardcopy/output_port.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/hardcopy/printer_stream_decoder.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

TEST(OutputPrinterPort, AWholeDumpReachesTheNumberedFileByteForByte) {
    const std::filesystem::path dir = testing::freshTestDirectory("output_port");
    Framebuffer screen = Framebuffer::forMode(true);
    screen.putPixelAt(100, 200, 7);
    PrinterOutput output(printerDestinationFrom(dir.string()));
    OutputPrinterPort port(output);
    const DumpResult result = dump24Pin(screen, port, {});
    EXPECT_TRUE(port.flush());
    EXPECT_FALSE(result.printerError());
    EXPECT_EQ(output.finish().text, "Printed to PRINT000.PRN");
    const std::string file = testing::readWholeFile(dir / "PRINT000.PRN");
    const testing::DotPage page = testing::decodeEscP(std::vector<uint8_t>(file.begin(), file.end()));
    // Screen column 100 is dot row 640 - 100; screen row 200 is print column 200.
    ASSERT_GT(page.rows.size(), 540u);
    EXPECT_TRUE(page.rows[540][200]);
    EXPECT_EQ(page.unknown, "");
}

TEST(OutputPrinterPort, ADeviceThatRefusesTurnsTheStatusIntoAnError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const Framebuffer screen = Framebuffer::forMode(false);
    PrinterOutput output(printerDestinationFrom("/dev/full"));
    OutputPrinterPort port(output);
    // Writing to /dev/full fails for lack of space, so the dump must end with a printer error and
    // finish must report nothing delivered.
    EXPECT_EQ(dump24Pin(screen, port, {}).end, DumpEnd::printerError);
    EXPECT_FALSE(output.finish().delivered);
}

}  // namespace
}  // namespace quelvor
