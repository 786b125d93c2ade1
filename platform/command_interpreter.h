#pragma once
#include <string>

namespace quelvor {

class Console;

// The command interpreter the user asked for: the program named by COMSPEC when it
// is set, else the user's SHELL, else /bin/sh.
std::string commandInterpreterPath();

// Runs the command interpreter, with the terminal handed over as it was before the
// program started (normal modes, main screen), waits until it ends and takes the
// terminal back. The name is run as a program, never read by a shell, so nothing in
// it is interpreted. Returns its exit status, or -1 when it could not be started.
int runCommandInterpreter(Console& console);

}  // namespace quelvor
