// Vector font reader on arbitrary bytes: a font it accepts must hold what its header
// promised, and drawing every code in it at a few sizes must stay inside the screen.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/framebuffer.h"
#include "platform/vector_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<quelvor::VectorFont> parsed = quelvor::parseVectorFont(std::span<const uint8_t>(data, size));
    if (!parsed) return 0;
    const quelvor::VectorFont& font = *parsed;
    if (size < 8 || font.glyphs.size() != data[6] || font.firstCode != data[5] || font.capHeight != data[7] ||
        font.firstCode + static_cast<int>(font.glyphs.size()) > 256) {
        std::abort();
    }
    for (const auto& g : font.glyphs) {
        if (g.right < g.left) std::abort();
        for (const auto& s : g.strokes) {
            if (s.empty()) std::abort();
        }
    }
    std::string every;
    for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
    quelvor::Framebuffer screen(64, 48, 16, quelvor::VideoAdapter::Vga);
    screen.setWindow(-180, -111, 180, 111);
    for (int px : {1, 10, 480}) {
        quelvor::drawVectorText(screen, font, quelvor::VectorFontSize{px, px}, -170, 100, every, 14);
    }
    return 0;
}
