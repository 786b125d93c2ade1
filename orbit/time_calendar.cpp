/*
 * Converts between calendar dates, Julian dates and sidereal time, and builds the CurrentTime
 * record the orbit code reads. julianDateOf and caldatFromJuldat use truncation formulas for
 * Julian days, each with its own Gregorian cut-over. caldatFromJuldat feeds its date back into
 * julianDateOf to get the day of year. currentTimeFromJuldat fills UT hours, the UTC date, GMST
 * and the local day of year from one Julian date; readClock and currentTimeFromLocalClock reach it
 * from a local clock reading, less the UTC offset. The other helpers reduce angles, split hours,
 * step seconds across midnight and format names and time text.
 */
#include "orbit/time_calendar.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "orbit/element_set.h"
#include "platform/clock.h"

namespace quelvor {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// jd0 values at or below this get no Gregorian correction. caldatFromJuldat uses 2299161 for its
// own cut-over.
constexpr double kGregorianStart = 2299170.0;

// The Gregorian correction of the Julian-day formula for the shifted year yearShifted.
double gregorianCorrection(double jd, double yearShifted) {
    if (jd <= kGregorianStart) return 0.0;
    const double b = std::trunc(yearShifted / 100.0);
    // For example, a shifted year of 1999 gives b = 19 and a correction of 2 - 19 + 4 = -13 days.
    return 2.0 - b + std::trunc(b / 4.0);
}

// The conversion itself, for any year; the public routine screens the date first.
JulianDay julianDateOf(int32_t month, int32_t day, int32_t year, double utHours) {
    double y = year;
    double m = month;
    // January and February count as months 13 and 14 of the year before, so the leap day falls at
    // the end of the counted year.
    if (month <= 2) {
        y -= 1.0;
        m += 12.0;
    }
    // Subtracting 0.75 for negative years makes trunc act like floor there.
    const double a = y < 0.0 ? 0.75 : 0.0;
    // Traced for month 1, day 1, year 2000: y = 1999 and m = 13. The terms are 730134 + 428 + 1 +
    // 1720994.5 = 2451557.5, and the correction of -13 gives 2451544.5.
    double jd0 = std::trunc(365.25 * y - a) + std::trunc(30.6001 * (m + 1.0)) + day + 1720994.5;
    jd0 += gregorianCorrection(jd0, y);
    const double julianDate = jd0 + utHours / 24.0;

    const double a2 = y < 1.0 ? 0.75 : 0.0;
    // Julian date of day 0 of the year, so the subtraction below is the day of year. For year 2000
    // this is 2451556.5 - 13 = 2451543.5, giving day 1 for the example above.
    double jan0 = std::trunc(365.25 * (year - 1.0) - a2) + 1721422.5;
    jan0 += gregorianCorrection(jan0, year - 1.0);
    return {julianDate, static_cast<int32_t>(jd0 - jan0)};
}

}  // namespace

// With a report callback the two lines go there; otherwise they go to stderr. Any value not below
// 1 is reported as "DOY > 365".
void reportRefusedDayOfYear(const CalendarErrorReport& report, int32_t dayOfYear) {
    const std::string_view line1 = "ERROR DOY_TO_MD";
    const std::string_view line2 = dayOfYear < 1 ? "DOY < 1" : "DOY > 365";
    if (report) {
        report(line1, line2);
        return;
    }
    std::fprintf(stderr, "%.*s\n%.*s\n", static_cast<int>(line1.size()), line1.data(),
                 static_cast<int>(line2.size()), line2.data());
}

std::optional<JulianDay> juldatFromCaldatGmt(int32_t month, int32_t day, int32_t year, double utHours) {
    // Only fields that are zero or negative are refused; a month above 12 or a day past the
    // month's end goes into the formula unchanged.
    if (month <= 0 || day <= 0 || year <= 0) return std::nullopt;
    return julianDateOf(month, day, year, utHours);
}

std::optional<CalendarDate> caldatFromJuldat(double julianDate) {
    // Beyond a few million years the integer fields would overflow; refuse rather than wrap.
    if (!std::isfinite(julianDate) || std::fabs(julianDate) > 1.0e9) return std::nullopt;
    // Adding 0.5 moves the day boundary from noon to midnight. z is the whole day and f the
    // fraction of it.
    const double z = std::trunc(julianDate + 0.5);
    const double f = (julianDate + 0.5) - z;
    double a = z;
    if (z >= 2299161.0) {
        const double alpha = std::trunc((z - 1867216.25) / 36524.25);
        a = z + 1.0 + alpha - std::trunc(alpha / 4.0);
    }
    const double b = a + 1524.0;
    const double c = std::trunc((b - 122.1) / 365.25);
    const double d = std::trunc(365.25 * c);
    const double e = std::trunc((b - d) / 30.6001);
    CalendarDate date;
    // The fraction f is added, but the cast truncates it away.
    date.day = static_cast<int32_t>(b - d - std::trunc(30.6001 * e) + f);
    // e is 14 or 15 for January and February, which belong to the following year.
    date.month = static_cast<int32_t>(e < 13.5 ? e - 1.0 : e - 13.0);
    date.year = static_cast<int32_t>(date.month > 2 ? c - 4716.0 : c - 4715.0);
    // The day of year comes from a round trip through julianDateOf at noon.
    date.dayOfYear = julianDateOf(date.month, date.day, date.year, 12.0).dayOfYear;
    return date;
}

