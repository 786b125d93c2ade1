#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/element_set.h"

namespace quelvor {

struct RunOptions;
struct RunContext;
enum class RunStatus;

// Reads the next three-line element set from the current position: a name line (blank
// lines and lines beginning with "-" are skipped), then the two element lines.
// Returns 0 read, 1 end of file, -1 a record that cannot be read.
int readNextElementSet(std::istream& in, ElementSet& elements);

// Reads on to the element set whose name matches the User Defined Satellite `name`,
// leaving it in `elements`, and rewinds the file, found or not, for the next name.
// Returns 1 found, 0 not in the file, -1 a record that cannot be read.
int findUserSatellite(std::istream& in, std::string_view name, ElementSet& elements);

// The User Defined Satellites: the names on the defaults file's 12th line and after
// (the 12 characters after the first column), at most 25. When the file cannot be read,
// the settings record's list. Blank lines are not names.
inline constexpr int kMaxUserSatellites = 25;
std::vector<std::string> readUserSatelliteNames(const std::string& defaultsFile, const char (*settingsNames)[13],
                                                   int32_t settingsCount);

// Batch Mode: the Delta Time Mode span for every element set of the file, or for each
// User Defined Satellite, one batch line per step, to the screen or a "QUELVOR." file.
RunStatus batchMode(const RunOptions& options, RunContext& ctx);

}  // namespace quelvor
