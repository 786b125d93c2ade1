// The passes of the first 1000 sets of a 2022 catalogue over one station, for one day and
// for seven: the analytic engine (one propagation per satellite and day) with its passes timed
// again by the propagator, and on its ellipse alone, against a search that steps the
// propagator and the look angles every 10 seconds.
//
// With QUELVOR_WHOLE_CATALOGUE naming an element file (the whole 2022 catalogue, 5018 sets),
// BM_WholeCatalogue times both forms of the engine over it for seven days in one run.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/pass_search.h"
#include "orbit/propagate.h"
#include "orbit/tracked_satellite.h"
#include "orbit/time_calendar.h"
#include "orbit/visibility.h"
#include "runs/analytical_solution.h"
#include "runs/batch_mode.h"

namespace quelvor {
namespace {

const std::string kCatalogue = std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle";

std::vector<ElementSet> readCatalogue(const std::string& file = kCatalogue) {
    std::vector<ElementSet> sets;
    std::ifstream in(file);
    for (ElementSetRead read = readNextElementSet(in); read.outcome == SetRead::Found; read = readNextElementSet(in))
        sets.push_back(read.elements);
    return sets;
}

double spanStart() {
    const double jd = juldatFromCaldatGmt(6, 17, 2022, 0.0).value().julianDate;
    return jd;
}

PassSite huntsville() {
    PassSite site;
    site.stationLatitude = 34.7317;
    site.stationLongitude = 273.4033;
    site.stationAltitude = 228.6;
    site.utcOffsetHours = -5.0;
    site.visibility = Visibility::LineOfSight;
    return site;
}

// The listed passes of every set over the windows of `days` days.
int64_t enginePasses(const std::vector<ElementSet>& sets, double start, int64_t days, PassTiming timing) {
    const std::vector<PassWindowSpan> windows = passWindows(start, start + static_cast<double>(days));
    const PassSite site = huntsville();
    int64_t passes = 0;
    for (const ElementSet& e : sets) {
        if (e.epochJulianDate > start) continue;
        PassReport listing;
        listing.stopJulianDate = start + static_cast<double>(days);
        auto writer = [&](const PassEvent& event, double julianDate0, double) {
            if (passToBeListed(listing, event, julianDate0)) ++passes;
        };
        satellitePasses(e, site, windows, writer, {}, timing);
    }
    return passes;
}

// Arguments: days, then 0 for the passes timed by the propagator, 1 for the ellipse alone.
void BM_AnalyticalPasses(benchmark::State& state) {
    const std::vector<ElementSet> sets = readCatalogue();
    const PassTiming timing = state.range(1) == 0 ? PassTiming::Refined : PassTiming::EllipseOnly;
    int64_t passes = 0;
    for (auto _ : state) passes = enginePasses(sets, spanStart(), state.range(0), timing);
    state.counters["sets"] = static_cast<double>(sets.size());
    state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(BM_AnalyticalPasses)
    ->ArgNames({"days", "ellipse_only"})
    ->Args({1, 0})
    ->Args({7, 0})
    ->Args({1, 1})
    ->Args({7, 1})
    ->Unit(benchmark::kMillisecond);

struct SteppedInstants {
    std::vector<double> julianDates, gmst;
};

SteppedInstants steppedInstants(double start, int64_t days) {
    SteppedInstants instants;
    for (int64_t k = 0; k < days * 8640; ++k) {
        const double jd = start + static_cast<double>(k) * 10.0 / 86400.0;
        double hours = (jd - std::trunc(jd) - 0.5) * 24.0;
        if (hours < 0.0) hours += 24.0;
        instants.julianDates.push_back(jd);
        instants.gmst.push_back(gmstFromJuldat(jd, hours));
    }
    return instants;
}

int64_t steppedPasses(const std::vector<ElementSet>& sets, const SteppedInstants& instants) {
    TrackingStation station;
    const PassSite site = huntsville();
    station.latitude = site.stationLatitude;
    station.longitudeEast = site.stationLongitude;
    station.altitude = site.stationAltitude;
    setStationRadius(station);
    int64_t passes = 0;
    for (const ElementSet& e : sets) {
        TrackedSatellite satellite(e);
        SatelliteState& s = satellite.state();
        CurrentTime now;
        InstantGeometry geometry;
        bool up = false;
        for (size_t k = 0; k < instants.julianDates.size(); ++k) {
            now.julianDate = instants.julianDates[k];
            now.gmst = instants.gmst[k];
            if (satellite.propagate((now.julianDate - e.epochJulianDate) * 1440.0, now.gmst) != PropagationStatus::kOk)
                break;
            lookAngles(s, station, geometry.stationFrame(station, now.gmst));
            const bool above = s.elevation >= kPassRadioMinElevation;
            if (above && !up) ++passes;
            up = above;
        }
    }
    return passes;
}

// Propagation, sub-satellite point and look angles every 10 s; a pass starts where the
// elevation reaches the same 0.5 degrees the engine rises at. The instants and sidereal times
// are worked out before the timing.
void BM_SteppedPasses(benchmark::State& state) {
    const std::vector<ElementSet> sets = readCatalogue();
    const SteppedInstants instants = steppedInstants(spanStart(), state.range(0));
    int64_t passes = 0;
    for (auto _ : state) passes = steppedPasses(sets, instants);
    state.counters["sets"] = static_cast<double>(sets.size());
    state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(BM_SteppedPasses)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Processor seconds of work: on a shared machine the wall clock says more about the others.
double secondsOf(const auto& work) {
    const std::clock_t begin = std::clock();
    work();
    return static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
}

// Seven days of the 1000 sets both ways in one run: stepping's time over the refined engine's.
void BM_RefinedAgainstStepped(benchmark::State& state) {
    const std::vector<ElementSet> sets = readCatalogue();
    const SteppedInstants instants = steppedInstants(spanStart(), 7);
    double refined = 0.0, stepped = 0.0;
    int64_t refinedPasses = 0, steppedCount = 0;
    for (auto _ : state) {
        refined = secondsOf([&] { refinedPasses = enginePasses(sets, spanStart(), 7, PassTiming::Refined); });
        stepped = secondsOf([&] { steppedCount = steppedPasses(sets, instants); });
    }
    state.counters["refined_cpu_s"] = refined;
    state.counters["stepped_cpu_s"] = stepped;
    state.counters["ratio"] = refined > 0.0 ? stepped / refined : 0.0;
    state.counters["refined_passes"] = static_cast<double>(refinedPasses);
    state.counters["stepped_passes"] = static_cast<double>(steppedCount);
}
BENCHMARK(BM_RefinedAgainstStepped)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// The whole catalogue named by QUELVOR_WHOLE_CATALOGUE, seven days, both forms of the engine.
void BM_WholeCatalogue(benchmark::State& state) {
    const char* file = std::getenv("QUELVOR_WHOLE_CATALOGUE");
    const std::vector<ElementSet> sets = readCatalogue(file != nullptr ? file : "");
    if (sets.empty()) {
        state.SkipWithError("QUELVOR_WHOLE_CATALOGUE names no element file");
        return;
    }
    double ellipse = 0.0, refined = 0.0;
    int64_t ellipsePasses = 0, refinedPasses = 0;
    for (auto _ : state) {
        ellipse = secondsOf([&] { ellipsePasses = enginePasses(sets, spanStart(), 7, PassTiming::EllipseOnly); });
        refined = secondsOf([&] { refinedPasses = enginePasses(sets, spanStart(), 7, PassTiming::Refined); });
    }
    state.counters["sets"] = static_cast<double>(sets.size());
    state.counters["ellipse_cpu_s"] = ellipse;
    state.counters["refined_cpu_s"] = refined;
    state.counters["ellipse_passes"] = static_cast<double>(ellipsePasses);
    state.counters["refined_passes"] = static_cast<double>(refinedPasses);
}

}  // namespace quelvor

int main(int argc, char** argv) {
    if (std::getenv("QUELVOR_WHOLE_CATALOGUE") != nullptr) {
        benchmark::RegisterBenchmark("BM_WholeCatalogue", quelvor::BM_WholeCatalogue)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
