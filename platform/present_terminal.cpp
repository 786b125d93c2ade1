/*
 * Turns a framebuffer into terminal output in one of three ways, sixel, kitty graphics or coloured
 * character cells, and decides which way a terminal supports. The encoders build complete escape
 * strings; TerminalPictureWriter remembers what it last sent (way, size, revision and, for
 * character cells, each row), so repeated updates send nothing or only the rows that changed. At
 * start-up decideTerminalGraphics takes a forced choice or sends terminalGraphicsQuery through the
 * caller's TerminalAsk, and parseTerminalGraphicsReply scans the answer for the kitty
 * acknowledgement and the device-attributes list.
 */
#include "platform/present_terminal.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "platform/block_sampler.h"
#include "platform/present_png.h"
#include "platform/present_text_blocks.h"

namespace quelvor {

namespace {

// Standard base64 with = padding: 3 bytes give 4 characters, and 4 bytes give one full group plus
// two characters and "==", 8 characters in all, the size reserved.
std::string base64(std::string_view data) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(data[i])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(data[i + 1])) << 8 |
                           static_cast<uint8_t>(data[i + 2]);
        out += ALPHABET[v >> 18];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += ALPHABET[v & 63];
    }
    // One leftover byte yields two characters and two '='; two leftover bytes yield three
    // characters and one '='.
    if (i < data.size()) {
        uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(data[i])) << 16;
        if (i + 1 < data.size()) v |= static_cast<uint32_t>(static_cast<uint8_t>(data[i + 1])) << 8;
        out += ALPHABET[v >> 18];
        out += ALPHABET[(v >> 12) & 63];
        out += i + 1 < data.size() ? ALPHABET[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Scales 0 to 255 onto the 0 to 100 range that sixel colours use, rounding: 255 gives 100, 128
// gives 50.
int percent(uint8_t v) {
    return (v * 100 + 127) / 255;
}

// VGA colour order to the terminal's (ANSI) order: blue and red, cyan and brown swap places.
constexpr std::array<int, 8> kAnsiOfVga = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// vga 1 (blue) maps to ANSI 4, giving 34; vga 9 gives 94, and vga 14 gives 93.
int sgrForeground(int vga) {
    const int ansi = kAnsiOfVga[static_cast<size_t>(vga & 7)];
    return vga < 8 ? 30 + ansi : 90 + ansi;
}

int sgrBackground(int vga) {
    const int ansi = kAnsiOfVga[static_cast<size_t>(vga & 7)];
    return vga < 8 ? 40 + ansi : 100 + ansi;
}

std::string presentSixel(const Framebuffer& screen) {
    const int width = screen.width();
    const int height = screen.height();
    const auto& pixels = screen.pixels();
    // Opens the sixel data with a 1:1 pixel aspect and the picture's size, then defines registers
    // 0 to 15 from the palette in RGB percent.
    std::string out = fmt::format("\x1bP0;0;0q\"1;1;{};{}", width, height);
    for (int i = 0; i < 16; ++i) {
        const Rgb c = screen.palette()[static_cast<size_t>(i)];
        out += fmt::format("#{};2;{};{};{}", i, percent(c.r), percent(c.g), percent(c.b));
    }
    std::vector<uint8_t> bits(static_cast<size_t>(width));
    // Each band covers six pixel rows, one per bit of a sixel character; a height of 10 gives
    // bands at rows 0 and 6, the second with four rows.
    for (int band = 0; band < height; band += 6) {
        const int rows = std::min(6, height - band);
        // Only colours present in the band are drawn, each in its own pass over the band.
        std::array<bool, 16> used{};
        for (int r = 0; r < rows; ++r) {
            for (int x = 0; x < width; ++x) {
                used[pixels[static_cast<size_t>(band + r) * static_cast<size_t>(width) + static_cast<size_t>(x)]] = true;
            }
        }
        bool first = true;
        for (int colour = 0; colour < 16; ++colour) {
            if (!used[static_cast<size_t>(colour)]) continue;
            int last = -1;
            for (int x = 0; x < width; ++x) {
                uint8_t b = 0;
                for (int r = 0; r < rows; ++r) {
                    if (pixels[static_cast<size_t>(band + r) * static_cast<size_t>(width) + static_cast<size_t>(x)] == colour) {
                        b = static_cast<uint8_t>(b | (1 << r));
                    }
                }
                bits[static_cast<size_t>(x)] = b;
                // last marks the rightmost column with a set bit; columns after it are not sent.
                if (b) last = x;
            }
            // '$' returns to the start of the band so that the next colour draws over the same six
            // rows.
            if (!first) out += '$';
            first = false;
            out += fmt::format("#{}", colour);
            for (int x = 0; x <= last;) {
                int run = 1;
                while (x + run <= last && bits[static_cast<size_t>(x + run)] == bits[static_cast<size_t>(x)]) ++run;
                // A sixel character is 63 plus the six-bit pattern; runs longer than three are
                // shorter as a repeat, written as '!', the count and the character.
                const char ch = static_cast<char>(63 + bits[static_cast<size_t>(x)]);
                if (run > 3) {
                    out += fmt::format("!{}{}", run, ch);
                } else {
                    out.append(static_cast<size_t>(run), ch);
                }
                x += run;
            }
        }
        // '-' moves down to the next band; none follows the last.
        if (band + 6 < height) out += '-';
    }
    out += "\x1b\\";
    return out;
}

std::string presentKitty(const Framebuffer& screen, int imageId, int columns, int rows) {
    const std::string payload = base64(presentPng(screen));
    // a=T sends and shows the image, f=100 marks PNG data, q=2 suppresses the terminal's replies
    // and C=1 leaves the cursor where it was.
    std::string control = fmt::format("a=T,f=100,i={},q=2,C=1", imageId);
    if (columns > 0) control += fmt::format(",c={}", columns);
    if (rows > 0) control += fmt::format(",r={}", rows);
    constexpr size_t CHUNK = 4096;
    std::string out;
    // An empty payload, from a failed PNG encode, produces no output at all.
    if (payload.empty()) return out;
    // The payload goes in 4096-character pieces: the control keys ride only on the first, and m=1
    // says more follows, so 10000 characters make pieces at 0, 4096 and 8192 marked m=1, m=1 and
    // m=0.
    for (size_t pos = 0; pos < payload.size(); pos += CHUNK) {
        out += "\x1b_G";
        if (pos == 0) out += control + ",";
        out += pos + CHUNK < payload.size() ? "m=1;" : "m=0;";
        out.append(payload, pos, CHUNK);
        out += "\x1b\\";
    }
    return out;
}

std::string presentHalfBlocks(const Framebuffer& screen, int columns, int rows) {
    const int width = screen.width();
    const int height = screen.height();
    if (columns < 1 || rows < 1) return {};
    // The scale fits the width into the columns and the height into twice the rows, since each
    // cell holds two pixel rows; a 640x350 screen in 80x25 cells scales by 0.125 to 80x43
    // half-cells.
    const double scale = std::min(static_cast<double>(columns) / width, 2.0 * rows / height);
    const int outW = std::clamp(static_cast<int>(width * scale), 1, columns);
    const int outH = std::clamp(static_cast<int>(height * scale), 1, 2 * rows);
    const int leftColumn = 1 + (columns - outW) / 2;
    const BlockSampler sampler(screen);
    // Each output half-cell covers at least one source pixel in each direction, even when the
    // picture is enlarged.
    auto sample = [&](int ox, int oy) {
        const int x0 = ox * width / outW;
        const int y0 = oy * height / outH;
        return sampler.colourOf(x0, std::max(x0 + 1, (ox + 1) * width / outW), y0,
                                std::max(y0 + 1, (oy + 1) * height / outH));
    };

    std::string out;
    for (int row = 0; row * 2 < outH; ++row) {
        out += fmt::format("\x1b[{};{}H", row + 1, leftColumn);
        int lastFg = -1, lastBg = -1;
        for (int ox = 0; ox < outW; ++ox) {
            const int top = sample(ox, 2 * row);
            // With an odd output height the last row has no lower half; -1 marks that.
            const int bottom = 2 * row + 1 < outH ? sample(ox, 2 * row + 1) : -1;
            if (bottom < 0) {
                // Such a cell resets the attributes so that its lower half shows the terminal's
                // default background; lastBg -2 records that state, so the next such cell sends no
                // new escape.
                if (top != lastFg || lastBg != -2) out += fmt::format("\x1b[0;{}m", sgrForeground(top));
                lastFg = top;
                lastBg = -2;
            } else if (top != lastFg || bottom != lastBg) {
                out += fmt::format("\x1b[{};{}m", sgrForeground(top), sgrBackground(bottom));
                lastFg = top;
                lastBg = bottom;
            }
            // Upper half block: the foreground colours the top half-cell and the background the
            // bottom one.
            out += "\u2580";
        }
        out += "\x1b[0m";
    }
    return out;
}

std::string terminalGraphicsQuery() {
    // Image id 31 is the id parseTerminalGraphicsReply requires in a kitty answer.
    return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
}

TerminalGraphicsReply parseTerminalGraphicsReply(std::string_view reply) {
    TerminalGraphicsReply result;
    for (size_t pos = 0; pos < reply.size(); ++pos) {
        if (reply[pos] != '\x1b' || pos + 1 >= reply.size()) continue;
        // rest starts after ESC and the byte that follows it; pos + 1 < size keeps the substr
        // start valid.
        const std::string_view rest = reply.substr(pos + 2);
        if (reply[pos + 1] == '_' && !rest.empty() && rest[0] == 'G') {
            const size_t end = rest.find("\x1b\\");
            if (end == std::string_view::npos) continue;
            const std::string_view body = rest.substr(1, end - 1);
            const size_t semi = body.find(';');
            // A kitty answer counts only when its keys contain i=31 and its message is exactly OK;
            // an error message leaves kitty false.
            if (semi != std::string_view::npos && body.substr(0, semi).find("i=31") != std::string_view::npos &&
                body.substr(semi + 1) == "OK") {
                result.kitty = true;
            }
        } else if (reply[pos + 1] == '[' && !rest.empty() && rest[0] == '?') {
            // The answer has the form ESC [ ? params c; one that has not fully arrived yet is
            // skipped.
            size_t end = 1;
            while (end < rest.size() && (std::isdigit(static_cast<unsigned char>(rest[end])) || rest[end] == ';')) ++end;
            if (end >= rest.size() || rest[end] != 'c') continue;
            const std::string_view params = rest.substr(1, end - 1);
            size_t start = 0;
            while (start <= params.size()) {
                size_t semi = params.find(';', start);
                if (semi == std::string_view::npos) semi = params.size();
                // Parameter 4 in the semicolon-separated list announces sixel support.
                if (params.substr(start, semi - start) == "4") result.sixel = true;
                start = semi + 1;
            }
            // Set even when sixel is absent: the arrival of the device-attributes answer is what
            // counts.
            result.complete = true;
        }
    }
    return result;
}

bool parseTerminalGraphicsChoice(std::string_view text, TerminalGraphics& choice) {
    std::string lower;
    // Lower-casing first makes the match ignore case; choice is left untouched when false is
    // returned.
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "kitty") {
        choice = TerminalGraphics::KITTY;
    } else if (lower == "sixel") {
        choice = TerminalGraphics::SIXEL;
    } else if (lower == "blocks" || lower == "halfblocks" || lower == "half-blocks") {
        choice = TerminalGraphics::kBlocks;
    } else {
        return false;
    }
    return true;
}

