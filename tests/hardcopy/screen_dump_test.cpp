/*
 * Tests the screen dumps by sending them to a recording printer port, decoding the captured bytes
 * back into rows of dots with the ESC/P and PCL decoders, and comparing each dot with a rule
 * computed straight from the framebuffer. The parameterised tests run each dump on a patterned
 * screen at both VGA and EGA sizes. The other tests check exact byte layouts, that colours 4 and 1
 * never ink the nine-pin page, which waiting keys stop a dump, and how printer errors end it. They
 * also check how printScreen and printScreenTo pick a dump, deliver it and stay silent for a
 * set-up request.
 */
#include "hardcopy/screen_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hardcopy/print_screen.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/hardcopy/printer_stream_decoder.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

using testing::DotPage;
using testing::decodeEscP;
using testing::decodePcl;

// Takes every byte; the status can turn to an error after a given count, and the printer
// can stay busy for ever.
class RecordingPort : public PrinterPort {
public:
    // Every byte the dump sent, in order; the decoders and the byte-layout checks read it after
    // the dump returns.
    std::vector<uint8_t> bytes;
    // Once the byte count reaches this many, every later status reports out of paper; SIZE_MAX
    // keeps the status clear for these dumps.
    size_t errorAfter = SIZE_MAX;
    bool neverReady = false;
    // Counts calls to waitUntilReady, so a test can tell whether a dump or a set-up request waited
    // on the printer at all.
    int readyWaits = 0;

    PrinterStatus send(uint8_t byte) override {
        bytes.push_back(byte);
        PrinterStatus s;
        // The status is judged after the byte is stored, so with errorAfter 100 the 100th byte is
        // recorded and is the first to come back out of paper.
        if (bytes.size() >= errorAfter) s.bits |= PrinterStatus::kOutOfPaper;
        return s;
    }
    bool waitUntilReady(std::chrono::milliseconds limit) override {
        ++readyWaits;
        // Also checks that each dump waits with the shared ready limit and not one of its own.
        EXPECT_EQ(limit, kPrinterReadyLimit);
        return !neverReady;
    }
};

// A key pressed once `afterCalls` looks have found nothing.
struct ScriptedKeys {
    WaitingKey key = WaitingKey::none;
    int afterCalls = 0;
    int looks = 0;
    int discarded = 0;
    // The first callback reports key from look number afterCalls + 1 on (with 3, the fourth look),
    // but only while nothing has been discarded, so one discard makes the key vanish; the second
    // counts discards. Both capture this, so the ScriptedKeys must outlive the dump.
    DumpKeys keys() {
        return {[this] { return looks++ >= afterCalls && discarded == 0 ? key : WaitingKey::none; },
                [this] { ++discarded; }};
    }
};

// The track colour given to the nine-pin dumps here; ninePinInked treats it as inked alongside
// colours 7 and 12.
constexpr int kTrack = 14;

// Every colour in every region, in a pattern that tells rows from columns and each
// side of the screen from the other.
Framebuffer patternScreen(bool ega) {
    Framebuffer screen = Framebuffer::forMode(ega);
    for (int y = 0; y < screen.height(); ++y) {
        // Mixing x, y and x*y mod 5 changes the colour differently along each axis, so a dump
        // printed mirrored or with rows and columns swapped cannot still match.
        for (int x = 0; x < screen.width(); ++x) screen.putPixelAt(x, y, (x * 7 + y * 13 + (x * y) % 5) % 16);
    }
    return screen;
}

// The rule a dump prints by, written from the colour table: no ink for black, the blue
// background and the red land, nor off the screen.
bool inked(const Framebuffer& screen, int column, int row) {
    // Positions off the screen count as blank, which lets the expectations below cover the extra
    // dot row and column the dumps print past the screen edge.
    if (column < 0 || row < 0 || column >= screen.width() || row >= screen.height()) return false;
    const int colour = screen.pixelAt(column, row);
    return colour != 0 && colour != 1 && colour != 4;
}

