#include "platform/clock.h"

#include <sys/time.h>

#include <ctime>

#include "platform/console.h"

namespace quelvor {

namespace {

std::function<int64_t()>& clockSource() {
    static std::function<int64_t()> source;
    return source;
}

int64_t offsetMicros = 0;

int64_t machineMicros() {
    if (clockSource()) return clockSource()();
    timeval tv{};
    ::gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

LocalDateTime fromMicros(int64_t micros) {
    int64_t seconds = floorDiv(micros, 1000000);
    int64_t rest = micros - seconds * 1000000;
    auto t = static_cast<time_t>(seconds);
    tm local{};
    ::localtime_r(&t, &local);
    LocalDateTime out;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    out.hundredths = static_cast<int>(rest / 10000);
    out.dayOfWeek = local.tm_wday;
    return out;
}

// Local fields to microseconds since 1970; false when mktime changed them (no such date or time).
bool toMicros(const LocalDateTime& when, int64_t& micros) {
    tm local{};
    local.tm_year = when.year - 1900;
    local.tm_mon = when.month - 1;
    local.tm_mday = when.day;
    local.tm_hour = when.hour;
    local.tm_min = when.minute;
    local.tm_sec = when.second;
    local.tm_isdst = -1;
    time_t t = ::mktime(&local);
    if (t == static_cast<time_t>(-1) && !(when.year == 1969 && when.month == 12 && when.day == 31)) return false;
    if (local.tm_year != when.year - 1900 || local.tm_mon != when.month - 1 || local.tm_mday != when.day) return false;
    micros = static_cast<int64_t>(t) * 1000000 + when.hundredths * 10000;
    return true;
}

// Sets the offset so that the program's clock reads its present time with the fields
// change() alters; false (and no change) when they make no real local date and time.
template <typename Change>
bool moveProgramClock(Change change) {
    int64_t now = machineMicros();
    LocalDateTime target = fromMicros(now + offsetMicros);
    change(target);
    int64_t micros = 0;
    if (!toMicros(target, micros)) return false;
    offsetMicros = micros - now;
    return true;
}

}  // namespace

LocalDateTime localNow() {
    console().noteClockRead();
    return fromMicros(machineMicros() + offsetMicros);
}

bool setProgramDate(int year, int month, int day) {
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    return moveProgramClock([&](LocalDateTime& target) { target.year = year, target.month = month, target.day = day; });
}

bool setProgramTime(int hour, int minute, int second, int hundredths) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || hundredths < 0 ||
        hundredths > 99) {
        return false;
    }
    return moveProgramClock([&](LocalDateTime& target) {
        target.hour = hour, target.minute = minute, target.second = second, target.hundredths = hundredths;
    });
}

void resetProgramClock() { offsetMicros = 0; }

int64_t programClockOffsetMicros() { return offsetMicros; }

void setClockSource(std::function<int64_t()> source) { clockSource() = std::move(source); }

}  // namespace quelvor
