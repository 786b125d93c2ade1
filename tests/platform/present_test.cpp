/*
 * Checks the presenters that turn a Framebuffer into output: PNG bytes and files, sixel, chunked
 * kitty graphics escapes and half-block terminal cells, plus parsing of the terminal's reply to
 * the graphics query and of a mode name. Each output is decoded back by helpers here: libspng for
 * PNG, sixel2png for sixel, decodeBase64 for kitty payloads and parseTerminalCells for the cell
 * stream. The decoded pixels are compared with fb.pixels() and fb.palette(), by index where the
 * format keeps indexes and by colour where equal entries may merge.
 */
#include <gtest/gtest.h>
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/present_png.h"
#include "platform/present_terminal.h"
#include "tests/platform/terminal_cells.h"

namespace quelvor {
namespace {

// A picture with every colour, lines of one pixel and a changed background entry.
Framebuffer samplePicture(int width, int height) {
    // Band c covers columns c*width/16 to (c+1)*width/16 - 1, so at width 33 the bands are two or
    // three pixels wide and all 16 colours still appear.
    Framebuffer fb(width, height, 16, VideoAdapter::Vga);
    fb.setBackgroundColor(0x2A0000);
    for (int c = 0; c < 16; ++c) {
        fb.setColor(c);
        fb.rectangle(Shape::FILLED, c * width / 16, 0, (c + 1) * width / 16 - 1, height / 3);
    }
    fb.setColor(7);
    fb.moveTo(0, height - 1);
    fb.lineTo(width - 1, height / 2);
    fb.setColor(14);
    fb.ellipse(Shape::OUTLINE, 10, height / 2, 40, height - 5);
    fb.setColor(12);
    fb.setPixel(width - 1, height - 1);
    return fb;
}

// rgba is filled for every decoded image; indexes only for indexed images, palette only when a
// PLTE chunk is present.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> indexes;  // for indexed images
    std::vector<Rgb> palette;
    int bitDepth = 0, colourType = 0;
};

// Decodes twice: once to RGBA8, and for indexed images again in the stored format to read the raw
// indexes. Failures are reported with EXPECT rather than ASSERT, so decoding goes on after a
// failed step.
Decoded decodePng(const std::string& png) {
    Decoded d;
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    EXPECT_EQ(spng_set_png_buffer(ctx.get(), png.data(), png.size()), 0);
    spng_ihdr ihdr{};
    EXPECT_EQ(spng_get_ihdr(ctx.get(), &ihdr), 0);
    d.width = static_cast<int>(ihdr.width);
    d.height = static_cast<int>(ihdr.height);
    d.bitDepth = ihdr.bit_depth;
    d.colourType = ihdr.color_type;
    spng_plte plte{};
    if (spng_get_plte(ctx.get(), &plte) == 0) {
        for (uint32_t i = 0; i < plte.n_entries; ++i) {
            d.palette.push_back(Rgb{plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue});
        }
    }
    size_t size = 0;
    EXPECT_EQ(spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size), 0);
    d.rgba.resize(size);
    EXPECT_EQ(spng_decode_image(ctx.get(), d.rgba.data(), size, SPNG_FMT_RGBA8, 0), 0);
    if (d.colourType == SPNG_COLOR_TYPE_INDEXED) {
        std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> raw(spng_ctx_new(0), spng_ctx_free);
        spng_set_png_buffer(raw.get(), png.data(), png.size());
        size_t packedSize = 0;
        spng_decoded_image_size(raw.get(), SPNG_FMT_PNG, &packedSize);
        std::vector<uint8_t> packed(packedSize);
        EXPECT_EQ(spng_decode_image(raw.get(), packed.data(), packedSize, SPNG_FMT_PNG, 0), 0);
        // Two 4-bit pixels per byte, high nibble first, so this reading assumes bit depth 4; at
        // width 33 the stride is 17 bytes and the last byte of each row holds one pixel.
        const size_t stride = packedSize / static_cast<size_t>(d.height);
        for (int y = 0; y < d.height; ++y) {
            for (int x = 0; x < d.width; ++x) {
                const uint8_t byte = packed[static_cast<size_t>(y) * stride + static_cast<size_t>(x) / 2];
                d.indexes.push_back(static_cast<uint8_t>(x % 2 ? byte & 15 : byte >> 4));
            }
        }
    }
    return d;
}

