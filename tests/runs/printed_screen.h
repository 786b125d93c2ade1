// A printer dump of `quelvor run --print` read back with the tests' decoder and laid
// against the same run's PNG turned a quarter turn counter-clockwise.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/hardcopy/printer_stream_decoder.h"
#include "tests/runs/ground_tracks_png.h"
#include "tests/test_support.h"

namespace quelvor::testing {

inline std::vector<uint8_t> bytesOf(const std::filesystem::path& path) {
    const std::string s = readWholeFile(path);
    return {s.begin(), s.end()};
}

inline bool dotAt(const DotPage& page, int row, int column) {
    if (row < 0 || row >= static_cast<int>(page.rows.size())) return false;
    const auto& r = page.rows[static_cast<size_t>(row)];
    return column >= 0 && column < static_cast<int>(r.size()) && r[static_cast<size_t>(column)];
}

// Dots of the page that differ from the picture, and the dots the picture asks for.
struct DotComparison {
    int wrong = 0;
    int inked = 0;
};

// A 24-pin or laser page: every colour but black, blue water and red land prints; dot row
// k shows screen column W - k / down, print column i screen row i / across.
inline DotComparison compareTurnedPage(const DotPage& page, const IndexedPicture& p, double across, double down) {
    DotComparison c;
    const int columns = static_cast<int>((p.height + 1) * across);
    const int rows = static_cast<int>((p.width + 1) * down);
    for (int k = 0; k < rows; ++k) {
        const int screenColumn = p.width - static_cast<int>(k / down);
        for (int i = 0; i < columns; ++i) {
            const int colour = p.at(screenColumn, static_cast<int>(i / across));
            const bool expected = colour > 0 && colour != 1 && colour != 4;
            c.inked += expected;
            if (dotAt(page, k, i) != expected) ++c.wrong;
        }
    }
    return c;
}

// A 9-pin page: only light grey, light red and the track colour print; line n holds screen
// columns W - 1 - 8n (top dot) down, print column 80 + y is screen row y.
inline DotComparison compareNinePinPage(const DotPage& page, const IndexedPicture& p, int trackColour) {
    DotComparison c;
    const int dotRows = static_cast<int>(page.commandWidths.size()) * 8;
    for (int r = 0; r < dotRows; ++r) {
        for (int y = 0; y < p.height; ++y) {
            const int colour = p.at(p.width - 1 - r, y);
            const bool expected = colour == 7 || colour == 12 || colour == trackColour;
            c.inked += expected;
            if (dotAt(page, r, 80 + y) != expected) ++c.wrong;
        }
    }
    return c;
}

// Each printer type of --printer-type and how its page lies over the screen.
struct PrinterKind {
    const char* type;
    bool pcl;
    double across, down;  // laser: dots per screen row and column; 24-pin: 1
    int dpi;              // ESC * t n R; 0 for the dot-matrix printers
};

inline constexpr PrinterKind kNinePin{"1", false, 1.0, 1.0, 0};
inline constexpr PrinterKind kTwentyFourPin{"2", false, 1.0, 1.0, 0};
inline constexpr PrinterKind kLaser75{"3", true, 1.1, 1.0, 75};
inline constexpr PrinterKind kLaser100{"4", true, 1.375, 1.4, 100};
inline constexpr PrinterKind kLaser150{"5", true, 2.22, 2.3, 150};
inline constexpr PrinterKind kLaser300{"6", true, 4.4, 4.6, 300};

struct PrintedPage {
    DotPage page;
    DotComparison dots;
};

// The dump of the kind in `dump` decoded and laid against the picture (9-pin: in the track colour).
inline PrintedPage comparePrintedPage(const std::filesystem::path& dump, const IndexedPicture& p,
                                      const PrinterKind& kind, int trackColour) {
    const std::vector<uint8_t> bytes = bytesOf(dump);
    PrintedPage printed;
    printed.page = kind.pcl ? decodePcl(bytes) : decodeEscP(bytes);
    printed.dots = std::string_view(kind.type) == kNinePin.type
                       ? compareNinePinPage(printed.page, p, trackColour)
                       : compareTurnedPage(printed.page, p, kind.across, kind.down);
    return printed;
}

}  // namespace quelvor::testing
