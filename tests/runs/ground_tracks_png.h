#pragma once
#include <spng.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace quelvor::testing {

// A 4-bit indexed PNG read back into palette indexes, with its palette.
struct IndexedPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> index;  // row-major from the top-left
    std::vector<Rgb> palette;
    bool ok = false;

    int at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return -1;
        return index[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

inline IndexedPicture readIndexedPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    IndexedPicture p;
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (png.empty() || spng_set_png_buffer(ctx.get(), png.data(), png.size()) != 0) return p;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0 || ihdr.color_type != SPNG_COLOR_TYPE_INDEXED || ihdr.bit_depth != 4)
        return p;
    spng_plte plte{};
    if (spng_get_plte(ctx.get(), &plte) != 0) return p;
    for (uint32_t i = 0; i < plte.n_entries; ++i)
        p.palette.push_back(Rgb{plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue});
    size_t size = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &size) != 0) return p;
    std::vector<uint8_t> packed(size);
    if (spng_decode_image(ctx.get(), packed.data(), size, SPNG_FMT_PNG, 0) != 0) return p;
    p.width = static_cast<int>(ihdr.width);
    p.height = static_cast<int>(ihdr.height);
    const size_t stride = size / static_cast<size_t>(p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint8_t byte = packed[static_cast<size_t>(y) * stride + static_cast<size_t>(x) / 2];
            p.index.push_back(static_cast<uint8_t>(x % 2 ? byte & 15 : byte >> 4));
        }
    }
    p.ok = true;
    return p;
}

// The map's window on a screen of the picture's size: longitude and latitude to pixels.
inline bool mapPixel(const IndexedPicture& p, double longitude, double latitude, int& x, int& y) {
    Framebuffer fb(p.width, p.height, p.height == 350 ? 14 : 16, p.height == 350 ? VideoAdapter::Ega : VideoAdapter::Vga);
    fb.setWindow(-180.0, -111.0, 180.0, 111.0);
    const std::optional<PixelPoint> pixel = fb.windowToPixel(longitude, latitude);
    if (!pixel) return false;
    x = pixel->x;
    y = pixel->y;
    return true;
}

inline int mapColourAt(const IndexedPicture& p, double longitude, double latitude) {
    int x = 0, y = 0;
    return mapPixel(p, longitude, latitude, x, y) ? p.at(x, y) : -1;
}

// Pixels of a colour between the map's limits at latitudes 84 and -84 (not the header,
// the panel or the rows below it).
inline int countInMap(const IndexedPicture& p, int colour) {
    int x = 0, top = 0, bottom = 0;
    mapPixel(p, 0.0, 83.5, x, top);
    mapPixel(p, 0.0, -83.5, x, bottom);
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int k = 0; k < p.width; ++k) n += p.at(k, y) == colour;
    return n;
}

// True when the text cells from (row, column) show the text as the screen's font
// draws it in that colour (the picture's other pixels in the cells are ignored).
inline bool showsText(const IndexedPicture& p, int row, int column, std::string_view text, int colour) {
    const int cell = p.height == 350 ? 14 : 16;
    Framebuffer reference(p.width, p.height, cell, p.height == 350 ? VideoAdapter::Ega : VideoAdapter::Vga);
    reference.setTextColor(15);
    reference.setTextPosition(row, column);
    reference.outText(text);
    const int x0 = (column - 1) * 8, y0 = (row - 1) * cell;
    for (int y = y0; y < y0 + cell; ++y) {
        for (int x = x0; x < x0 + 8 * static_cast<int>(text.size()); ++x) {
            const bool ink = reference.pixelAt(x, y) == 15;
            if (ink != (p.at(x, y) == colour)) return false;
        }
    }
    return true;
}

}  // namespace quelvor::testing