// Index of the palette colour nearest to each decoded pixel.
std::vector<uint8_t> nearestIndexes(const Decoded& d, const std::array<Rgb, 16>& palette) {
    std::vector<uint8_t> out;
    for (size_t p = 0; p + 3 < d.rgba.size(); p += 4) {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < 16; ++i) {
            const Rgb c = palette[static_cast<size_t>(i)];
            const long dr = d.rgba[p] - c.r, dg = d.rgba[p + 1] - c.g, db = d.rgba[p + 2] - c.b;
            const long dist = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || dist < bestDistance) bestDistance = dist, best = i;
        }
        out.push_back(static_cast<uint8_t>(best));
    }
    return out;
}

// Collects six bits per character and emits a byte whenever eight or more are held, skipping '='
// padding and any other character. For "QQ==": 16 then 16 gives buffer 1040 with 12 bits; shifting
// out the 4 spare bits yields 65, 'A'. Bits pushed past bit 31 are lost, but only the low byte is
// ever read.
std::string decodeBase64(const std::string& text) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else continue;
        buffer = buffer << 6 | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

TEST(PresentTest, PngDecodesToTheFramebufferIndexesAndPalette) {
    for (int width : {640, 33}) {  // an odd width has a half-filled last byte
        const Framebuffer fb = samplePicture(width, 48);
        const Decoded d = decodePng(presentPng(fb));
        EXPECT_EQ(d.width, width);
        EXPECT_EQ(d.height, 48);
        EXPECT_EQ(d.bitDepth, 4);
        EXPECT_EQ(d.colourType, SPNG_COLOR_TYPE_INDEXED);
        ASSERT_EQ(d.palette.size(), 16u);
        // Every entry matches, including entry 0, which comes from the six-bit background value.
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ(d.palette[i], fb.palette()[i]) << i;
        EXPECT_EQ(d.palette[0], (Rgb{0, 0, 170}));
        EXPECT_EQ(d.indexes, fb.pixels());
    }
}

