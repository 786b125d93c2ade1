/*
 * Picks the terminal graphics way: a parsed option wins, then a parsed environment value; without
 * an asker half blocks, else the terminal's reply within the timeout decides.
 */
#include "graphics/terminal_pictures.h"

namespace quelvor {

TerminalGraphics decideTerminalGraphics(std::string_view option, const char* environment, const TerminalAsk& ask) {
    TerminalGraphics way = TerminalGraphics::kHalfBlocks;
    if (parseTerminalGraphicsChoice(option, way)) return way;
    if (environment && parseTerminalGraphicsChoice(environment, way)) return way;
    if (!ask) return TerminalGraphics::kHalfBlocks;
    return chooseTerminalGraphics(parseTerminalGraphicsReply(ask(terminalGraphicsQuery(), kTerminalGraphicsTimeoutMs)));
}

}  // namespace quelvor
