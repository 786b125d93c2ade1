#pragma once
#include <cstdint>

namespace quelvor {

// Code page 437 bitmap fonts, one byte per glyph row, bit 7 the leftmost pixel.
// 8x16 for the 640x480 screen (30 text rows), 8x14 for 640x350 (25 text rows).
extern const uint8_t kFont8X16[256][16];
extern const uint8_t kFont8X14[256][14];

}  // namespace quelvor
