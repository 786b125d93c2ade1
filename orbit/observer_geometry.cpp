#include "orbit/observer_geometry.h"

#include <cmath>
#include <numbers>

#include "orbit/constants.h"
#include "orbit/element_set.h"

namespace quelvor {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// e^2 of the radius series, from the equatorial and the polar radius.
constexpr double kRadiusSeriesE2 =
    (earth::kEquatorialRadiusM * earth::kEquatorialRadiusM - earth::kPolarRadiusM * earth::kPolarRadiusM) /
    (earth::kEquatorialRadiusM * earth::kEquatorialRadiusM);

double radiusAtLatitude(double cosLatitude) {
    const double x = kRadiusSeriesE2 * cosLatitude * cosLatitude;
    return earth::kPolarRadiusM * (1.0 + x * (0.5 + x * (3.0 / 8.0 + x * (5.0 / 16.0))));
}

double toDegrees0To360(double radians) {
    double d = angleMod(radians, 1) * kDegreesPerRadian;
    if (d >= 360.0) d = 0.0;
    return d;
}

}  // namespace

double earthRadius(double latitudeDeg) { return radiusAtLatitude(std::cos(latitudeDeg * kRadiansPerDegree)); }

void setStationRadius(TrackingStation& station) { station.radius = earthRadius(station.latitude) + station.altitude; }

// atan2 keeps both conversions exact at the poles, where the tangents overflow.
double geodeticToGeocentric(double geodeticLatitude) {
    return std::atan2(earth::kLatitudeFactor * std::sin(geodeticLatitude), std::cos(geodeticLatitude));
}

double geocentricToGeodetic(double geocentricLatitude) {
    return std::atan2(std::sin(geocentricLatitude), earth::kLatitudeFactor * std::cos(geocentricLatitude));
}

CosineSine geocentricLatitudeCosSin(double geodeticLatitude) {
    const double c = std::cos(geodeticLatitude), s = earth::kLatitudeFactor * std::sin(geodeticLatitude);
    const double n = std::sqrt(c * c + s * s);
    return {c / n, s / n};
}

StationFrame stationFrame(const TrackingStation& station, double gmst) {
    StationFrame f;
    const double lat = station.latitude * kRadiansPerDegree;
    f.cosLatitude = std::cos(lat);
    f.sinLatitude = std::sin(lat);
    const CosineSine geocentric = geocentricLatitudeCosSin(lat);
    f.cosGeocentric = geocentric.cosine;
    f.sinGeocentric = geocentric.sine;
    // No reduction into one turn: the cosine and sine do not need it.
    const double theta = gmst + station.longitudeEast * kRadiansPerDegree;
    f.cosSidereal = std::cos(theta);
    f.sinSidereal = std::sin(theta);
    return f;
}

void subSatellitePoint(SatelliteState& state, double gmst) {
    const double x = state.positionKm[0];
    const double y = state.positionKm[1];
    const double z = state.positionKm[2];
    const double equatorial = std::sqrt(x * x + y * y);
    const double r = std::sqrt(equatorial * equatorial + z * z);

    const double longitude = angleMod(std::atan2(y, x) - gmst, 1);
    const double signedLongitude = longitude > kPi ? longitude - kTwoPi : longitude;
    // The geocentric latitude asin(z / r) turned geodetic, in one arctangent:
    // tan(geodetic) = tan(geocentric) / (1 - f)^2.
    const double scaled = earth::kLatitudeFactor * equatorial;
    const double latitude = std::atan2(z, scaled);
    const double cosLatitude = r > 0.0 ? scaled / std::sqrt(scaled * scaled + z * z) : 1.0;

    state.subLatitudeRad = latitude;
    state.subLongitudeRad = longitude;
    state.subLatitude = latitude * kDegreesPerRadian;
    state.subLongitude = signedLongitude * kDegreesPerRadian;
    state.subLongitudeEast = state.subLongitude < 0.0 ? state.subLongitude + 360.0 : state.subLongitude;
    if (state.subLongitudeEast >= 360.0) state.subLongitudeEast = 0.0;
    state.altitudeKm = (r * 1000.0 - radiusAtLatitude(cosLatitude)) / 1000.0;
}

