/*
 * Converts between calendar dates and integer day numbers, and uses the round trip to check typed
 * dates; validClockGroups checks the two-digit groups of a typed time.
 */
#include "textui/date_check.h"

#include <cctype>

namespace quelvor {

int32_t fullYear(int32_t twoDigitYear) {
    return twoDigitYear >= 57 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

int32_t dayNumberFromDate(int32_t month, int32_t day, int32_t year) {
    if (year < 1584) {
        return 0;
    }
    int32_t y = year;
    int32_t m = month;
    // Months count from March (March 0, February 11), and January and February belong to the
    // previous year, so a leap day ends a counted year. For 1/1/2000, m is 10 and y is 1999,
    // giving 693960 + 36159 + 306 + 1 + 1721119 = 2451545.
    if (m > 2) {
        m -= 3;
    } else {
        m += 9;
        --y;
    }
    return (y / 100) * 146097 / 4 + (y % 100) * 1461 / 4 + (153 * m + 2) / 5 + day + 1721119;
}

void dateFromDayNumber(int32_t dayNumber, int32_t& month, int32_t& day, int32_t& year) {
    // The same steps backwards: 2451545 gives y 19, j 99, m 10 and d 1, and m 10 maps to January
    // of 1999 + 1 = 2000.
    int32_t j = dayNumber - 1721119;
    int32_t y = (4 * j - 1) / 146097;
    j = 4 * j - 1 - 146097 * y;
    int32_t d = j / 4;
    j = (4 * d + 3) / 1461;
    d = 4 * d + 3 - 1461 * j;
    d = (d + 4) / 4;
    int32_t m = (5 * d - 3) / 153;
    d = 5 * d - 3 - 153 * m;
    d = (d + 5) / 5;
    y = 100 * y + j;
    if (m < 10) {
        m += 3;
    } else {
        m -= 9;
        ++y;
    }
    month = m;
    day = d;
    year = y;
}

bool validDate(int32_t month, int32_t day, int32_t twoDigitYear) {
    const int32_t year = fullYear(twoDigitYear);
    // Such months and days never convert back; refusing them first keeps the
    // arithmetic small whatever characters the field held.
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    const int32_t number = dayNumberFromDate(month, day, year);
    if (number == 0) {
        return false;
    }
    int32_t m = 0;
    int32_t d = 0;
    int32_t y = 0;
    // February 30, 2001 numbers as March 2, so the comparison below fails.
    dateFromDayNumber(number, m, d, y);
    return m == month && d == day && y == year;
}

bool validClockGroups(const std::string& text, size_t position) {
    constexpr int kLimits[] = {23, 59, 59};
    for (size_t group = 0; group < 3; ++group) {
        // Groups start three characters apart and the characters between them are not checked;
        // "12:34:56" from 0 reads 12, 34 and 56.
        const size_t at = position + group * 3;
        if (at + 1 >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])) ||
            !std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
            return false;
        }
        if ((text[at] - '0') * 10 + (text[at + 1] - '0') > kLimits[group]) {
            return false;
        }
    }
    return true;
}

}  // namespace quelvor
