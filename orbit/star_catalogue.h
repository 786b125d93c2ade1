#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace quelvor {

// The built-in navigation stars. Their places are used as of any date, without
// precession: the sky view is a finder chart, not an almanac.
inline constexpr int kNavigationStarCount = 58;
inline constexpr int kStarNameChars = 20;

struct NavigationStar {
    std::string_view name;    // blank-padded to kStarNameChars, drawn with every character
    float rightAscensionDeg;  // single precision, as the table has always been kept
    float declinationDeg;
    float magnitude;          // visual
};

std::span<const NavigationStar, kNavigationStarCount> navigationStars();

// A name or label of these tables without its trailing blanks.
std::string_view withoutPadding(std::string_view name);

// The Sun, planets and Moon as the sky draws them: discs of a fixed half-size (degrees)
// widened horizontally by extraHalfWidth.
struct SkyBody {
    int32_t bodyIndex;      // index of the planetary theory (1..9), 0 for the Moon
    std::string_view label; // 7 characters; the Moon's is "Moon"
    double halfSize;
    double extraHalfWidth;
};
inline constexpr int kSkyBodyCount = 10;

// In drawing order: bodies 1 to 9 of the planetary theory (Mercury, Venus, Sun, Mars ...
// Pluto), then the Moon.
std::span<const SkyBody, kSkyBodyCount> skyBodies();

}  // namespace quelvor
