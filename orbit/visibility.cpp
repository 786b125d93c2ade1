#include "orbit/visibility.h"

#include <cmath>
#include <numbers>

#include "orbit/sun_moon_planets.h"

namespace quelvor {

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr double kRadPerDeg = std::numbers::pi / 180.0;
constexpr double kStationSpeedMS = 464.51;
constexpr double kSpeedOfLightMS = 300000000.0;

double clampUnit(double x) { return std::fmax(-1.0, std::fmin(1.0, x)); }

}  // namespace

int16_t LINE_OF_SIGHT(double elevationDeg) { return elevationDeg >= 0.0 ? 1 : 0; }

int16_t OPTICAL_VISIBILITY(const SatelliteState& state, const TrackingStation& station,
                           const CurrentTime& now, double twilightAngleDeg) {
    double sun[3];
    SUN_DIRECTION(now.julianDate, sun);
    const double sx = sun[0], sy = sun[1], sz = sun[2];

    const StationFrame f = STATION_FRAME(station, now.gmst);
    const double ux = f.cosGeocentric * f.cosSidereal, uy = f.cosGeocentric * f.sinSidereal, uz = f.sinGeocentric;
    // The sky is too bright when the Sun stands above the twilight setting: compared as
    // sines, with the setting's sine kept between calls.
    thread_local double memoTwilight = 0.0, memoSine = 0.0;
    thread_local bool memoValid = false;
    if (!memoValid || memoTwilight != twilightAngleDeg) {
        memoSine = std::sin(std::fmax(-90.0, std::fmin(90.0, twilightAngleDeg)) * kRadPerDeg);
        memoTwilight = twilightAngleDeg;
        memoValid = true;
    }
    if (memoSine < sx * ux + sy * uy + sz * uz) return 0;

    const double* p = state.positionKm;
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (!(r > 0.0)) return 0;
    // psi is the angle between the Sun and the satellite seen from the Earth's centre, so
    // the shadow test below is the Earth's cylindrical shadow at any distance. Up to 90
    // degrees (cos psi >= 0) the satellite is sunlit.
    const double cosPsi = clampUnit((sx * p[0] + sy * p[1] + sz * p[2]) / r);
    if (cosPsi >= 0.0) return 1;
    const double psi = std::acos(cosPsi) * kDegPerRad;
    const double shadowHalfWidth = std::asin(std::fmin(1.0, station.radius / (1000.0 * r))) * kDegPerRad;
    return shadowHalfWidth + (psi - 90.0) <= 90.0 ? 1 : 0;
}

int16_t STEP_VISIBILITY(int32_t visibilityMode, const SatelliteState& state, const TrackingStation& station,
                        const CurrentTime& now, double twilightAngleDeg) {
    const int16_t lineOfSight = LINE_OF_SIGHT(state.elevation);
    if (visibilityMode != kVisibilityOptical || lineOfSight == 0) return lineOfSight;
    return OPTICAL_VISIBILITY(state, station, now, twilightAngleDeg);
}

double DOPPLER_SHIFT(SatelliteState& state, const TrackingStation& station, const CurrentTime& now,
                     double frequencyHz) {
    const StationFrame f = STATION_FRAME(station, now.gmst);
    const double wx = f.cosSidereal * f.cosLatitude, wy = f.sinSidereal * f.cosLatitude, wz = f.sinLatitude;

    const double vx = state.velocityKmS[0] * 1000.0, vy = state.velocityKmS[1] * 1000.0,
                 vz = state.velocityKmS[2] * 1000.0;
    const double speed = std::sqrt(vx * vx + vy * vy + vz * vz);
    // The station vector has length 464.51 m/s, which cancels in the cosine.
    const double cosGamma = speed > 0.0 ? clampUnit((vx * wx + vy * wy + vz * wz) / speed) : 0.0;
    state.dopplerShiftHz = cosGamma * (speed - kStationSpeedMS) / kSpeedOfLightMS * frequencyHz;
    return state.dopplerShiftHz;
}

}  // namespace quelvor
