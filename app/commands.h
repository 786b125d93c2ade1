#pragma once

namespace CLI {
class App;
}

namespace quelvor {

// Each sub-command registers itself on the application with one of these;
// main() calls every one. Registration files live beside main.cpp (cmd_*.cpp).
// Add a declaration here and one call in main() per sub-command.

// quelvor run --mode tabular|batch: one Delta Time Mode run without the menu.
void registerRunCommand(CLI::App& app);

// quelvor propagate --elements FILE --satellite TEXT --minutes M1,M2,...: state vectors of one set.
void registerPropagateCommand(CLI::App& app);

// quelvor elements update [--url URL] [--output FILE] [--force]: a fresh catalogue of element sets.
void registerElementsCommand(CLI::App& app);

}  // namespace quelvor