TEST(PresentTest, PngFileIsWritten) {
    const Framebuffer fb = samplePicture(64, 20);
    const std::string path = ::testing::TempDir() + "present_test.png";
    ASSERT_TRUE(writePngFile(fb, path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(decodePng(bytes.str()).indexes, fb.pixels());
    std::remove(path.c_str());
    // Writing into a directory that does not exist returns false.
    EXPECT_FALSE(writePngFile(fb, "/nonexistent-dir/x.png"));
}

TEST(PresentTest, SixelDecodesBackWithSixel2png) {
    if (std::system("command -v sixel2png >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "sixel2png (libsixel-bin) is not installed";
    }
    // Height 47 leaves a last band of 5 rows, since 47 = 7*6 + 5.
    for (int height : {48, 47}) {  // a last band of fewer than six rows
        const Framebuffer fb = samplePicture(96, height);
        const std::string sixel = presentSixel(fb);
        // The output must start with the DCS introducer ESC P.
        ASSERT_EQ(sixel.rfind("\x1bP", 0), 0u);
        const std::string in = ::testing::TempDir() + "present_test.six";
        const std::string out = ::testing::TempDir() + "present_test_six.png";
        std::ofstream(in, std::ios::binary) << sixel;
        ASSERT_EQ(std::system(("sixel2png -i " + in + " -o " + out).c_str()), 0);
        std::ifstream png(out, std::ios::binary);
        std::stringstream bytes;
        bytes << png.rdbuf();
        const Decoded d = decodePng(bytes.str());
        EXPECT_EQ(d.width, 96);
        EXPECT_EQ(d.height, height);
        // Entries 0 and 1 are the same blue here, so compare colours, not indexes.
        const std::vector<uint8_t> nearest = nearestIndexes(d, fb.palette());
        ASSERT_EQ(nearest.size(), fb.pixels().size());
        for (size_t i = 0; i < nearest.size(); ++i) {
            ASSERT_EQ(fb.palette()[nearest[i]], fb.palette()[fb.pixels()[i]]) << i;
        }
        std::remove(in.c_str());
        std::remove(out.c_str());
    }
}

TEST(PresentTest, KittyChunksCarryThePngOfTheFramebuffer) {
    // Noise does not compress, so the image needs several chunks.
    Framebuffer fb = samplePicture(640, 480);
    // A linear congruential generator; the top four bits of each state give a colour from 0 to 15,
    // so rows 200 to 479 become noise.
    uint32_t state = 12345;
    for (int y = 200; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            state = state * 1664525u + 1013904223u;
            fb.putPixelAt(x, y, static_cast<int>(state >> 28));
        }
    }
    // Image id 7 and the cell area 80 by 24 must appear in the first chunk as i=, c= and r=.
    const std::string kitty = presentKitty(fb, 7, 80, 24);
    std::string payload;
    size_t pos = 0;
    int chunks = 0;
    bool last = false;
    // Each chunk is an APC escape: ESC _ G, control keys, ';', base64 data, then ESC backslash;
    // the data of all chunks is joined in order.
    while ((pos = kitty.find("\x1b_G", pos)) != std::string::npos) {
        const size_t end = kitty.find("\x1b\\", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string body = kitty.substr(pos + 3, end - pos - 3);
        const size_t semi = body.find(';');
        const std::string control = body.substr(0, semi);
        if (chunks == 0) {
            EXPECT_NE(control.find("a=T"), std::string::npos);
            EXPECT_NE(control.find("f=100"), std::string::npos);
            EXPECT_NE(control.find("i=7"), std::string::npos);
            EXPECT_NE(control.find("c=80"), std::string::npos);
            EXPECT_NE(control.find("r=24"), std::string::npos);
        } else {
            EXPECT_EQ(control.find("a=T"), std::string::npos);
        }
        EXPECT_FALSE(last) << "data after the final chunk";
        // m=0 marks the final chunk, so any chunk found after it fails the check above.
        last = control.find("m=0") != std::string::npos;
        const std::string data = body.substr(semi + 1);
        // No chunk carries more than 4096 base64 characters, which is why the noisy picture needs
        // several.
        EXPECT_LE(data.size(), 4096u);
        payload += data;
        ++chunks;
        pos = end;
    }
    EXPECT_TRUE(last);
    EXPECT_GT(chunks, 1);
    EXPECT_EQ(decodePng(decodeBase64(payload)).indexes, fb.pixels());
}

// Cells of a half-block picture: for each terminal row and column, the SGR colours
// of the upper and lower half.
struct Cells {
    // Keyed by (terminal row, column), both from 1; the value is the (foreground, background) SGR
    // code pair.
    std::map<std::pair<int, int>, std::pair<int, int>> at;
};

Cells parseHalfBlocks(const std::string& s) {
    Cells cells;
    for (const auto& [position, cell] : testing::parseTerminalCells(s)) {
        // Every cell must be the upper half block U+2580, so its foreground shows the upper half
        // row and its background the lower.
        if (cell.text != "\u2580") ADD_FAILURE() << "unexpected character " << cell.text;
        cells.at[position] = {cell.fg, cell.bg};
    }
    return cells;
}

TEST(PresentTest, HalfBlocksKeepOnePixelLinesOverAreas) {
    Framebuffer fb = Framebuffer::forMode(false);
    fb.setBackgroundColor(0x2A0000);
    fb.setColor(4);
    fb.rectangle(Shape::FILLED, 0, 240, 639, 479);  // red land below, index 0 (blue) above
    fb.setColor(7);
    fb.moveTo(0, 101);
    fb.lineTo(639, 101);  // one-pixel grey line across
    fb.moveTo(0, 300);
    fb.lineTo(639, 330);  // and a shallow slanted one over the land
    fb.setColor(14);
    fb.moveTo(333, 0);
    fb.lineTo(333, 479);  // one-pixel yellow line down
    fb.setColor(12);
    fb.setPixel(600, 50);  // a single light red pixel

    // 24 rows give 48 half rows; keeping 4:3 at 48 needs 64 columns, and (80 - 64) / 2 = 8 blank
    // columns put the picture at columns 9 to 72.
    const Cells cells = parseHalfBlocks(presentHalfBlocks(fb, 80, 24));
    // 640x480 into 80 x 48 half cells keeps 4:3: 64 x 48, centred from column 9.
    EXPECT_EQ(cells.at.size(), 64u * 24u);
    EXPECT_EQ(cells.at.count({1, 9}), 1u);
    EXPECT_EQ(cells.at.count({1, 8}), 0u);
    const int lineRow = 101 * 48 / 480;  // half-cell row 10: upper half of terminal row 6
    // 333 * 64 / 640 = 33 gives terminal column 42; the row checks skip it because the yellow line
    // fills both halves there.
    const int yellowColumn = 9 + 333 * 64 / 640;
    for (int c = 9; c < 9 + 64; ++c) {
        if (c == yellowColumn) continue;
        EXPECT_EQ(cells.at.at({lineRow / 2 + 1, c}).first, 37) << c;  // grey (ANSI white)
        EXPECT_EQ(cells.at.at({1, c}).second, 44) << c;                // blue background entry
        EXPECT_EQ(cells.at.at({24, c}).second, 41) << c;               // red land
    }
    for (int r = 1; r <= 24; ++r) {
        // 93 and 104 minus one, that is 93 and 103, are bright yellow as foreground and
        // background: a one-pixel line survives ten pixels shrinking to one half cell in each
        // direction.
        EXPECT_EQ(cells.at.at({r, yellowColumn}).first, 93) << r;
        EXPECT_EQ(cells.at.at({r, yellowColumn}).second, 103) << r;
    }
    // The slanted line crosses every column somewhere between rows 300 and 330.
    for (int c = 9; c < 9 + 64; ++c) {
        if (c == yellowColumn) continue;
        bool seen = false;
        // Half rows 30 to 33 hold pixel rows 300 to 330 and fall in terminal rows 16 and 17;
        // looping over 15 to 18 leaves a margin, and the line counts in an upper half (fg 37) or a
        // lower half (bg 47).
        for (int r = 300 * 48 / 480 / 2; r <= 330 * 48 / 480 / 2 + 2; ++r) {
            const auto cell = cells.at.at({r, c});
            seen = seen || cell.first == 37 || cell.second == 47;
        }
        EXPECT_TRUE(seen) << c;
    }
    // Pixel (600, 50) falls in half row 5, the lower half of terminal row 3, at column 9 + 60 =
    // 69; bright red 91 as a background code is 101.
    EXPECT_EQ(cells.at.at({50 * 48 / 480 / 2 + 1, 9 + 600 * 64 / 640}).second, 91 + 10);
}

TEST(PresentTest, TerminalReplyParsing) {
    // A reply is complete once a device attributes answer ESC [ ? ... c appears; parameter 4 in it
    // means sixel, matched as a whole number; a kitty answer ending in OK means kitty, an error
    // answer does not. The chosen way prefers kitty, then sixel, then blocks.
    struct Case {
        const char* reply;
        bool complete, kitty, sixel;
        TerminalGraphics choice;
    } cases[] = {
        {"", false, false, false, TerminalGraphics::kBlocks},
        {"\x1b[?62;22c", true, false, false, TerminalGraphics::kBlocks},
        {"\x1b[?62;4;22c", true, false, true, TerminalGraphics::SIXEL},
        {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", true, false, false, TerminalGraphics::kBlocks},
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, true, false, TerminalGraphics::KITTY},
        {"\x1b_Gi=31;OK\x1b\\", false, true, false, TerminalGraphics::KITTY},
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?1;2;4c", true, false, true, TerminalGraphics::SIXEL},
        {"junk\x1b[?1;2c\x1b[?", true, false, false, TerminalGraphics::kBlocks},
        {"\x1b[?14c", true, false, false, TerminalGraphics::kBlocks},  // 14 is not 4
    };
    for (const auto& c : cases) {
        const TerminalGraphicsReply r = parseTerminalGraphicsReply(c.reply);
        EXPECT_EQ(r.complete, c.complete) << c.reply + 1;
        EXPECT_EQ(r.kitty, c.kitty) << c.reply + 1;
        EXPECT_EQ(r.sixel, c.sixel) << c.reply + 1;
        EXPECT_EQ(chooseTerminalGraphics(r), c.choice) << c.reply + 1;
    }
    // The query asks kitty with a=q and ends with the device attributes request ESC [ c, whose
    // answer completes the reply.
    EXPECT_NE(terminalGraphicsQuery().find("a=q"), std::string::npos);
    EXPECT_EQ(terminalGraphicsQuery().substr(terminalGraphicsQuery().size() - 3), "\x1b[c");

    TerminalGraphics t = TerminalGraphics::kBlocks;
    // Mode names match whatever their letter case; "auto" and the empty string are rejected.
    EXPECT_TRUE(parseTerminalGraphicsChoice("Kitty", t));
    EXPECT_EQ(t, TerminalGraphics::KITTY);
    EXPECT_TRUE(parseTerminalGraphicsChoice("SIXEL", t));
    EXPECT_EQ(t, TerminalGraphics::SIXEL);
    EXPECT_TRUE(parseTerminalGraphicsChoice("blocks", t));
    EXPECT_EQ(t, TerminalGraphics::kBlocks);
    EXPECT_FALSE(parseTerminalGraphicsChoice("auto", t));
    EXPECT_FALSE(parseTerminalGraphicsChoice("", t));
}

}  // namespace
}  // namespace quelvor
