#pragma once
#include <cstdint>
#include <functional>

namespace quelvor {

// Local calendar date and time with hundredths of a second.
struct LocalDateTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
    int dayOfWeek = 0;  // 0 Sunday
};

// The program's clock read at a station: the machine's UTC, plus the program's own offset
// (which setProgramDate and setProgramTime change; the machine's clock never is), plus the
// station's offset from UTC. The machine's time zone plays no part, so local time minus
// the station's offset is always the true UTC.
LocalDateTime localNow(int utcOffsetHours);

// Moves the program's date as read at the station, keeping its time of day; false (and no
// change) for a date that does not exist or lies outside 1980-2099.
bool setProgramDate(int year, int month, int day, int utcOffsetHours);
// Moves the program's time of day as read at the station, keeping its date; false for an
// impossible time.
bool setProgramTime(int hour, int minute, int second, int hundredths, int utcOffsetHours);
// Back to the machine's time.
void resetProgramClock();
int64_t programClockOffsetMicros();

// The machine's clock (not the program's), seconds since 1970 UTC.
int64_t utcNowSeconds();

// Replaces the machine clock (microseconds since 1970 UTC) for tests; null restores it.
void setClockSource(std::function<int64_t()> source);

}  // namespace quelvor
