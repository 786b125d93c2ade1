// The passes of the first 1000 sets of a 2022 catalogue over one station, for one day and
// for seven: the analytic engine (one propagation per satellite and day) against a search
// that steps the propagator and the look angles every 10 seconds.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"
#include "orbit/time_calendar.h"
#include "runs/analytical_solution.h"
#include "runs/batch_mode.h"

namespace quelvor {
namespace {

const std::string kCatalogue = std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle";

std::vector<ElementSet> readCatalogue() {
    std::vector<ElementSet> sets;
    std::ifstream in(kCatalogue);
    ElementSet e;
    while (READ_NEXT_ELEMENT_SET(in, e) == 0) sets.push_back(e);
    return sets;
}

double spanStart() {
    double jd = 0.0;
    int32_t dayOfYear = 0;
    JULDAT_FROM_CALDAT_GMT(6, 17, 2022, 0.0, jd, dayOfYear);
    return jd;
}

PassSite huntsville() {
    PassSite site;
    site.stationLatitude = 34.7317;
    site.stationLongitude = 273.4033;
    site.stationAltitude = 228.6;
    site.utcOffsetHours = -5.0;
    site.visibility = 'L';
    return site;
}

void BM_AnalyticalPasses(benchmark::State& state) {
    const std::vector<ElementSet> sets = readCatalogue();
    const double start = spanStart();
    const std::vector<PassWindowSpan> windows = PASS_WINDOWS(start, start + static_cast<double>(state.range(0)));
    const PassSite site = huntsville();
    int64_t passes = 0;
    for (auto _ : state) {
        passes = 0;
        for (const ElementSet& e : sets) {
            PassReport listing;
            listing.stopJulianDate = start + static_cast<double>(state.range(0));
            auto writer = [&](const PassEvent& event, double julianDate0, double) {
                if (PASS_TO_BE_LISTED(listing, event, julianDate0)) ++passes;
            };
            SATELLITE_PASSES(e, site, windows, writer, {});
        }
    }
    state.counters["sets"] = static_cast<double>(sets.size());
    state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(BM_AnalyticalPasses)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);

// Propagation, sub-satellite point and look angles every 10 s; a pass starts where the
// elevation reaches the same 0.5 degrees the engine rises at.
void BM_SteppedPasses(benchmark::State& state) {
    const std::vector<ElementSet> sets = readCatalogue();
    const double start = spanStart();
    const int64_t steps = state.range(0) * 8640;
    TrackingStation station;
    const PassSite site = huntsville();
    station.latitude = site.stationLatitude;
    station.longitudeEast = site.stationLongitude;
    station.altitude = site.stationAltitude;
    SET_STATION_RADIUS(station);
    // Instants and sidereal times are worked out before the timing.
    std::vector<double> julianDates, gmst;
    for (int64_t k = 0; k < steps; ++k) {
        const double jd = start + static_cast<double>(k) * 10.0 / 86400.0;
        double hours = (jd - std::trunc(jd) - 0.5) * 24.0;
        if (hours < 0.0) hours += 24.0;
        julianDates.push_back(jd);
        gmst.push_back(GMST_FROM_JULDAT(jd, hours));
    }
    int64_t passes = 0;
    for (auto _ : state) {
        passes = 0;
        for (const ElementSet& e : sets) {
            Propagator p;
            SatelliteState s;
            CurrentTime now;
            bool up = false;
            for (int64_t k = 0; k < steps; ++k) {
                now.julianDate = julianDates[static_cast<size_t>(k)];
                now.gmst = gmst[static_cast<size_t>(k)];
                if (PROPAGATE(p, e, (now.julianDate - e.epochJulianDate) * 1440.0, now.gmst, s) != 0) break;
                LOOK_ANGLES(s, station, now);
                const bool above = s.elevation >= PASS_RADIO_MIN_ELEVATION;
                if (above && !up) ++passes;
                up = above;
            }
        }
    }
    state.counters["sets"] = static_cast<double>(sets.size());
    state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(BM_SteppedPasses)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quelvor

BENCHMARK_MAIN();
