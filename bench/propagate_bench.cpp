// Propagations per second at successive instants, the model initialised once: a near-earth
// set (sgp4), a twelve-hour Molniya-type set and a resonant geostationary set (sdp4 with
// the half-day and the one-day resonance).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"

namespace quelvor {
namespace {

struct Set {
    const char *line1, *line2;
};

constexpr Set kNearEarth = {"1 25544U 98067A   22166.57418981  .00006451  00000+0  12121-3 0  9997",
                            "2 25544  51.6447 347.6436 0004608 204.2452 301.5694 15.49910498345322"};
constexpr Set kMolniya = {"1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
                          "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656"};
constexpr Set kGeostationary = {"1 26900U 01039A   06106.74503247  .00000045  00000-0  10000-3 0  8290",
                                "2 26900   0.0164 266.5378 0003319  86.1794 182.2590  1.00273847 16981"};

// Steps of `stepMinutes` from the epoch over a week, then again from the epoch.
void propagateSuccessive(benchmark::State& state, const Set& set, OrbitModel expected, double stepMinutes) {
    const std::optional<ElementSet> elements = parseElementRecord("BENCH", set.line1, set.line2);
    if (!elements) {
        state.SkipWithError("element set does not parse");
        return;
    }
    Propagator p(*elements);
    if (!p.propagate(0.0).ok() || p.model() != expected) {
        state.SkipWithError("unexpected model or refusal");
        return;
    }
    double t = 0.0;
    int64_t refused = 0;
    for (auto _ : state) {
        const Propagation r = p.propagate(t);
        refused += r.ok() ? 0 : 1;
        benchmark::DoNotOptimize(r.orbit.positionKm[0]);
        t += stepMinutes;
        if (t > 10080.0) t = 0.0;
    }
    if (refused != 0) state.SkipWithError("refused instants");
    state.SetItemsProcessed(state.iterations());
}

void BM_NearEarthOneMinuteSteps(benchmark::State& state) {
    propagateSuccessive(state, kNearEarth, OrbitModel::kSgp4, 1.0);
}
void BM_MolniyaOneMinuteSteps(benchmark::State& state) {
    propagateSuccessive(state, kMolniya, OrbitModel::kSdp4, 1.0);
}
void BM_GeostationaryOneMinuteSteps(benchmark::State& state) {
    propagateSuccessive(state, kGeostationary, OrbitModel::kSdp4, 1.0);
}
// Steps longer than the lunar-solar refresh interval: every call re-evaluates the periodics.
void BM_MolniyaHourSteps(benchmark::State& state) {
    propagateSuccessive(state, kMolniya, OrbitModel::kSdp4, 60.0);
}
void BM_GeostationaryHourSteps(benchmark::State& state) {
    propagateSuccessive(state, kGeostationary, OrbitModel::kSdp4, 60.0);
}

// Initialisation alone, for a run that changes satellite often.
void BM_InitialiseDeepSpace(benchmark::State& state) {
    const ElementSet elements = parseElementRecord("BENCH", kMolniya.line1, kMolniya.line2).value_or(ElementSet{});
    for (auto _ : state) {
        Propagator p(elements);
        benchmark::DoNotOptimize(p.propagate(0.0).orbit.positionKm[0]);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_NearEarthOneMinuteSteps);
BENCHMARK(BM_MolniyaOneMinuteSteps);
BENCHMARK(BM_GeostationaryOneMinuteSteps);
BENCHMARK(BM_MolniyaHourSteps);
BENCHMARK(BM_GeostationaryHourSteps);
BENCHMARK(BM_InitialiseDeepSpace);

}  // namespace
}  // namespace quelvor

BENCHMARK_MAIN();
