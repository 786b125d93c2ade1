#include "graphics/ground_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/present_png.h"

namespace quelvor {
namespace {

// A circular orbit's sub-satellite point, enough to drive the display like a run does.
struct SyntheticOrbit {
    double inclination = 51.6;   // degrees
    double meanMotion = 15.5;    // revolutions per day
    double radiusKm = 6778.0;
    double startJulianDate = 2459736.0;  // 2022-06-05 12:00 UTC

    void at(int minute, SatelliteState& s, CurrentTime& now) const {
        const double t = minute / 1440.0;
        const double u = 2.0 * M_PI * meanMotion * t;
        const double i = inclination * M_PI / 180.0;
        const double lat = std::asin(std::sin(i) * std::sin(u));
        double lon = std::atan2(std::cos(i) * std::sin(u), std::cos(u)) - 2.0 * M_PI * 1.0027379 * t + 1.0;
        lon = std::fmod(lon * 180.0 / M_PI + 720.0, 360.0);
        s = SatelliteState{};
        s.subLatitude = lat * 180.0 / M_PI;
        s.subLongitudeEast = lon;
        s.positionKm[0] = radiusKm;
        s.altitudeKm = radiusKm - 6378.135;
        s.revolution = 1000 + static_cast<int32_t>(meanMotion * t);
        s.azimuth = 100.0;
        s.elevation = -10.0;
        s.range = 5.0e6;
        now = currentTimeFromJuldat(startJulianDate + t, -5);
    }
};

ElementSet issElements() {
    ElementSet e;
    std::strcpy(e.name, "ISS (ZARYA)");
    std::strcpy(e.reportName, "ISS (ZARYA)      ");
    e.meanMotion = 15.5;
    e.inclination = 51.6;
    return e;
}

// The run draws the program's map, loaded once as at start-up, on a VGA screen for the
// synthetic space station.
class GroundTrackTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadWorldMap(QUELVOR_SOURCE_DATA_DIR "/EARTH.DAT", {}, *coastlines));
    }
    void start(const Settings& settings) { groundTrackStart(fb, run, settings, e.reportName, *coastlines); }

    std::unique_ptr<WorldMap> coastlines = std::make_unique<WorldMap>();

    Framebuffer fb = Framebuffer::forMode(false);
    GroundTrackRun run;
    const ElementSet e = issElements();
    const SyntheticOrbit orbit;
    SatelliteState s;
    CurrentTime now;
};

int countColour(const Framebuffer& fb, int colour) {
    int n = 0;
    for (uint8_t p : fb.pixels()) n += p == colour;
    return n;
}

// A sub-satellite point as the map plots it: longitude in (-180, 180], latitude.
struct MapPoint {
    double longitude, latitude;
};

MapPoint mapPoint(const SatelliteState& s) {
    return {s.subLongitudeEast > 180.0 ? s.subLongitudeEast - 360.0 : s.subLongitudeEast, s.subLatitude};
}

// Distance in map degrees from p to the segment a-b.
double distanceToSegment(WindowPoint p, MapPoint a, MapPoint b) {
    const double dx = b.longitude - a.longitude, dy = b.latitude - a.latitude;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.longitude) * dx + (p.y - a.latitude) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.longitude + t * dx), p.y - (a.latitude + t * dy));
}

// Distance from the track, the segments between the points of consecutive steps; a step
// that crosses the date line is a jump, not a line across the map.
double distanceToTrack(WindowPoint p, const std::vector<MapPoint>& track) {
    double best = 1e9;
    for (size_t i = 1; i < track.size(); ++i) {
        if (std::fabs(track[i].longitude - track[i - 1].longitude) > 180.0) continue;
        best = std::min(best, distanceToSegment(p, track[i - 1], track[i]));
    }
    return best;
}

// The sensor ring's own measure around its centre: latitude offset and longitude offset
// shrunk by the cosine of the latitude, as the ring's points are laid out.
double ringDistance(WindowPoint p, MapPoint centre) {
    const double dLon = std::remainder(p.x - centre.longitude, 360.0) * std::cos(p.y * M_PI / 180.0);
    return std::hypot(p.y - centre.latitude, dLon);
}

// True when a pixel of `colour` lies within `reach` pixels of the window point.
bool colourNear(const Framebuffer& fb, MapPoint point, int colour, int reach) {
    const std::optional<PixelPoint> pixel = fb.windowToPixel(point.longitude, point.latitude);
    if (!pixel) return false;
    const int px = pixel->x, py = pixel->y;
    for (int y = py - reach; y <= py + reach; ++y)
        for (int x = px - reach; x <= px + reach; ++x)
            if (fb.pixelAt(x, y) == colour) return true;
    return false;
}

