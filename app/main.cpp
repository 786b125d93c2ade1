#include <CLI/CLI.hpp>

#include "app/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"QUELVOR satellite tracker"};
    app.allow_extras();  // the interactive start takes /MONO or /EGA as its first argument
    // Sub-commands are registered here.
    quelvor::REGISTER_RUN_COMMAND(app);
    quelvor::REGISTER_PROPAGATE_COMMAND(app);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
