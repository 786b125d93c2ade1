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

// What one read of an element file came to; `elements` holds the set only when Found.
enum class SetRead { Found, EndOfFile, Unreadable };
struct ElementSetRead {
    SetRead outcome = SetRead::EndOfFile;
    ElementSet elements;
};

// Reads the next three-line element set from the current position: a name line (blank
// lines and lines beginning with "-" are skipped), then the two element lines. Unreadable
// is a record that cannot be read.
// An epoch day outside its year is told to `report`.
ElementSetRead readNextElementSet(std::istream& in, const CalendarErrorReport& report = {});

// Reads on to the element set whose name matches the User Defined Satellite `name` and
// rewinds the file, found or not, for the next name. EndOfFile: the name is not in the
// file. `lastRead` is the set found, or else the last set the search read (a batch run
// leaves that one loaded).
struct UserSatelliteSearch {
    SetRead outcome = SetRead::EndOfFile;
    std::optional<ElementSet> lastRead;
};
UserSatelliteSearch findUserSatellite(std::istream& in, std::string_view name,
                                      const CalendarErrorReport& report = {});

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
