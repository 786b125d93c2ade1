/*
 * Checks how a destination text is classified and how PrinterOutput delivers one fixed byte stream
 * to each kind of destination. Every delivery goes through the deliver helper in one order:
 * construct the output, write the stream, then finish. The PrintDelivery that finish returns
 * carries a delivered flag and the text shown to the user. Files and devices are exercised on the
 * real filesystem. The spooler is exercised through a shell script named lp that the SpoolerTest
 * fixture puts first on PATH.
 */
#include "platform/printer_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;
using testing::freshTestDirectory;
using testing::readWholeFile;

// Holds an escape, a zero byte, 255, CR LF and a form feed, so any delivery that altered bytes,
// stopped at a zero or translated line ends would fail the file comparisons below.
const std::vector<uint8_t> kStream = {27, 'L', 0, 1, 0, 255, 13, 10, 12};

std::string streamText() { return std::string(kStream.begin(), kStream.end()); }

// Each call makes a fresh PrinterOutput, so repeated deliveries to one destination are
// independent; replace goes to the constructor and is set only by the named-file test.
PrintDelivery deliver(const PrinterDestination& destination, bool replace = false) {
    PrinterOutput output(destination, replace);
    output.write(kStream);
    return output.finish();
}

TEST(PrinterDestination, WhatAGivenNameMeans) {
    const fs::path dir = freshTestDirectory("printer_dest");
    struct Case {
        std::string text;
        PrinterDestinationKind kind;
        std::string path;
    };
    // Empty text means numbered files in the current directory, an lp: prefix names a spooler
    // queue, an existing directory gets numbered files, the /dev paths are devices even though the
    // test never creates /dev/usb/lp9, and any other path is one named file.
    for (const Case& c : {Case{"", PrinterDestinationKind::numberedFile, "."},
                          Case{"lp:LASER", PrinterDestinationKind::spooler, "LASER"},
                          Case{dir.string(), PrinterDestinationKind::numberedFile, dir.string()},
                          Case{"/dev/null", PrinterDestinationKind::device, "/dev/null"},
                          Case{"/dev/usb/lp9", PrinterDestinationKind::device, "/dev/usb/lp9"},
                          Case{(dir / "dump.prn").string(), PrinterDestinationKind::file, (dir / "dump.prn").string()}}) {
        SCOPED_TRACE(c.text);
        const PrinterDestination d = printerDestinationFrom(c.text);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.path, c.path);
    }
}

TEST(PrinterOutput, NumberedFilesAreNeverReplaced) {
    const fs::path dir = freshTestDirectory("printer_numbered");
    std::ofstream(dir / "PRINT000.PRN") << "an earlier dump";
    std::ofstream(dir / "PRINT002.PRN") << "another";
    const PrinterDestination d = printerDestinationFrom(dir.string());
    // With PRINT000 and PRINT002 taken, the first free number is 001, so a gap is filled before
    // moving past existing files.
    const PrintDelivery first = deliver(d);
    EXPECT_TRUE(first.delivered);
    EXPECT_EQ(first.text, "Printed to PRINT001.PRN");
    EXPECT_EQ(readWholeFile(dir / "PRINT001.PRN"), streamText());
    // The next free number skips the existing PRINT002, giving 003.
    EXPECT_EQ(deliver(d).text, "Printed to PRINT003.PRN");
    EXPECT_EQ(readWholeFile(dir / "PRINT000.PRN"), "an earlier dump");
    EXPECT_EQ(readWholeFile(dir / "PRINT002.PRN"), "another");
}

TEST(PrinterOutput, AFullSeriesIsAPrinterError) {
    const fs::path dir = freshTestDirectory("printer_full_series");
    // Takes every number of the series, from 000 up to kLastPrintFileNumber, which the expected
    // message shows as 999.
    for (int n = 0; n <= kLastPrintFileNumber; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "PRINT%03d.PRN", n);
        std::ofstream(dir / name) << n;
    }
    const PrintDelivery d = deliver(printerDestinationFrom(dir.string()));
    EXPECT_FALSE(d.delivered);
    EXPECT_EQ(d.text, "Printer error: PRINT000.PRN to PRINT999.PRN all exist");
    EXPECT_EQ(readWholeFile(dir / "PRINT999.PRN"), "999");
}

