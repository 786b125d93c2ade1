#pragma once
#include "foundation/settings.h"

namespace quelvor {

// QUELVOR.DEF of the current directory when there is one, read only: the command line
// never creates or rewrites it.
void readDefaultsIfPresent(Settings& settings);

}  // namespace quelvor
