#pragma once

namespace CLI {
class App;
}

namespace quelvor {

// Each sub-command of the command line registers itself here; main() wires them.
// With no sub-command the program starts interactively.
