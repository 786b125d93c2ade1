#pragma once
#include <string>

namespace CLI {
class App;
}

namespace quelvor {

// How the interactive program was asked to run.
struct InteractiveOptions {
    std::string firstArgument;  // "/MONO", "/EGA" or anything (ignored)
    bool headless = false;      // no terminal: keys from a script, screens to a log
    std::string keys;           // the key script (--keys); standard input when not given
    bool keysGiven = false;
    std::string screensPath;    // --screens: every screen shown, as text and attributes
    std::string graphics;       // --graphics: kitty, sixel, blocks or auto (ask the terminal)
    std::string printer;        // --printer: where "P" sends its dumps
};

// The interactive program's options on the command line, and their --help text.
void addInteractiveOptions(CLI::App& app, InteractiveOptions& options);

// Runs the program from start-up to its end, which comes as a ProgramStop (the farewell
// line, a fatal stop) thrown after the terminal is given back; returns only when it
// cannot start (a bad key script), with the exit status.
int runInteractive(const InteractiveOptions& options);

}  // namespace quelvor
