/*
 * Turns menu positions and entered values into the ranges the settings keep: colour and twilight
 * indices become palette values and angles, and station values are clamped, folded or zeroed.
 */
#include "foundation/settings.h"

#include <algorithm>

namespace quelvor {

void setSatelliteColor(Settings& settings, int k) {
    if (k >= 1 && k <= 5) {
        settings.satelliteColor = k + 1;
    } else if (k >= 6 && k <= 12) {
        // This skips palette index 7: k = 6 gives 8 and k = 12 gives 14.
        settings.satelliteColor = k + 2;
    } else {
        settings.satelliteColor = 14;
    }
}

void setTwilight(Settings& settings, int index) {
    // Index 9 gives -12 degrees; index 17 gives -20, which is out of range, so it becomes -12.
    double angle = -(index + 3.0);
    settings.twilightAngle = (angle > -3.0 || angle < -19.0) ? -12.0 : angle;
}

double stationLatitudeInRange(double degrees) {
    if (degrees >= 90.0) return 89.99;
    if (degrees <= -90.0) return -89.99;
    return degrees;
}

double stationAltitudeInRange(double metres) { return std::clamp(metres, -275.0, 9200.0); }

double foldedLongitudeEast(double degrees) {
    if (degrees > 360.0 || degrees < -360.0) return 0.0;
    // -86.6 becomes 273.4; exactly -360 gives 0.
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

int16_t utcOffsetInRange(int32_t hours) { return static_cast<int16_t>(hours >= 24 || hours <= -24 ? 0 : hours); }

}  // namespace quelvor
