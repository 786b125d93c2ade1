/*
 * Tests the vector font loader, its option texts and text drawing. parseVectorFont reads a font
 * image from bytes. registerVectorFont reads one from a file, reports Read, Missing or Damaged,
 * and in these tests leaves the font it was given as it was when reading fails.
 * parseVectorFontOption and selectVectorFont turn an option text into a size and typeface, while
 * drawVectorText and vectorTextWidth draw or measure text in pixels on a Framebuffer. The drawing
 * tests register the shipped MODERN font and then inspect pixels.
 */
#include "platform/vector_font.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace quelvor {
namespace {

const std::string kShippedFont = std::string(QUELVOR_SOURCE_DATA_DIR) + "/MODERN.FON";

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads every byte in binary mode; a file that can't be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A two-glyph font for codes 'A' and 'B', cap height 10: 'A' is one stroke of two points,
// 'B' two strokes (a dot and a three-point line).
std::vector<uint8_t> smallFont() {
    // The layout, as the damage cases address it: bytes 0 to 3 are the magic, 4 the version 1, 5
    // the first code, 6 the glyph count and 7 the cap height. Each glyph then has left and right
    // bearings as signed bytes (0xFB is -5) and a stroke count, and each stroke has a point count
    // followed by x,y pairs. So byte 9 is the right bearing of 'A', 10 its stroke count, 18 the
    // stroke count of 'B', and 19 and 22 the point counts of its two strokes.
    return {'Q', 'V', 'F', 'N', 1, 'A', 2, 10,
            // 'A': bearings -5..5, 1 stroke of 2 points
            0xFB, 5, 1, 2, 0xFB, 0, 5, 10,
            // 'B': bearings -3..4, 2 strokes
            0xFD, 4, 2, 1, 0, 0, 3, 0xFD, 0, 0, 10, 4, 0};
}

class TempFile {
public:
    explicit TempFile(const std::vector<uint8_t>& bytes) {
        // The process id keeps test programs run side by side (ctest -j) off each other's files.
        path_ = ::testing::TempDir() + "vector_font_" + std::to_string(::getpid()) + "_" +
                std::to_string(counter_++) + ".FON";
        // Writes the bytes as given; the destructor removes the file when the TempFile goes out of
        // scope.
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::string path_;
};

TEST(VectorFontTest, ShippedFontHasEveryLetterAndDigit) {
    VectorFont font;
    ASSERT_EQ(registerVectorFont(kShippedFont, font), VectorFontRead::Read);
    EXPECT_EQ(font.typeface, "MODERN");
    EXPECT_EQ(font.firstCode, 32);
    // 95 glyphs starting at code 32 cover codes 32 to 126, which is why 31, 127 and 0xC4 have none
    // below.
    EXPECT_EQ(font.glyphs.size(), 95u);
    EXPECT_GT(font.capHeight, 0);
    std::string needed;
    for (char c = 'A'; c <= 'Z'; ++c) needed += c;
    for (char c = '0'; c <= '9'; ++c) needed += c;
    needed += ":.-<>";
    for (char c : needed) {
        const VectorGlyph* g = font.glyph(static_cast<unsigned char>(c));
        ASSERT_NE(g, nullptr) << c;
        EXPECT_FALSE(g->strokes.empty()) << c;
        EXPECT_GT(g->right, g->left) << c;
        // Capitals and digits stand on the baseline (the tail of Q a little below) and
        // reach the cap height.
        if (std::isalnum(static_cast<unsigned char>(c))) {
            // Starts at the ends of the signed byte range so the first point sets both.
            int low = 127, high = -128;
            for (const auto& s : g->strokes)
                for (const auto& p : s) low = std::min<int>(low, p.y), high = std::max<int>(high, p.y);
            EXPECT_LE(low, 0) << c;
            // Only Q may reach below the baseline, by up to three units.
            EXPECT_GE(low, c == 'Q' ? -3 : 0) << c;
            EXPECT_NEAR(high, font.capHeight, 1) << c;
        }
    }
    const VectorGlyph* blank = font.glyph(' ');
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->strokes.empty());
    EXPECT_GT(blank->right, blank->left);
    EXPECT_EQ(font.glyph(31), nullptr);
    EXPECT_EQ(font.glyph(127), nullptr);
    EXPECT_EQ(font.glyph(0xC4), nullptr);
}

TEST(VectorFontTest, SmallFontParsesStrokesAndDots) {
    // 'B' has a one-point stroke (the dot) and a three-point stroke that starts at x -3 and ends
    // at y 0, matching the bytes of smallFont; 'C' lies past the two glyphs from 'A'.
    std::optional<VectorFont> parsed = parseVectorFont(smallFont());
    ASSERT_TRUE(parsed);
    VectorFont& font = *parsed;
    ASSERT_EQ(font.glyphs.size(), 2u);
    const VectorGlyph* b = font.glyph('B');
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->strokes.size(), 2u);
    EXPECT_EQ(b->strokes[0].size(), 1u);
    ASSERT_EQ(b->strokes[1].size(), 3u);
    EXPECT_EQ(b->strokes[1][0].x, -3);
    EXPECT_EQ(b->strokes[1][2].y, 0);
    EXPECT_EQ(font.glyph('C'), nullptr);
}

