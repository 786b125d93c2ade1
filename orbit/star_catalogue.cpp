/*
 * Holds the fixed tables the sky view draws from: 58 navigation stars with right ascension and
 * declination in degrees and visual magnitude, and the Sun, Moon and Mercury to Pluto with their
 * disc sizes. Both are constexpr arrays handed out as fixed-extent spans, so callers view static
 * data that stays valid for the whole run. Names and labels are stored blank-padded, and
 * withoutPadding strips that padding for display.
 */
#include "orbit/star_catalogue.h"

#include <array>

#include "orbit/sun_moon_planets.h"

namespace quelvor {

namespace {

// Polaris comes first, then the rest largely by increasing right ascension in [0, 360) degrees;
// declinations are degrees, north positive. Every name must be padded with blanks to exactly
// kStarNameChars characters, which the static_assert below enforces.
constexpr std::array<NavigationStar, kNavigationStarCount> kNavigationStars = {{
    {"Polaris             ", 37.9529f, 89.2641f, 2.02f},
    {"Alpheratz           ", 2.0969f, 29.0904f, 2.06f},
    {"Ankaa               ", 6.5710f, -42.3061f, 2.39f},
    {"Schedar             ", 10.1269f, 56.5373f, 2.23f},
    {"Diphda/Deneb Kaito  ", 10.8974f, -17.9866f, 2.04f},
    {"Achernar            ", 24.4286f, -57.2367f, 0.46f},
    {"Hamal               ", 31.7934f, 23.4624f, 2.00f},
    {"Acamar              ", 44.5654f, -40.3047f, 2.91f},
    {"Menkar              ", 45.5699f, 4.0897f, 2.53f},
    {"Mirfak              ", 51.0807f, 49.8612f, 1.80f},
    {"Aldebaran           ", 68.9802f, 16.5093f, 0.85f},
    {"Rigel               ", 78.6345f, -8.2017f, 0.12f},
    {"Capella             ", 79.1723f, 45.9980f, 0.08f},
    {"Bellatrix           ", 81.2827f, 6.3496f, 1.64f},
    {"Elnath              ", 81.5730f, 28.6074f, 1.65f},
    {"Alnilam             ", 84.0534f, -1.2019f, 1.70f},
    {"Betelgeuse          ", 88.7930f, 7.4070f, 0.50f},
    {"Canopus             ", 95.9880f, -52.6957f, -0.72f},
    {"Sirius              ", 101.2870f, -16.7161f, -1.46f},
    {"Adhara              ", 104.6564f, -28.9721f, 1.50f},
    {"Procyon             ", 114.8255f, 5.2250f, 0.38f},
    {"Pollux              ", 116.3289f, 28.0262f, 1.14f},
    {"Avior               ", 125.6285f, -59.5096f, 1.86f},
    {"Suhail              ", 136.9991f, -43.4326f, 2.21f},
    {"Miaplacidus         ", 138.2998f, -69.7172f, 1.68f},
    {"Alphard             ", 141.8969f, -8.6587f, 1.98f},
    {"Regulus             ", 152.0930f, 11.9672f, 1.35f},
    {"Dubhe               ", 165.9319f, 61.7509f, 1.79f},
    {"Denebola            ", 177.2649f, 14.5720f, 2.14f},
    {"Gienah              ", 183.9515f, -17.5419f, 2.59f},
    {"ACrux               ", 186.6495f, -63.0990f, 1.58f},
    {"GaCrux              ", 187.7914f, -57.1132f, 1.63f},
    {"Alioth              ", 193.5073f, 55.9599f, 1.77f},
    {"Spica               ", 201.2983f, -11.1613f, 0.97f},
    {"Alkaid              ", 206.8851f, 49.3133f, 1.86f},
    {"Hadar               ", 210.9559f, -60.3730f, 0.61f},
    {"Menkent             ", 211.6706f, -36.3700f, 2.06f},
    {"Arcturus            ", 213.9153f, 19.1824f, -0.04f},
    {"Rigil Kentaurus     ", 219.8995f, -60.8354f, 0.33f},
    {"Zubenelgenubi       ", 222.7196f, -16.0418f, 2.75f},
    {"Kochab              ", 222.6764f, 74.1555f, 2.08f},
    {"Alphecca            ", 233.6720f, 26.7147f, 2.23f},
    {"Antares             ", 247.3518f, -26.4320f, 0.96f},
    {"Atria               ", 252.1661f, -69.0277f, 1.92f},
    {"Sabik               ", 257.5945f, -15.7249f, 2.43f},
    {"Shaula              ", 263.4022f, -37.1038f, 1.63f},
    {"Rasalhague          ", 263.7336f, 12.5600f, 2.08f},
    {"Eltanin             ", 269.1516f, 51.4889f, 2.23f},
    {"Kaus Australis      ", 276.0430f, -34.3847f, 1.85f},
    {"Vega                ", 279.2347f, 38.7837f, 0.03f},
    {"Nunki               ", 283.8163f, -26.2967f, 2.02f},
    {"Altair              ", 297.6959f, 8.8683f, 0.77f},
    {"Peacock             ", 306.4119f, -56.7351f, 1.94f},
    {"Deneb               ", 310.3580f, 45.2804f, 1.25f},
    {"Enif                ", 326.0465f, 9.8750f, 2.39f},
    {"Al Na ir            ", 332.0583f, -46.9610f, 1.74f},
    {"Fomalhaut           ", 344.4127f, -29.6222f, 1.16f},
    {"Markab              ", 346.1902f, 15.2052f, 2.49f},
}};

// Runs at compile time: a name one character short or long fails the static_assert and stops the
// build, since each padded name is drawn with all of its characters.
consteval bool everyNamePadded() {
    for (const NavigationStar& star : kNavigationStars)
        if (star.name.size() != kStarNameChars) return false;
    return true;
}
static_assert(everyNamePadded());

// Pluto has no size of its own in the original drawing; it takes Neptune's.
constexpr std::array<SkyBody, kSkyBodyCount> kSkyBodies = {{
    {kBodyMercury, "Mercury", 0.8, 0.0},
    {kBodyVenus, "Venus  ", 1.0, 0.0},
    {kBodySun, "Sun    ", 2.3, 1.25},
    {kBodyMars, "Mars   ", 0.7, 0.0},
    {kBodyJupiter, "Jupiter", 0.5, 0.0},
    {kBodySaturn, "Saturn ", 0.35, 0.0},
    {kBodyUranus, "Uranus ", 0.2, 0.0},
    {kBodyNeptune, "Neptune", 0.1, 0.0},
    {kBodyPluto, "Pluto  ", 0.1, 0.0},
    {0, "Moon", 1.45, 1.0},
}};

}  // namespace

// A view of the static array, whose fixed extent of 58 gives callers the count at compile time.
std::span<const NavigationStar, kNavigationStarCount> navigationStars() { return kNavigationStars; }

// Strips trailing blanks only, so inner blanks such as those in "Rigil Kentaurus" and "Al Na ir"
// survive, and so would leading ones. "Vega" plus 16 blanks becomes "Vega", and an all-blank name
// becomes empty. The result views the input's characters and lives as long as they do.
std::string_view withoutPadding(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

// Returns the table in drawing order, not by index: Mercury first and the Moon (index 0) last, so
// finding a body by index takes a search.
std::span<const SkyBody, kSkyBodyCount> skyBodies() { return kSkyBodies; }

}  // namespace quelvor
