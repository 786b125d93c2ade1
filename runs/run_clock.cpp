/*
 * Keeps the run's time for Delta Time and Real Time modes. setDeltaSpan turns the dialog's date,
 * start and length texts into start and stop Julian dates and a record count. advanceRunClock then
 * moves a CurrentTime forward one step per call, counting minutes from an element set's epoch, and
 * runClockExpired tells when the stop is reached. readClockNow instead takes each instant from the
 * clock source. advanceRunClock relies on clock.firstStep being 0 on the first call of a run and
 * non-zero after it.
 */
#include "runs/run_clock.h"

#include <cmath>

namespace quelvor {

namespace {

// The character at a 1-based position as a digit, unchecked; a missing character reads 0.
int digitAt(std::string_view text, size_t position) {
    // Position 1 is text[0]. A position of 0 or past the end reads 0, so in a text cut to "12:3",
    // the minutes at position 4 read 30.
    if (position == 0 || position > text.size()) return 0;
    return text[position - 1] - '0';
}

int twoDigitsAt(std::string_view text, size_t position) {
    return digitAt(text, position) * 10 + digitAt(text, position + 1);
}

}  // namespace

DeltaSpan setDeltaSpan(int32_t month, int32_t day, int32_t year, std::string_view startTime,
                       std::string_view length, double stepMinutes, bool satelliteLoaded,
                       int32_t utcOffsetHours, RunClock& clock, CurrentTime& now) {
    const int32_t fullYear = year < 100 ? elementSetYear(year) : year;
    // startTime "06:30:15" gives 6 + 30/60 + 15/3600 = 6.504167 hours.
    const double startHours =
        twoDigitsAt(startTime, 1) + twoDigitsAt(startTime, 4) / 60.0 + twoDigitsAt(startTime, 7) / 3600.0;
    // length "01:02:30:00" gives 24 + 2 + 30/60 + 0 = 26.5 hours.
    const double lengthHours = twoDigitsAt(length, 1) * 24.0 + twoDigitsAt(length, 4) +
                               twoDigitsAt(length, 7) / 60.0 + twoDigitsAt(length, 10) / 3600.0;

    // A date that juldatFromCaldatGmt rejects falls back to a default-constructed JulianDay
    // instead of returning an error.
    const double midnight = juldatFromCaldatGmt(month, day, fullYear, 0.0).value_or(JulianDay{}).julianDate;
    clock.startJulianDate = midnight + startHours / 24.0;
    clock.stopJulianDate = clock.startJulianDate + lengthHours / 24.0;
    clock.stepMinutes = stepMinutes;
    // Counted from the length itself: the difference of two Julian dates near 2.46e6 loses
    // enough digits to make an hour at one minute count 59.
    const double records = stepMinutes > 0.0 ? lengthHours * 60.0 / stepMinutes : 0.0;
    // Counts at or above the int32 maximum are clamped to it, and a step of zero or less gives 0
    // records. The 1e-9 added before truncating keeps 60 minutes at 1-minute steps from coming out
    // as 59 when the quotient lands just under 60.
    clock.totalRecords = records >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(records + 1.0e-9);
    clock.recordNumber = 2;
    // The span is checked only after the fields are stored, so a rejected span stays in the clock
    // while `now` is left unchanged.
    if (clock.startJulianDate >= clock.stopJulianDate) return DeltaSpan::StartNotBeforeStop;

    now = currentTimeFromJuldat(clock.startJulianDate, utcOffsetHours);
    return satelliteLoaded ? DeltaSpan::Ready : DeltaSpan::NoSatellite;
}

void advanceRunClock(RunClock& clock, const ElementSet& elements, int32_t utcOffsetHours,
                       CurrentTime& now) {
    // On a run's first step the minutes start at the start instant's distance from the epoch. A
    // start 2 days after the epoch gives 2880, so at a one-minute step the first instant computed
    // is 2881.
    if (clock.firstStep == 0) clock.minutesSinceEpoch = (clock.startJulianDate - elements.epochJulianDate) * 1440.0;
    // Recorded so that runMinutesSinceEpoch knows which element set these minutes belong to.
    clock.epochJulianDate = elements.epochJulianDate;
    clock.minutesSinceEpoch += clock.stepMinutes;
    const double julianDate = elements.epochJulianDate + clock.minutesSinceEpoch / 1440.0;
    const double local = julianDate + utcOffsetHours / 24.0;
    const double utcDay = std::floor(julianDate + 0.5), localDay = std::floor(local + 0.5);
    // A full date conversion happens only when the UTC day, the local day or the offset changes.
    // floor(jd + 0.5) steps at each midnight because Julian days begin at noon.
    if (utcDay != clock.cachedUtcDay || localDay != clock.cachedLocalDay || utcOffsetHours != clock.cachedOffsetHours) {
        now = currentTimeFromJuldat(julianDate, utcOffsetHours);
        clock.cachedUtcDay = utcDay;
        clock.cachedLocalDay = localDay;
        clock.cachedOffsetHours = utcOffsetHours;
        clock.cachedDay = now;
        // The cached day-of-year values are taken back to midnight: 45.75 at 18:00 UT gives
        // round(45.75 - 0.75) = 45. Later steps then only add the fraction of the day.
        clock.cachedDay.utcDayOfYear = std::round(now.utcDayOfYear - now.utHours / 24.0);
        const double localHours = (local - 0.5 - std::floor(local - 0.5)) * 24.0;
        clock.cachedDay.localDayOfYear = std::round(now.localDayOfYear - localHours / 24.0);
        return;
    }
    // The same days as the last step: only the hours and the sidereal time move.
    now = clock.cachedDay;
    now.julianDate = julianDate;
    // UT hours come from the fraction of the Julian date, shifted half a day: a fraction of 0.25
    // gives -6, which wraps to 18.
    now.utHours = (julianDate - std::floor(julianDate) - 0.5) * 24.0;
    if (now.utHours < 0.0) now.utHours += 24.0;
    now.utcDayOfYear = clock.cachedDay.utcDayOfYear + now.utHours / 24.0;
    now.localDayOfYear = clock.cachedDay.localDayOfYear + (local - 0.5 - std::floor(local - 0.5));
    now.gmst = gmstFromJuldat(julianDate, now.utHours);
}

bool runClockExpired(const RunClock& clock, const CurrentTime& now) {
    // The stop counts as reached once the instant is after it or within kRunClockToleranceMinutes
    // before it.
    return (now.julianDate - clock.stopJulianDate) * 1440.0 > -kRunClockToleranceMinutes;
}

bool readClockNow(const ClockSource& localClock, RunClock& clock, const ElementSet& elements,
                  int32_t utcOffsetHours, CurrentTime& now) {
    clock.epochJulianDate = elements.epochJulianDate;
    const std::optional<CurrentTime> read = readClock(localClock, utcOffsetHours);
    if (!read) return false;
    now = *read;
    // The minutes come from the clock's instant, so Real Time Mode ignores stepMinutes and the
    // Delta Time span.
    clock.minutesSinceEpoch = minutesSinceEpoch(now, elements);
    return true;
}

}  // namespace quelvor
