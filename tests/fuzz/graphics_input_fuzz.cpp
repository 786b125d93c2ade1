// Outside bytes the graphics code reads: a coastline file (then drawn) and a terminal's
// answer to the graphics query.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "graphics/world_map.h"
#include "platform/present_terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quelvor;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    parseTerminalGraphicsReply(bytes);

    static const std::string path = "/tmp/quelvor_fuzz_earth_" + std::to_string(getpid()) + ".dat";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    static WorldMap map;
    loadWorldMap(path, {}, map);
    // Outline only: the fills are the same on every input and would take most of the time.
    static Framebuffer screen = Framebuffer::forMode(true);
    Settings settings;
    settings.run.map.fillLand = false;
    drawWorldMap(screen, settings, bytes.substr(0, 17), map);
    return 0;
}
