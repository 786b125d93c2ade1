#pragma once
// Reads printer command streams back into dot pictures, written from the printers'
// command references rather than from the encoders, so that a test compares a decoded
// page with the screen and not the encoder with itself.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelvor::testing {

// A printed page: rows top to bottom, each a row of dots (true = ink).
struct DotPage {
    std::vector<std::vector<bool>> rows;
    // Each graphics command's dot count across (ESC L, ESC *) or byte count (ESC * b W).
    std::vector<int> commandWidths;
    int formFeeds = 0;
    int resets = 0;            // ESC @
    int lineFeeds = 0;
    int lineSpacing216 = -1;   // the last ESC 3 n, in 1/216 inch
    bool sixLinesPerInch = false;  // ESC 2 was the last spacing command
    int lineSpacing60 = -1;    // the last ESC A n, in 1/60 inch
    int resolutionDpi = 0;     // ESC * t n R
    bool rasterStarted = false, rasterEnded = false;
    // Bytes that are not a known command: a decoder must not skip what it cannot read.
    std::string unknown;
};

class StreamReader {
public:
    explicit StreamReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool done() const { return at_ >= bytes_.size(); }
    uint8_t next() {
        if (done()) throw std::runtime_error("stream ends inside a command");
        return bytes_[at_++];
    }
    int number() {  // PCL's decimal parameter
        int value = 0, digits = 0;
        while (!done() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
            value = value * 10 + (bytes_[at_++] - '0');
            ++digits;
        }
        if (digits == 0) throw std::runtime_error("PCL command without its number");
        return value;
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// Epson ESC/P: a bit-image line (ESC L n1 n2: single-column bytes; ESC * m n1 n2 with
// m = 33: three bytes a column) lays its dots down from the current print row; CR LF
// moves to the next band. Bit 7 is the top dot.
inline DotPage decodeEscP(const std::vector<uint8_t>& stream) {
    DotPage page;
    StreamReader in(stream);
    std::vector<std::vector<bool>> band;
    auto placeBand = [&] {
        for (auto& row : band) page.rows.push_back(std::move(row));
        band.clear();
    };
    while (!in.done()) {
        const uint8_t b = in.next();
        if (b == 10) {
            ++page.lineFeeds;
            placeBand();
        } else if (b == 13) {
        } else if (b == 12) {
            placeBand();
            ++page.formFeeds;
        } else if (b == 27) {
            const uint8_t command = in.next();
            if (command == '3') {
                page.lineSpacing216 = in.next();
                page.sixLinesPerInch = false;
            } else if (command == '2') {
                page.sixLinesPerInch = true;
            } else if (command == 'A') {
                page.lineSpacing60 = in.next();
            } else if (command == '@') {
                ++page.resets;
            } else if (command == 'L' || command == '*') {
                const int bytesPerColumn = command == 'L' ? 1 : (in.next() == 33 ? 3 : -1);
                if (bytesPerColumn < 0) throw std::runtime_error("unexpected bit-image density");
                const int columns = in.next() | (in.next() << 8);
                page.commandWidths.push_back(columns);
                band.assign(static_cast<size_t>(8 * bytesPerColumn), std::vector<bool>(static_cast<size_t>(columns)));
                for (int c = 0; c < columns; ++c) {
                    for (int part = 0; part < bytesPerColumn; ++part) {
                        const uint8_t dots = in.next();
                        for (int bit = 0; bit < 8; ++bit) {
                            band[static_cast<size_t>(part * 8 + bit)][static_cast<size_t>(c)] = (dots & (0x80 >> bit)) != 0;
                        }
                    }
                }
            } else {
                page.unknown += "ESC " + std::to_string(command) + " ";
            }
        } else {
            page.unknown += std::to_string(b) + " ";
        }
    }
    placeBand();
    return page;
}

// HP PCL raster: ESC * t n R resolution, ESC * r 0 A start, ESC * b n W one row of n bytes
// (bit 7 the leftmost dot), ESC * r B end.
inline DotPage decodePcl(const std::vector<uint8_t>& stream) {
    DotPage page;
    StreamReader in(stream);
    while (!in.done()) {
        const uint8_t b = in.next();
        if (b == 12) {
            ++page.formFeeds;
            continue;
        }
        if (b != 27 || in.next() != '*') {
            page.unknown += std::to_string(b) + " ";
            continue;
        }
        const uint8_t group = in.next();
        if (group == 't') {
            page.resolutionDpi = in.number();
            if (in.next() != 'R') page.unknown += "t? ";
        } else if (group == 'r') {
            const uint8_t c = in.next();
            if (c == 'B') {
                page.rasterEnded = true;
            } else if (c == '0' && in.next() == 'A') {
                page.rasterStarted = true;
            } else {
                page.unknown += "r? ";
            }
        } else if (group == 'b') {
            const int count = in.number();
            if (in.next() != 'W') page.unknown += "b? ";
            page.commandWidths.push_back(count);
            std::vector<bool> row(static_cast<size_t>(8 * count));
            for (int j = 0; j < count; ++j) {
                const uint8_t dots = in.next();
                for (int bit = 0; bit < 8; ++bit) row[static_cast<size_t>(8 * j + bit)] = (dots & (0x80 >> bit)) != 0;
            }
            page.rows.push_back(std::move(row));
        } else {
            page.unknown += "* ";
        }
    }
    return page;
}

}  // namespace quelvor::testing
