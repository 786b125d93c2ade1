#include "foundation/stop_program.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"

namespace quelvor {

void stopProgram(const char* message) {
    console().present();
    // The last line stands on a cleared screen, not under what a shell left there.
    console().shutdownCleared();
    std::fputs(message ? message : "Stop - Program terminated.", stdout);
    std::fputs("\r\n", stdout);
    std::fflush(stdout);
    std::exit(0);
}

void stopWithLine(std::string_view message) {
    console().shutdown();
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::exit(0);
}

}  // namespace quelvor
