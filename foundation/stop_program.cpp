/*
 * Both functions end the program by throwing a ProgramStop for main to handle; stopProgram first
 * presents the console so the screen as it stands is shown before the terminal is cleared.
 */
#include "foundation/stop_program.h"

#include "platform/console.h"

namespace quelvor {

void stopProgram(Console& console, const char* message) {
    console.present();
    throw ProgramStop(std::string(message ? message : "Stop - Program terminated.") + "\r\n", 0,
                      ProgramStop::Stream::standardOutput, ProgramStop::Screen::cleared);
}

void stopWithLine(std::string_view message) {
    throw ProgramStop(std::string(message) + "\n", 0, ProgramStop::Stream::standardOutput,
                      ProgramStop::Screen::restored);
}

}  // namespace quelvor