TEST(VectorFontTest, MissingFileIsToldApartAndLeavesTheFontAlone) {
    std::optional<VectorFont> parsed = parseVectorFont(smallFont());
    ASSERT_TRUE(parsed);
    VectorFont& font = *parsed;
    // A path in a directory that doesn't exist reports Missing rather than Damaged, and the two
    // glyphs already parsed stay.
    EXPECT_EQ(registerVectorFont(::testing::TempDir() + "no-such-dir/MODERN.FON", font), VectorFontRead::Missing);
    EXPECT_EQ(font.glyphs.size(), 2u);
}

TEST(VectorFontTest, DamagedImagesAreRefused) {
    const std::vector<uint8_t> shipped = readAll(kShippedFont);
    ASSERT_GT(shipped.size(), 100u);
    const std::vector<uint8_t> small = smallFont();
    // Each helper returns a new vector, so the shipped and small images stay intact for the other
    // cases.
    auto edit = [](std::vector<uint8_t> v, size_t at, uint8_t value) {
        v[at] = value;
        return v;
    };
    auto cut = [](const std::vector<uint8_t>& v, size_t size) { return std::vector<uint8_t>(v.begin(), v.begin() + static_cast<long>(size)); };
    auto plus = [](std::vector<uint8_t> v, uint8_t extra) {
        v.push_back(extra);
        return v;
    };
    // The glyph count of 96 asks for one more glyph than the shipped 95; codes past 255 sets the
    // first code to 255 with two glyphs, so the second would need code 256.
    const struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut short", cut(shipped, 6)},
        {"header only", cut(shipped, 8)},
        {"shipped font missing its last byte", cut(shipped, shipped.size() - 1)},
        {"shipped font cut in half", cut(shipped, shipped.size() / 2)},
        {"trailing byte", plus(shipped, 0)},
        {"wrong magic", edit(shipped, 0, 'X')},
        {"version 2", edit(shipped, 4, 2)},
        {"no glyphs", edit(small, 6, 0)},
        {"zero cap height", edit(small, 7, 0)},
        {"glyph count past the end", edit(small, 6, 3)},
        {"glyph count past the end of the shipped font", edit(shipped, 6, 96)},
        {"codes past 255", edit(edit(small, 5, 255), 6, 2)},
        {"stroke count past the end", edit(small, 10, 9)},
        {"stroke count of the last glyph past the end", edit(small, 18, 3)},
        {"point count past the end", edit(small, 22, 5)},
        {"stroke of no points", edit(small, 19, 0)},
        {"right bearing left of the left one", edit(small, 9, 0xF0)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(parseVectorFont(c.bytes)) << c.what;
    }
    // The same through the file reader, which keeps the font already registered.
    VectorFont font;
    ASSERT_EQ(registerVectorFont(kShippedFont, font), VectorFontRead::Read);
    for (const auto& c : cases) {
        TempFile file(c.bytes);
        // Each TempFile is removed at the end of its loop pass, so variants never share a file.
        EXPECT_EQ(registerVectorFont(file.path(), font), VectorFontRead::Damaged) << c.what;
        EXPECT_EQ(font.glyphs.size(), 95u) << c.what;
    }
}