bool ninePinInked(const Framebuffer& screen, int column, int row) {
    if (column < 0 || row < 0 || column >= screen.width() || row >= screen.height()) return false;
    const int colour = screen.pixelAt(column, row);
    // Only these three colours ink the nine-pin dump, a narrower rule than inked uses for the
    // 24-pin and laser dumps.
    return colour == 7 || colour == 12 || colour == kTrack;
}

// First differing dot, or "" when the page equals the expectation.
template <typename Expected>
std::string firstDifference(const DotPage& page, int rows, int columns, Expected expected) {
    // Only the asked-for rows and columns are compared; a page with more or longer rows still
    // passes.
    if (static_cast<int>(page.rows.size()) < rows) return "only " + std::to_string(page.rows.size()) + " rows";
    for (int p = 0; p < rows; ++p) {
        const auto& row = page.rows[static_cast<size_t>(p)];
        if (static_cast<int>(row.size()) < columns) return "row " + std::to_string(p) + " too short";
        for (int x = 0; x < columns; ++x) {
            if (row[static_cast<size_t>(x)] != expected(p, x)) {
                return "dot row " + std::to_string(p) + " column " + std::to_string(x);
            }
        }
    }
    // Returning "" lets EXPECT_EQ against "" print the first mismatch as its failure message.
    return "";
}

class ScreenDumpTest : public ::testing::TestWithParam<bool> {};

TEST_P(ScreenDumpTest, NinePinPrintsTheGreyLightRedAndTrackDotsTurnedAQuarter) {
    const bool ega = GetParam();
    const Framebuffer screen = patternScreen(ega);
    RecordingPort port;
    const DumpResult result = dump9PinColour(screen, kTrack, port, {});
    EXPECT_EQ(result.end, DumpEnd::complete);

    const DotPage page = decodeEscP(port.bytes);
    EXPECT_EQ(page.unknown, "");
    // Screen columns 639 down to 8, eight a line; every line 560 dots wide.
    ASSERT_EQ(page.commandWidths.size(), 79u);
    for (int width : page.commandWidths) EXPECT_EQ(width, 560);
    EXPECT_EQ(page.lineSpacing216, 21);
    EXPECT_EQ(page.formFeeds, 1);
    // Each of the 79 lines ends with a line feed, and four more occur elsewhere in the stream.
    EXPECT_EQ(page.lineFeeds, 4 + 79);
    const int w = screen.width(), h = screen.height();
    // Dot row p is screen column w-1-p, counted from the right edge, and dot x is screen row x-80
    // after an 80-dot blank margin; VGA's 480 rows fill dots 80 to 559, EGA's 350 leave 430 to 559
    // blank. 79 lines of 8 cover columns 639 down to 8, so columns 7 to 0 never print.
    EXPECT_EQ(firstDifference(page, 79 * 8, 560,
                              [&](int p, int x) { return x >= 80 && x - 80 < h && ninePinInked(screen, w - 1 - p, x - 80); }),
              "");
}

TEST_P(ScreenDumpTest, TwentyFourPinPrintsEveryDotOfTheScreenTurnedAQuarter) {
    const bool ega = GetParam();
    const Framebuffer screen = patternScreen(ega);
    RecordingPort port;
    EXPECT_EQ(dump24Pin(screen, port, {}).end, DumpEnd::complete);

    const DotPage page = decodeEscP(port.bytes);
    EXPECT_EQ(page.unknown, "");
    const int w = screen.width(), h = screen.height();
    // 641 dot rows in whole bands of 24, each as wide as the screen's rows + 1.
    ASSERT_EQ(page.commandWidths.size(), 27u);
    // Width h+1 with inked false off the screen means the last dot of every row is blank.
    for (int width : page.commandWidths) EXPECT_EQ(width, h + 1);
    EXPECT_EQ(page.lineSpacing60, 8);
    EXPECT_EQ(page.resets, 1);
    EXPECT_EQ(page.formFeeds, 1);
    // Dot row p is screen column w-p: row 0 is column 640 and so blank, row 640 is column 0, and
    // rows 641 to 647, which fill out the last band of 24, fall off the left edge and must be
    // blank.
    EXPECT_EQ(firstDifference(page, 27 * 24, h + 1, [&](int p, int x) { return inked(screen, w - p, x); }), "");
}

