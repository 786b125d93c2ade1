#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quelvor {

// The PC character set the screens are written in, and its Unicode equivalents.

// Unicode code point shown for a cp437 code (code 0 shows as a blank).
char32_t cp437ToUnicode(uint8_t code);

// UTF-8 bytes of cp437ToUnicode(code).
std::string cp437ToUtf8(uint8_t code);

// A printable ASCII character that stands for the code on a terminal without UTF-8:
// box lines become - = | +, blocks #, shades . : #, accented letters their base letter.
char cp437ToAscii(uint8_t code);

// cp437 code of a Unicode character, or -1 when the set has none.
int unicodeToCp437(char32_t ch);

// A whole cp437 text as UTF-8 (for screen dumps and logs).
std::string cp437TextToUtf8(std::string_view text);

// A UTF-8 text as cp437 bytes; characters the set lacks become '?'. Invalid UTF-8
// bytes are taken as cp437 codes themselves, so cp437 text passes through.
std::string utf8ToCp437Text(std::string_view text);

}  // namespace quelvor
