#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quelvor {

// The current instant, advanced by the clock (real time) or by the run loop's step.
struct CurrentTime {
    double julianDate = 0.0;      // UTC
    double gmst = 0.0;            // Greenwich mean sidereal time, radians in [0, 2pi)
    double utHours = 0.0;         // UTC hour of day
    double localDayOfYear = 0.0;  // local day of year + local hours / 24
    double utcDayOfYear = 0.0;    // UTC day of year + utHours / 24
    int32_t month = 0, day = 0, year = 0;  // UTC calendar date, four-digit year
};

// Local date and time for display.
struct LocalDisplay {
    int32_t month = 0, day = 0, year = 0;
    double hours = 0.0;
    int32_t h = 0, m = 0;
    double s = 0.0;
};

struct ElementSet;
class Clock;

// Julian date of 1899 December 31, 12 h UTC (the sidereal-time origin).
inline constexpr double kJulianDate1900 = 2415020.0;

// A UTC instant as a Julian date, with the day of the year of its calendar date.
struct JulianDay {
    double julianDate = 0.0;
    int32_t dayOfYear = 0;
};
// A calendar date with its day of the year.
struct CalendarDate {
    int32_t month = 1, day = 1, year = 0;
    int32_t dayOfYear = 1;
};
struct MonthDay {
    int32_t month = 1, day = 1;
};

// Calendar conversions. Each gives nothing when its input is refused; callers that go on
// regardless use the default-constructed values (Julian date 0, 1 January), and those
// that can be given a refused date tell it through a CalendarErrorReport.
std::optional<JulianDay> juldatFromCaldatGmt(int32_t month, int32_t day, int32_t year, double utHours);
std::optional<CalendarDate> caldatFromJuldat(double julianDate);
std::optional<MonthDay> doyToMd(int32_t dayOfYear, int32_t year);
bool isLeapYear(int32_t year);

// Greenwich mean sidereal time in radians; julianDate and utHours describe one instant.
double gmstFromJuldat(double julianDate, double utHours);

// mode 1: radians into [0, 2pi); any other mode: degrees into [0, 360).
double angleMod(double angle, int mode);
double angleMod2Pi(double angle);

struct HoursMinutesSeconds {
    int32_t h = 0, m = 0;
    double s = 0.0;
};
HoursMinutesSeconds hoursToHms(double hours);

// A time of day moved by `increment` seconds, wrapped into [0, 86400), and its day number,
// one more or less when the step crossed midnight.
struct DaySeconds {
    double seconds = 0.0;
    int32_t day = 0;
};
DaySeconds stepSecondsOfDay(int32_t dayIn, double seconds, double increment);

// Three-letter names ("Mon".."Sun", "Jan".."Dec"); "***" for a month outside 1..12.
std::string_view weekdayName(int32_t month, int32_t day, int32_t year);
std::string_view monthName(int32_t month);

// " HH:MM:SS.T", 11 characters; a field that does not fit in its digits is filled with '*'.
std::string timeString(int32_t h, int32_t m, int32_t s, int32_t tenths);

// Where a refused date is told, as two lines: the interactive program shows them on its
// text screen; an empty report writes them to stderr, as the command line does.
using CalendarErrorReport = std::function<void(std::string_view line1, std::string_view line2)>;
// The two lines of a day of the year that doyToMd refused.
void reportRefusedDayOfYear(const CalendarErrorReport& report, int32_t dayOfYear);

// The station's local date and time as the platform clock reports it.
struct LocalClockReading {
    int32_t year = 0, month = 0, day = 0;
    int32_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
// A clock as the operations below read it: the local time of a station at the given offset
// from UTC (local minus UTC, whole hours), so that local time minus that offset is the true
// UTC. An empty source is no clock: the operations give nothing.
using ClockSource = std::function<LocalClockReading(int32_t utcOffsetHours)>;
// The program's own clock (platform/clock.h) as a clock source; the clock must outlive it.
ClockSource programClockSource(const Clock& clock);

// The instant of a local clock reading at a station with the given UTC offset (local
// minus UTC, whole hours); nothing when the reading's date is refused.
std::optional<CurrentTime> currentTimeFromLocalClock(const LocalClockReading& clock, int32_t utcOffsetHours);
// The instant of a UTC Julian date, for the runs that step the time.
CurrentTime currentTimeFromJuldat(double julianDate, int32_t utcOffsetHours);

// The instant the clock reads; nothing when there is no clock.
std::optional<CurrentTime> readClock(const ClockSource& clock, int32_t utcOffsetHours);
LocalDisplay localDateTime(const CurrentTime& now, int32_t utcOffsetHours);
// Minutes from the element set's epoch to the instant.
double minutesSinceEpoch(const CurrentTime& now, const ElementSet& elements);
// Seconds since local midnight from the clock; nothing without a clock.
std::optional<float> clockSeconds(const ClockSource& clock);

}  // namespace quelvor
