/*
 * Draws the fixed background of the globe view through a GlobeProjection: parallels and meridians
 * every 10 degrees, an X at the station, then the coastline points of a WorldMap. Every curve is
 * built point by point, and a hidden point breaks it so that the next visible point is a move
 * rather than a line drawn across the far side. The line style is switched for the graticule and
 * put back afterwards. The coastline loop asks takeKey before each point and stops early with
 * false when it reports a key.
 */
#include "graphics/globe_drawing.h"

#include <array>
#include <numbers>

namespace quelvor {

namespace {

constexpr float kRadiansPerDegreeF = std::numbers::pi_v<float> / 180.0f;
constexpr int kGridColour = 7;
constexpr uint16_t kDashed = 0xF0F0;  // the equator
constexpr uint16_t kDotted = 0x8080;  // other parallels and the meridians
constexpr float kStationMarkHalfSize = 0.5f;

}  // namespace

// A fresh curve starts with previousVisible_ false, so its first visible point is a move; after
// that, lines join only consecutive visible points.
bool GlobeCurve::to(float longitude, float latitude) {
    const auto p = projection_.project(longitude, latitude);
    if (!p) {
        previousVisible_ = false;
        return false;
    }
    if (previousVisible_) {
        screen_.lineTo(p->x, p->y);
    } else {
        screen_.moveTo(p->x, p->y);
    }
    previousVisible_ = true;
    return true;
}

bool drawGlobe(Framebuffer& screen, const GlobeProjection& surface, double stationLatitudeDeg,
               double stationLongitudeDeg, const WorldMap& map, const std::function<bool()>& takeKey) {
    const uint16_t savedStyle = screen.lineStyle();
    screen.setColor(kGridColour);
    for (int latitude = 80; latitude >= -80; latitude -= 10) {
        GlobeCurve parallel(screen, surface);
        // Longitude runs 0 to 360 inclusive, 37 points, so each parallel closes on its starting
        // point.
        for (int longitude = 0; longitude <= 360; longitude += 10) {
            // Only latitude 0 is dashed. The meridians below keep the last style set here, which
            // is dotted because the last parallel drawn is -80.
            screen.setLineStyle(latitude == 0 ? kDashed : kDotted);
            parallel.to(static_cast<float>(longitude) * kRadiansPerDegreeF, static_cast<float>(latitude) * kRadiansPerDegreeF);
        }
    }
    for (int longitude = 0; longitude <= 360; longitude += 10) {
        GlobeCurve meridian(screen, surface);
        for (int latitude = 80; latitude >= -80; latitude -= 10) {
            meridian.to(static_cast<float>(longitude) * kRadiansPerDegreeF, static_cast<float>(latitude) * kRadiansPerDegreeF);
        }
    }
    screen.setLineStyle(savedStyle);

    // The station's X: an end that is hidden is left out.
    const auto lon = static_cast<float>(stationLongitudeDeg);
    const auto lat = static_cast<float>(stationLatitudeDeg);
    const float h = kStationMarkHalfSize;
    // Two strokes, (-h,-h) to (h,h) and (-h,h) to (h,-h) in degrees from the station: the
    // diagonals of a one-degree square.
    for (const auto& [from, to] : {std::array{std::array{-h, -h}, std::array{h, h}},
                                   std::array{std::array{-h, h}, std::array{h, -h}}}) {
        if (const auto p = surface.project((lon + from[0]) * kRadiansPerDegreeF, (lat + from[1]) * kRadiansPerDegreeF)) {
            screen.moveTo(p->x, p->y);
        }
        if (const auto p = surface.project((lon + to[0]) * kRadiansPerDegreeF, (lat + to[1]) * kRadiansPerDegreeF)) {
            screen.lineTo(p->x, p->y);
        }
    }

    // Coastlines: the file's pen codes where both ends are in view.
    bool previousVisible = true;
    for (int32_t i = 0; i < map.mapPointCount; ++i) {
        if (takeKey && takeKey()) return false;
        const auto k = static_cast<size_t>(i);
        float longitude = map.mapLongitude[k];
        // West longitudes are folded to east, e.g. -86.6 becomes 273.4, the same 0..360 range as
        // the graticule.
        if (longitude < 0.0f) longitude += 360.0f;
        const auto p = surface.project(longitude * kRadiansPerDegreeF, map.mapLatitude[k] * kRadiansPerDegreeF);
        if (!p) {
            previousVisible = false;
            continue;
        }
        // Pen code 2 continues from the previous point; any other code, or a previous point that
        // was hidden, starts a new stroke. previousVisible starts true, so the first point's own
        // pen code decides.
        if (!previousVisible || map.mapPen[k] != 2) {
            screen.moveTo(p->x, p->y);
        } else {
            screen.lineTo(p->x, p->y);
        }
        previousVisible = true;
    }
    return true;
}

}  // namespace quelvor