TEST(PrinterOutput, ANamedFileIsKeptUnlessReplacingIsAsked) {
    const fs::path dir = freshTestDirectory("printer_named");
    const fs::path file = dir / "screen.prn";
    const PrinterDestination d = printerDestinationFrom(file.string());
    EXPECT_TRUE(deliver(d).delivered);
    // Overwrites the first delivery so that a refused second one can be told apart from it.
    std::ofstream(file) << "kept";
    const PrintDelivery refused = deliver(d);
    EXPECT_FALSE(refused.delivered);
    EXPECT_EQ(refused.text, "Printer error: " + file.string() + " exists and is kept");
    EXPECT_EQ(readWholeFile(file), "kept");
    EXPECT_TRUE(deliver(d, true).delivered);
    EXPECT_EQ(readWholeFile(file), streamText());
}

TEST(PrinterOutput, DevicesTakeTheBytesOrSayWhyNot) {
    EXPECT_TRUE(deliver(printerDestinationFrom("/dev/null")).delivered);
    {
        PrinterOutput output(printerDestinationFrom("/dev/null"));
        EXPECT_TRUE(output.waitUntilReady(std::chrono::milliseconds(10)));
    }
    // A device that is not there is not created.
    const PrintDelivery missing = deliver(printerDestinationFrom("/dev/quelvor-no-printer"));
    EXPECT_FALSE(missing.delivered);
    // Only the prefix up to the path and colon is fixed, because the system's reason follows it,
    // so rfind at position 0 checks just the prefix.
    EXPECT_EQ(missing.text.rfind("Printer error: /dev/quelvor-no-printer: ", 0), 0u) << missing.text;
    EXPECT_FALSE(fs::exists("/dev/quelvor-no-printer"));
    // A full disk behind the device.
    if (fs::exists("/dev/full")) {
        PrinterOutput output(printerDestinationFrom("/dev/full"));
        // Writing to /dev/full fails, so write returns false and finish reports no delivery.
        EXPECT_FALSE(output.write(kStream));
        EXPECT_FALSE(output.finish().delivered);
    }
}

// A stand-in for the spooler on PATH: it keeps what it was given and its arguments.
class SpoolerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = freshTestDirectory("printer_spooler");
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // Prepends the test directory so the lp script written there is found before any installed
        // spooler; TearDown restores the old value.
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }
    void writeSpooler(int exitCode) {
        const fs::path lp = dir_ / "lp";
        // The script records its arguments in args, copies its standard input to received, prints
        // a request line and exits with the given code, so tests see both what was sent and how
        // failure is reported.
        std::ofstream(lp) << "#!/bin/sh\necho \"$@\" > '" << (dir_ / "args").string() << "'\ncat > '"
                          << (dir_ / "received").string() << "'\necho request id is LASER-1\nexit " << exitCode << "\n";
        fs::permissions(lp, fs::perms::owner_all);
    }
    fs::path dir_;
    std::string oldPath_;
};

TEST_F(SpoolerTest, TheQueueReceivesExactlyTheStreamAsRawData) {
    writeSpooler(0);
    const PrintDelivery d = deliver(printerDestinationFrom("lp:LASER"));
    EXPECT_TRUE(d.delivered);
    EXPECT_EQ(d.text, "Sent to queue LASER");
    EXPECT_EQ(readWholeFile(dir_ / "received"), streamText());
    // echo joins the arguments with spaces and ends with a newline, so this is the exact argument
    // list: raw mode and the queue name.
    EXPECT_EQ(readWholeFile(dir_ / "args"), "-o raw -d LASER\n");
}

TEST_F(SpoolerTest, ARefusingQueueIsAPrinterError) {
    writeSpooler(1);
    const PrintDelivery d = deliver(printerDestinationFrom("lp:LASER"));
    EXPECT_FALSE(d.delivered);
    EXPECT_EQ(d.text, "Printer error: queue LASER refused the dump");
}

TEST_F(SpoolerTest, NoSpoolerIsAPrinterError) {
    // PATH is narrowed to the test directory, where no lp script was written here, so no spooler
    // can be found.
    setenv("PATH", dir_.string().c_str(), 1);
    const PrintDelivery d = deliver(printerDestinationFrom("lp:LASER"));
    EXPECT_FALSE(d.delivered);
    EXPECT_EQ(d.text, "Printer error: no print spooler (lp) to take the dump");
}

}  // namespace
}  // namespace quelvor
