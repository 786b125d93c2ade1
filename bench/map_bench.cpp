// The map's cost per run step (panel, track step, sensor circle), of the terminator and of
// a whole map drawing with its fills. A real-time run needs well under 100 ms per step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "graphics/ground_track.h"
#include "graphics/world_map.h"
#include "orbit/sun_terminator.h"
#include "platform/present_png.h"
#include "platform/present_terminal.h"
#include "platform/present_text_blocks.h"

namespace quelvor {
namespace {

const WorldMap& earth() {
    static const WorldMap map = [] {
        WorldMap m;
        loadWorldMap(QUELVOR_SOURCE_DATA_DIR "/EARTH.DAT", {}, m);
        return m;
    }();
    return map;
}

void BM_DrawWorldMapWithFill(benchmark::State& state) {
    Framebuffer fb = Framebuffer::forMode(false);
    Settings settings;
    for (auto _ : state) {
        drawWorldMap(fb, settings, "ISS (ZARYA)", earth());
        benchmark::DoNotOptimize(fb.pixels().data());
    }
}
BENCHMARK(BM_DrawWorldMapWithFill)->Unit(benchmark::kMillisecond);

// One real-time step: panel, track segment, erase and redraw of a 360-point circle.
void BM_MapStep(benchmark::State& state) {
    Framebuffer fb = Framebuffer::forMode(false);
    Settings settings;
    drawWorldMap(fb, settings, "ISS (ZARYA)", earth());
    MapDisplayState map;
    ElementSet e;
    e.meanMotion = 15.5;
    e.inclination = 51.6;
    PanelData panel;
    panel.utcTime = " 12:00:00.0";
    panel.localTime = " 07:00:00.0";
    SatelliteState s;
    s.positionKm[0] = 6778.0;
    int k = 0;
    for (auto _ : state) {
        const double u = k * 0.01;
        s.subLatitude = 51.0 * std::sin(u);
        s.subLongitudeEast = std::fmod(k * 0.3, 360.0);
        panel.latitude = s.subLatitude;
        updateStatusPanel(fb, map, TimeMode::RealTime, StatusPanelKind::MapAndGlobe, k == 0, panel);
        plotTrackStep(fb, map, s, e, 14, 0, true, true, k == 0);
        ++k;
    }
}
BENCHMARK(BM_MapStep)->Unit(benchmark::kMicrosecond);

void BM_SunTerminator(benchmark::State& state) {
    Framebuffer fb = Framebuffer::forMode(false);
    Settings settings;
    drawWorldMap(fb, settings, "ISS (ZARYA)", earth());
    MapDisplayState map;
    CurrentTime now;
    double jd = 2459736.0;
    for (auto _ : state) {
        now = currentTimeFromJuldat(jd, 0);
        benchmark::DoNotOptimize(drawSunTerminator(fb, map, now, 273.4, true, {}));
        jd += 4.0 / 1440.0;
    }
}
BENCHMARK(BM_SunTerminator)->Unit(benchmark::kMicrosecond);

// The curve alone, as the globe and sky views would take it: the part of the above that is
// not drawing.
void BM_TraceSunTerminator(benchmark::State& state) {
    CurrentTime now;
    double jd = 2459736.0;
    for (auto _ : state) {
        now = currentTimeFromJuldat(jd, 0);
        benchmark::DoNotOptimize(traceSunTerminator(now, 273.4));
        jd += 4.0 / 1440.0;
    }
}
BENCHMARK(BM_TraceSunTerminator)->Unit(benchmark::kMicrosecond);

// What the terminal front-end does with each changed picture.
void BM_Present(benchmark::State& state) {
    Framebuffer fb = Framebuffer::forMode(false);
    Settings settings;
    drawWorldMap(fb, settings, "ISS (ZARYA)", earth());
    const int way = static_cast<int>(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = way == 0 ? presentHalfBlocks(fb, 160, 50)
                          : way == 1 ? presentSixel(fb)
                          : way == 2 ? presentKitty(fb, 1, 160, 50)
                          : way == 3 ? presentPng(fb)
                                     : presentTextAndBlocks(fb, 160, 50);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(way == 0   ? "half blocks 160x50"
                   : way == 1 ? "sixel"
                   : way == 2 ? "kitty"
                   : way == 3 ? "png"
                              : "text and quadrant blocks 160x50");
}
BENCHMARK(BM_Present)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvor

BENCHMARK_MAIN();