bool isLeapYear(int32_t year) {
    const double y = year;
    // The fmod tests on doubles stand for divisibility: by 4, and either not by 100 or by 400.
    return std::fmod(y, 4.0) < 1.0 && (std::fmod(y, 100.0) > 1.0 || std::fmod(y, 400.0) < 1.0);
}

std::optional<MonthDay> doyToMd(int32_t dayOfYear, int32_t year) {
    const bool leap = isLeapYear(year);
    // Day 366 is accepted only in a leap year.
    if (dayOfYear > 366 || (dayOfYear > 365 && !leap) || dayOfYear < 1) return std::nullopt;
    static constexpr int32_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int32_t rest = dayOfYear;
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t length = lengths[i] + (i == 1 && leap ? 1 : 0);
        if (rest <= length) return MonthDay{i + 1, rest};
        rest -= length;
    }
    return MonthDay{12, 31};
}

double gmstFromJuldat(double julianDate, double utHours) {
    const double t = (julianDate - kJulianDate1900) / 36525.0;
    const double theta =
        1.739935894 + 628.3319511 * t + 6.7559e-6 * t * t + 0.2617993878 * utHours;
    return angleMod(theta, 1);
}

double angleMod(double angle, int mode) {
    // Mode 1 reduces radians into [0, 2pi); any other mode reduces degrees into [0, 360).
    if (mode == 1) {
        double y = std::fmod(std::fmod(angle, kTwoPi) + kTwoPi, kTwoPi);
        // A remainder within 1e-9 of 2pi is snapped to 0.
        if (std::fabs(y - kTwoPi) <= 1e-9) y = 0.0;
        return y;
    }
    double y = std::fmod(angle, 360.0);
    if (y < 0.0) y += 360.0;
    // A tiny negative angle would otherwise come back as 360 itself.
    if (y >= 360.0) y = 0.0;
    return y;
}

double angleMod2Pi(double angle) {
    double y = std::fmod(std::fmod(angle, kTwoPi) + kTwoPi, kTwoPi);
    // Same as angleMod mode 1, but with a tighter 1e-10 snap.
    if (std::fabs(y - kTwoPi) <= 1e-10) y = 0.0;
    return y;
}

HoursMinutesSeconds hoursToHms(double hours) {
    // 6.944e-6 hours is 0.025 seconds. It lets 1.99999999 h split as 2 h 0 m rather than 1 h 59 m;
    // the added 0.025 s stays in s.
    const double value = hours + 6.94444444444445e-6;
    // Non-finite or huge inputs give the all-zero default.
    if (!std::isfinite(value) || std::fabs(value) > 2.0e9) return {};
    // trunc works toward zero, so negative hours give a negative h, m and s.
    const double whole = std::trunc(value);
    HoursMinutesSeconds hms;
    hms.h = static_cast<int32_t>(whole);
    const double minutes = (value - whole) * 60.0;
    hms.m = static_cast<int32_t>(minutes);
    hms.s = (minutes - hms.m) * 60.0;
    return hms;
}

DaySeconds stepSecondsOfDay(int32_t dayIn, double seconds, double increment) {
    DaySeconds out{std::fmod(seconds + increment, 86400.0), dayIn};
    if (out.seconds < 0.0) out.seconds += 86400.0;
    // The day moves only when the wrapped value passes the old one. For example, 86000 s plus 600
    // gives 200 s of the next day. An increment of a day or more moves the day by at most one.
    if (out.seconds < seconds && increment > 0.0) out.day = dayIn + 1;
    if (out.seconds > seconds && increment < 0.0) out.day = dayIn - 1;
    return out;
}

std::string_view weekdayName(int32_t month, int32_t day, int32_t year) {
    static constexpr std::string_view names = "MonTueWedThrFriSatSun";
    const double jd = juldatFromCaldatGmt(month, day, year, 12.0).value_or(JulianDay{}).julianDate;
    // A noon Julian date is whole here, and its remainder modulo 7 counts from Monday, which
    // matches the order of the names.
    int index = static_cast<int>(std::fmod(jd, 7.0));
    if (index < 0) index += 7;
    return names.substr(static_cast<size_t>(index) * 3, 3);
}

