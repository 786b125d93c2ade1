#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace quelvor {

// A fatal stop on its way to main. It is thrown where the program must end, so that every
// destructor on the way runs (files are closed, the terminal is given back); the owner of
// the console gives the terminal back and main writes the line and ends with the status.
class Console;

class ProgramStop {
public:
    enum class Stream { standardOutput, standardError };
    // How the terminal is left before the line is written: as it was found, or also cleared
    // so that the line stands alone.
    enum class Screen { restored, cleared };

    ProgramStop(std::string line, int status, Stream stream, Screen screen)
        : line_(std::move(line)), status_(status), stream_(stream), screen_(screen) {}

    // The whole text to write, its line ending included.
    const std::string& line() const { return line_; }
    int status() const { return status_; }
    Stream stream() const { return stream_; }
    Screen screen() const { return screen_; }

private:
    std::string line_;
    int status_;
    Stream stream_;
    Screen screen_;
};

// Ends the program from anywhere: the screen is shown as it stands, then a ProgramStop
// carries the message (or "Stop - Program terminated." when there is none) with a carriage
// return and line feed, for standard output after the cleared terminal, and exit status 0.
[[noreturn]] void stopProgram(Console& console, const char* message = nullptr);

// The one-line fatal stops of the screen code: the message and a line feed to standard
// output, exit status 0, after the terminal is given back.
[[noreturn]] void stopWithLine(std::string_view message);

}  // namespace quelvor
