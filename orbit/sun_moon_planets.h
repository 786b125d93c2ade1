#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quelvor {

// Low-precision places of the Sun, the Moon and the planets: geocentric right ascension
// and declination of the mean equinox of date, without aberration, nutation or light
// time, from a UTC Julian date.

// A place on the sky of date; each function says its units.
struct EquatorialPlace {
    double rightAscension = 0.0;
    double declination = 0.0;
};
// Azimuth (from north through east) and elevation, radians.
struct HorizontalPlace {
    double azimuth = 0.0;
    double elevation = 0.0;
};

// Compact solar theory; right ascension in [0, 360), declination, degrees.
EquatorialPlace sunPosition(double julianDate);

// Unit vector towards the place sunPosition gives, in the equatorial frame of date,
// without its round trip through angles: the per-step sunlight test uses it.
std::array<double, 3> sunDirection(double julianDate);

// True anomaly (radians) from the eccentric anomaly; nothing for an eccentricity below 0
// or at or above 1 (no ellipse).
std::optional<double> eccToTrueAnomaly(double eccentricAnomaly, double eccentricity);

// Truncated lunar series; right ascension in [0, 2pi), declination, radians.
EquatorialPlace moonPosition(double julianDate);

// Bodies of the planetary theory, by index.
inline constexpr int32_t kBodyMercury = 1, kBodyVenus = 2, kBodySun = 3, kBodyMars = 4,
                         kBodyJupiter = 5, kBodySaturn = 6, kBodyUranus = 7, kBodyNeptune = 8,
                         kBodyPluto = 9, kBodyNone = 10;

// Mean-element orbits; right ascension in (-180, 180], declination, degrees. Index 10, or
// any index outside 1..9, gives nothing.
std::optional<EquatorialPlace> planetPosition(double julianDate, int32_t bodyIndex);

// The seven-character sky label of a body ("Mercury", "Sun    ", ...); index 0 is the
// Moon ("Moon   "); an empty text outside 0..9.
std::string_view bodyLabel(int32_t bodyIndex);

// Right ascension, declination, local sidereal time and latitude to azimuth (from north
// through east, in (-pi, pi]) and elevation; radians throughout.
HorizontalPlace equatorialToHorizontal(double rightAscension, double declination, double localSiderealTime,
                                       double latitude);

// Size of a star symbol by magnitude: 1.0 for -4 and brighter down to 0.125 for 3, else 0.
double starScale(float magnitude);

}  // namespace quelvor
