#include "orbit/visibility.h"

#include <cmath>
#include <numbers>

#include "orbit/constants.h"
#include "orbit/sun_moon_planets.h"

namespace quelvor {

namespace {

constexpr double kSpeedOfLightMS = 299792458.0;
// The Earth's rotation rate, radians per second: a sidereal day of 86164.0905 s.
constexpr double kEarthRotationRadS = 7.2921158553e-5;

double clampUnit(double x) { return std::fmax(-1.0, std::fmin(1.0, x)); }

}  // namespace

const StationFrame& InstantGeometry::stationFrame(const TrackingStation& station, double gmst) {
    if (latitude_ != station.latitude || longitudeEast_ != station.longitudeEast) {
        frame_ = quelvor::stationFrame(station, gmst);
        latitude_ = station.latitude;
        longitudeEast_ = station.longitudeEast;
        gmst_ = gmst;
    } else if (gmst_ != gmst) {
        // The latitude terms stay; the sidereal angle moves with the instant.
        const double theta = gmst + station.longitudeEast * kRadiansPerDegree;
        frame_.cosSidereal = std::cos(theta);
        frame_.sinSidereal = std::sin(theta);
        gmst_ = gmst;
    }
    return frame_;
}

const std::array<double, 3>& InstantGeometry::sunDirection(double julianDate) {
    if (sunJulianDate_ != julianDate) {
        sun_ = quelvor::sunDirection(julianDate);
        sunJulianDate_ = julianDate;
    }
    return sun_;
}

bool lineOfSight(double elevationDeg) { return elevationDeg >= 0.0; }

bool opticalVisibility(const SatelliteState& state, const TrackingStation& station, const StationFrame& f,
                       const std::array<double, 3>& sun, double twilightAngleDeg) {
    const double sx = sun[0], sy = sun[1], sz = sun[2];
    const double ux = f.cosGeocentric * f.cosSidereal, uy = f.cosGeocentric * f.sinSidereal, uz = f.sinGeocentric;
    // The sky is too bright when the Sun stands above the twilight setting: compared as sines.
    const double twilightSine = std::sin(std::fmax(-90.0, std::fmin(90.0, twilightAngleDeg)) * kRadiansPerDegree);
    if (twilightSine < sx * ux + sy * uy + sz * uz) return false;

    const double* p = state.positionKm;
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (!(r > 0.0)) return false;
    // psi is the angle between the Sun and the satellite seen from the Earth's centre, so
    // the shadow test below is the Earth's cylindrical shadow at any distance. Up to 90
    // degrees (cos psi >= 0) the satellite is sunlit.
    const double cosPsi = clampUnit((sx * p[0] + sy * p[1] + sz * p[2]) / r);
    if (cosPsi >= 0.0) return true;
    const double psi = std::acos(cosPsi) * kDegreesPerRadian;
    const double shadowHalfWidth = std::asin(std::fmin(1.0, station.radius / (1000.0 * r))) * kDegreesPerRadian;
    return shadowHalfWidth + (psi - 90.0) <= 90.0;
}

bool stepVisibility(Visibility visibility, const SatelliteState& state, const TrackingStation& station,
                    const CurrentTime& now, double twilightAngleDeg, InstantGeometry& geometry) {
    const bool inView = lineOfSight(state.elevation);
    if (visibility != Visibility::Optical || !inView) return inView;
    return opticalVisibility(state, station, geometry.stationFrame(station, now.gmst),
                             geometry.sunDirection(now.julianDate), twilightAngleDeg);
}

double rangeRate(const SatelliteState& state, const TrackingStation& station, const StationFrame& f) {
    // Both ends in the inertial frame of the propagator: the station where lookAngles puts
    // it, carried round by the Earth's rotation.
    const double rho = station.radius;
    const double sx = rho * f.cosGeocentric * f.cosSidereal, sy = rho * f.cosGeocentric * f.sinSidereal,
                 sz = rho * f.sinGeocentric;
    const double svx = -kEarthRotationRadS * sy, svy = kEarthRotationRadS * sx;
    const double dx = state.positionKm[0] * 1000.0 - sx, dy = state.positionKm[1] * 1000.0 - sy,
                 dz = state.positionKm[2] * 1000.0 - sz;
    const double range = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(range > 0.0)) return 0.0;
    const double vx = state.velocityKmS[0] * 1000.0 - svx, vy = state.velocityKmS[1] * 1000.0 - svy,
                 vz = state.velocityKmS[2] * 1000.0;
    return (dx * vx + dy * vy + dz * vz) / range;
}

double dopplerShift(SatelliteState& state, const TrackingStation& station, const StationFrame& frame,
                     double frequencyHz) {
    // The one-way shift a receiver at the station sees: up while the range shrinks.
    state.dopplerShiftHz = -rangeRate(state, station, frame) / kSpeedOfLightMS * frequencyHz;
    return state.dopplerShiftHz;
}

}  // namespace quelvor
