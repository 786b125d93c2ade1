#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/present_terminal.h"

namespace quelvor {

// Writes a query to the terminal and returns what came back within the time.
using TerminalAsk = std::function<std::string(std::string_view query, int timeoutMs)>;

// How long the terminal is given to answer at start-up.
inline constexpr int kTerminalGraphicsTimeoutMs = 200;

// How graphics screens are shown in the terminal. A choice forced by the option, else by
// the environment variable's value ("kitty", "sixel" or "blocks", any case), wins and
// nothing is asked; otherwise the terminal is asked (kitty, then sixel when it says it
// can) and half blocks are used when it does not answer.
TerminalGraphics decideTerminalGraphics(std::string_view option, const char* environment, const TerminalAsk& ask);

}  // namespace quelvor
