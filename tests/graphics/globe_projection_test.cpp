#include "graphics/globe_drawing.h"
#include "graphics/globe_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <numbers>

namespace quelvor {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr float kDegF = static_cast<float>(kDeg);

TEST(GlobeWindow, TheWindowLeavesRoomForTheOrbit) {
    struct Case {
        const char* orbit;
        double meanMotion;
        double halfHeight;  // km, as the view's set-up gives them
        double viewpoint;
    };
    for (const Case& c : {Case{"low (a about 6800 km)", 15.48, 9300.0, 15678.0},
                          Case{"geostationary", 1.0027, 60164.0, 84542.0}}) {
        SCOPED_TRACE(c.orbit);
        const GlobeWindow w = globeWindow(c.meanMotion);
        EXPECT_NEAR(w.halfHeight, c.halfHeight, 10.0);
        EXPECT_DOUBLE_EQ(w.right, 1.25 * w.halfHeight);
        EXPECT_DOUBLE_EQ(w.left, -w.right);
        EXPECT_DOUBLE_EQ(w.bottom, -w.halfHeight);
        EXPECT_NEAR(GlobeProjection(w.halfHeight, 0.7, 0.2).viewpointDistance(), c.viewpoint, 10.0);
    }
    const GlobeWindow none = globeWindow(0.0);
    EXPECT_EQ(none.left, -23000.0);
    EXPECT_EQ(none.right, 23000.0);
    EXPECT_EQ(none.bottom, -20000.0);
    EXPECT_EQ(none.top, 20000.0);
}

// A view over a station at 40 N 10 E with room for a low orbit.
GlobeProjection lowOrbitView() { return GlobeProjection(9300.0, 40.0 * kDeg, 10.0 * kDeg); }

TEST(GlobeProjection, PointsOnTheCentreAndOppositeMeridiansTakeTheirOwnBranch) {
    const GlobeProjection view = lowOrbitView();
    struct Case {
        const char* where;
        float longitude, latitude;  // degrees
        bool visible;
        int xSign, ySign;  // expected signs (0: on the axis)
    };
    for (const Case& c : {Case{"centre meridian, north of the station", 10.0f, 50.0f, true, 0, 1},
                          Case{"centre meridian, south of the station", 10.0f, 30.0f, true, 0, -1},
                          Case{"the station itself", 10.0f, 40.0f, true, 0, 0},
                          Case{"opposite meridian, over the pole", 190.0f, 80.0f, true, 0, 1},
                          Case{"opposite meridian, far side", 190.0f, -10.0f, false, 0, 0},
                          Case{"east of the station", 30.0f, 40.0f, true, 1, 1},
                          Case{"west of the station", -10.0f, 40.0f, true, -1, 1},
                          Case{"beyond the limb", 110.0f, 0.0f, false, 0, 0}}) {
        SCOPED_TRACE(c.where);
        const auto p = view.project(c.longitude * kDegF, c.latitude * kDegF);
        ASSERT_EQ(p.has_value(), c.visible);
        if (!p) continue;
        ASSERT_TRUE(std::isfinite(p->x) && std::isfinite(p->y));
        auto sign = [](double v) { return std::fabs(v) < 1.0 ? 0 : (v > 0 ? 1 : -1); };
        EXPECT_EQ(sign(p->x), c.xSign) << p->x;
        EXPECT_EQ(sign(p->y), c.ySign) << p->y;
    }
}

TEST(GlobeProjection, TheSurfaceLimbHasTheEarthsRadius) {
    const GlobeProjection view = lowOrbitView();
    // Walk north along the centre meridian to the last visible point: it lies on the limb.
    float lastVisibleRho = 0.0f;
    for (float lat = 40.0f; lat < 180.0f; lat += 0.01f) {
        const auto p = view.project(10.0f * kDegF, lat * kDegF);
        if (!p) break;
        lastVisibleRho = static_cast<float>(std::hypot(p->x, p->y));
    }
    EXPECT_NEAR(lastVisibleRho, 6378.1348f, 5.0f);
}

TEST(GlobeProjection, ASatelliteAbove8000KmIsNeverHiddenByTheLimb) {
    const GlobeProjection surface(60164.0, 40.0 * kDeg, 10.0 * kDeg);
    for (float altitude : {8000.0f, 13999.0f, 14000.0f, 35786.0f}) {
        SCOPED_TRACE(altitude);
        const GlobeProjection high = surface.atAltitude(altitude);
        EXPECT_GE(high.visibilityLimit(), std::numbers::pi_v<float>);
        // Straight behind the Earth: shown, on the far side of the centre.
        const auto behind = high.project(190.0f * kDegF, -40.0f * kDegF);
        ASSERT_TRUE(behind.has_value());
    }
    // A low satellite behind the Earth is hidden.
    EXPECT_FALSE(lowOrbitView().atAltitude(400.0f).project(190.0f * kDegF, -40.0f * kDegF).has_value());
    EXPECT_TRUE(lowOrbitView().atAltitude(400.0f).project(10.0f * kDegF, 40.0f * kDegF).has_value());
}

TEST(GlobeProjection, DegenerateViewsAreTiltedOrLimitedNotBroken) {
    // A station on the equator is viewed from 0.1 rad north: the station point sits below the centre.
    const GlobeProjection equator(9300.0, 0.0, 0.0);
    const auto station = equator.project(0.0f, 0.0f);
    ASSERT_TRUE(station.has_value());
    EXPECT_LT(station->y, -100.0);
    // A viewpoint at the surface: the limb ratio is limited, every figure finite.
    const GlobeProjection close(0.0, 89.9 * kDeg, 350.0 * kDeg);
    const auto p = close.project(-10.0f * kDegF, 89.0f * kDegF);
    ASSERT_TRUE(p.has_value());
    EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y));
    EXPECT_LT(std::acos(0.99f) - close.visibilityLimit(), 1e-6f);
}

}  // namespace
}  // namespace quelvor

