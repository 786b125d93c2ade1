// What a real-time globe or sky run costs per step: the sky's full redraw with the
// largest user star file (1800 stars), and one globe step (projection of the satellite,
// its track segment and the status panel).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/globe_projection.h"
#include "graphics/sky_view.h"
#include "graphics/world_map.h"
#include "orbit/star_file.h"
#include "platform/vector_font.h"

namespace quelvor {
namespace {

TrackingStation huntsville() {
    TrackingStation station;
    station.latitude = 34.7317;
    station.longitudeEast = 273.4033;
    return station;
}

// 1800 stars spread over the whole sky, a third of them bright enough to be discs.
std::vector<UserStar> spreadStars() {
    std::vector<UserStar> stars;
    for (int k = 0; k < 1800; ++k) {
        stars.push_back({static_cast<float>(k * 0.0349), static_cast<float>((k % 170 - 85) * 0.0174),
                         static_cast<float>(k % 6)});
    }
    return stars;
}

void BM_SkyRedrawWith1800UserStars(benchmark::State& state) {
    VectorFont font;
    if (registerVectorFont(QUELVOR_SOURCE_DATA_DIR "/MODERN.FON", font) != VectorFontRead::Read) {
        state.SkipWithError("no MODERN.FON");
        return;
    }
    const TrackingStation station = huntsville();
    const std::vector<UserStar> stars = spreadStars();
    Framebuffer fb = Framebuffer::forMode(false);
    const SkyKeys keys{[] { return 0; }, {}};
    double julianDate = 2459745.5;
    for (auto _ : state) {
        SkyView view(font, VectorFontSize{10, 10});  // a new view draws at once
        const CurrentTime now = currentTimeFromJuldat(julianDate, 0);
        const SkyScene scene{LookDirection::South, true, "ISS (ZARYA)", "Huntsville,AL", &station, &now, stars};
        benchmark::DoNotOptimize(view.draw(fb, scene, 15.0, keys, 180.0, 30.0, 14));
        julianDate += 1.0 / 1440.0;
    }
}
BENCHMARK(BM_SkyRedrawWith1800UserStars)->Unit(benchmark::kMillisecond);

void BM_GlobeStep(benchmark::State& state) {
    const GlobeWindow window = globeWindow(15.5);
    const GlobeProjection surface(window.halfHeight, 34.7317 * 0.0174533, 273.4033 * 0.0174533);
    Framebuffer fb = Framebuffer::forMode(false);
    fb.setWindow(window.left, window.bottom, window.right, window.top);
    MapDisplayState panel;
    PanelData data;
    data.utcTime = " 01:02:03.4";
    data.localTime = " 20:02:03.4";
    double longitude = 250.0, latitude = 0.0;
    bool first = true;
    for (auto _ : state) {
        // One step of a 15.5 revolutions a day orbit: a quarter of a degree of track.
        const GlobeProjection atSatellite = surface.atAltitude(420.0f);
        const auto p = atSatellite.project(static_cast<float>(longitude * 0.0174533), static_cast<float>(latitude * 0.0174533));
        if (p) fb.lineTo(p->x, p->y);
        data.longitude = longitude;
        data.latitude = latitude;
        updateStatusPanel(fb, panel, TimeMode::RealTime, StatusPanelKind::MapAndGlobe, first, data);
        first = false;
        longitude += 0.25;
        latitude = 51.6 * std::sin(longitude * 0.0174533);
    }
}
BENCHMARK(BM_GlobeStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quelvor

BENCHMARK_MAIN();
