#include "graphics/terminal_pictures.h"

namespace quelvor {

TerminalGraphics DECIDE_TERMINAL_GRAPHICS(std::string_view option, const char* environment, const TerminalAsk& ask) {
    TerminalGraphics way = TerminalGraphics::HALF_BLOCKS;
    if (PARSE_TERMINAL_GRAPHICS_CHOICE(option, way)) return way;
    if (environment && PARSE_TERMINAL_GRAPHICS_CHOICE(environment, way)) return way;
    if (!ask) return TerminalGraphics::HALF_BLOCKS;
    return CHOOSE_TERMINAL_GRAPHICS(PARSE_TERMINAL_GRAPHICS_REPLY(ask(TERMINAL_GRAPHICS_QUERY(), TERMINAL_GRAPHICS_TIMEOUT_MS)));
}

}  // namespace quelvor
