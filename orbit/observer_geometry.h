#pragma once
#include <cstdint>

namespace quelvor {

// The tracking station. radius is R(latitude) + altitude, set with EARTH_RADIUS by
// whoever loads or edits the station.
struct TrackingStation {
    double latitude = 34.7317;        // degrees geodetic, north positive
    double longitudeEast = 273.4033;  // degrees east, 0..360
    double altitude = 228.6;          // metres
    int16_t utcOffsetHours = -5;
    double radius = 0.0;              // metres from the Earth's centre
};

// Everything printed about a satellite at an instant.
struct SatelliteState {
    double positionKm[3] = {};
    double velocityKmS[3] = {};
    double subLatitude = 0.0;        // degrees geodetic
    double subLongitudeEast = 0.0;   // degrees, 0 <= lon < 360
    double subLongitude = 0.0;       // degrees, -180 < lon <= 180
    double subLatitudeRad = 0.0;
    double subLongitudeRad = 0.0;    // 0..2pi
    double altitudeKm = 0.0;
    double range = 0.0;              // metres
    double elevation = 0.0;          // degrees
    double azimuth = 0.0;            // degrees 0..360
    int16_t aboveHorizon = 0;
    int32_t revolution = 0;
    float phase = 0.0f;              // 256ths of a revolution
    double semiMajorAxis = 0.0;      // metres
    double argumentOfLatitude = 0.0, trueAnomaly = 0.0, eccentricAnomaly = 0.0, meanAnomaly = 0.0;  // degrees
    double rightAscension = 0.0, declination = 0.0;  // degrees, topocentric J2000.0
    int32_t raHours = 0, raMinutes = 0, raSeconds = 0;
    int32_t decSign = 1, decDegrees = 0, decMinutes = 0, decSeconds = 0;
};

}  // namespace quelvor
