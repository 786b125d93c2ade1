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
constexpr double kGregorianStart = 2299170.0;

CalendarErrorHook& errorHook() {
    static CalendarErrorHook hook;
    return hook;
}

void reportCalendarError(std::string_view line1, std::string_view line2) {
    if (const auto& hook = errorHook()) {
        hook(line1, line2);
        return;
    }
    std::fprintf(stderr, "%.*s\n%.*s\n", static_cast<int>(line1.size()), line1.data(),
                 static_cast<int>(line2.size()), line2.data());
}

// The Gregorian correction of the Julian-day formula for the shifted year yearShifted.
double gregorianCorrection(double jd, double yearShifted) {
    if (jd <= kGregorianStart) return 0.0;
    const double b = std::trunc(yearShifted / 100.0);
    return 2.0 - b + std::trunc(b / 4.0);
}

// The conversion itself, for any year; the public routine screens the date first.
void julianDateOf(int32_t month, int32_t day, int32_t year, double utHours, double& julianDate,
                  int32_t& dayOfYear) {
    double y = year;
    double m = month;
    if (month <= 2) {
        y -= 1.0;
        m += 12.0;
    }
    const double a = y < 0.0 ? 0.75 : 0.0;
    double jd0 = std::trunc(365.25 * y - a) + std::trunc(30.6001 * (m + 1.0)) + day + 1720994.5;
    jd0 += gregorianCorrection(jd0, y);
    julianDate = jd0 + utHours / 24.0;

    const double a2 = y < 1.0 ? 0.75 : 0.0;
    double jan0 = std::trunc(365.25 * (year - 1.0) - a2) + 1721422.5;
    jan0 += gregorianCorrection(jan0, year - 1.0);
    dayOfYear = static_cast<int32_t>(jd0 - jan0);
}

}  // namespace

void setCalendarErrorHook(CalendarErrorHook hook) { errorHook() = std::move(hook); }

int juldatFromCaldatGmt(int32_t month, int32_t day, int32_t year, double utHours,
                           double& julianDate, int32_t& dayOfYear) {
    if (month <= 0 || day <= 0 || year <= 0) {
        reportCalendarError("ERROR JULDAT_FROM_CALDAT_GMT", "M D Y > 0");
        julianDate = 0.0;
        dayOfYear = 0;
        return 1;
    }
    julianDateOf(month, day, year, utHours, julianDate, dayOfYear);
    return 0;
}

int caldatFromJuldat(double julianDate, int32_t& month, int32_t& day, int32_t& year,
                       int32_t& dayOfYear) {
    // Beyond a few million years the integer fields would overflow; refuse rather than wrap.
    if (!std::isfinite(julianDate) || std::fabs(julianDate) > 1.0e9) {
        month = 1;
        day = 1;
        year = 0;
        dayOfYear = 1;
        return 1;
    }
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
    day = static_cast<int32_t>(b - d - std::trunc(30.6001 * e) + f);
    month = static_cast<int32_t>(e < 13.5 ? e - 1.0 : e - 13.0);
    year = static_cast<int32_t>(month > 2 ? c - 4716.0 : c - 4715.0);
    double noon = 0.0;
    julianDateOf(month, day, year, 12.0, noon, dayOfYear);
    return 0;
}

bool isLeapYear(int32_t year) {
    const double y = year;
    return std::fmod(y, 4.0) < 1.0 && (std::fmod(y, 100.0) > 1.0 || std::fmod(y, 400.0) < 1.0);
}

int doyToMd(int32_t dayOfYear, int32_t year, int32_t& month, int32_t& day) {
    const bool leap = isLeapYear(year);
    if (dayOfYear > 366 || (dayOfYear > 365 && !leap)) {
        reportCalendarError("ERROR DOY_TO_MD", "DOY > 365");
        month = 1;
        day = 1;
        return 1;
    }
    if (dayOfYear < 1) {
        reportCalendarError("ERROR DOY_TO_MD", "DOY < 1");
        month = 1;
        day = 1;
        return 1;
    }
    static constexpr int32_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int32_t rest = dayOfYear;
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t length = lengths[i] + (i == 1 && leap ? 1 : 0);
        if (rest <= length) {
            month = i + 1;
            day = rest;
            return 0;
        }
        rest -= length;
    }
    month = 12;
    day = 31;
    return 0;
}

double gmstFromJuldat(double julianDate, double utHours) {
    const double t = (julianDate - kJulianDate1900) / 36525.0;
    const double theta =
        1.739935894 + 628.3319511 * t + 6.7559e-6 * t * t + 0.2617993878 * utHours;
    return angleMod(theta, 1);
}