void osculatingAnomalies(SatelliteState& state) {
    const double rx = state.positionKm[0] * 1000.0, ry = state.positionKm[1] * 1000.0,
                 rz = state.positionKm[2] * 1000.0;
    const double vx = state.velocityKmS[0] * 1000.0, vy = state.velocityKmS[1] * 1000.0,
                 vz = state.velocityKmS[2] * 1000.0;
    const double r = std::sqrt(rx * rx + ry * ry + rz * rz);
    const double v2 = vx * vx + vy * vy + vz * vz;
    if (r <= 0.0) {
        state.argumentOfLatitude = state.trueAnomaly = state.eccentricAnomaly = state.meanAnomaly = 0.0;
        return;
    }

    const double hx = ry * vz - rz * vy, hy = rz * vx - rx * vz, hz = rx * vy - ry * vx;
    const double h2 = hx * hx + hy * hy + hz * hz;
    const double h = std::sqrt(h2);
    const double a = -earth::kGM / (2.0 * (v2 / 2.0 - earth::kGM / r));
    // A circular orbit can leave 1 - h^2/(GM a) a rounding error below zero.
    const double e = std::sqrt(std::fmax(0.0, 1.0 - h2 / (earth::kGM * a)));
    const double inclination = h > 0.0 ? std::acos(std::fmax(-1.0, std::fmin(1.0, hz / h))) : 0.0;
    const double node = inclination > 1e-4 ? std::atan2(hx, -hy) : 0.0;
    const double n = std::sqrt(hx * hx + hy * hy);

    // In an equatorial orbit the line of nodes is the x axis (node 0), so the argument of
    // latitude is measured from there in the orbit's own sense.
    double u = 0.0;
    if (n > 0.0) {
        u = std::atan2(rz * h / n, rx * std::cos(node) + ry * std::sin(node));
    } else if (h > 0.0) {
        u = std::atan2(hz >= 0.0 ? ry : -ry, rx);
    }

    double nu = u;
    if (e > 1e-6) {
        const double rDot = (rx * vx + ry * vy + rz * vz) / r;
        nu = std::atan2(rDot * h / earth::kGM, h2 / (earth::kGM * r) - 1.0);
    }
    double bigE = 0.0;
    if (e >= 0.0 && e < 1.0) {
        bigE = 2.0 * std::atan2(std::sqrt((1.0 - e) / (1.0 + e)) * std::sin(nu / 2.0), std::cos(nu / 2.0));
    }
    const double meanAnomaly = bigE - e * std::sin(bigE);

    state.argumentOfLatitude = toDegrees0To360(u);
    state.trueAnomaly = toDegrees0To360(nu);
    state.eccentricAnomaly = toDegrees0To360(bigE);
    state.meanAnomaly = toDegrees0To360(meanAnomaly);
}

void lookAngles(SatelliteState& state, const TrackingStation& station, const StationFrame& f) {
    const double cosLat = f.cosLatitude, sinLat = f.sinLatitude;

    // Satellite turned into the station's meridian plane (x toward the station's meridian).
    const double x = state.positionKm[0] * 1000.0;
    const double y = state.positionKm[1] * 1000.0;
    const double z = state.positionKm[2] * 1000.0;
    const double xm = x * f.cosSidereal + y * f.sinSidereal;
    const double ym = -x * f.sinSidereal + y * f.cosSidereal;

    // Difference from the station at rho (cos phic, 0, sin phic), in the topocentric frame
    // of the geodetic vertical.
    const double rho = station.radius;
    const double dx = xm - rho * f.cosGeocentric;
    const double dz = z - rho * f.sinGeocentric;
    const double south = dx * sinLat - dz * cosLat;
    const double east = ym;
    const double up = dx * cosLat + dz * sinLat;
    const double horizontal = std::sqrt(south * south + east * east);
    state.range = std::sqrt(horizontal * horizontal + up * up);
    state.elevation = std::atan2(up, horizontal) * kDegreesPerRadian;

    // Azimuth along the great circle from the station to the geodetic sub-satellite point.
    // Its latitude and its longitude difference from the station come from the same
    // position as subSatellitePoint's: cos(dlon) cos(lat_s) = (1-f)^2 xm / n and
    // sin(lat_s) = z / n with n = |((1-f)^2 sqrt(x^2 + y^2), z)|; the point lies west when ym < 0.
    const double scaled = earth::kLatitudeFactor * std::sqrt(xm * xm + ym * ym);
    const double n = std::sqrt(scaled * scaled + z * z);
    double cosC = 1.0, sinSubLat = sinLat;
    if (n > 0.0) {
        sinSubLat = z / n;
        cosC = std::fmax(-1.0, std::fmin(1.0, (earth::kLatitudeFactor * xm * cosLat + z * sinLat) / n));
    }
    const double sinC = std::sqrt(1.0 - cosC * cosC);
    double denominator = sinC * cosLat;
    if (denominator == 0.0) denominator = 1e-7;
    const double cosA = std::fmax(-1.0, std::fmin(1.0, (sinSubLat - cosC * sinLat) / denominator));
    const double a = std::acos(cosA) * kDegreesPerRadian;
    state.azimuth = ym < 0.0 ? 360.0 - a : a;
}

