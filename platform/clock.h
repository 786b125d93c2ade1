#pragma once
#include <cstdint>
#include <functional>
#include <utility>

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
class Clock {
public:
    // The machine's clock; a source of microseconds since 1970 UTC replaces it (tests).
    explicit Clock(std::function<int64_t()> machine = {}) : machine_(std::move(machine)) {}

    LocalDateTime localNow(int utcOffsetHours) const;
    // Moves the program's date as read at the station, keeping its time of day; false (and no
    // change) for a date that does not exist or lies outside 1980-2099.
    bool setProgramDate(int year, int month, int day, int utcOffsetHours);
    // Moves the program's time of day as read at the station, keeping its date; false for an
    // impossible time.
    bool setProgramTime(int hour, int minute, int second, int hundredths, int utcOffsetHours);
    // Back to the machine's time.
    void resetProgramClock() { offsetMicros_ = 0; }
    int64_t programClockOffsetMicros() const { return offsetMicros_; }

    // The machine's clock (not the program's), seconds since 1970 UTC.
    int64_t utcNowSeconds() const;

    // Told of every reading of the program's clock (a loop that reads it polls the keyboard
    // at display rate).
    void setOnRead(std::function<void()> onRead) { onRead_ = std::move(onRead); }

private:
    int64_t machineMicros() const;
    template <typename Change>
    bool moveProgramClock(int utcOffsetHours, Change change);

    std::function<int64_t()> machine_;
    int64_t offsetMicros_ = 0;
    std::function<void()> onRead_;
};

}  // namespace quelvor
