/*
 * Exercises the calendar and time helpers. These cover Julian dates to and from calendar dates
 * across the 1582 Gregorian change, day-of-year conversion with its refusal messages, sidereal
 * time, and angle reduction. They also cover hour splitting, stepping over midnight, weekday,
 * month and time strings, and reading a local clock into a CurrentTime. Refused inputs come back
 * as empty optionals, and the tests pin the default values that callers fall back on. The clock
 * tests feed readClock a ClockSource lambda; one wires it to a Clock with a fixed time while the
 * process time zone is switched to Sydney.
 */
#include "orbit/time_calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "orbit/element_set.h"
#include "platform/clock.h"

namespace quelvor {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct DateCase {
    int32_t month, day, year;
    double hours;
    double julianDate;
    int32_t dayOfYear;
};

TEST(Calendar, JulianDateFromCalendarDate) {
    // Julian dates begin at noon, so 2000 January 1 at 12 h is 2451545.0 exactly and midnight
    // dates end in .5. The two 1582 rows are consecutive Julian dates even though their calendar
    // dates are eleven apart.
    const DateCase cases[] = {
        {1, 1, 2000, 12.0, 2451545.0, 1},
        {12, 31, 1899, 12.0, 2415020.0, 365},
        {2, 29, 1992, 0.0, 2448681.5, 60},
        {12, 31, 1992, 18.0, 2448988.25, 366},
        {8, 31, 1992, 12.0, 2448866.0, 244},
        {3, 1, 1900, 0.0, 2415079.5, 60},   // 1900 is not leap
        {3, 1, 2000, 0.0, 2451604.5, 61},   // 2000 is
        {10, 15, 1582, 0.0, 2299160.5, 278},  // first Gregorian day, ten days dropped
        {10, 4, 1582, 0.0, 2299159.5, 277},   // last Julian day
        {12, 10, 2026, 12.0, 2461385.0, 344},
    };
    for (const auto& c : cases) {
        const std::optional<JulianDay> j = juldatFromCaldatGmt(c.month, c.day, c.year, c.hours);
        ASSERT_TRUE(j.has_value());
        EXPECT_DOUBLE_EQ(j->julianDate, c.julianDate) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(j->dayOfYear, c.dayOfYear) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(Calendar, CalendarDateFromJulianDateInvertsAndTruncates) {
    // 2451544.49 is 0.01 day before midnight, 23.76 h, so the date stays 1999 December 31.
    struct Case {
        double jd;
        int32_t month, day, year, doy;
    } const cases[] = {
        {2451544.49, 12, 31, 1999, 365},  // 23:45 UTC, not rounded up
        {2451544.5, 1, 1, 2000, 1},
        {2448681.9, 2, 29, 1992, 60},
        {2415020.0, 12, 31, 1899, 365},
        {2299160.5, 10, 15, 1582, 278},
        {2299159.5, 10, 4, 1582, 277},
        {2461385.0, 12, 10, 2026, 344},
    };
    for (const auto& c : cases) {
        const std::optional<CalendarDate> date = caldatFromJuldat(c.jd);
        ASSERT_TRUE(date.has_value()) << c.jd;
        EXPECT_EQ(date->month, c.month) << c.jd;
        EXPECT_EQ(date->day, c.day) << c.jd;
        EXPECT_EQ(date->year, c.year) << c.jd;
        EXPECT_EQ(date->dayOfYear, c.doy) << c.jd;
    }
    // Every day of 1600..2100 survives the round trip.
    for (double jd = 2305447.5; jd < 2488434.5; jd += 1.0) {
        // Adding 0.3 day puts the instant at 07:12 UTC, inside the day, so converting back at 0 h
        // must return exactly the midnight value jd.
        const std::optional<CalendarDate> date = caldatFromJuldat(jd + 0.3);
        ASSERT_TRUE(date.has_value());
        const std::optional<JulianDay> back = juldatFromCaldatGmt(date->month, date->day, date->year, 0.0);
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(back->julianDate, jd);
        ASSERT_EQ(date->dayOfYear, back->dayOfYear);
    }
}

TEST(Calendar, RefusedDatesFallBack) {
    // Month zero is refused. So are day -3 and year 0 below, even though isLeapYear accepts year
    // 0.
    EXPECT_FALSE(juldatFromCaldatGmt(0, 1, 2000, 0.0).has_value());
    // The fallback the callers that go on regardless use.
    EXPECT_EQ(JulianDay{}.julianDate, 0.0);
    EXPECT_EQ(JulianDay{}.dayOfYear, 0);
    EXPECT_FALSE(juldatFromCaldatGmt(1, -3, 2000, 0.0).has_value());
    EXPECT_FALSE(juldatFromCaldatGmt(1, 1, 0, 0.0).has_value());

    EXPECT_FALSE(caldatFromJuldat(std::nan("")).has_value());
    // NaN and 1e300 are refused, while Julian date 0 below is accepted.
    EXPECT_FALSE(caldatFromJuldat(1e300).has_value());
    const CalendarDate fallback;
    EXPECT_EQ(fallback.month, 1);
    EXPECT_EQ(fallback.day, 1);
    EXPECT_EQ(fallback.year, 0);
    EXPECT_EQ(fallback.dayOfYear, 1);
    EXPECT_TRUE(caldatFromJuldat(0.0).has_value());  // year -4712 is not a refused date
}

TEST(Calendar, DayOfYearToMonthDay) {
    struct Case {
        int32_t doy, year, month, day;
        const char* second;  // the refusal's second line, null when the day is taken
    } const cases[] = {
        {60, 1992, 2, 29, nullptr},   {60, 1991, 3, 1, nullptr},
        {366, 1992, 12, 31, nullptr}, {365, 1991, 12, 31, nullptr},
        {1, 2026, 1, 1, nullptr},     {344, 2026, 12, 10, nullptr},
        {60, 2000, 2, 29, nullptr},   {60, 1900, 3, 1, nullptr},
        {366, 1991, 1, 1, "DOY > 365"}, {367, 1992, 1, 1, "DOY > 365"},
        {0, 1992, 1, 1, "DOY < 1"},   {-5, 1992, 1, 1, "DOY < 1"},
    };
    for (const auto& c : cases) {
        const std::optional<MonthDay> date = doyToMd(c.doy, c.year);
        EXPECT_EQ(date.has_value(), c.second == nullptr) << c.doy << "/" << c.year;
        // A refused day falls back to MonthDay{}, which the table expects to be January 1.
        const MonthDay md = date.value_or(MonthDay{});
        EXPECT_EQ(md.month, c.month) << c.doy << "/" << c.year;
        EXPECT_EQ(md.day, c.day) << c.doy << "/" << c.year;
        if (c.second) {
            std::vector<std::string> lines;
            // The reporter hands two lines to the callback, which copies them into strings so they
            // outlive the call.
            reportRefusedDayOfYear(
                [&lines](std::string_view a, std::string_view b) {
                    lines.emplace_back(a);
                    lines.emplace_back(b);
                },
                c.doy);
            // Day 366 of 1991 and day 367 of 1992 give the same "DOY > 365" text.
            EXPECT_EQ(lines, (std::vector<std::string>{"ERROR DOY_TO_MD", c.second})) << c.doy;
        }
    }
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_TRUE(isLeapYear(0));
    EXPECT_TRUE(isLeapYear(2024));
    EXPECT_FALSE(isLeapYear(2026));
}

TEST(SiderealTime, FromJulianDate) {
    // The second argument is the UT hour of the day.
    EXPECT_NEAR(gmstFromJuldat(2415020.0, 12.0), 1.739935894 + std::numbers::pi, 1e-10);
    // 2000 January 1 12h UT: 280.46 degrees (IAU 1982 value 280.46061837).
    EXPECT_NEAR(gmstFromJuldat(2451545.0, 12.0) * 180.0 / std::numbers::pi, 280.4606, 2e-3);
    // One solar day later the sidereal time has gained about 3m 56.6s (0.9856 degrees).
    const double gain = angleMod(gmstFromJuldat(2451546.0, 12.0) - gmstFromJuldat(2451545.0, 12.0), 1);
    // Over one solar day the sidereal angle advances by about 360.98565 degrees; angleMod with
    // mode 1 removes the full turn, leaving 0.98565.
    EXPECT_NEAR(gain * 180.0 / std::numbers::pi, 0.98565, 1e-4);
    const double g = gmstFromJuldat(2461385.3, 19.2);
    EXPECT_GE(g, 0.0);
    EXPECT_LT(g, kTwoPi);
}

TEST(AngleReduction, Cases) {
    struct Case {
        double in;
        int mode;
        double out;
    } const cases[] = {
        {-0.1, 1, kTwoPi - 0.1}, {kTwoPi - 1e-10, 1, 0.0}, {kTwoPi, 1, 0.0},
        {7.0, 1, 7.0 - kTwoPi},  {-30.0, 2, 330.0},        {725.0, 2, 5.0},
        {-720.0, 0, 0.0},        {-1e-14, 2, 0.0},          {0.5, 1, 0.5},
    };
    // Mode 1 reduces radians to [0, 2*pi) and mode 2 reduces degrees to [0, 360). A value just
    // under a full turn, such as 2*pi - 1e-10, comes back as 0.
    for (const auto& c : cases) EXPECT_NEAR(angleMod(c.in, c.mode), c.out, 1e-12) << c.in;
    // angleMod2Pi snaps 2*pi - 5e-11 to 0 but keeps 2*pi - 5e-10, which angleMod with mode 1 still
    // snaps, so the two use different thresholds.
    EXPECT_EQ(angleMod2Pi(kTwoPi - 5e-11), 0.0);
    EXPECT_GT(angleMod2Pi(kTwoPi - 5e-10), 6.28);
    EXPECT_EQ(angleMod(kTwoPi - 5e-10, 1), 0.0);
}

TEST(ClockValues, HoursSplitAndSecondsStepping) {
    HoursMinutesSeconds hms = hoursToHms(1.9999999);
    // 1.9999999 h is 0.00036 s short of 2 h; the split rolls up to 2:00 instead of showing
    // 1:59:59.
    EXPECT_EQ(hms.h, 2);
    EXPECT_EQ(hms.m, 0);
    // Both this value and the exact 13.5 h below give about 0.025 s in the seconds field.
    EXPECT_NEAR(hms.s, 0.025, 0.001);
    hms = hoursToHms(13.5);
    EXPECT_EQ(hms.h, 13);
    EXPECT_EQ(hms.m, 30);
    EXPECT_NEAR(hms.s, 0.025, 1e-6);

    struct Step {
        int32_t day;
        double seconds, increment, out;
        int32_t dayOut;
    } const steps[] = {
        {10, 86000.0, 600.0, 200.0, 11}, {10, 100.0, -600.0, 85900.0, 9},
        {10, 100.0, 600.0, 700.0, 10},   {10, 700.0, -600.0, 100.0, 10},
        {10, 0.0, 86400.0, 0.0, 10},
    };
    for (const auto& c : steps) {
        // Seconds are brought back into one day, and the day number moves with them. 86000 + 600 =
        // 86600 becomes 200 on day 11, and 100 - 600 = -500 becomes 85900 on day 9. A step of
        // exactly 86400 from 0 is expected to stay at 0 on day 10.
        const DaySeconds stepped = stepSecondsOfDay(c.day, c.seconds, c.increment);
        EXPECT_DOUBLE_EQ(stepped.seconds, c.out) << c.seconds << " " << c.increment;
        EXPECT_EQ(stepped.day, c.dayOut) << c.seconds << " " << c.increment;
    }
}

TEST(Names, WeekdayMonthAndTimeString) {
    // Arguments are month, day, year; 2000 January 1 was a Saturday.
    EXPECT_EQ(weekdayName(1, 1, 2000), "Sat");
    EXPECT_EQ(weekdayName(12, 10, 2026), "Thr");
    EXPECT_EQ(weekdayName(12, 14, 2026), "Mon");
    EXPECT_EQ(weekdayName(7, 20, 1969), "Sun");
    EXPECT_EQ(monthName(1), "Jan");
    EXPECT_EQ(monthName(12), "Dec");
    // Months outside 1 to 12 give three asterisks.
    EXPECT_EQ(monthName(0), "***");
    EXPECT_EQ(monthName(13), "***");
    // Arguments are hours, minutes, seconds and tenths. Each out-of-range field is shown as
    // asterisks of its width, as the last case shows.
    EXPECT_EQ(timeString(2, 5, 9, 3), " 02:05:09.3");
    EXPECT_EQ(timeString(23, 59, 59, 9), " 23:59:59.9");
    EXPECT_EQ(timeString(123, 0, -1, 12), " **:00:**.*");
}

TEST(Calendar, ClockReadingAndLocalTime) {
    ElementSet elements;
    ClockSource clock;
    // A default ClockSource holds no function, so there is nothing to read.
    EXPECT_FALSE(readClock(clock, 0).has_value());  // no clock
    EXPECT_FALSE(clockSeconds(clock).has_value());

    // 20:00 local at a station six hours behind UTC is 02:00 UTC the next day.
    clock = [](int32_t) { return LocalClockReading{2026, 12, 10, 20, 0, 0, 0}; };
    // The second argument is the station's offset from UTC in hours: local 20:00 minus -6 gives
    // 26:00, which is 02:00 the next day.
    const std::optional<CurrentTime> read = readClock(clock, -6);
    ASSERT_TRUE(read.has_value());
    const CurrentTime& now = *read;
    // 2461385.5 is 2026 December 11 at 0 h UTC, since 2461385.0 is December 10 at noon.
    EXPECT_NEAR(now.julianDate, 2461385.5 + 2.0 / 24.0, 1e-9);
    EXPECT_NEAR(now.utHours, 2.0, 1e-6);
    EXPECT_EQ(now.month, 12);
    EXPECT_EQ(now.day, 11);
    EXPECT_EQ(now.year, 2026);
    // The UTC day of year counts December 11 (345) and the local one counts December 10 (344),
    // each with its own fraction of the day.
    EXPECT_NEAR(now.utcDayOfYear, 345.0 + 2.0 / 24.0, 1e-9);
    EXPECT_NEAR(now.localDayOfYear, 344.0 + 20.0 / 24.0, 1e-9);
    EXPECT_NEAR(now.gmst, gmstFromJuldat(now.julianDate, 2.0), 1e-9);

    const LocalDisplay local = localDateTime(now, -6);
    EXPECT_EQ(local.month, 12);
    EXPECT_EQ(local.day, 10);
    EXPECT_EQ(local.year, 2026);
    EXPECT_EQ(local.h, 20);
    EXPECT_EQ(local.m, 0);
    EXPECT_NEAR(local.hours, 20.0, 1e-6);

    elements.epochJulianDate = 2461385.0;  // 2026 December 10, 12 h UTC
    // From December 10 at 12 h to December 11 at 2 h UTC is 14 hours, or 840 minutes.
    EXPECT_NEAR(minutesSinceEpoch(now, elements), 14.0 * 60.0, 1e-4);

    clock = [](int32_t) { return LocalClockReading{2026, 12, 10, 1, 2, 3, 45}; };
    const std::optional<float> seconds = clockSeconds(clock);
    ASSERT_TRUE(seconds.has_value());
    // The last reading field counts hundredths: 1 h 2 min 3.45 s is 3723.45 s.
    EXPECT_NEAR(*seconds, 3723.45f, 1e-3f);

    // A clock with an impossible date gives no instant.
    clock = [](int32_t) { return LocalClockReading{2026, 0, 10, 1, 2, 3, 45}; };
    EXPECT_FALSE(readClock(clock, 0).has_value());
}

// Wired to the program's clock, a Real Time reading is the machine's UTC at every station
// offset and whatever the machine's own time zone.
TEST(Calendar, ProgramClockGivesTheTrueUtcAtEveryStationOffset) {
    const char* zone = std::getenv("TZ");
    // The old value is copied before setenv, which may change the string that getenv pointed to.
    const std::string oldZone = zone ? zone : "";
    ::setenv("TZ", "Australia/Sydney", 1);
    ::tzset();
    // The clock function returns microseconds since the Unix epoch.
    const Clock programClock([] { return int64_t{1781584500} * 1000000; });  // 2026-06-16 04:35:00 UTC
    const ClockSource clock = programClockSource(programClock);
    const double utc = 2461207.5 + (4.0 + 35.0 / 60.0) / 24.0;
    for (const int32_t offset : {-5, 0, 10}) {
        const std::optional<CurrentTime> read = readClock(clock, offset);
        ASSERT_TRUE(read.has_value()) << offset;
        const CurrentTime& now = *read;
        EXPECT_NEAR(now.julianDate, utc, 1e-8) << offset;
        EXPECT_NEAR(now.utHours, 4.0 + 35.0 / 60.0, 1e-6) << offset;
        EXPECT_EQ(now.day, 16) << offset;
        const LocalDisplay local = localDateTime(now, offset);
        // Local hours wrap through 24: offset -5 gives 23 and offset 10 gives 14.
        EXPECT_EQ(local.h, (4 + offset + 24) % 24) << offset;
        EXPECT_EQ(local.m, 35) << offset;
    }
    // Restoring TZ, or removing it if it was unset, keeps the Sydney zone out of later tests.
    if (zone) {
        ::setenv("TZ", oldZone.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(CurrentTimeStepping, FromJulianDateFillsEveryField) {
    // 2451544.49 is 23.76 h UTC on 1999 December 31; the offset of 3 h moves local time to 2.76 h
    // on 2000 January 1.
    const CurrentTime now = currentTimeFromJuldat(2451544.49, 3);
    EXPECT_EQ(now.year, 1999);
    EXPECT_EQ(now.month, 12);
    EXPECT_EQ(now.day, 31);
    EXPECT_NEAR(now.utHours, 23.76, 1e-6);
    EXPECT_NEAR(now.utcDayOfYear, 365.0 + 23.76 / 24.0, 1e-9);
    EXPECT_NEAR(now.localDayOfYear, 1.0 + 2.76 / 24.0, 1e-9);  // local is already 2000
}

}  // namespace
}  // namespace quelvor
