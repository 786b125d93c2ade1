#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace quelvor {

// Low-precision places of the Sun, the Moon and the planets: geocentric right ascension
// and declination of the mean equinox of date, without aberration, nutation or light
// time, from a UTC Julian date.

// Compact solar theory; right ascension in [0, 360), declination, degrees.
void sunPosition(double julianDate, double& rightAscensionDeg, double& declinationDeg);

// Unit vector towards the place sunPosition gives, in the equatorial frame of date,
// without its round trip through angles: the per-step sunlight test uses it.
void sunDirection(double julianDate, double direction[3]);

// True anomaly (radians) from the eccentric anomaly. An eccentricity below 0 or at or
// above 1 is reported through the anomaly error hook and gives 0.
double eccToTrueAnomaly(double eccentricAnomaly, double eccentricity);

// The hook receives the one-line report; the default writes it to standard error. The
// text interface installs its own; an empty hook restores the default.
using AnomalyErrorHook = std::function<void(std::string_view line)>;
void setAnomalyErrorHook(AnomalyErrorHook hook);

// Truncated lunar series; right ascension in [0, 2pi), declination, radians.
void moonPosition(double julianDate, double& rightAscension, double& declination);

// Bodies of the planetary theory, by index.
inline constexpr int32_t kBodyMercury = 1, kBodyVenus = 2, kBodySun = 3, kBodyMars = 4,
                         kBodyJupiter = 5, kBodySaturn = 6, kBodyUranus = 7, kBodyNeptune = 8,
                         kBodyPluto = 9, kBodyNone = 10;

// Mean-element orbits; right ascension in (-180, 180], declination, degrees. Index 10, or
// any index outside 1..9, returns without touching the outputs.
void planetPosition(double julianDate, int32_t bodyIndex, double& rightAscensionDeg,
                     double& declinationDeg);

// The seven-character sky label of a body ("Mercury", "Sun    ", ...); index 0 is the
// Moon ("Moon   "); an empty text outside 0..9.
std::string_view bodyLabel(int32_t bodyIndex);

// Right ascension, declination, local sidereal time and latitude to azimuth (from north
// through east, in (-pi, pi]) and elevation; radians throughout.
void equatorialToHorizontal(double rightAscension, double declination, double localSiderealTime,
                              double latitude, double& azimuth, double& elevation);

// Size of a star symbol by magnitude: 1.0 for -4 and brighter down to 0.125 for 3, else 0.
double starScale(float magnitude);

}  // namespace quelvor
