// Cost of one step of a multi-satellite run with six satellites against one step of a
// single-satellite run, over the same six satellites (four near-earth, two deep-space):
// the single step takes them in turn, so its figure is the mean of one of them. The six
// should cost at most 6.5 times the single step. A third figure steps the six with a
// propagator made afresh at every step, which is what keeping one per satellite saves.
// The instants of a day of one-minute steps are prepared beforehand.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/settings.h"
#include "orbit/element_set.h"
#include "orbit/time_calendar.h"
#include "orbit/tracked_satellite.h"
#include "platform/console.h"
#include "runs/multi_track.h"
#include "runs/run_dispatcher.h"

namespace quelvor {
namespace {

constexpr int kSteps = 1440;
const char* const kNames[] = {"ISS", "HST", "NOAA 15", "LANDSAT 7", "MOLNIYA 2-9", "GPS BIIR-2"};

struct Scene {
    Settings settings;
    CurrentTime now;
    Console console;
    RunContext ctx{settings, now, console};
    std::vector<CurrentTime> instants;
    std::vector<MultiTrackEntry> entries;
    bool ready = false;
};

void prepare(Scene& made) {
        const std::string path = std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle";
        const std::vector<std::string> names(std::begin(kNames), std::end(kNames));
        const MultiTrackLoading loading = loadMultiTrackSatellites(path, names);
        if (loading.sets.size() != names.size()) return;
        for (const ElementSet& e : loading.sets) {
            made.ctx.satellites.emplace_back(e);
            made.entries.push_back(MultiTrackEntry{e.name});
        }
        made.settings.visibility = Visibility::Optical;
        made.ctx.station = stationFromSettings(made.settings);
        const double start = loading.sets.front().epochJulianDate + 0.5;
        for (int i = 0; i < kSteps; ++i)
            made.instants.push_back(currentTimeFromJuldat(start + i / 1440.0, made.settings.utcOffsetHours));
        made.ready = true;
}

Scene& scene() {
    static Scene s;
    static const bool prepared = (prepare(s), true);
    (void)prepared;
    return s;
}

// Times `step` over the day's instants in turn; step(s) works at s.now.
template <typename Step>
void timeSteps(benchmark::State& bench, Step step) {
    Scene& s = scene();
    if (!s.ready) {
        bench.SkipWithError("element sets not found");
        return;
    }
    int i = 0;
    for (auto _ : bench) {
        s.now = s.instants[static_cast<size_t>(i)];
        step(s);
        benchmark::ClobberMemory();
        if (++i == kSteps) i = 0;
    }
}

// One satellite per step, the six in turn.
void BM_SingleSatelliteStep(benchmark::State& bench) {
    size_t k = 0;
    timeSteps(bench, [&k](Scene& s) {
        benchmark::DoNotOptimize(computeStep(s.ctx, s.ctx.satellites[k], Visibility::Optical, true));
        k = (k + 1) % s.ctx.satellites.size();
    });
}

void BM_SixSatelliteStep(benchmark::State& bench) {
    timeSteps(bench, [](Scene& s) {
        for (size_t k = 0; k < s.entries.size(); ++k)
            multiTrackStep(s.ctx, s.ctx.satellites[k], s.entries[k], Visibility::Optical);
        benchmark::DoNotOptimize(s.entries.data());
    });
}

void BM_SixSatelliteStepPropagatorsMadeEachStep(benchmark::State& bench) {
    timeSteps(bench, [](Scene& s) {
        for (size_t k = 0; k < s.entries.size(); ++k) {
            TrackedSatellite fresh(s.ctx.satellites[k].elements());
            multiTrackStep(s.ctx, fresh, s.entries[k], Visibility::Optical);
        }
        benchmark::DoNotOptimize(s.entries.data());
    });
}

BENCHMARK(BM_SingleSatelliteStep);
BENCHMARK(BM_SixSatelliteStep);
BENCHMARK(BM_SixSatelliteStepPropagatorsMadeEachStep);

}  // namespace
}  // namespace quelvor

BENCHMARK_MAIN();
