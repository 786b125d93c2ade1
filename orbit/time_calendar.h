#pragma once
#include <cstdint>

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

}  // namespace quelvor
