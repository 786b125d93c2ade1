#pragma once
#include <filesystem>
#include <string>

namespace quelvor {

// Where a file the program only reads ("EARTH.DAT", "MODERN.FON", "STARS.DAT",
// "QUELVOR.CTY") is found: `directory` first (empty: the current directory), then the
// installed data directory, then the source tree's data/ (for a run from the build tree).
// Returns the name unchanged when none has it, so the caller's open fails as usual; one
// found in `directory` is returned joined to it.
std::string findDataFile(const std::string& name, const std::filesystem::path& directory = {});

}  // namespace quelvor