TEST(VectorFontTest, OversizedFileIsRefused) {
    std::vector<uint8_t> big = smallFont();
    // Pads the small font with zeros to ten bytes past kVectorFontMaxBytes.
    big.resize(kVectorFontMaxBytes + 10, 0);
    TempFile file(big);
    VectorFont font;
    EXPECT_EQ(registerVectorFont(file.path(), font), VectorFontRead::Damaged);
}

TEST(VectorFontTest, RandomBytesNeverCrashTheParser) {
    std::mt19937 random(1234);
    const std::vector<uint8_t> shipped = readAll(kShippedFont);
    for (int round = 0; round < 2000; ++round) {
        // Half of the rounds keep a valid header so that the glyph loop is reached.
        std::vector<uint8_t> bytes(random() % 300);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        // Copies the magic and version, bytes 0 to 4, from the shipped font, and only when at
        // least eight bytes exist so that a whole header is present.
        if (round % 2 == 0 && bytes.size() >= 8) std::copy(shipped.begin(), shipped.begin() + 5, bytes.begin());
        if (const std::optional<VectorFont> font = parseVectorFont(bytes)) {
            // Any image that does parse must have exactly as many glyphs as its header byte 6
            // gives.
            EXPECT_EQ(font->glyphs.size(), bytes[6]);
        }
    }
}

TEST(VectorFontTest, OptionTexts) {
    const struct Case {
        const char* option;
        bool ok;
        int height, width;
        const char* typeface;
    } cases[] = {
        {"h10w10v", true, 10, 10, ""},
        {"t'MODERN'h10w10v        ", true, 10, 10, "MODERN"},
        {"t'modern'H12W8V", true, 12, 8, "MODERN"},
        {"h 20 w 5 b p", true, 20, 5, ""},
        {"h14", true, 14, 14, ""},
        {"w7v", true, 7, 7, ""},
        {"rbh10", true, 10, 10, ""},
        {"n1h10", true, 10, 10, ""},
        {"v", false, 0, 0, ""},
        {"", false, 0, 0, ""},
        {"h0w10", false, 0, 0, ""},
        {"hw10", false, 0, 0, ""},
        {"h481w10", false, 0, 0, ""},
        {"h99999999999999999999w10", false, 0, 0, ""},
        {"h10w10x", false, 0, 0, ""},
        {"h10r", false, 0, 0, ""},
        {"t'MODERNh10w10", false, 0, 0, ""},
        {"tMODERN h10", false, 0, 0, ""},
    };
    // Letters may be upper or lower case and blanks may separate items. t takes a quoted name,
    // stored in upper case, and a lone h or w sets both sizes. Height 0, height 481 and a number
    // too large to hold are refused, as are a missing number, an unknown letter, an unclosed quote
    // and an unquoted name.
    for (const auto& c : cases) {
        const std::optional<VectorFontOption> parsed = parseVectorFontOption(c.option);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.option;
        // Fields are checked only when both the case and the parse succeed, so a failed parse is
        // reported once.
        if (c.ok && parsed) {
            EXPECT_EQ(parsed->size.height, c.height) << c.option;
            EXPECT_EQ(parsed->size.width, c.width) << c.option;
            EXPECT_EQ(parsed->typeface, c.typeface) << c.option;
        }
    }
}

// The pixels of the colour as a box: left, top, right, bottom; all -1 when none.
struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
};

// Scans rows from the top, so top is the first row with the colour and bottom the last, while left
// and right take the least and greatest column over all rows.
Box inkBox(const Framebuffer& fb, int colour) {
    Box b;
    for (int py = 0; py < fb.height(); ++py)
        for (int px = 0; px < fb.width(); ++px)
            if (fb.pixelAt(px, py) == colour) {
                if (b.left < 0 || px < b.left) b.left = px;
                if (b.right < px) b.right = px;
                if (b.top < 0) b.top = py;
                b.bottom = py;
            }
    return b;
}

