#pragma once
#include <cstdint>
#include <functional>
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

// Calendar conversions. Each returns 0 on success and 1 when its input was refused,
// after reporting the refusal through the calendar error hook and setting the
// fallback values (julianDate = 0 and dayOfYear = 0; month = day = 1).
int juldatFromCaldatGmt(int32_t month, int32_t day, int32_t year, double utHours,
                           double& julianDate, int32_t& dayOfYear);
int caldatFromJuldat(double julianDate, int32_t& month, int32_t& day, int32_t& year,
                       int32_t& dayOfYear);
int doyToMd(int32_t dayOfYear, int32_t year, int32_t& month, int32_t& day);
bool isLeapYear(int32_t year);

// Greenwich mean sidereal time in radians; julianDate and utHours describe one instant.
double gmstFromJuldat(double julianDate, double utHours);

// mode 1: radians into [0, 2pi); any other mode: degrees into [0, 360).
double angleMod(double angle, int mode);
double angleMod2Pi(double angle);

void hoursToHms(double hours, int32_t& h, int32_t& m, double& s);
void stepSecondsOfDay(int32_t dayIn, double seconds, double increment, double& secondsOut,
                         int32_t& dayOut);

// Three-letter names ("Mon".."Sun", "Jan".."Dec"); "***" for a month outside 1..12.
std::string_view weekdayName(int32_t month, int32_t day, int32_t year);
std::string_view monthName(int32_t month);

// " HH:MM:SS.T", 11 characters; a field that does not fit in its digits is filled with '*'.
std::string timeString(int32_t h, int32_t m, int32_t s, int32_t tenths);

// Calendar errors are shown as two plain lines and then acknowledged by the user. The text
// interface installs its own hook; the default writes the lines to standard error and
// returns at once, so a program without a keyboard never waits.
using CalendarErrorHook = std::function<void(std::string_view line1, std::string_view line2)>;
void setCalendarErrorHook(CalendarErrorHook hook);  // an empty hook restores the default

// The station's local date and time as the platform clock reports it.
struct LocalClockReading {
    int32_t year = 0, month = 0, day = 0;
    int32_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
// A clock as the operations below read it: the local time of a station at the given offset
// from UTC (local minus UTC, whole hours), so that local time minus that offset is the true
// UTC. An empty source is no clock: the operations report 1.
using ClockSource = std::function<LocalClockReading(int32_t utcOffsetHours)>;
// The program's own clock (platform/clock.h) as a clock source; the clock must outlive it.
ClockSource programClockSource(const Clock& clock);

// Fills every field of `now` from a local clock reading and the station's UTC offset
// (local minus UTC, whole hours). Returns 0, or 1 when the date was refused.
int currentTimeFromLocalClock(const LocalClockReading& clock, int32_t utcOffsetHours,
                                  CurrentTime& now);
// Sets julianDate and recomputes the dependent fields, for the runs that step the time.
void currentTimeFromJuldat(double julianDate, int32_t utcOffsetHours, CurrentTime& now);

// Reads the clock into `now`; 1 (and `now` untouched) when there is none.
int readClock(const ClockSource& clock, CurrentTime& now, int32_t utcOffsetHours);
void localDateTime(const CurrentTime& now, int32_t utcOffsetHours, LocalDisplay& local);
// readClock, then (julianDate - elements.epochJulianDate) * 1440. Returns 0, or 1 without a clock.
int minutesSinceEpoch(const ClockSource& clock, CurrentTime& now, int32_t utcOffsetHours,
                      const ElementSet& elements, double& minutes);
// Seconds since local midnight from the clock; 1 without a clock.
int clockSeconds(const ClockSource& clock, float& seconds);

}  // namespace quelvor
