#pragma once
// The program's physical and model constants in one place: the Earth model that the
// propagators and the observer geometry share (the WGS-72 values of the 1980 models), and
// the unit conversions. Model code keeps its published symbols as names for these.
#include <numbers>

namespace quelvor {

namespace earth {
inline constexpr double kEquatorialRadiusM = 6378135.0;
inline constexpr double kEquatorialRadiusKm = 6378.135;
inline constexpr double kPolarRadiusM = 6356775.0;  // b of the radius series
inline constexpr double kFlattening = 0.003352813178;
inline constexpr double kLatitudeFactor = 0.993305615;  // (1 - f)^2: tan(geocentric) / tan(geodetic)
inline constexpr double kGM = 398601.2e9;               // m^3/s^2
inline constexpr double kGMKm = 398601.2;               // km^3/s^2
inline constexpr double kJ2 = 1.082616e-3;
// The globe view's Earth, held as a 32-bit float (6378.134765625) as its drawing uses it.
inline constexpr float kGlobeRadiusKm = 6378.1348f;
}  // namespace earth

inline constexpr double kMinutesPerDay = 1440.0;
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

}  // namespace quelvor
