#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>

#include "app/commands.h"
#include "app/start.h"
#include "foundation/stop_program.h"

namespace {

// Every mistake in the words of the command line, whoever finds it.
constexpr int kUsageError = 2;

std::string commandNames(CLI::App& app) {
    std::string names;
    for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        names += (names.empty() ? "" : ", ") + command->get_name();
    }
    return names;
}

// Writes a fatal stop's line where it goes; the terminal has been given back by then.
int finishStop(const quelvor::ProgramStop& stop) {
    std::fflush(stdout);
    std::FILE* stream = stop.stream() == quelvor::ProgramStop::Stream::standardError ? stderr : stdout;
    std::fwrite(stop.line().data(), 1, stop.line().size(), stream);
    std::fflush(stream);
    return stop.status();
}

int run(int argc, char** argv) {
    CLI::App app{"QUELVOR satellite tracker"};
    app.allow_extras();  // the interactive start takes /MONO or /EGA as its first argument
    quelvor::InteractiveOptions interactive;
    quelvor::addInteractiveOptions(app, interactive);
    // Sub-commands are registered here.
    quelvor::registerRunCommand(app);
    quelvor::registerPropagateCommand(app);
    quelvor::registerElementsCommand(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& e) {
        return e.get_exit_code();  // a command's own status; it has said why
    } catch (const CLI::ParseError& e) {
        // Help ends well; anything else the parser refused is a usage error.
        return app.exit(e) == 0 ? 0 : kUsageError;
    }
    if (!app.get_subcommands().empty()) return 0;
    auto extras = app.remaining();
    // A word that is neither a command nor the interactive start's /MONO or /EGA would
    // otherwise start the interactive program, which then waits for keys.
    if (!extras.empty() && extras.front().rfind('/', 0) != 0) {
        std::cerr << "quelvor: unknown command or option \"" << extras.front() << "\"; the commands are "
                  << commandNames(app) << ", or none for the interactive program (quelvor --help)\n";
        return kUsageError;
    }
    interactive.firstArgument = extras.empty() ? std::string() : extras.front();
    return quelvor::runInteractive(interactive);
}

}  // namespace

// The program ends here, whichever way it ends: a fatal stop deep inside unwinds to main,
// so every destructor on the way has run.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const quelvor::ProgramStop& stop) {
        return finishStop(stop);
    }
}
