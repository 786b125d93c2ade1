/*
 * Converts between microseconds since 1970 UTC and calendar fields, and builds the program's clock
 * on them. A reading adds the program offset and the station offset to the machine time and splits
 * the sum into fields. Setting the date or time reads the present fields, changes some, converts
 * them back and stores the difference as the new offset. The set time then runs on with the
 * machine's clock.
 */
#include "platform/clock.h"

#include <sys/time.h>

#include <optional>


namespace quelvor {

namespace {

// Division rounding toward negative infinity, so times before 1970 land on the right day:
// floorDiv(-7, 2) is -4 where plain division gives -3.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a Gregorian date, and back (Howard Hinnant's civil-date algorithms).
int64_t daysFromCivil(int64_t year, int month, int day) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls last.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = floorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 Gregorian years of 146097 days; subtracting 719468 makes 1970-01-01 day 0 (era
    // 4, day of era 135080).
    return era * 146097 + dayOfEra - 719468;
}

LocalDateTime fromMicros(int64_t micros) {
    // floorDiv keeps secondOfDay in [0, 86400) and the sub-second remainder in [0, 1000000) for
    // negative inputs, so no field goes negative.
    const int64_t seconds = floorDiv(micros, kMicrosPerSecond);
    const int64_t days = floorDiv(seconds, kSecondsPerDay);
    const int64_t secondOfDay = seconds - days * kSecondsPerDay;
    const int64_t shifted = days + 719468;
    const int64_t era = floorDiv(shifted, 146097);
    const int64_t dayOfEra = shifted - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    LocalDateTime out;
    out.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out.year = static_cast<int>(yearOfEra + era * 400 + (out.month <= 2 ? 1 : 0));
    out.hour = static_cast<int>(secondOfDay / 3600);
    out.minute = static_cast<int>(secondOfDay / 60 % 60);
    out.second = static_cast<int>(secondOfDay % 60);
    out.hundredths = static_cast<int>((micros - seconds * kMicrosPerSecond) / 10000);
    out.dayOfWeek = static_cast<int>(days + 4 - floorDiv(days + 4, 7) * 7);  // 1970-01-01 was a Thursday
    return out;
}

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// Fields to microseconds since 1970 on the same time line as fromMicros; nullopt for a date
// or time that does not exist.
std::optional<int64_t> toMicros(const LocalDateTime& when) {
    // Rejects a day the month lacks, such as 30 February or 29 February of a non-leap year; hours
    // and minutes are not checked here.
    if (when.month < 1 || when.month > 12 || when.day < 1 || when.day > daysInMonth(when.year, when.month))
        return std::nullopt;
    const int64_t seconds = daysFromCivil(when.year, when.month, when.day) * kSecondsPerDay + when.hour * 3600 +
                            when.minute * 60 + when.second;
    return seconds * kMicrosPerSecond + when.hundredths * 10000;
}

// Widening to int64 before multiplying keeps, for example, a 14 h offset from overflowing int.
int64_t stationMicros(int utcOffsetHours) { return int64_t{utcOffsetHours} * 3600 * kMicrosPerSecond; }

}  // namespace

int64_t Clock::machineMicros() const {
    if (machine_) return machine_();
    timeval tv{};
    ::gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

// Sets the offset so that the program's clock, read at the station, shows its present time
// with the fields change() alters; false (and no change) when they make no real date and time.
template <typename Change>
bool Clock::moveProgramClock(int utcOffsetHours, Change change) {
    // now is the station's local time without the program offset, so the new offset is the target
    // minus it: moving one hour ahead adds 3600000000.
    const int64_t now = machineMicros() + stationMicros(utcOffsetHours);
    LocalDateTime target = fromMicros(now + offsetMicros_);
    change(target);
    const std::optional<int64_t> micros = toMicros(target);
    if (!micros) return false;
    offsetMicros_ = *micros - now;
    return true;
}

LocalDateTime Clock::localNow(int utcOffsetHours) const {
    if (onRead_) onRead_();
    return fromMicros(machineMicros() + offsetMicros_ + stationMicros(utcOffsetHours));
}

bool Clock::setProgramDate(int year, int month, int day, int utcOffsetHours) {
    // A day up to 31 is only a first filter; toMicros refuses days the month lacks.
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    return moveProgramClock(utcOffsetHours, [&](LocalDateTime& target) { target.year = year, target.month = month, target.day = day; });
}

bool Clock::setProgramTime(int hour, int minute, int second, int hundredths, int utcOffsetHours) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || hundredths < 0 ||
        hundredths > 99) {
        return false;
    }
    return moveProgramClock(utcOffsetHours, [&](LocalDateTime& target) {
        target.hour = hour, target.minute = minute, target.second = second, target.hundredths = hundredths;
    });
}

int64_t Clock::utcNowSeconds() const { return floorDiv(machineMicros(), 1000000); }

}  // namespace quelvor