void raDec(SatelliteState& state, const TrackingStation& station, const CurrentTime& now) {
    const double h = state.elevation * kRadiansPerDegree;
    const double az = state.azimuth * kRadiansPerDegree;
    const double lat = station.latitude * kRadiansPerDegree;
    const double sinLat = std::sin(lat), cosLat = std::cos(lat);
    const double sinH = std::sin(h), cosH = std::cos(h);
    const double sinAz = std::sin(az), cosAz = std::cos(az);

    const double sinDec = std::fmax(-1.0, std::fmin(1.0, sinLat * sinH + cosLat * cosH * cosAz));
    const double hourAngle = std::atan2(-cosH * sinAz, cosLat * sinH - sinLat * cosH * cosAz);
    const double localSidereal = angleMod(now.gmst + station.longitudeEast * kRadiansPerDegree, 1);
    const double raOfDate = localSidereal - hourAngle;
    const double cosDec = std::sqrt(1.0 - sinDec * sinDec);

    // Mean equator and equinox of date back to J2000.0: the transpose of
    // R3(-z) R2(theta) R3(-zeta) is R3(zeta) R2(-theta) R3(z).
    const double t = (now.julianDate - 2451545.0) / 36525.0;
    const double zeta = (0.6406161 * t + 0.0000839 * t * t + 0.000005 * t * t * t) * kRadiansPerDegree;
    const double zz = (0.6406161 * t + 0.0003041 * t * t + 0.0000051 * t * t * t) * kRadiansPerDegree;
    const double thetaP = (0.556753 * t - 0.0001185 * t * t - 0.0000116 * t * t * t) * kRadiansPerDegree;

    const double alpha = raOfDate - zz;
    const double x1 = cosDec * std::cos(alpha), y1 = cosDec * std::sin(alpha), z1 = sinDec;
    const double cT = std::cos(thetaP), sT = std::sin(thetaP);
    const double x2 = cT * x1 + sT * z1;
    const double z2 = -sT * x1 + cT * z1;

    state.rightAscension = toDegrees0To360(std::atan2(y1, x2) - zeta);
    state.declination = std::asin(std::fmax(-1.0, std::fmin(1.0, z2))) * kDegreesPerRadian;
    raDecSplit(state);
}

void raDecSplit(SatelliteState& state) {
    const double hours = state.rightAscension / 15.0;
    state.raHours = static_cast<int32_t>(hours);
    const double raMinutes = (hours - state.raHours) * 60.0;
    state.raMinutes = static_cast<int32_t>(raMinutes);
    state.raSeconds = static_cast<int32_t>(std::lround((raMinutes - state.raMinutes) * 60.0));

    state.decSign = state.declination < 0.0 ? -1 : 1;
    const double degrees = std::fabs(state.declination);
    state.decDegrees = static_cast<int32_t>(degrees);
    const double decMinutes = (degrees - state.decDegrees) * 60.0;
    state.decMinutes = static_cast<int32_t>(decMinutes);
    state.decSeconds = static_cast<int32_t>(std::lround((decMinutes - state.decMinutes) * 60.0));
}

void revolutionNumber(SatelliteState& state, bool firstCall, double julianDate,
                       const ElementSet& elements) {
    if (firstCall) {
        const double a = state.semiMajorAxis;
        const double revsPerDay = a > 0.0 ? std::sqrt(earth::kGM / (a * a * a)) * 13750.98708 : elements.meanMotion;
        double revs = std::trunc((julianDate - elements.epochJulianDate) * revsPerDay);
        if (!(std::fabs(revs) < 1.0e9)) revs = 0.0;  // no date or no orbit: nothing to count
        state.revolution = elements.revAtEpoch + static_cast<int32_t>(revs);
        // Remembering where the satellite is, not the equator, keeps a crossing between
        // the first and the second step from being lost.
        state.previousSubLatitudeRad = state.subLatitudeRad;
        return;
    }
    if (state.subLatitudeRad >= 0.0 && state.previousSubLatitudeRad < 0.0) ++state.revolution;
    state.previousSubLatitudeRad = state.subLatitudeRad;
}

double altitudeKm(const SatelliteState& state) {
    const double* p = state.positionKm;
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    return r - radiusAtLatitude(std::cos(state.subLatitude * kRadiansPerDegree)) / 1000.0;
}

}  // namespace quelvor