std::string_view monthName(int32_t month) {
    static constexpr std::string_view names = "JanFebMarAprMayJunJulAugSepOctNovDec";
    if (month < 1 || month > 12) return "***";
    return names.substr(static_cast<size_t>(month - 1) * 3, 3);
}

std::string timeString(int32_t h, int32_t m, int32_t s, int32_t tenths) {
    // Template " HH:MM:SS.T": eleven characters plus the terminator. Fields out of range show
    // asterisks.
    char text[12] = " 00:00:00.0";
    auto put2 = [&text](int pos, int32_t value) {
        if (value < 0 || value > 99) {
            text[pos] = '*';
            text[pos + 1] = '*';
            return;
        }
        text[pos] = static_cast<char>('0' + value / 10);
        text[pos + 1] = static_cast<char>('0' + value % 10);
    };
    put2(1, h);
    put2(4, m);
    put2(7, s);
    text[10] = (tenths < 0 || tenths > 9) ? '*' : static_cast<char>('0' + tenths);
    return std::string(text, 11);
}

ClockSource programClockSource(const Clock& clock) {
    // The clock is captured by reference, so it must outlive the returned source.
    return [&clock](int32_t utcOffsetHours) {
        const LocalDateTime t = clock.localNow(utcOffsetHours);
        return LocalClockReading{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
    };
}

CurrentTime currentTimeFromJuldat(double julianDate, int32_t utcOffsetHours) {
    CurrentTime now;
    now.julianDate = julianDate;
    // Julian days begin at noon. A fraction of 0.75 gives 6 h, and 0.25 gives -6 h, which wraps to
    // 18 h.
    double utHours = (julianDate - std::floor(julianDate) - 0.5) * 24.0;
    if (utHours < 0.0) utHours += 24.0;
    now.utHours = utHours;
    const CalendarDate utc = caldatFromJuldat(julianDate).value_or(CalendarDate{});
    now.month = utc.month;
    now.day = utc.day;
    now.year = utc.year;
    now.utcDayOfYear = utc.dayOfYear + utHours / 24.0;
    now.gmst = gmstFromJuldat(julianDate, utHours);

    // Shifting the Julian date by the offset gives local time for the local day of year.
    const double local = julianDate + utcOffsetHours / 24.0;
    const int32_t localDay = caldatFromJuldat(local).value_or(CalendarDate{}).dayOfYear;
    const double localHours = (local - 0.5 - std::floor(local - 0.5)) * 24.0;
    now.localDayOfYear = localDay + localHours / 24.0;
    return now;
}

std::optional<CurrentTime> currentTimeFromLocalClock(const LocalClockReading& clock, int32_t utcOffsetHours) {
    const double hours =
        clock.hour + clock.minute / 60.0 + (clock.second + clock.hundredths / 100.0) / 3600.0;
    const std::optional<JulianDay> local = juldatFromCaldatGmt(clock.month, clock.day, clock.year, hours);
    if (!local) return std::nullopt;
    // The local Julian date minus the offset is UT. The local day of year is then taken from the
    // clock's own date instead.
    CurrentTime now = currentTimeFromJuldat(local->julianDate - utcOffsetHours / 24.0, utcOffsetHours);
    now.localDayOfYear = local->dayOfYear + hours / 24.0;
    return now;
}

std::optional<CurrentTime> readClock(const ClockSource& clock, int32_t utcOffsetHours) {
    if (!clock) return std::nullopt;
    return currentTimeFromLocalClock(clock(utcOffsetHours), utcOffsetHours);
}

LocalDisplay localDateTime(const CurrentTime& now, int32_t utcOffsetHours) {
    const double localJd = now.julianDate + utcOffsetHours / 24.0;
    const CalendarDate date = caldatFromJuldat(localJd).value_or(CalendarDate{});
    LocalDisplay local;
    local.month = date.month;
    local.day = date.day;
    local.year = date.year;
    local.hours = (localJd - 0.5 - std::floor(localJd - 0.5)) * 24.0;
    const HoursMinutesSeconds hms = hoursToHms(local.hours);
    local.h = hms.h;
    local.m = hms.m;
    local.s = hms.s;
    return local;
}

double minutesSinceEpoch(const CurrentTime& now, const ElementSet& elements) {
    // Days times 1440 gives minutes.
    return (now.julianDate - elements.epochJulianDate) * 1440.0;
}

std::optional<float> clockSeconds(const ClockSource& clock) {
    if (!clock) return std::nullopt;
    // Only differences of this reading are used, so any one station's midnight serves.
    const LocalClockReading reading = clock(0);
    return static_cast<float>(reading.hour * 3600.0 + reading.minute * 60.0 + reading.second +
                              reading.hundredths / 100.0);
}

}  // namespace quelvor
