#pragma once
#include <cstdint>

namespace quelvor {

// A satellite's mean elements in file units. meanMotion <= 0 means no satellite is loaded.
struct ElementSet {
    char name[13] = {};         // name line columns 1-12, NUL-terminated
    char reportName[18] = {};   // name + 5 blanks, for report lines
    int32_t epochYear = 0;      // four-digit year
    double epochDay = 0.0;      // day of year with fraction, 1.0 = January 1 0h UTC
    double epoch = 0.0;         // YYDDD.DDDDDDDD
    double epochJulianDate = 0.0;
    double epochHours = 0.0;
    double meanMotionDot = 0.0;   // rev/day^2 (first derivative / 2)
    double meanMotionDDot = 0.0;  // rev/day^3 (second derivative / 6)
    double bstar = 0.0;           // per Earth radius
    double inclination = 0.0;     // degrees
    double raan = 0.0;            // degrees
    double eccentricity = 0.0;
    double argPerigee = 0.0;      // degrees
    double meanAnomaly = 0.0;     // degrees
    double meanMotion = 0.0;      // rev/day
    int32_t revAtEpoch = 0;
};

}  // namespace quelvor
