/*
 * Places the Sun, Moon, planets and built-in navigation stars in a tracking station's sky.
 * skyObjects finds the station's local sidereal time and latitude once. For each body it takes the
 * right ascension and declination of date from bodyPlace and the disc sizes from skyBody. For each
 * star it converts the table's degrees to radians. skyPlace then turns every place into azimuth
 * and elevation in degrees, bodies first in kListedBodies order, then stars in table order.
 */
#include "orbit/sky_positions.h"

#include <array>
#include <cstdint>

#include "orbit/constants.h"
#include "orbit/star_catalogue.h"
#include "orbit/sun_moon_planets.h"

namespace quelvor {

namespace {

// Right ascension and declination of date, radians, of a body of the sky table.
struct BodyPlace {
    double rightAscension = 0.0, declination = 0.0;
};

// The Moon's theory gives radians as they are, while the planets' theory gives degrees; right
// ascension is wrapped before conversion. A planet whose place the theory cannot give still
// appears, at a default-constructed EquatorialPlace.
BodyPlace bodyPlace(int32_t bodyIndex, double julianDate) {
    if (bodyIndex == 0) {
        const EquatorialPlace moon = moonPosition(julianDate);
        return {moon.rightAscension, moon.declination};
    }
    const EquatorialPlace planet = planetPosition(julianDate, bodyIndex).value_or(EquatorialPlace{});
    return {angleMod(planet.rightAscension, 0) * kRadiansPerDegree, planet.declination * kRadiansPerDegree};
}

// The listing's order: the Sun, the Moon, then the planets outward.
constexpr std::array<int32_t, kSkyBodyCount> kListedBodies = {kBodySun,     0,           kBodyMercury,
                                                              kBodyVenus,   kBodyMars,   kBodyJupiter,
                                                              kBodySaturn,  kBodyUranus, kBodyNeptune,
                                                              kBodyPluto};

// A linear search of the ten-entry table. An index it lacks falls back to the table's first entry,
// but every index in kListedBodies is present.
const SkyBody& skyBody(int32_t bodyIndex) {
    for (const SkyBody& body : skyBodies())
        if (body.bodyIndex == bodyIndex) return body;
    return skyBodies()[0];
}

}  // namespace

double localSiderealTime(const TrackingStation& station, const CurrentTime& now) {
    double longitude = station.longitudeEast;
    // Example: 30 degrees east becomes -330, and after the wrap into [0, 2pi) that is the same
    // angle as +30.
    if (longitude > 0.0) longitude -= 360.0;  // east-positive in -360..0
    return angleMod(now.gmst + longitude * kRadiansPerDegree, 1);
}

SkyPlace skyPlace(double rightAscension, double declination, double localSidereal, double latitude) {
    const HorizontalPlace place = equatorialToHorizontal(rightAscension, declination, localSidereal, latitude);
    return {angleMod(place.azimuth * kDegreesPerRadian, 0), place.elevation * kDegreesPerRadian};
}

std::vector<SkyObject> skyObjects(const TrackingStation& station, const CurrentTime& now) {
    const double localSidereal = localSiderealTime(station, now);
    const double latitude = station.latitude * kRadiansPerDegree;
    std::vector<SkyObject> objects;
    objects.reserve(kSkyBodyCount + kNavigationStarCount);
    for (const int32_t index : kListedBodies) {
        const SkyBody& body = skyBody(index);
        const BodyPlace place = bodyPlace(index, now.julianDate);
        objects.push_back({withoutPadding(body.label),
                           skyPlace(place.rightAscension, place.declination, localSidereal, latitude),
                           body.halfSize, body.extraHalfWidth});
    }
    for (const NavigationStar& star : navigationStars()) {
        // The table's places are held in single precision, in radians as in degrees.
        const float rightAscension = static_cast<float>(star.rightAscensionDeg * kRadiansPerDegree);
        const float declination = static_cast<float>(star.declinationDeg * kRadiansPerDegree);
        // Stars take a disc size from their magnitude through starScale and get no horizontal
        // widening.
        objects.push_back({withoutPadding(star.name), skyPlace(rightAscension, declination, localSidereal, latitude),
                           starScale(star.magnitude), 0.0});
    }
    return objects;
}

}  // namespace quelvor