TEST_F(GroundTrackTest, ThreeHourRunDrawsTrackCircleTerminatorAndPanel) {
    Settings settings;
    settings.run.timeMode = TimeMode::DeltaTime;
    settings.run.map.refreshRevolutions = 0;
    start(settings);
    std::vector<MapPoint> track;
    for (int minute = 1; minute <= 180; ++minute) {
        orbit.at(minute, s, now);
        EXPECT_FALSE(groundTrackStep(fb, run, s, now, e, settings, minute, false, 0.0, [] { return 0; }));
        track.push_back(mapPoint(s));
    }
    writePngFile(fb, testing::TempDir() + "quelvor_ground_track.png");

    // The satellite colour marks the sub-satellite point of every half hour...
    for (size_t minute = 30; minute <= 180; minute += 30)
        EXPECT_TRUE(colourNear(fb, track[minute - 1], settings.satelliteColor, 1))
            << "no track at minute " << minute << " (" << track[minute - 1].longitude << ", "
            << track[minute - 1].latitude << ")";
    // ...and lies nowhere but on the track and on the sensor ring around the last point. Where
    // the terminator was drawn over a ring, taking the terminator away later puts back that
    // ring's dot: such dots lie on the ring of an earlier step.
    const double ring = coverageRadius(settings.run.map.minSensorElevationDeg, orbit.radiusKm * 1000.0);
    ASSERT_GT(ring, 15.0);
    auto onEarlierRing = [&](WindowPoint p) {
        for (size_t i = 0; i + 1 < track.size(); ++i)
            if (std::fabs(ringDistance(p, track[i]) - ring) <= 1.0) return true;
        return false;
    };
    int onTrack = 0, onRing = 0, earlierRings = 0, elsewhere = 0;
    for (int y = 0; y < fb.height(); ++y) {
        for (int x = 0; x < fb.width(); ++x) {
            if (fb.pixelAt(x, y) != settings.satelliteColor) continue;
            const WindowPoint p = fb.pixelToWindow(x, y);
            if (distanceToTrack(p, track) <= 1.0) {
                ++onTrack;
            } else if (std::fabs(ringDistance(p, track.back()) - ring) <= 1.0) {
                ++onRing;
            } else if (onEarlierRing(p)) {
                ++earlierRings;
            } else {
                ADD_FAILURE_AT(__FILE__, __LINE__) << "satellite colour at pixel (" << x << ", " << y << ") = ("
                                                   << p.x << ", " << p.y << ")";
                if (++elsewhere > 5) break;
            }
        }
        if (elsewhere > 5) break;
    }
    // Three hours at 15.5 revolutions a day cross about 650 degrees of longitude, a pixel
    // column for every 0.56 degree; the ring is drawn whole.
    EXPECT_GT(onTrack, 1100);
    EXPECT_GT(onRing, 100);
    EXPECT_LT(earlierRings, onRing);  // stray dots, not whole rings left behind
    EXPECT_GT(countColour(fb, 12), 300);  // terminator and sub-solar cross
    EXPECT_GT(countColour(fb, 11), 5);    // station
    // The panel's data rows hold text; the row below them is empty.
    int panel = 0, below = 0;
    for (int y = 27 * 16; y < 29 * 16; ++y) for (int x = 0; x < 640; ++x) panel += fb.pixelAt(x, y) == 15;
    for (int y = 29 * 16; y < 30 * 16 - 1; ++y) for (int x = 8; x < 632; ++x) below += fb.pixelAt(x, y) != 0;
    EXPECT_GT(panel, 500);
    EXPECT_EQ(below, 0);
}

TEST_F(GroundTrackTest, TerminatorEveryFourMinutesAndRetriedAfterAKey) {
    Settings settings;
    settings.run.timeMode = TimeMode::DeltaTime;
    start(settings);
    std::vector<int> drawnAt;
    for (int minute = 1; minute <= 10; ++minute) {
        orbit.at(minute, s, now);
        const double before = run.lastTerminatorJulianDate;
        groundTrackStep(fb, run, s, now, e, settings, minute, false, 0.0, {});
        if (run.lastTerminatorJulianDate != before) drawnAt.push_back(minute);
    }
    EXPECT_EQ(drawnAt, (std::vector<int>{1, 5, 9}));

    // A key during the drawing: reported, and tried again at the next step.
    const double last = run.lastTerminatorJulianDate;
    orbit.at(13, s, now);
    EXPECT_TRUE(groundTrackStep(fb, run, s, now, e, settings, 13, false, 0.0, [] { return 'x'; }));
    EXPECT_EQ(run.lastTerminatorJulianDate, last);
    orbit.at(14, s, now);
    EXPECT_FALSE(groundTrackStep(fb, run, s, now, e, settings, 14, false, 0.0, [] { return 0; }));
    EXPECT_DOUBLE_EQ(run.lastTerminatorJulianDate, now.julianDate);
    // The pen waits at the satellite for the next line.
    EXPECT_NEAR(fb.currentPosition().y, s.subLatitude, 1e-9);
}

TEST_F(GroundTrackTest, MapRefreshAfterTheChosenRevolutions) {
    Settings settings;
    settings.run.timeMode = TimeMode::DeltaTime;
    settings.run.map.refreshRevolutions = 1;  // every revolution
    settings.run.map.showSensor = false;
    settings.run.map.showSunTerminator = false;
    start(settings);
    int refreshes = 0;
    for (int minute = 1; minute <= 200; ++minute) {
        orbit.at(minute, s, now);
        groundTrackStep(fb, run, s, now, e, settings, minute, false, 0.0, {});
        if (minute > 1 && run.firstPoint) {
            ++refreshes;
            EXPECT_EQ(countColour(fb, 14), 0) << minute;  // the track starts again
        }
    }
    EXPECT_EQ(refreshes, 2);  // 200 minutes at 15.5 rev/day cross two revolution counts
}

TEST_F(GroundTrackTest, RealTimeSensorMovesAtMostEveryTenthMinute) {
    Settings settings;
    settings.run.timeMode = TimeMode::RealTime;
    settings.run.map.showSunTerminator = false;
    start(settings);
    orbit.at(1, s, now);
    groundTrackStep(fb, run, s, now, e, settings, 100.0, false, 0.0, {});
    EXPECT_DOUBLE_EQ(run.lastSensorMinutes, 100.0);
    groundTrackStep(fb, run, s, now, e, settings, 100.05, false, 0.0, {});
    EXPECT_DOUBLE_EQ(run.lastSensorMinutes, 100.0);
    groundTrackStep(fb, run, s, now, e, settings, 100.15, false, 0.0, {});
    EXPECT_DOUBLE_EQ(run.lastSensorMinutes, 100.15);
}

}  // namespace
}  // namespace quelvor
