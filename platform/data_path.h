#pragma once
#include <string>

namespace quelvor {

// Where a file the program only reads ("EARTH.DAT", "MODERN.FON", "STARS.DAT",
// "QUELVOR.CTY") is found: the current directory first, then the installed data
// directory, then the source tree's data/ (for a run from the build tree).
// Returns the name unchanged when none has it, so the caller's open fails as usual.
std::string findDataFile(const std::string& name);

}  // namespace quelvor
