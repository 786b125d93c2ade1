// Cost of one step of a run: propagation alone against the whole per-step pipeline
// (propagation with its sub-satellite point, revolution counter, look angles, visibility
// and Doppler shift), for a near-earth and a deep-space satellite. The instants of a day
// of one-minute steps are prepared beforehand, so the clock is in neither figure; the
// pipeline should cost less than twice the propagation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"
#include "orbit/tracked_satellite.h"
#include "orbit/time_calendar.h"
#include "orbit/visibility.h"

namespace quelvor {
namespace {

constexpr int kSteps = 1440;

struct Scene {
    ElementSet elements;
    TrackingStation station;
    std::vector<CurrentTime> instants;
    std::vector<double> minutes;
    bool ready = false;
};

Scene makeScene(const char* searchText) {
    Scene scene;
    SatelliteFile file;
    const std::string path = std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle";
    const std::optional<ElementSet> found = loadSatellite(file, path, searchText, SearchStart::FirstRecord);
    if (!found) return scene;
    scene.elements = *found;
    setStationRadius(scene.station);
    for (int i = 0; i < kSteps; ++i) {
        CurrentTime now;
        now = currentTimeFromJuldat(scene.elements.epochJulianDate + 0.5 + i / 1440.0, scene.station.utcOffsetHours);
        scene.minutes.push_back((now.julianDate - scene.elements.epochJulianDate) * 1440.0);
        scene.instants.push_back(now);
    }
    scene.ready = true;
    return scene;
}

const Scene& scene(int which) {
    static const Scene nearEarth = makeScene("ISS (ZARYA)");
    static const Scene deepSpace = makeScene("GPS BIIR-2");
    return which == 0 ? nearEarth : deepSpace;
}

void setLabel(benchmark::State& bench, int which) { bench.SetLabel(which == 0 ? "ISS, SGP4" : "GPS, SDP4"); }

void BM_PropagationAlone(benchmark::State& bench) {
    const int which = static_cast<int>(bench.range(0));
    const Scene& s = scene(which);
    if (!s.ready) {
        bench.SkipWithError("element set not found");
        return;
    }
    TrackedSatellite satellite(s.elements);
    int i = 0;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(satellite.propagate(s.minutes[i], s.instants[i].gmst));
        benchmark::ClobberMemory();
        if (++i == kSteps) i = 0;
    }
    setLabel(bench, which);
}

// The visibility as the run loop uses it: Optical tests the sunlight only above the
// horizon; range(1) == 0 runs the optical test at every step, the costliest case.
void BM_Pipeline(benchmark::State& bench) {
    const int which = static_cast<int>(bench.range(0));
    const bool everyStepOptical = bench.range(1) == 0;
    const Scene& s = scene(which);
    if (!s.ready) {
        bench.SkipWithError("element set not found");
        return;
    }
    TrackedSatellite satellite(s.elements);
    SatelliteState& state = satellite.state();
    int i = 0;
    int64_t visibleSteps = 0;
    InstantGeometry geometry;
    for (auto _ : bench) {
        const CurrentTime& now = s.instants[i];
        if (satellite.propagate(s.minutes[i], now.gmst) == PropagationStatus::kOk) {
            satellite.countRevolution(now.julianDate);
            const StationFrame& frame = geometry.stationFrame(s.station, now.gmst);
            lookAngles(state, s.station, frame);
            if (everyStepOptical) {
                state.visible = lineOfSight(state.elevation);
                state.visible = opticalVisibility(state, s.station, frame, geometry.sunDirection(now.julianDate), -12.0);
            } else {
                state.visible = stepVisibility(Visibility::Optical, state, s.station, now, -12.0, geometry);
            }
            dopplerShift(state, s.station, frame, 145.8e6);
            visibleSteps += state.visible;
        }
        benchmark::ClobberMemory();
        if (++i == kSteps) i = 0;
    }
    benchmark::DoNotOptimize(visibleSteps);
    setLabel(bench, which);
}

BENCHMARK(BM_PropagationAlone)->Arg(0)->Arg(1);
BENCHMARK(BM_Pipeline)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0});

}  // namespace
}  // namespace quelvor

BENCHMARK_MAIN();
