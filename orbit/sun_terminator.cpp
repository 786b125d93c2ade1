/*
 * Finds the point with the Sun overhead and traces the day-night boundary as a map curve.
 * subsolarPoint uses the Sun's declination as latitude and its right ascension minus Greenwich
 * sidereal time as longitude. traceSunTerminator estimates Greenwich solar noon from GMST and a
 * monthly table. It turns the hours from noon, plus the station longitude, into an angle psi, then
 * steps theta round a great circle set by psi and the declination. Each point becomes a map
 * latitude and a longitude taken relative to the station.
 */
#include "orbit/sun_terminator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orbit/constants.h"
#include "orbit/sun_moon_planets.h"

namespace quelvor {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kRadiansPerDegree;
constexpr double kMapLimit = 84.0;
constexpr double kInsideMapLimit = 83.75;
// Slightly under one degree. 360 points without a restart span 6.2756 radians, just short of a
// full turn.
constexpr double kThetaStep = 0.017432164;  // radians
// 731 steps cover about 12.74 radians, roughly two turns, leaving room to refill the array after a
// restart at the map edge.
constexpr int kMostSteps = 731;

}  // namespace

GeoPoint subsolarPoint(const CurrentTime& now) {
    const EquatorialPlace sun = sunPosition(now.julianDate);
    GeoPoint point;
    point.latitude = sun.declination;
    // GMST is in radians, so dividing by kDeg gives degrees. The result is folded into (-180,
    // 180].
    point.longitude = std::fmod(sun.rightAscension - now.gmst / kDeg, 360.0);
    if (point.longitude < 0.0) point.longitude += 360.0;
    if (point.longitude > 180.0) point.longitude -= 360.0;
    return point;
}

SunTerminatorCurve traceSunTerminator(const CurrentTime& now, double stationLongitudeEast,
                                      const TracePointCheck& keepGoing) {
    const GeoPoint sun = subsolarPoint(now);

    // Clock time of solar noon at Greenwich, with a monthly correction.
    static constexpr double kMonthCorrection[13] = {0,    -0.1, 0.23,  0.26, 0.1,  0.1,  0.15,
                                                    0.3,  0.275, 0.25, 0.25, -0.26, -0.1};
    const double g = now.gmst;
    const int month = std::clamp(now.month, 1, 12);
    const double noon = 12.0 + 0.13 * std::sin(g) + 0.156 * std::sin(2.0 * g) + kMonthCorrection[month];
    const double stationLongitude = stationLongitudeEast * kDeg;
    // Hours from noon at 2pi per 24 hours, negated, plus the station longitude. At noon exactly,
    // psi is the station longitude.
    double psi = std::fmod(-(now.utHours - noon) * 2.0 * kPi / 24.0 + stationLongitude, 2.0 * kPi);
    if (psi < 0.0) psi += 2.0 * kPi;
    // A remainder within 1e-6 of a full turn counts as zero.
    if (std::fabs(psi - 2.0 * kPi) < 1e-6) psi = 0.0;
    double delta = sun.latitude * kDeg;
    // Declinations within 0.1 radian (about 5.7 degrees) of zero are pushed out to plus or minus
    // 0.1.
    if (std::fabs(delta) < 0.1) delta = delta < 0.0 ? -0.1 : 0.1;
    // psi is non-negative here, so any value under 0.1 becomes 0.1.
    if (std::fabs(psi) < 0.1) psi = psi < 0.0 ? -0.1 : 0.1;

    const double sd = std::sin(delta), cd = std::cos(delta), sp = std::sin(psi), cp = std::cos(psi);
    SunTerminatorCurve curve;
    int filled = 0;
    for (int k = 0; k < kMostSteps && filled < kTerminatorPoints; ++k) {
        const double theta = k * kThetaStep;
        const double x = -(sd * cp * std::cos(theta) + sp * std::sin(theta));
        const double y = cp * std::sin(theta) - sd * sp * std::cos(theta);
        const double z = cd * std::cos(theta);
        // The clamp guards asin against rounding just past 1.
        double lat = std::asin(std::clamp(z, -1.0, 1.0)) / kDeg;
        if (lat > kMapLimit) lat = kInsideMapLimit;
        if (lat < -kMapLimit) lat = -kInsideMapLimit;
        double lon = std::atan2(y, x) / kDeg - stationLongitudeEast;
        // A single wrap brings atan2's range, shifted by the station longitude, back into
        // -180..180.
        if (std::fabs(lon) > 180.0) lon -= lon > 0 ? 360.0 : -360.0;
        // A step longer than 60 degrees is taken as a crossing. The edge point goes to index 0,
        // the current point to index 1, and filling continues from there.
        if (filled >= 1 && std::fabs(lon - curve.longitude[static_cast<size_t>(filled - 1)]) > 60.0) {
            // The curve crossed the map edge: start again from the edge on the new side.
            curve.longitude[0] = static_cast<float>(lon < 0 ? -180.0 : 180.0);
            curve.latitude[0] = static_cast<float>(lat);
            filled = 1;
        }
        curve.longitude[static_cast<size_t>(filled)] = static_cast<float>(lon);
        curve.latitude[static_cast<size_t>(filled)] = static_cast<float>(lat);
        ++filled;
        // written keeps the highest count reached, so after a restart it can exceed filled, and
        // the tail still holds points from before the jump.
        curve.written = std::max(curve.written, filled);
        // An empty check never stops the trace.
        if (keepGoing && !keepGoing()) break;
    }
    return curve;
}

}  // namespace quelvor
