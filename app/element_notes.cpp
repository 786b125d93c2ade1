/*
 * Builds the texts written to standard error about element sets. A label names a set by its name,
 * its catalogue number and its UTC epoch. The choice note and the age warning both use that label.
 * The label in turn uses the UTC text made from a Julian date. The refusal lines of an element
 * file are written straight to the given stream.
 */
#include "app/element_notes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "orbit/time_calendar.h"

namespace quelvor {

namespace {

std::string utcText(double julianDate) {
    // A date that the calendar conversion refuses prints as a default CalendarDate rather than
    // failing.
    const auto [month, day, year, dayOfYear] = caldatFromJuldat(julianDate).value_or(CalendarDate{});
    // Julian dates begin at noon, so adding 0.5 and keeping the fraction gives the part of the day
    // since midnight; 2459746.25 gives 0.75, which is 18:00:00.
    const double fromMidnight = julianDate + 0.5 - std::floor(julianDate + 0.5);
    // The last half second of a day stays in it rather than reading 24:00:00.
    const auto seconds = std::min<long long>(std::llround(fromMidnight * 86400.0), 86399);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", year, month, day, seconds / 3600, seconds / 60 % 60,
                       seconds % 60);
}

// "ISS (ZARYA) (catalogue 25544, epoch 2022-06-15 19:05:32 UTC)"
std::string setLabel(const ElementSet& e) {
    std::string name = e.fullName;
    // Without a full name, the short name is used with its trailing spaces cut; an all-space name
    // becomes empty, since npos + 1 wraps to 0.
    if (name.empty()) {
        name = e.name;
        name.erase(name.find_last_not_of(' ') + 1);
    }
    const int32_t catalogue = catalogueNumberOf(e);
    // A negative catalogue number leaves the number out of the label.
    const std::string number = catalogue >= 0 ? fmt::format("catalogue {}, ", catalogue) : "";
    return fmt::format("{} ({}epoch {})", name, number, utcText(e.epochJulianDate));
}

}  // namespace

std::string satelliteChoiceNote(const SatelliteChoice& choice, std::string_view text) {
    if (!choice.found) return "";
    const std::string taken = "took " + setLabel(choice.elements);
    const std::string several = choice.matches > 1 ? fmt::format(", the first of {} sets ", choice.matches) : "";
    switch (choice.rule) {
        case SatelliteRule::CatalogueNumber:
            // For the exact rules, only several matches need a note; a single match says nothing.
            return several.empty() ? "" : taken + several + fmt::format("with catalogue number {}", text);
        case SatelliteRule::WholeName:
            return several.empty() ? "" : taken + several + fmt::format("named \"{}\"", text);
        case SatelliteRule::NamePrefix: break;
    }
    std::string note;
    if (choice.numberUnmatched) note = fmt::format("no set has catalogue number {}; ", text);
    if (choice.keyCut)
        note += fmt::format("\"{}\" was cut to its first 11 characters, \"{}\"; ", text, choice.key);
    // A prefix match with one set, no cut key and no unmatched number is silent; otherwise the
    // note ends with how the set was chosen.
    if (note.empty() && several.empty()) return "";
    return note + taken + (several.empty() ? " by the start of its name"
                                           : several + fmt::format("whose name matches \"{}\"", choice.key));
}

std::string elementAgeWarning(const ElementSet& elements, double startJulianDate) {
    const double days = std::fabs(startJulianDate - elements.epochJulianDate);
    // The test is a negated greater-than, so a NaN distance gives no warning.
    if (!(days > kElementAgeWarningDays)) return "";
    return fmt::format("warning: the elements of {} are {:.1f} days {} the start of the run, {}; its predictions "
                       "may be kilometres off: fetch newer elements",
                       setLabel(elements), days, startJulianDate > elements.epochJulianDate ? "older than" : "newer than",
                       utcText(startJulianDate));
}

std::string reportElementFileProblems(std::ostream& err, std::string_view prefix, const std::string& fileName) {
    const ElementFileReading reading = openElementFile(fileName);
    for (const std::string& refusal : reading.refusals)
        err << prefix << fileName << ": " << refusal << "; the set is left out\n";
    return reading.fileError;
}

}  // namespace quelvor
