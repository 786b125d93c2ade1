#include <CLI/CLI.hpp>

#include "app/commands.h"
#include "app/start.h"

int main(int argc, char** argv) {
    CLI::App app{"QUELVOR satellite tracker"};
    app.allow_extras();  // the interactive start takes /MONO or /EGA as its first argument
    quelvor::InteractiveOptions interactive;
    quelvor::ADD_INTERACTIVE_OPTIONS(app, interactive);
    // Sub-commands are registered here.
    quelvor::REGISTER_RUN_COMMAND(app);
    quelvor::REGISTER_PROPAGATE_COMMAND(app);
    CLI11_PARSE(app, argc, argv);
    if (!app.get_subcommands().empty()) return 0;
    auto extras = app.remaining();
    interactive.firstArgument = extras.empty() ? std::string() : extras.front();
    return quelvor::RUN_INTERACTIVE(interactive);
}