TEST_P(ScreenDumpTest, LaserRowsSampleTheScreenAtEachResolutionsScale) {
    const bool ega = GetParam();
    const Framebuffer screen = patternScreen(ega);
    const int w = screen.width(), h = screen.height();
    struct Case {
        LaserResolution resolution;
        int dpi;
        double across, down;
    };
    // across and down are dots per screen pixel: at 100 dpi each screen row gives 1.375 dots
    // across the page and each screen column 1.4 dot rows down it.
    for (const Case& c : {Case{LaserResolution::dpi75, 75, 1.1, 1.0}, Case{LaserResolution::dpi100, 100, 1.375, 1.4},
                          Case{LaserResolution::dpi150, 150, 2.22, 2.3}, Case{LaserResolution::dpi300, 300, 4.4, 4.6}}) {
        SCOPED_TRACE(c.dpi);
        RecordingPort port;
        EXPECT_EQ(dumpLaser(screen, c.resolution, port, {}).end, DumpEnd::complete);
        const DotPage page = decodePcl(port.bytes);
        EXPECT_EQ(page.unknown, "");
        EXPECT_EQ(page.resolutionDpi, c.dpi);
        EXPECT_TRUE(page.rasterStarted && page.rasterEnded);
        EXPECT_EQ(page.formFeeds, 1);
        // VGA at 100 dpi gives floor(481 × 1.375) = 661 dots, so (661 + 7) / 8 = 83 bytes a row,
        // and floor(641 × 1.4) = 897 rows.
        const int across = static_cast<int>(std::floor((h + 1) * c.across));
        const int down = static_cast<int>(std::floor((w + 1) * c.down));
        ASSERT_EQ(page.rows.size(), static_cast<size_t>(down));
        for (int width : page.commandWidths) ASSERT_EQ(width, (across + 7) / 8);
        EXPECT_EQ(firstDifference(page, down, across,
                                  [&](int k, int i) {
                                      // Each dot samples back by flooring its position over the
                                      // scale: dot row 3 at 1.4 gives column w - 2, and dots past
                                      // the last pixel land off the screen and stay blank.
                                      return inked(screen, w - static_cast<int>(std::floor(k / c.down)),
                                                   static_cast<int>(std::floor(i / c.across)));
                                  }),
                  "");
    }
}