class VectorTextTest : public ::testing::Test {
protected:
    // Each test of this fixture starts from the shipped font and stops if it can't be read.
    void SetUp() override { ASSERT_EQ(registerVectorFont(kShippedFont, font), VectorFontRead::Read); }
    VectorFont font;
};

TEST_F(VectorTextTest, CapitalHAtTenPixelsHasTwoFullVerticalsInsideItsBox) {
    Framebuffer fb(40, 30, 16, VideoAdapter::Vga);  // window = pixels, y down
    // A colour and a dashed line style are set first, to check that text drawn in colour 14 still
    // has solid strokes and that both settings come back afterwards.
    fb.setColor(3);
    fb.setLineStyle(0xF0F0);
    drawVectorText(fb, font, VectorFontSize{10, 10}, 5, 5, "H", 14);
    const VectorGlyph* h = font.glyph('H');
    // The glyph's pixel advance: its bearing width scaled by the 10-pixel height over the font's
    // cap height.
    const double advance = (h->right - h->left) * 10.0 / font.capHeight;

    std::vector<int> fullColumns;
    for (int px = 0; px < fb.width(); ++px) {
        int run = 0;
        for (int py = 0; py < fb.height(); ++py) {
            const int v = fb.pixelAt(px, py);
            // Only background and the text colour may appear, and text pixels stay inside the box
            // from the pen at 5,5 across its advance and 10 rows down.
            ASSERT_TRUE(v == 0 || v == 14) << px << "," << py;
            if (v == 14) {
                EXPECT_GE(px, 5);
                EXPECT_LE(px, 5 + advance);
                EXPECT_GE(py, 5);
                EXPECT_LE(py, 15);
                ++run;
            }
        }
        if (run == 11) fullColumns.push_back(px);  // rows 5 to 15: the cap height and its base
    }
    ASSERT_EQ(fullColumns.size(), 2u);
    // The two verticals of an H at this size stand 6 to 8 pixels apart.
    EXPECT_GE(fullColumns[1] - fullColumns[0], 6);
    EXPECT_LE(fullColumns[1] - fullColumns[0], 8);
    // The crossbar joins them.
    int crossRows = 0;
    // Rows 6 to 14 lie strictly between top and base, so exactly one of them is filled end to end
    // by the crossbar.
    for (int py = 6; py < 15; ++py) {
        bool joined = true;
        for (int px = fullColumns[0]; px <= fullColumns[1]; ++px) joined = joined && fb.pixelAt(px, py) == 14;
        crossRows += joined;
    }
    EXPECT_EQ(crossRows, 1);
    // Colour and line style come back; the pen ends after the letter.
    EXPECT_EQ(fb.color(), 3);
    EXPECT_EQ(fb.lineStyle(), 0xF0F0);
    // The pen moves by the advance on x and stays at the starting y.
    EXPECT_NEAR(fb.currentPosition().x, 5 + advance, 1e-9);
    EXPECT_DOUBLE_EQ(fb.currentPosition().y, 5);
}

TEST_F(VectorTextTest, LettersStandUpright) {
    // T has its bar on top, L on the bottom: the longer ink run says which way up it is.
    const struct Case {
        const char* text;
        bool barOnTop;
    } cases[] = {{"T", true}, {"L", false}};
    for (const auto& c : cases) {
        Framebuffer fb(40, 40, 16, VideoAdapter::Vga);
        // At 20 pixels, text placed at 5,5 spans rows 5 to 25, top and base included.
        drawVectorText(fb, font, VectorFontSize{20, 20}, 5, 5, c.text, 15);
        const Box b = inkBox(fb, 15);
        auto ink = [&](int py) {
            int n = 0;
            for (int px = 0; px < fb.width(); ++px) n += fb.pixelAt(px, py) == 15;
            return n;
        };
        EXPECT_EQ(b.top, 5) << c.text;
        EXPECT_EQ(b.bottom, 25) << c.text;
        EXPECT_EQ(ink(b.top) > ink(b.bottom), c.barOnTop) << c.text;
    }
}

