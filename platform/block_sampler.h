#pragma once
#include <array>

#include "platform/framebuffer.h"

namespace quelvor {

// The colour a terminal block (a half or a quarter of a cell) shows for the pixels it
// stands for. One-pixel lines survive the scaling: within a block half a line's worth
// of a line colour wins over the large areas (water, land, background) it crosses.
class BlockSampler {
public:
    explicit BlockSampler(const Framebuffer& screen);
    // The terminal colour (VGA order, 0-15) of the pixels x0 <= x < x1, y0 <= y < y1.
    int colourOf(int x0, int x1, int y0, int y1) const;
    // The terminal colour a palette index shows as.
    int terminalColour(int index) const { return terminalColour_[static_cast<size_t>(index & 15)]; }
    // How many pixels of the picture show as the terminal colour: the fewer, the more a
    // pixel of it matters (a mark, a track).
    long coverage(int terminalColour) const { return coverage_[static_cast<size_t>(terminalColour & 15)]; }

private:
    const Framebuffer& screen_;
    std::array<int, 16> terminalColour_{};
    std::array<long, 16> total_{};
    std::array<long, 16> coverage_{};
    std::array<bool, 16> area_{};
    std::array<bool, 16> rare_{};
};

}  // namespace quelvor
