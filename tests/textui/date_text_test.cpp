/*
 * Checks date validation with its two-digit year window and the conversions between calendar dates
 * and day numbers. It also checks the text helpers that trim, upper-case, pad and copy fixed-width
 * fields in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "textui/date_check.h"
#include "textui/text_helpers.h"

namespace quelvor {
namespace {

struct DateCase {
    int month, day, yy;
    bool valid;
};

// Two-digit years 57-99 mean 1957-1999 and 00-56 mean 2000-2056, and the leap rule is applied to
// the full year: 00 is a leap year because 2000 is divisible by 400.
TEST(DateCheck, CalendarRulesWithTwoDigitYearWindow) {
    const DateCase cases[] = {
        {2, 29, 92, true},    // 1992 is a leap year
        {2, 29, 93, false},   // 1993 is not
        {2, 30, 92, false},   // never
        {2, 29, 0, true},     // 2000: divisible by 400
        {2, 29, 24, true},    // 2024
        {2, 29, 26, false},   // 2026
        {12, 31, 26, true},
        {1, 1, 57, true},     // first year of the window, 1957
        {12, 31, 56, true},   // last, 2056
        {4, 31, 26, false},
        {13, 1, 26, false},
        {0, 10, 26, false},
        {6, 0, 26, false},
        {6, 15, 99, true},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(validDate(c.month, c.day, c.yy), c.valid) << c.month << "/" << c.day << "/" << c.yy;
    }
}

TEST(DateCheck, YearWindowAndDayNumbers) {
    EXPECT_EQ(fullYear(57), 1957);
    EXPECT_EQ(fullYear(99), 1999);
    EXPECT_EQ(fullYear(0), 2000);
    EXPECT_EQ(fullYear(56), 2056);
    // Julian day number of 2000 January 1 is 2451545.
    EXPECT_EQ(dayNumberFromDate(1, 1, 2000), 2451545);
    // 2000 has a 29 February, so two days separate 28 February from 1 March.
    EXPECT_EQ(dayNumberFromDate(3, 1, 2000) - dayNumberFromDate(2, 28, 2000), 2);
    // A date in 1583 is expected to give 0 rather than a day number.
    EXPECT_EQ(dayNumberFromDate(12, 31, 1583), 0);
    // Every 17th day from 1990 to 2030 must convert to a date and back to the same number.
    for (int32_t n = dayNumberFromDate(1, 1, 1990); n < dayNumberFromDate(1, 1, 2031); n += 17) {
        int32_t m = 0, d = 0, y = 0;
        dateFromDayNumber(n, m, d, y);
        EXPECT_EQ(dayNumberFromDate(m, d, y), n);
    }
}

TEST(TextHelpers, TrimAndUpperCaseInPlace) {
    char text[16];
    std::strcpy(text, "  ab c  ");
    trimBoth(text);
    EXPECT_STREQ(text, "ab c");
    std::strcpy(text, "   ");
    trimBoth(text);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "nasa819.txt");
    upperCaseText(text);
    EXPECT_STREQ(text, "NASA819.TXT");

    std::string s = "  mir  ";
    trimRight(s);
    EXPECT_EQ(s, "  mir");
    trimLeft(s);
    upperCaseText(s);
    EXPECT_EQ(s, "MIR");
}

TEST(TextHelpers, FieldsAndGroups) {
    EXPECT_EQ(padField("MIR", 6), "MIR   ");
    EXPECT_EQ(padField("NASA819.TXTX", 11), "NASA819.TXT");
    // The embedded NUL ends the text, so only AB is kept and the rest is padded with blanks.
    EXPECT_EQ(padField(std::string("AB\0CD", 5), 4), "AB  ");
    char field[6];
    std::memset(field, 'x', sizeof field);
    // storeText copies at most size-1 characters and terminates, so 8 letters into 6 bytes keep
    // ABCDE.
    storeText(field, sizeof field, "ABCDEFGH");
    EXPECT_STREQ(field, "ABCDE");
    storeText(field, sizeof field, "AB");
    EXPECT_EQ(std::string(field, 6), std::string("AB\0DE\0", 6));  // bytes after the terminator kept
    // The offset is that of the group's first digit: 0, 3 and 6 in MM/DD/YY.
    EXPECT_EQ(twoDigitGroup("06/15/26", 0), 6);
    EXPECT_EQ(twoDigitGroup("06/15/26", 3), 15);
    EXPECT_EQ(twoDigitGroup("06/15/26", 6), 26);
}

}  // namespace
}  // namespace quelvor
