/*
 * Converts between the PC character set and Unicode. Codes 32 to 126 map to themselves, the others
 * go through two code-point tables, and conversion back searches those tables. UTF-8 is encoded
 * and decoded here by hand, and bytes that do not decode are kept as cp437 codes.
 */
#include "platform/cp437.h"

#include <array>

namespace quelvor {

namespace {

// Code points shown for cp437 codes 0 to 31, indexed by the code.
constexpr std::array<char16_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Code points for codes 128 to 255, indexed by the code minus 128.
constexpr std::array<char16_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// ASCII stand-ins for 128..255, in the same order as kHighGlyphs.
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    ".:#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutPTOdoPeU"
    "=+><||/=o..Vn2# ";

// Every code point cp437ToUnicode yields fits in 16 bits, because the tables are char16_t, so at
// most three bytes are needed.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is not valid UTF-8.
size_t decodeUtf8(std::string_view text, size_t i, char32_t& cp) {
    auto b0 = static_cast<uint8_t>(text[i]);
    size_t len = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, for example a lead byte that is the
    // last byte of the text.
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        auto b = static_cast<uint8_t>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    return len;
}

}  // namespace

char32_t cp437ToUnicode(uint8_t code) {
    if (code < 32) return kLowGlyphs[code];
    if (code == 127) return 0x2302;
    if (code < 128) return code;
    return kHighGlyphs[code - 128];
}

std::string cp437ToUtf8(uint8_t code) {
    std::string out;
    appendUtf8(out, cp437ToUnicode(code));
    return out;
}

char cp437ToAscii(uint8_t code) {
    if (code >= 32 && code < 127) return static_cast<char>(code);
    // Code 0 becomes a blank, and the other control codes and 127 become an asterisk.
    if (code < 32 || code == 127) return code == 0 ? ' ' : '*';
    return kHighAscii[code - 128];
}

// Printable ASCII maps to itself. Anything else is a linear search over the other 161 codes, and a
// match at code 0 is reported as 32, so no zero byte comes out.
int unicodeToCp437(char32_t ch) {
    if (ch >= 32 && ch < 127) return static_cast<int>(ch);
    for (int c = 0; c < 256; ++c) {
        if (c >= 32 && c < 127) continue;
        if (cp437ToUnicode(static_cast<uint8_t>(c)) == ch) return c == 0 ? 32 : c;
    }
    return -1;
}

std::string cp437TextToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

std::string utf8ToCp437Text(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t len = decodeUtf8(text, i, cp);
        // An undecodable byte is copied as a cp437 code and decoding resumes at the next byte: a
        // lone 0x82 becomes code 0x82.
        if (len == 0) {
            out.push_back(text[i]);
            ++i;
            continue;
        }
        // Single-byte sequences, control characters included, are copied unchanged.
        if (len == 1) {
            out.push_back(static_cast<char>(cp));
        } else {
            int code = unicodeToCp437(cp);
            out.push_back(code < 0 ? '?' : static_cast<char>(code));
        }
        i += len;
    }
    return out;
}

}  // namespace quelvor
