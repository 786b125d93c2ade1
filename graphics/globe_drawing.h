#pragma once
#include <functional>

#include "graphics/globe_projection.h"
#include "graphics/world_map.h"
#include "platform/framebuffer.h"

namespace quelvor {

// Draws a sequence of projected points as one curve: a hidden point breaks it, the
// first visible point after a break is a move.
class GlobeCurve {
public:
    GlobeCurve(Framebuffer& screen, const GlobeProjection& projection) : screen_(screen), projection_(projection) {}
    // longitude and latitude in radians. Returns whether the point was visible.
    bool to(float longitude, float latitude);

private:
    Framebuffer& screen_;
    const GlobeProjection& projection_;
    bool previousVisible_ = false;
};

// The 10-degree graticule, the station's X and the coastlines, in light grey, on the
// screen whose window the globe view has set. takeKey is asked before each coastline
// point: true (a key was waiting and has been taken) ends the coastlines there.
// Returns false when a key cut the coastlines short.
bool drawGlobe(Framebuffer& screen, const GlobeProjection& surface, double stationLatitudeDeg,
               double stationLongitudeDeg, const WorldMap& map, const std::function<bool()>& takeKey);

}  // namespace quelvor
