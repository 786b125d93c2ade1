#pragma once
#include <string_view>

namespace quelvor {

// Ends the program at once from anywhere: the terminal is given back, then the
// message (or "Stop - Program terminated." when there is none) and a carriage
// return and line feed go to standard output, and the program exits with status 0.
[[noreturn]] void stopProgram(const char* message = nullptr);

// The one-line fatal stops of the screen code: the message and a line feed to
// standard output, then exit status 0, with the terminal given back first.
[[noreturn]] void stopWithLine(std::string_view message);

}  // namespace quelvor
