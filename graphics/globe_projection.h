#pragma once
#include <optional>

#include "platform/framebuffer.h"

namespace quelvor {

// The globe view's window: x from -1.25 h to 1.25 h, y from -h to h, in km, where h
// (the half height) leaves room for the whole orbit around the globe.
struct GlobeWindow {
    double halfHeight = 0.0;
    double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
};

// From the satellite's mean motion in revolutions a day; 0 (no orbit) gives the fixed
// 46000 x 40000 km window.
GlobeWindow globeWindow(double meanMotionRevPerDay);

// A vertical perspective view of the Earth from above the station, its surface limb
// scaled to the Earth's radius in window units. Points on the far side of the limb are
// hidden. Made for the surface, then for each satellite altitude from the surface view
// (which lends it the surface limb angle).
class GlobeProjection {
public:
    // stationLatitude in radians; stationLongitudeEast in radians, 0..2pi or -pi..pi.
    GlobeProjection(double halfHeight, double stationLatitude, double stationLongitudeEast);

    // The same view for points altitudeKm above the surface.
    GlobeProjection atAltitude(float altitudeKm) const;

    // Window coordinates of the point (radians), or nothing when it is hidden.
    std::optional<WindowPoint> project(float longitude, float latitude) const;

    // The angle from the view centre beyond which every point is hidden.
    float visibilityLimit() const { return cMax_; }
    float viewpointDistance() const { return d_; }

private:
    GlobeProjection() = default;
    void setScale(float limbAngle);

    float r_ = 0.0f;       // radius of the projected points, km
    float d_ = 0.0f;       // viewpoint distance from the Earth's centre, km
    float phi0_ = 0.0f, lambda0_ = 0.0f;
    float sinPhi0_ = 0.0f, cosPhi0_ = 0.0f;
    float c0_ = 0.0f;      // the surface limb angle
    float cMax_ = 0.0f;
    float k1_ = 0.0f, k3_ = 0.0f;
};

}  // namespace quelvor