TerminalGraphics chooseTerminalGraphics(const TerminalGraphicsReply& reply) {
    if (reply.kitty) return TerminalGraphics::KITTY;
    if (reply.sixel) return TerminalGraphics::SIXEL;
    return TerminalGraphics::kBlocks;
}

std::string TerminalPictureWriter::update(const Framebuffer& picture, int columns, int rows) {
    // A first update, a new size or a changed way redraws everything; otherwise an unchanged
    // revision means nothing is sent.
    const bool whole = !shown_ || columns != shownColumns_ || rows != shownRows_ || way_ != shownWay_;
    if (!whole && picture.revision() == shownRevision_) return {};
    std::string out;
    // Resets attributes, hides the cursor and clears the screen before a full redraw.
    if (whole) out += "\x1b[0m\x1b[?25l\x1b[2J";
    std::vector<std::string> lines;
    switch (way_) {
        case TerminalGraphics::KITTY:
            // Image id 1 every time, so the new image replaces the earlier one.
            out += "\x1b[H" + presentKitty(picture, 1, columns, rows);
            break;
        case TerminalGraphics::SIXEL:
            out += "\x1b[H" + presentSixel(picture);
            break;
        case TerminalGraphics::kBlocks: {
            // Each row of cells is placed by its own cursor move and ends with a reset,
            // so rows can be sent alone.
            const std::string all = presentTextAndBlocks(picture, columns, rows);
            constexpr std::string_view kEnd = "\x1b[0m";
            // Splits the output after each attribute reset, one piece per row; a row whose text
            // equals the one last sent is skipped unless the redraw is whole.
            for (size_t start = 0; start < all.size();) {
                size_t end = all.find(kEnd, start);
                end = end == std::string::npos ? all.size() : end + kEnd.size();
                lines.push_back(all.substr(start, end - start));
                start = end;
            }
            for (size_t i = 0; i < lines.size(); ++i) {
                if (whole || i >= shownLines_.size() || shownLines_[i] != lines[i]) out += lines[i];
            }
            break;
        }
    }
    shown_ = true;
    shownWay_ = way_;
    shownRevision_ = picture.revision();
    shownColumns_ = columns;
    shownRows_ = rows;
    // For kitty and sixel lines stays empty, so the stored rows are cleared; a later switch to
    // character cells is a whole redraw in any case.
    shownLines_ = std::move(lines);
    return out;
}

std::string TerminalPictureWriter::end() {
    shown_ = false;
    std::string out;
    // Deletes kitty's images quietly before the clear; with shown_ false the next update starts
    // over with a whole redraw.
    if (way_ == TerminalGraphics::KITTY) out += "\x1b_Ga=d,d=A,q=2\x1b\\";
    return out + "\x1b[0m\x1b[2J";
}

TerminalGraphics decideTerminalGraphics(std::string_view option, const char* environment, const TerminalAsk& ask) {
    TerminalGraphics way = TerminalGraphics::kBlocks;
    // way changes only when a parse succeeds; the option wins over the environment, and a missing
    // ask or an unanswered query both end in character cells.
    if (parseTerminalGraphicsChoice(option, way)) return way;
    if (environment && parseTerminalGraphicsChoice(environment, way)) return way;
    if (!ask) return TerminalGraphics::kBlocks;
    return chooseTerminalGraphics(parseTerminalGraphicsReply(ask(terminalGraphicsQuery(), kTerminalGraphicsTimeoutMs)));
}

}  // namespace quelvor
