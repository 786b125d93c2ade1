/*
 * Turns a binary stroke-font image into a VectorFont, reads such a file from disk under a size
 * cap, parses font option text into a pixel size and typeface name, and measures or draws text by
 * scaling glyph strokes. registerVectorFont reads the bytes, hands them to parseVectorFont and
 * then names the typeface from the file path. selectVectorFont accepts an option only when its
 * typeface is empty or matches that name. vectorTextWidth and drawVectorText both scale font units
 * by the requested size divided by the font's cap height, so they agree on advances.
 */
#include "platform/vector_font.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace quelvor {

namespace {

// Header layout: these four magic bytes, then version, first character code, glyph count and cap
// height, one byte each, which makes kHeaderBytes.
constexpr char MAGIC[4] = {'Q', 'V', 'F', 'N'};
constexpr uint8_t VERSION = 1;
constexpr size_t kHeaderBytes = 8;

// Reads the file image one byte at a time; every read checks what is left, so a count
// that promises more than the file holds ends the parse instead of running past it.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool u8(uint8_t& v) {
        if (pos_ >= bytes_.size()) return false;
        v = bytes_[pos_++];
        return true;
    }
    bool s8(int8_t& v) {
        uint8_t u = 0;
        if (!u8(u)) return false;
        v = static_cast<int8_t>(u);
        return true;
    }
    // Never underflows, because u8 only advances pos_ while it is below the size.
    size_t left() const { return bytes_.size() - pos_; }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Keeps the text after the last '/' and before the first '.', upper-cased. For example
// "fonts/modern.fon" gives "MODERN" and "a.b.fon" gives "A".
std::string typefaceOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Digits after a size letter; false when there are none or the value leaves 1..max.
bool readNumber(std::string_view text, size_t& i, int& value) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    long v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        v = v * 10 + (text[i] - '0');
        // Checking after every digit keeps v small enough that it cannot overflow. For "h500" it
        // fails at 500; leading zeros pass, so "h010" gives 10.
        if (v > kVectorFontMaxPixels) return false;
        ++i;
    }
    if (i == start || v == 0) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

const VectorGlyph* VectorFont::glyph(unsigned char code) const {
    // For example, with firstCode 32, 'A' (65) maps to index 33; codes below firstCode or past the
    // last glyph give null.
    const int index = code - firstCode;
    if (index < 0 || index >= static_cast<int>(glyphs.size())) return nullptr;
    return &glyphs[static_cast<size_t>(index)];
}

std::optional<VectorFont> parseVectorFont(std::span<const uint8_t> bytes) {
    // The size check comes first so that memcmp and the four header reads below always have their
    // bytes.
    if (bytes.size() < kHeaderBytes || bytes.size() > kVectorFontMaxBytes ||
        std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) {
        return std::nullopt;
    }
    ByteReader in(bytes.subspan(sizeof MAGIC));
    uint8_t version = 0, first = 0, count = 0, cap = 0;
    in.u8(version);
    in.u8(first);
    in.u8(count);
    in.u8(cap);
    // The sum is computed in int, so first 200 with count 57 gives 257 and is refused; every
    // glyph's code therefore fits an unsigned char.
    if (version != VERSION || count == 0 || first + count > 256 || cap == 0) return std::nullopt;

    VectorFont font;
    font.firstCode = first;
    font.capHeight = cap;
    font.glyphs.resize(count);
    for (VectorGlyph& g : font.glyphs) {
        uint8_t strokeCount = 0;
        // Rejecting right < left keeps every glyph advance non-negative in width and drawing.
        if (!in.s8(g.left) || !in.s8(g.right) || !in.u8(strokeCount) || g.right < g.left) return std::nullopt;
        // Each stroke needs at least its count byte and one point.
        if (in.left() < size_t{strokeCount} * 3) return std::nullopt;
        g.strokes.resize(strokeCount);
        for (auto& stroke : g.strokes) {
            uint8_t points = 0;
            // This check guarantees that the unchecked s8 reads below succeed.
            if (!in.u8(points) || points == 0 || in.left() < size_t{points} * 2) return std::nullopt;
            stroke.resize(points);
            for (VectorPoint& p : stroke) {
                in.s8(p.x);
                in.s8(p.y);
            }
        }
    }
    // Bytes after the last glyph mean the counts do not describe this file.
    if (in.left() != 0) return std::nullopt;
    return font;
}

VectorFontRead registerVectorFont(const std::string& path, VectorFont& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return VectorFontRead::Missing;
    // One byte past the cap is enough to tell an oversized file; a font is a few
    // kilobytes, so it is read in small pieces rather than into a cap-sized buffer.
    std::vector<uint8_t> bytes;
    char piece[4096];
    // want shrinks as bytes grows; at exactly the cap it is 1, so at most cap+1 bytes are read.
    // End of file stops the loop through failbit, which bad() does not report.
    while (file && bytes.size() <= kVectorFontMaxBytes) {
        const size_t want = std::min(sizeof piece, kVectorFontMaxBytes + 1 - bytes.size());
        file.read(piece, static_cast<std::streamsize>(want));
        bytes.insert(bytes.end(), piece, piece + file.gcount());
    }
    if (file.bad()) return VectorFontRead::Damaged;
    std::optional<VectorFont> font = parseVectorFont(bytes);
    if (!font) return VectorFontRead::Damaged;
    // The typeface is set only after a successful parse, and out is assigned last, so a failed
    // read leaves it untouched.
    font->typeface = typefaceOf(path);
    out = std::move(*font);
    return VectorFontRead::Read;
}