TEST_F(VectorTextTest, SizeIsInPixelsWhateverTheWindow) {
    // One window has y down, one has y up, and one starts at x 180, so each maps the text's start
    // point to a different pixel.
    const struct Case {
        const char* what;
        double left, bottom, right, top, x, y;
    } cases[] = {
        {"pixels", 0, 199, 199, 0, 100, 50},
        {"map degrees", -180, -111, 180, 111, 0, 55.5},
        {"sky, west half", 180, -10, 360, 90, 270, 65},
    };
    for (const auto& c : cases) {
        Framebuffer fb(200, 200, 16, VideoAdapter::Vga);
        fb.setWindow(c.left, c.bottom, c.right, c.top);
        // The window point maps to the pixel where the top of the text must appear.
        const std::optional<PixelPoint> corner = fb.windowToPixel(c.x, c.y);
        ASSERT_TRUE(corner) << c.what;
        const int px = corner->x, py = corner->y;
        drawVectorText(fb, font, VectorFontSize{20, 10}, c.x, c.y, "EE", 15);
        const Box b = inkBox(fb, 15);
        const double advance = vectorTextWidth(font, VectorFontSize{20, 10}, "EE");
        EXPECT_NEAR(b.top, py, 1) << c.what;
        EXPECT_NEAR(b.bottom, py + 20, 1) << c.what;
        EXPECT_GE(b.left, px) << c.what;
        EXPECT_LE(b.right, px + advance + 1) << c.what;
        EXPECT_GT(b.right - b.left, advance / 2) << c.what;  // two letters side by side
    }
}

TEST_F(VectorTextTest, CharactersWithoutGlyphsDrawNothingAndTakeNoRoom) {
    Framebuffer plain(120, 40, 16, VideoAdapter::Vga);
    drawVectorText(plain, font, VectorFontSize{10, 10}, 2, 2, "AB", 12);
    Framebuffer mixed(120, 40, 16, VideoAdapter::Vga);
    // Codes 0x01, 0xC4 and 0x7F have no glyph in the shipped font, so mixed in between A and B
    // they must leave the pixels and the pen exactly as AB alone does.
    drawVectorText(mixed, font, VectorFontSize{10, 10}, 2, 2, std::string("\x01" "A\xC4\x7F" "B", 5), 12);
    EXPECT_EQ(plain.pixels(), mixed.pixels());
    EXPECT_DOUBLE_EQ(plain.currentPosition().x, mixed.currentPosition().x);

    Framebuffer none(120, 40, 16, VideoAdapter::Vga);
    drawVectorText(none, font, VectorFontSize{10, 10}, 2, 2, "\x01\xB3", 12);
    EXPECT_EQ(inkBox(none, 12).left, -1);
    // Text made only of glyphless codes draws nothing and leaves the pen at its start.
    EXPECT_DOUBLE_EQ(none.currentPosition().x, 2);
}

TEST_F(VectorTextTest, SelectionNeedsALoadedFontOfTheNamedTypeface) {
    // A default-constructed font selects nothing, even for an option naming MODERN.
    const VectorFont none;
    const struct Case {
        const VectorFont* font;
        const char* option;
        int height;  // 0: nothing selected
    } cases[] = {
        {&none, "t'MODERN'h10w10v        ", 0},
        {&font, "t'MODERN'h10w10v        ", 10},
        {&font, "t'SCRIPT'h10w10v", 0},
        {&font, "h12w12v", 12},
        {&font, "h10w10q", 0},
    };
    for (const Case& c : cases) {
        // Here selection fails for the empty font, for a typeface other than MODERN and for an
        // unknown letter, while an option with no typeface takes the loaded font.
        const std::optional<VectorFontSize> size = selectVectorFont(*c.font, c.option);
        EXPECT_EQ(size.has_value(), c.height != 0) << c.option;
        if (size) {
            EXPECT_EQ(size->height, c.height) << c.option;
            EXPECT_EQ(size->width, c.height) << c.option;
        }
    }
}

}  // namespace
}  // namespace quelvor
