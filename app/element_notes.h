#pragma once
// What the command line says on standard error about the element sets it reads: which set
// a text chose, sets far from their epoch, and OMM records it could not take.
#include <iosfwd>
#include <string>
#include <string_view>

#include "orbit/element_set.h"

namespace quelvor {

// A run whose start lies further than this from a set's epoch warns of the set's age.
inline constexpr double kElementAgeWarningDays = 14.0;

// When `text` was cut to the search's 11 characters or matched several sets (or was a
// catalogue number no set has), the line that says which set was taken; else "".
std::string satelliteChoiceNote(const SatelliteChoice& choice, std::string_view text);

// The warning for a set whose epoch lies more than kElementAgeWarningDays from the start
// of the run; "" otherwise.
std::string elementAgeWarning(const ElementSet& elements, double startJulianDate);

// Writes one line per OMM record of the file that was left out, each after `prefix`.
// Returns the reason the file could not be read at all, or "".
std::string reportElementFileProblems(std::ostream& err, std::string_view prefix, const std::string& fileName);

}  // namespace quelvor
