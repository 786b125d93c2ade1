/*
 * Encodes the framebuffer as a 4-bit indexed PNG with libspng and can write it to a file.
 * presentPng packs two palette indices into each byte, hands them with a 16-colour palette to an
 * in-memory encoder and copies the result into a string; writePngFile writes that string out.
 */
#include "platform/present_png.h"

#include <spng.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace quelvor {

std::string presentPng(const Framebuffer& screen) {
    const int width = screen.width();
    const int height = screen.height();
    // Each row holds two pixels per byte, rounded up: width 5 needs 3 bytes and the last low
    // nibble stays 0, which matches the byte padding of 4-bit PNG rows.
    const size_t stride = static_cast<size_t>(width + 1) / 2;
    std::vector<uint8_t> packed(stride * static_cast<size_t>(height), 0);
    const auto& pixels = screen.pixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t v = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // Even x goes into the high nibble and odd x into the low one; indices are expected to
            // fit in four bits.
            packed[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 2)] |=
                static_cast<uint8_t>((x % 2) ? v : v << 4);
        }
    }

    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!ctx) {
        return {};
    }
    // Encodes into a buffer that libspng allocates, fetched afterwards with spng_get_png_buffer.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(width);
    ihdr.height = static_cast<uint32_t>(height);
    ihdr.bit_depth = 4;
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_plte plte{};
    plte.n_entries = 16;
    for (size_t i = 0; i < 16; ++i) {
        const Rgb c = screen.palette()[i];
        plte.entries[i].red = c.r;
        plte.entries[i].green = c.g;
        plte.entries[i].blue = c.b;
    }
    if (spng_set_ihdr(ctx.get(), &ihdr) != 0 || spng_set_plte(ctx.get(), &plte) != 0 ||
        spng_encode_image(ctx.get(), packed.data(), packed.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) {
        return {};
    }
    size_t length = 0;
    int error = 0;
    // The caller owns this buffer and frees it with free, on success and failure alike.
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
    if (!buffer || error != 0) {
        std::free(buffer);
        return {};
    }
    std::string png(static_cast<const char*>(buffer), length);
    std::free(buffer);
    return png;
}

bool writePngFile(const Framebuffer& screen, const std::string& path) {
    const std::string png = presentPng(screen);
    if (png.empty()) {
        return false;
    }
    // trunc replaces any earlier file; the result reflects the stream state after the write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace quelvor