namespace quelvor {
namespace {

// A screen with the globe view's window for a low orbit over 40 N 10 E.
struct GlobeScreen {
    Framebuffer screen = Framebuffer::forMode(false);
    GlobeProjection view = GlobeProjection(9300.0, 40.0 * kDeg, 10.0 * kDeg);
    GlobeScreen() {
        const GlobeWindow w = globeWindow(15.48);
        screen.setWindow(w.left, w.bottom, w.right, w.top);
    }
    int colourAt(float longitudeDeg, float latitudeDeg) const {
        const auto p = view.project(longitudeDeg * kDegF, latitudeDeg * kDegF);
        if (!p) return -2;
        return screen.getPixel(p->x, p->y);
    }
    // The pixel halfway between the projections of two points.
    int colourBetween(float lon1, float lat1, float lon2, float lat2) const {
        const auto a = view.project(lon1 * kDegF, lat1 * kDegF);
        const auto b = view.project(lon2 * kDegF, lat2 * kDegF);
        return screen.getPixel((a->x + b->x) / 2.0, (a->y + b->y) / 2.0);
    }
    // Dashed and dotted lines leave gaps: any grey within a few pixels of the point.
    bool greyNear(float longitudeDeg, float latitudeDeg) const {
        const auto p = view.project(longitudeDeg * kDegF, latitudeDeg * kDegF);
        const std::optional<PixelPoint> pixel = p ? screen.windowToPixel(p->x, p->y) : std::nullopt;
        if (!pixel) return false;
        const int px = pixel->x, py = pixel->y;
        for (int dy = -8; dy <= 8; ++dy) {
            for (int dx = -8; dx <= 8; ++dx) {
                if (screen.pixelAt(px + dx, py + dy) == 7) return true;
            }
        }
        return false;
    }
};

// Two coastline pieces: one across the station's meridian in view, one on the far side.
WorldMap twoCoasts() {
    WorldMap map;
    const std::array<std::array<float, 3>, 4> points = {{{3, 0.0f, 45.0f}, {2, 20.0f, 45.0f}, {3, -170.0f, -40.0f}, {2, -150.0f, -40.0f}}};
    for (const auto& [pen, lon, lat] : points) {
        const auto k = static_cast<size_t>(map.mapPointCount++);
        map.mapPen[k] = static_cast<uint8_t>(pen);
        map.mapLongitude[k] = lon;
        map.mapLatitude[k] = lat;
    }
    return map;
}

TEST(GlobeDrawing, GraticuleStationAndCoastsInViewAreDrawnInGrey) {
    GlobeScreen g;
    const WorldMap map = twoCoasts();
    EXPECT_TRUE(drawGlobe(g.screen, g.view, 40.0, 10.0, map, [] { return false; }));
    EXPECT_EQ(g.colourAt(10.0f, 40.0f), 7);  // the middle of the station's X
    EXPECT_EQ(g.colourBetween(0.0f, 45.0f, 20.0f, 45.0f), 7);  // on the coast from 0 E to 20 E
    EXPECT_TRUE(g.greyNear(10.0f, 0.0f));    // the graticule where the equator crosses the station meridian
    EXPECT_FALSE(g.greyNear(15.0f, 35.0f));  // between grid lines
    EXPECT_EQ(g.colourAt(-160.0f, -40.0f), -2);  // the far coast is hidden, not drawn
}

TEST(GlobeDrawing, AKeyStopsTheCoastlines) {
    GlobeScreen g;
    const WorldMap map = twoCoasts();
    int asked = 0;
    EXPECT_FALSE(drawGlobe(g.screen, g.view, 40.0, 10.0, map, [&] { return ++asked == 2; }));
    EXPECT_EQ(asked, 2);
    // The first coast point was reached, the line to the second was not.
    EXPECT_NE(g.colourBetween(0.0f, 45.0f, 20.0f, 45.0f), 7);
    EXPECT_EQ(g.colourAt(10.0f, 40.0f), 7);
}

}  // namespace
}  // namespace quelvor