double angleMod(double angle, int mode) {
    if (mode == 1) {
        double y = std::fmod(std::fmod(angle, kTwoPi) + kTwoPi, kTwoPi);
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
    if (std::fabs(y - kTwoPi) <= 1e-10) y = 0.0;
    return y;
}

void hoursToHms(double hours, int32_t& h, int32_t& m, double& s) {
    const double value = hours + 6.94444444444445e-6;
    if (!std::isfinite(value) || std::fabs(value) > 2.0e9) {
        h = 0;
        m = 0;
        s = 0.0;
        return;
    }
    const double whole = std::trunc(value);
    h = static_cast<int32_t>(whole);
    const double minutes = (value - whole) * 60.0;
    m = static_cast<int32_t>(minutes);
    s = (minutes - m) * 60.0;
}

void stepSecondsOfDay(int32_t dayIn, double seconds, double increment, double& secondsOut,
                         int32_t& dayOut) {
    secondsOut = std::fmod(seconds + increment, 86400.0);
    if (secondsOut < 0.0) secondsOut += 86400.0;
    dayOut = dayIn;
    if (secondsOut < seconds && increment > 0.0) dayOut = dayIn + 1;
    if (secondsOut > seconds && increment < 0.0) dayOut = dayIn - 1;
}

std::string_view weekdayName(int32_t month, int32_t day, int32_t year) {
    static constexpr std::string_view names = "MonTueWedThrFriSatSun";
    double jd = 0.0;
    int32_t dayOfYear = 0;
    juldatFromCaldatGmt(month, day, year, 12.0, jd, dayOfYear);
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
    return [&clock](int32_t utcOffsetHours) {
        const LocalDateTime t = clock.localNow(utcOffsetHours);
        return LocalClockReading{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
    };
}

void currentTimeFromJuldat(double julianDate, int32_t utcOffsetHours, CurrentTime& now) {
    now.julianDate = julianDate;
    double utHours = (julianDate - std::floor(julianDate) - 0.5) * 24.0;
    if (utHours < 0.0) utHours += 24.0;
    now.utHours = utHours;
    int32_t utcDay = 0;
    caldatFromJuldat(julianDate, now.month, now.day, now.year, utcDay);
    now.utcDayOfYear = utcDay + utHours / 24.0;
    now.gmst = gmstFromJuldat(julianDate, utHours);

    const double local = julianDate + utcOffsetHours / 24.0;
    int32_t lm = 0, ld = 0, ly = 0, localDay = 0;
    caldatFromJuldat(local, lm, ld, ly, localDay);
    const double localHours = (local - 0.5 - std::floor(local - 0.5)) * 24.0;
    now.localDayOfYear = localDay + localHours / 24.0;
}

int currentTimeFromLocalClock(const LocalClockReading& clock, int32_t utcOffsetHours,
                                  CurrentTime& now) {
    const double hours =
        clock.hour + clock.minute / 60.0 + (clock.second + clock.hundredths / 100.0) / 3600.0;
    double localJd = 0.0;
    int32_t localDay = 0;
    if (juldatFromCaldatGmt(clock.month, clock.day, clock.year, hours, localJd, localDay) != 0)
        return 1;
    currentTimeFromJuldat(localJd - utcOffsetHours / 24.0, utcOffsetHours, now);
    now.localDayOfYear = localDay + hours / 24.0;
    return 0;
}

int readClock(const ClockSource& clock, CurrentTime& now, int32_t utcOffsetHours) {
    if (!clock) return 1;
    return currentTimeFromLocalClock(clock(utcOffsetHours), utcOffsetHours, now);
}

void localDateTime(const CurrentTime& now, int32_t utcOffsetHours, LocalDisplay& local) {
    const double localJd = now.julianDate + utcOffsetHours / 24.0;
    int32_t dayOfYear = 0;
    caldatFromJuldat(localJd, local.month, local.day, local.year, dayOfYear);
    local.hours = (localJd - 0.5 - std::floor(localJd - 0.5)) * 24.0;
    hoursToHms(local.hours, local.h, local.m, local.s);
}

int minutesSinceEpoch(const ClockSource& clock, CurrentTime& now, int32_t utcOffsetHours,
                      const ElementSet& elements, double& minutes) {
    if (readClock(clock, now, utcOffsetHours) != 0) return 1;
    minutes = (now.julianDate - elements.epochJulianDate) * 1440.0;
    return 0;
}

int clockSeconds(const ClockSource& clock, float& seconds) {
    if (!clock) return 1;
    // Only differences of this reading are used, so any one station's midnight serves.
    const LocalClockReading reading = clock(0);
    seconds = static_cast<float>(reading.hour * 3600.0 + reading.minute * 60.0 + reading.second +
                                 reading.hundredths / 100.0);
    return 0;
}

}  // namespace quelvor
