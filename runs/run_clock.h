#pragma once
#include <cstdint>
#include <string_view>

#include "orbit/element_set.h"
#include "orbit/time_calendar.h"

namespace quelvor {

// The run's span and step. The current instant itself lives in CurrentTime.
struct RunClock {
    double startJulianDate = 0.0;  // UTC
    double stopJulianDate = 0.0;
    double stepMinutes = 1.0;
    int32_t totalRecords = 0;
    int32_t recordNumber = 0;      // progress counter, starts at 2
    double minutesSinceEpoch = 0.0;
    double epochJulianDate = 0.0;  // of the element set minutesSinceEpoch counts from
    int32_t firstStep = 0;         // 0 before the first step of a run, 1 after, 2 after a map refresh

    // The calendar days of the last step, so that steps within the same UTC and local
    // days do not convert the date again.
    double cachedUtcDay = -1.0, cachedLocalDay = -1.0;  // floor(Julian date + 0.5)
    int32_t cachedOffsetHours = 0;
    CurrentTime cachedDay;
};

// Steps whose instant is within this of the stop instant count as reaching it, so that
// an hour at one-minute steps ends after 59 steps whatever the rounding of the dates.
inline constexpr double kRunClockToleranceMinutes = 1.0e-5;

// Fixes the Delta Time Mode span. year is four digits, or two digits read as 1957..2056.
// startTime is "hr:mn:ss", length "dd:hr:mn:ss"; each digit is read at its fixed position
// without checking it. On Ready and NoSatellite `now` is set to the start instant.
enum class DeltaSpan {
    Ready,               // the span is good and a satellite is loaded
    StartNotBeforeStop,  // the stop is not after the start
    NoSatellite,         // the span is good but no satellite is loaded
};
DeltaSpan setDeltaSpan(int32_t month, int32_t day, int32_t year, std::string_view startTime,
                       std::string_view length, double stepMinutes, bool satelliteLoaded,
                       int32_t utcOffsetHours, RunClock& clock, CurrentTime& now);

// One Delta Time Mode step: the first call of a run starts from the start instant; every
// call adds one step, so the first instant computed is one step after the start. The
// caller sets clock.firstStep to 1 afterwards.
void advanceRunClock(RunClock& clock, const ElementSet& elements, int32_t utcOffsetHours,
                       CurrentTime& now);

// True once the current instant has reached the stop instant.
bool runClockExpired(const RunClock& clock, const CurrentTime& now);

// Real Time Mode: reads the clock into `now` and sets minutes since epoch. false (and both
// left as they were) when there is no clock.
bool readClockNow(const ClockSource& localClock, RunClock& clock, const ElementSet& elements,
                  int32_t utcOffsetHours, CurrentTime& now);

}  // namespace quelvor
