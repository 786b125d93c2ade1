#include "platform/command_interpreter.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/terminal.h"

namespace quelvor {

std::string commandInterpreterPath() {
    for (const char* variable : {"COMSPEC", "SHELL"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "/bin/sh";
}

int runCommandInterpreter(Console& con) {
    const std::string path = commandInterpreterPath();
    const bool onTerminal = dynamic_cast<TerminalFrontend*>(&con.frontend()) != nullptr;
    if (onTerminal) {
        con.setFrontend(nullptr);  // gives the terminal back as it was found
    }
    // The shell's own prompt says nothing of the program waiting behind it.
    std::fputs("\r\n Type exit to return to QUELVOR.\r\n", stdout);
    std::fflush(stdout);

    // Keys meant for the interpreter reach the whole process group: while it runs,
    // they must not stop or end this program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldInt {}, oldQuit {}, oldStop {};
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);
    ::sigaction(SIGTSTP, &ignore, &oldStop);

    int status = -1;
    const pid_t child = ::fork();
    if (child == 0) {
        // Ignored signals stay ignored across exec: the interpreter gets the usual ones.
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigemptyset(&defaults.sa_mask);
        ::sigaction(SIGINT, &defaults, nullptr);
        ::sigaction(SIGQUIT, &defaults, nullptr);
        ::sigaction(SIGTSTP, &defaults, nullptr);
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child > 0) {
        int raw = 0;
        pid_t done = -1;
        do {
            done = ::waitpid(child, &raw, 0);
        } while (done < 0 && errno == EINTR);
        if (done == child && WIFEXITED(raw)) {
            status = WEXITSTATUS(raw) == 127 ? -1 : WEXITSTATUS(raw);
        }
    }

    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ::sigaction(SIGTSTP, &oldStop, nullptr);
    if (onTerminal) {
        if (auto terminal = TerminalFrontend::open()) {
            con.setFrontend(std::move(terminal));
        }
    }
    return status;
}

}  // namespace quelvor
