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
        EXPECT_EQ(VALID_DATE(c.month, c.day, c.yy), c.valid) << c.month << "/" << c.day << "/" << c.yy;
    }
}

TEST(DateCheck, YearWindowAndDayNumbers) {
    EXPECT_EQ(FULL_YEAR(57), 1957);
    EXPECT_EQ(FULL_YEAR(99), 1999);
    EXPECT_EQ(FULL_YEAR(0), 2000);
    EXPECT_EQ(FULL_YEAR(56), 2056);
    // Julian day number of 2000 January 1 is 2451545.
    EXPECT_EQ(DAY_NUMBER_FROM_DATE(1, 1, 2000), 2451545);
    EXPECT_EQ(DAY_NUMBER_FROM_DATE(3, 1, 2000) - DAY_NUMBER_FROM_DATE(2, 28, 2000), 2);
    EXPECT_EQ(DAY_NUMBER_FROM_DATE(12, 31, 1583), 0);
    for (int32_t n = DAY_NUMBER_FROM_DATE(1, 1, 1990); n < DAY_NUMBER_FROM_DATE(1, 1, 2031); n += 17) {
        int32_t m = 0, d = 0, y = 0;
        DATE_FROM_DAY_NUMBER(n, m, d, y);
        EXPECT_EQ(DAY_NUMBER_FROM_DATE(m, d, y), n);
    }
}

TEST(TextHelpers, TrimAndUpperCaseInPlace) {
    char text[16];
    std::strcpy(text, "  ab c  ");
    TRIM_BOTH(text);
    EXPECT_STREQ(text, "ab c");
    std::strcpy(text, "   ");
    TRIM_BOTH(text);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "nasa819.txt");
    UPPER_CASE_TEXT(text);
    EXPECT_STREQ(text, "NASA819.TXT");

    std::string s = "  mir  ";
    TRIM_RIGHT(s);
    EXPECT_EQ(s, "  mir");
    TRIM_LEFT(s);
    UPPER_CASE_TEXT(s);
    EXPECT_EQ(s, "MIR");
}

TEST(TextHelpers, FieldsAndGroups) {
    EXPECT_EQ(PAD_FIELD("MIR", 6), "MIR   ");
    EXPECT_EQ(PAD_FIELD("NASA819.TXTX", 11), "NASA819.TXT");
    EXPECT_EQ(PAD_FIELD(std::string("AB\0CD", 5), 4), "AB  ");
    char field[6];
    std::memset(field, 'x', sizeof field);
    STORE_TEXT(field, sizeof field, "ABCDEFGH");
    EXPECT_STREQ(field, "ABCDE");
    STORE_TEXT(field, sizeof field, "AB");
    EXPECT_EQ(std::string(field, 6), std::string("AB\0DE\0", 6));  // bytes after the terminator kept
    EXPECT_EQ(TWO_DIGIT_GROUP("06/15/26", 0), 6);
    EXPECT_EQ(TWO_DIGIT_GROUP("06/15/26", 3), 15);
    EXPECT_EQ(TWO_DIGIT_GROUP("06/15/26", 6), 26);
}

}  // namespace
}  // namespace quelvor