// Turns false and true into Vga and Ega in the generated test names.
INSTANTIATE_TEST_SUITE_P(VgaAndEga, ScreenDumpTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Ega" : "Vga"; });

// The byte counts a printer sees, straight from the stream.
TEST(ScreenDumpStream, LineAndRowSizesOfTheDumps) {
    {
        // EGA 9-pin: 4 command bytes, 80 margin bytes, 350 rows and 130 blanks a line.
        Framebuffer screen = Framebuffer::forMode(true);
        // Only the rightmost column is inked, so the first dump line carries it as the top bit of
        // each row byte and every other data byte is zero.
        for (int y = 0; y < screen.height(); ++y) screen.putPixelAt(639, y, 7);
        RecordingPort port;
        dump9PinColour(screen, kTrack, port, {});
        // The first line starts after seven leading bytes and is 4 command bytes, 560 data bytes
        // and CR LF, 566 in all.
        const std::vector<uint8_t> firstLine(port.bytes.begin() + 7, port.bytes.begin() + 7 + 564 + 2);
        // ESC L with 48 + 2 × 256 = 560 columns, low byte first.
        EXPECT_EQ(std::vector<uint8_t>(firstLine.begin(), firstLine.begin() + 4), (std::vector<uint8_t>{27, 'L', 48, 2}));
        for (int i = 4; i < 84; ++i) EXPECT_EQ(firstLine[static_cast<size_t>(i)], 0) << i;
        for (int i = 84; i < 84 + 350; ++i) EXPECT_EQ(firstLine[static_cast<size_t>(i)], 0x80) << i;
        for (int i = 84 + 350; i < 564; ++i) EXPECT_EQ(firstLine[static_cast<size_t>(i)], 0) << i;
        EXPECT_EQ(firstLine[564], 13);
        EXPECT_EQ(firstLine[565], 10);
        // Seven leading bytes, 79 lines of 566 and one closing byte.
        EXPECT_EQ(port.bytes.size(), 7u + 79u * 566u + 1u);
    }
    {
        // 100 dpi VGA: 897 rows of 83 bytes, each announced by ESC * b 8 3 W.
        const Framebuffer screen = Framebuffer::forMode(false);
        RecordingPort port;
        dumpLaser(screen, LaserResolution::dpi100, port, {});
        const std::string stream(port.bytes.begin(), port.bytes.end());
        const std::string row = "\x1b*b83W";
        size_t rows = 0;
        // Each search resumes past the header and its 83 data bytes, so data that happens to
        // contain the header text is not counted as a row.
        for (size_t at = stream.find(row); at != std::string::npos; at = stream.find(row, at + row.size() + 83)) ++rows;
        EXPECT_EQ(rows, 897u);
        EXPECT_EQ(stream.substr(0, 12), "\x1b*t100R\x1b*r0A");
        // 12 leading bytes, 897 rows of a 6-byte header plus 83 data bytes, and the 5-byte ending
        // that the key test checks as ESC * r B and a form feed.
        EXPECT_EQ(stream.size(), 12u + 897u * (6u + 83u) + 5u);
    }
}

TEST(ScreenDumpColours, RedLandAndWaterNeverPrintOnTheNinePinDumpEvenAsTheTrackColour) {
    Framebuffer screen = Framebuffer::forMode(true);
    for (int y = 0; y < screen.height(); ++y) {
        // Even rows colour 4, odd rows colour 1; neither may ink a dot.
        for (int x = 0; x < screen.width(); ++x) screen.putPixelAt(x, y, y % 2 == 0 ? 4 : 1);
    }
    // Passing 4 as the track colour checks that colour 4 stays blank even when the track rule
    // names it.
    for (int track : {4, kTrack}) {
        RecordingPort port;
        dump9PinColour(screen, track, port, {});
        const DotPage page = decodeEscP(port.bytes);
        for (const auto& row : page.rows) ASSERT_EQ(std::count(row.begin(), row.end(), true), 0) << track;
    }
}

TEST(ScreenDumpKeys, WhichKeysStopADumpAndWhatIsSentThen) {
    const Framebuffer screen = patternScreen(false);
    {
        // Any key stops the 9-pin dump, is taken, and the spacing goes back to 1/6 inch.
        ScriptedKeys keys{WaitingKey::other, 3};
        RecordingPort port;
        EXPECT_EQ(dump9PinColour(screen, kTrack, port, keys.keys()).end, DumpEnd::stoppedByKey);
        // The key was taken, so the ScriptedKeys stops reporting it afterwards.
        EXPECT_EQ(keys.discarded, 1);
        const DotPage page = decodeEscP(port.bytes);
        EXPECT_EQ(page.commandWidths.size(), 3u);
        EXPECT_TRUE(page.sixLinesPerInch);
        // The stopped dump still ends with a form feed.
        EXPECT_EQ(port.bytes.back(), 12);
    }
    for (int laser = 0; laser < 2; ++laser) {
        SCOPED_TRACE(laser ? "laser" : "24-pin");
        auto dump = [&](RecordingPort& port, const DumpKeys& keys) {
            return laser ? dumpLaser(screen, LaserResolution::dpi75, port, keys) : dump24Pin(screen, port, keys);
        };
        RecordingPort whole;
        // A full dump with no keys, the reference for the byte comparisons below.
        dump(whole, {});
        // An arrow or function key does not stop these dumps.
        ScriptedKeys arrow{WaitingKey::other, 0};
        RecordingPort arrowPort;
        EXPECT_EQ(dump(arrowPort, arrow.keys()).end, DumpEnd::complete);
        // Byte-for-byte equal, so a non-character key changes nothing in these streams.
        EXPECT_EQ(arrowPort.bytes, whole.bytes);
        // A character key does; it stays waiting for the run, and the end sequence follows.
        ScriptedKeys character{WaitingKey::character, 100};
        RecordingPort stopped;
        EXPECT_EQ(dump(stopped, character.keys()).end, DumpEnd::stoppedByKey);
        // The character key is left waiting, unlike the nine-pin case above, where it is
        // discarded.
        EXPECT_EQ(character.discarded, 0);
        // Stopping within 100 looks keeps the output under a tenth of a whole dump.
        EXPECT_LT(stopped.bytes.size(), whole.bytes.size() / 10);
        const std::string stream(stopped.bytes.begin(), stopped.bytes.end());
        EXPECT_TRUE(stream.ends_with(laser ? std::string("\x1b*rB\f") : std::string("\x1b@\f")));
    }
}

TEST(ScreenDumpPrinterErrors, TheDumpStopsAndSaysSo) {
    const Framebuffer screen = patternScreen(false);
    {
        // Out of paper in the second 24-pin band: no more data, no reset, a form feed.
        RecordingPort port;
        // This count lands inside the second band, so the decoder sees two band commands and 48
        // dot rows, and only a form feed follows.
        port.errorAfter = 3 + 5 + 481 * 3 + 2 + 5 + 10;
        const DumpResult result = dump24Pin(screen, port, {});
        EXPECT_TRUE(result.printerError());
        const DotPage page = decodeEscP(port.bytes);
        EXPECT_EQ(page.commandWidths.size(), 2u);
        EXPECT_EQ(page.resets, 0);
        EXPECT_EQ(port.bytes.back(), 12);
        EXPECT_EQ(page.rows.size(), 48u);
    }
    {
        // A 9-pin printer that never becomes ready: given up on, nothing sent.
        RecordingPort port;
        port.neverReady = true;
        EXPECT_EQ(dump9PinColour(screen, kTrack, port, {}).end, DumpEnd::printerError);
        EXPECT_TRUE(port.bytes.empty());
        // One failed wait ends the dump before any byte goes out.
        EXPECT_EQ(port.readyWaits, 1);
    }
    {
        // The laser dump does not look at the status on the way but reports the last one.
        RecordingPort port;
        // From the 100th byte every status says out of paper, early in the stream.
        port.errorAfter = 100;
        RecordingPort clean;
        dumpLaser(screen, LaserResolution::dpi75, clean, {});
        EXPECT_TRUE(dumpLaser(screen, LaserResolution::dpi75, port, {}).printerError());
        // The stream matches the clean run, so the error did not cut the laser dump short; only
        // the result reports it.
        EXPECT_EQ(port.bytes, clean.bytes);
    }
}

TEST(PrintScreen, EachPrinterTypeRunsItsDumpAndSetUpSendsNothing) {
    const Framebuffer screen = patternScreen(false);
    struct Case {
        PrinterType type;
        int commandWidth;  // ESC L dots, ESC * columns or ESC * b bytes
        int dpi;
    } cases[] = {{PrinterType::EpsonFxMx9Pin, 560, 0},     {PrinterType::EpsonLq24Pin, 481, 0},
                 {PrinterType::HpLaser75Dpi, (529 + 7) / 8, 75}, {PrinterType::HpLaser100Dpi, 83, 100},
                 {PrinterType::HpLaser150Dpi, (1067 + 7) / 8, 150}, {PrinterType::HpLaser300Dpi, (2116 + 7) / 8, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        RecordingPort port;
        EXPECT_EQ(printScreen(screen, {c.type, kTrack, false}, port, {}).end, DumpEnd::complete);
        // A dpi of 0 marks the two ESC/P printers.
        const DotPage page = c.dpi == 0 ? decodeEscP(port.bytes) : decodePcl(port.bytes);
        ASSERT_FALSE(page.commandWidths.empty());
        EXPECT_EQ(page.commandWidths.front(), c.commandWidth);
        EXPECT_EQ(page.resolutionDpi, c.dpi);
        EXPECT_EQ(page.formFeeds, 1);

        RecordingPort setUp;
        ScriptedKeys keys{WaitingKey::character, 0};
        // With the request's last field true, printScreen sends nothing, never waits on the
        // printer and never looks at the keys, even with a character key waiting.
        EXPECT_EQ(printScreen(screen, {c.type, kTrack, true}, setUp, keys.keys()).end, DumpEnd::complete);
        EXPECT_TRUE(setUp.bytes.empty());
        EXPECT_EQ(setUp.readyWaits, 0);
        EXPECT_EQ(keys.looks, 0);
    }
    // The 9-pin dump prints the request's track colour.
    Framebuffer track = Framebuffer::forMode(true);
    // A single pixel of colour 10 on an otherwise blank EGA screen.
    track.putPixelAt(100, 100, 10);
    for (const int colour : {10, 14}) {
        RecordingPort port;
        printScreen(track, {PrinterType::EpsonFxMx9Pin, colour, false}, port, {});
        const DotPage page = decodeEscP(port.bytes);
        // Column 100 is dot row 639 - 100, and row 100 is dot 80 + 100 after the margin; it is
        // inked only when 10 is the track colour.
        EXPECT_EQ(page.rows[static_cast<size_t>(639 - 100)][80 + 100], colour == 10);
    }
}

TEST(PrintScreen, ToADestinationSaysWhereTheDumpWentAndSetUpTouchesNone) {
    namespace fs = std::filesystem;
    // A fresh directory, so the first dump is numbered PRINT000.
    const fs::path dir = testing::freshTestDirectory("quelvor_print_screen");
    const Framebuffer screen = patternScreen(true);
    const PrintRequest laser{PrinterType::HpLaser100Dpi, kTrack, false};
    RecordingPort direct;
    printScreen(screen, laser, direct, {});

    const PrintDelivery first = printScreenTo(screen, laser, printerDestinationFrom(dir.string()), {});
    EXPECT_TRUE(first.delivered);
    EXPECT_EQ(first.text, "Printed to PRINT000.PRN");
    const std::string written = testing::readWholeFile(dir / "PRINT000.PRN");
    // The file holds exactly the bytes a direct dump sends to a port.
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), direct.bytes);

    // /dev/full opens but fails writes, giving a failed delivery with the system's error text.
    const PrintDelivery full = printScreenTo(screen, laser, printerDestinationFrom("/dev/full"), {});
    EXPECT_FALSE(full.delivered);
    EXPECT_EQ(full.text, "Printer error: /dev/full: No space left on device");

    // A new printer choice: no file, no device, no word.
    for (const std::string& destination : {dir.string(), std::string("/dev/quelvor-no-printer")}) {
        const PrintDelivery setUp =
            printScreenTo(screen, {PrinterType::EpsonLq24Pin, kTrack, true}, printerDestinationFrom(destination), {});
        EXPECT_TRUE(setUp.delivered);
        EXPECT_EQ(setUp.text, "");
    }
    // Neither set-up request created the next numbered file or the device path.
    EXPECT_FALSE(fs::exists(dir / "PRINT001.PRN"));
    EXPECT_FALSE(fs::exists("/dev/quelvor-no-printer"));
    fs::remove_all(dir);
}

TEST(PrintScreen, TheConsolesKeysAsADumpSeesThem) {
    Console console;
    auto frontend = std::make_unique<HeadlessFrontend>();
    std::string error;
    // Queues a character key, x, and then F1.
    ASSERT_TRUE(frontend->addScript("x<F1>", error)) << error;
    console.setFrontend(std::move(frontend));
    const DumpKeys keys = consoleDumpKeys(console);
    EXPECT_EQ(keys.waiting(), WaitingKey::character);
    EXPECT_EQ(keys.waiting(), WaitingKey::character);  // looking does not take it
    // Discarding takes the x, leaving F1, which counts as a key other than a character.
    keys.discard();
    EXPECT_EQ(keys.waiting(), WaitingKey::other);
    keys.discard();
    EXPECT_EQ(keys.waiting(), WaitingKey::none);
}

}  // namespace
}  // namespace quelvor