std::optional<VectorFontOption> parseVectorFontOption(std::string_view option) {
    int height = 0, width = 0, number = 0;
    bool raster = false, bestFit = false;
    std::string name;
    for (size_t i = 0; i < option.size();) {
        // i already points past the letter here, so each letter's argument starts at i.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(option[i++])));
        switch (c) {
            case ' ': break;
            case 't': {
                // The quote must follow t directly. "t''" yields an empty name, which then matches
                // any font in selectVectorFont.
                if (i >= option.size() || option[i] != '\'') return std::nullopt;
                const size_t close = option.find('\'', i + 1);
                if (close == std::string_view::npos) return std::nullopt;
                name.assign(option.substr(i + 1, close - i - 1));
                i = close + 1;
                break;
            }
            case 'h':
                if (!readNumber(option, i, height)) return std::nullopt;
                break;
            case 'w':
                if (!readNumber(option, i, width)) return std::nullopt;
                break;
            case 'n':
                if (!readNumber(option, i, number)) return std::nullopt;
                break;
            // These letters are accepted but change nothing.
            case 'v': break;
            case 'r': raster = true; break;
            case 'b': bestFit = true; break;
            case 'f':
            case 'p': break;
            default: return std::nullopt;
        }
    }
    // Raster is allowed only together with b, since only vector output exists.
    if (raster && !bestFit) return std::nullopt;
    // For example, "w12" gives 12x12, and "v" alone leaves both at zero and is refused.
    if (height == 0) height = width;
    if (width == 0) width = height;
    if (height == 0) return std::nullopt;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return VectorFontOption{VectorFontSize{height, width}, name};
}

std::optional<VectorFontSize> selectVectorFont(const VectorFont& font, std::string_view option) {
    const std::optional<VectorFontOption> chosen = parseVectorFontOption(option);
    if (!chosen || !font.loaded()) return std::nullopt;
    if (!chosen->typeface.empty() && chosen->typeface != font.typeface) return std::nullopt;
    return chosen->size;
}

double vectorTextWidth(const VectorFont& font, VectorFontSize size, std::string_view text) {
    if (!font.loaded()) return 0.0;
    // Scale from font units to pixels. With capHeight 20 and width 10, sx is 0.5, so a glyph with
    // left -3 and right 9 advances 6 pixels.
    const double sx = static_cast<double>(size.width) / font.capHeight;
    double width = 0.0;
    for (char c : text) {
        if (const VectorGlyph* g = font.glyph(static_cast<unsigned char>(c))) width += (g->right - g->left) * sx;
    }
    return width;
}

void drawVectorText(Framebuffer& screen, const VectorFont& font, VectorFontSize size, double x, double y,
                      std::string_view text, int colour) {
    if (!font.loaded() || size.height <= 0 || size.width <= 0) return;
    // Strokes are laid out in pixels whatever the window: one pixel right and one pixel
    // down expressed in window units.
    const WindowPoint origin = screen.pixelToWindow(0, 0);
    const double rightStep = screen.pixelToWindow(1, 0).x - origin.x;
    const double downStep = screen.pixelToWindow(0, 1).y - origin.y;
    const double sx = static_cast<double>(size.width) / font.capHeight;
    const double sy = static_cast<double>(size.height) / font.capHeight;

    // The caller's colour and line style are saved so that they can be put back after the solid
    // strokes.
    const int oldColour = screen.color();
    const uint16_t oldStyle = screen.lineStyle();
    screen.setColor(colour);
    screen.setLineStyle(0xFFFF);
    double penX = 0.0;  // pixels from x
    for (char c : text) {
        const VectorGlyph* g = font.glyph(static_cast<unsigned char>(c));
        if (!g) continue;
        for (const auto& stroke : g->strokes) {
            bool first = true;
            for (const VectorPoint& p : stroke) {
                // Subtracting left puts the glyph's left bearing at the pen position.
                const double px = penX + (p.x - g->left) * sx;
                // Flips font y (up from the baseline) to pixel rows down from the top. A point at
                // cap height lands on y, and the baseline lands size.height pixels lower.
                const double py = (font.capHeight - p.y) * sy;
                const double wx = x + px * rightStep;
                const double wy = y + py * downStep;
                if (first) {
                    screen.moveTo(wx, wy);
                    // A single-point stroke is a dot.
                    if (stroke.size() == 1) screen.lineTo(wx, wy);
                    first = false;
                } else {
                    screen.lineTo(wx, wy);
                }
            }
        }
        penX += (g->right - g->left) * sx;
    }
    screen.setColor(oldColour);
    screen.setLineStyle(oldStyle);
    // Leaves the current position after the last glyph on the starting row, matching the width
    // vectorTextWidth reports.
    screen.moveTo(x + penX * rightStep, y);
}

}  // namespace quelvor
