#include "foundation/settings.h"

namespace quelvor {

void SET_SATELLITE_COLOR(Settings& settings, int k) {
    if (k >= 1 && k <= 5) {
        settings.satelliteColor = k + 1;
    } else if (k >= 6 && k <= 12) {
        settings.satelliteColor = k + 2;
    } else {
        settings.satelliteColor = 14;
    }
}

void SET_TWILIGHT(Settings& settings, int index) {
    double angle = -(index + 3.0);
    settings.twilightAngle = (angle > -3.0 || angle < -19.0) ? -12.0 : angle;
}

}  // namespace quelvor
