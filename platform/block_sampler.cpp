#include "platform/block_sampler.h"

#include <algorithm>

namespace quelvor {

namespace {

// Standard colour index (VGA order) nearest to an RGB value.
int nearestStandard(Rgb c) {
    const auto& standard = Framebuffer::standardPalette();
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const long dr = c.r - standard[static_cast<size_t>(i)].r;
        const long dg = c.g - standard[static_cast<size_t>(i)].g;
        const long db = c.b - standard[static_cast<size_t>(i)].b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

BlockSampler::BlockSampler(const Framebuffer& screen) : screen_(screen) {
    for (size_t i = 0; i < 16; ++i) terminalColour_[i] = nearestStandard(screen.palette()[i]);
    // Colours covering a tenth of the picture are areas; lines and marks are the rest.
    for (uint8_t p : screen.pixels()) ++total_[p];
    const double all = static_cast<double>(screen.pixels().size());
    for (size_t i = 0; i < 16; ++i) {
        area_[i] = static_cast<double>(total_[i]) > all * 0.10;
        rare_[i] = static_cast<double>(total_[i]) < all * 0.005;
        coverage_[static_cast<size_t>(terminalColour_[i])] += total_[i];
    }
}

int BlockSampler::colourOf(int x0, int x1, int y0, int y1) const {
    const int width = screen_.width();
    const auto& pixels = screen_.pixels();
    std::array<int, 16> count{};
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++count[pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]];
        }
    }
    // A line one pixel wide crossing the block leaves at least half a side's worth of
    // pixels; scattered dots (a dotted grid) leave fewer and fade. Where the block already
    // shows an edge between two areas (a filled coast), that edge stands for the line.
    // Rare colours (track, sensor, terminator, station) show from one pixel.
    const int side = std::min(x1 - x0, y1 - y0);
    const int blockSize = (x1 - x0) * (y1 - y0);
    std::array<bool, 16> areaShown{};
    int areasShown = 0;
    for (size_t c = 0; c < 16; ++c) {
        const size_t shown = static_cast<size_t>(terminalColour_[c]);
        if (area_[c] && count[c] * 10 >= blockSize && !areaShown[shown]) {
            areaShown[shown] = true;
            ++areasShown;
        }
    }
    const int need = areasShown >= 2 ? 2 * side : std::max(1, side / 2);
    int best = -1;
    for (size_t c = 0; c < 16; ++c) {
        if (area_[c] || count[c] == 0 || count[c] < (rare_[c] ? 1 : need)) continue;
        if (best < 0 || count[c] > count[static_cast<size_t>(best)] ||
            (count[c] == count[static_cast<size_t>(best)] && total_[c] < total_[static_cast<size_t>(best)])) {
            best = static_cast<int>(c);
        }
    }
    if (best < 0) {
        best = 0;
        for (size_t c = 1; c < 16; ++c) {
            if (count[c] > count[static_cast<size_t>(best)]) best = static_cast<int>(c);
        }
    }
    return terminalColour_[static_cast<size_t>(best)];
}

}  // namespace quelvor
