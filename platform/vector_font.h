#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framebuffer.h"

namespace quelvor {

// A stroke font read from a MODERN.FON-format file (layout in tools/make_modern_fon.py):
// per character a left and right bearing and pen strokes in font units, y up from the
// baseline.
struct VectorPoint {
    int8_t x = 0, y = 0;
};

struct VectorGlyph {
    int8_t left = 0, right = 0;
    std::vector<std::vector<VectorPoint>> strokes;
};

struct VectorFont {
    std::string typeface;  // the file name without directory and extension, upper case
    int firstCode = 0;
    int capHeight = 0;
    std::vector<VectorGlyph> glyphs;

    bool loaded() const { return !glyphs.empty(); }
    // Null when the character has no glyph.
    const VectorGlyph* glyph(unsigned char code) const;
};

// How reading a font file went: Missing when the file cannot be opened, Damaged for a
// wrong magic, version or size, or counts past the end.
enum class VectorFontRead { Read, Missing, Damaged };

// Larger files are refused unread; the shipped font is under 3 KB.
inline constexpr size_t kVectorFontMaxBytes = 1 << 20;

// Parses a whole font file image (the typeface is left empty); nothing when it is damaged.
std::optional<VectorFont> parseVectorFont(std::span<const uint8_t> bytes);

// Reads and parses the font file into out, which is changed only when it was Read.
VectorFontRead registerVectorFont(const std::string& path, VectorFont& out);

// The character size in pixels chosen by a font option text.
struct VectorFontSize {
    int height = 0;  // pixels from the baseline to the top of a capital
    int width = 0;   // horizontal scale: equal to height keeps the font's proportions
};

inline constexpr int kVectorFontMaxPixels = 480;

// What a font option text asks for: the size, and the typeface's name (upper case; empty
// when the option names none).
struct VectorFontOption {
    VectorFontSize size;
    std::string typeface;
};

// Option text as the graphics library of old took it, in any case and with blanks
// ignored: t'name' typeface, hN height, wN width (pixels), v vector, r raster, f fixed,
// p proportional, b best fit, nN font number. A missing width takes the height and the
// other way round. Nothing for an unknown letter, a size outside 1..kVectorFontMaxPixels,
// no size at all, an unterminated name, or a raster request without best fit (only
// vector fonts exist here).
std::optional<VectorFontOption> parseVectorFontOption(std::string_view option);

// The size for drawVectorText that an option such as "t'MODERN'h10w10v" selects in the
// font; nothing when the option is bad, the font is not loaded, or the option names
// another typeface.
std::optional<VectorFontSize> selectVectorFont(const VectorFont& font, std::string_view option);

// Writes text in the font at the given size and colour with solid lines. (x, y) is a
// window point: the top-left corner of the first character, the top being the height
// of a capital. Characters without a glyph draw nothing and take no room. The current
// position ends at the right end of the text on the same row; the drawing colour and
// line style are kept.
void drawVectorText(Framebuffer& screen, const VectorFont& font, VectorFontSize size, double x, double y,
                      std::string_view text, int colour);

// Width in pixels of the text at that size.
double vectorTextWidth(const VectorFont& font, VectorFontSize size, std::string_view text);

}  // namespace quelvor
