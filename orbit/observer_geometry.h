#pragma once
#include <cstdint>

#include "orbit/constants.h"
#include "orbit/time_calendar.h"

namespace quelvor {

struct ElementSet;

// The tracking station. radius is R(latitude) + altitude, set with earthRadius by
// whoever loads or edits the station (setStationRadius does exactly that).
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
    bool visible = false;            // in view as the run's visibility mode counts it
    int32_t revolution = 0;
    float phase = 0.0f;              // 256ths of a revolution
    double semiMajorAxis = 0.0;      // metres
    double argumentOfLatitude = 0.0, trueAnomaly = 0.0, eccentricAnomaly = 0.0, meanAnomaly = 0.0;  // degrees
    double rightAscension = 0.0, declination = 0.0;  // degrees, topocentric J2000.0
    int32_t raHours = 0, raMinutes = 0, raSeconds = 0;
    int32_t decSign = 1, decDegrees = 0, decMinutes = 0, decSeconds = 0;
    double dopplerShiftHz = 0.0;        // last dopplerShift, for the amateur-radio line
    double previousSubLatitudeRad = 0.0;  // revolutionNumber's memory of the last step
};

// R(latitude) from the radius series, metres.
double earthRadius(double latitudeDeg);
// station.radius = R(station.latitude) + station.altitude.
void setStationRadius(TrackingStation& station);

// Latitude conversions on the Earth ellipsoid, radians.
double geodeticToGeocentric(double geodeticLatitude);
double geocentricToGeodetic(double geocentricLatitude);
// Cosine and sine of geodeticToGeocentric(geodeticLatitude), without the arctangent.
struct CosineSine {
    double cosine = 1.0, sine = 0.0;
};
CosineSine geocentricLatitudeCosSin(double geodeticLatitude);

// The station's side of the geometry at one instant: geodetic and geocentric latitude and
// the local sidereal angle (gmst + longitude), as cosines and sines. The look angles, the
// sunlight test and the Doppler shift of a step share it.
struct StationFrame {
    double cosLatitude = 1.0, sinLatitude = 0.0;
    double cosGeocentric = 1.0, sinGeocentric = 0.0;
    double cosSidereal = 1.0, sinSidereal = 0.0;
};
StationFrame stationFrame(const TrackingStation& station, double gmst);

// Sub-satellite point and altitude from state.positionKm and the sidereal angle gmst
// (radians). Called by the propagator after every successful step.
void subSatellitePoint(SatelliteState& state, double gmst);

// The osculating argument of latitude and true, eccentric and mean anomalies from
// positionKm and velocityKmS. Kept out of the per-step path: only the callers that print
// or use them pay for them.
void osculatingAnomalies(SatelliteState& state);

// Range, elevation and azimuth (along the great circle to the geodetic sub-satellite
// point) of state.positionKm from the station; needs station.radius.
// frame is the station's at the instant of positionKm.
void lookAngles(SatelliteState& state, const TrackingStation& station, const StationFrame& frame);

// Topocentric right ascension and declination referred to J2000.0, from the look angles
// of the instant, with their splits (raDecSplit).
void raDec(SatelliteState& state, const TrackingStation& station, const CurrentTime& now);
// Fills raHours..decSeconds from rightAscension and declination. Seconds are rounded, so
// 59.5 s and more show as 60 without carrying into the minutes.
void raDecSplit(SatelliteState& state);

// Revolution counter. The first call of a run estimates the count from the time since
// epoch with the mean motion of state.semiMajorAxis (the loaded one when that is 0); later
// calls add one at each northward equator crossing of the sub-satellite point.
void revolutionNumber(SatelliteState& state, bool firstCall, double julianDate,
                       const ElementSet& elements);

// |positionKm| minus R(subLatitude), km.
double altitudeKm(const SatelliteState& state);

}  // namespace quelvor
