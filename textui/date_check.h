#pragma once
#include <cstdint>
#include <string>

namespace quelvor {

// Four-digit year of a two-digit year typed as mm/dd/yy: 57 to 99 are 1957 to
// 1999, 00 to 56 are 2000 to 2056 (the same window as element-set epochs).
int32_t fullYear(int32_t twoDigitYear);

// Day number of a Gregorian date by the integer algorithm; 0 for years before 1584.
int32_t dayNumberFromDate(int32_t month, int32_t day, int32_t year);

// Month, day and year of a day number (the inverse of dayNumberFromDate).
void dateFromDayNumber(int32_t dayNumber, int32_t& month, int32_t& day, int32_t& year);

// A typed date is valid when its day number converts back to the same month,
// day and year (so February 30 and month 13 are refused).
bool validDate(int32_t month, int32_t day, int32_t twoDigitYear);

// A typed "hr:mn:ss" time of day (or the last three groups of a "dd:hr:mn:ss" length,
// from `position`): two digits each, hours 0-23, minutes and seconds 0-59.
bool validClockGroups(const std::string& text, size_t position);

}  // namespace quelvor
