// Batch Mode over the first 1000 sets of a 2022 catalogue, one day at one-minute steps,
// every step printed to a numbered file, against the propagation of the same steps alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "runs/batch_mode.h"
#include "runs/run_dispatcher.h"

namespace quelvor {
namespace {

const std::string kCatalogue = std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle";

void daySpan(RunClock& clock, CurrentTime& now) {
    setDeltaSpan(6, 16, 2022, "00:00:00", "01:00:00:00", 1.0, false, 0, clock, now);
}

std::vector<ElementSet> readCatalogue() {
    std::vector<ElementSet> sets;
    std::ifstream in(kCatalogue);
    for (ElementSetRead read = readNextElementSet(in); read.outcome == SetRead::Found; read = readNextElementSet(in))
        sets.push_back(read.elements);
    return sets;
}

// The same instants as the batch run, propagate alone (its model step and sub-satellite
// point): the cost of "one propagation". The instants and their sidereal times are
// worked out before the timing.
void BM_PropagateCatalogueDay(benchmark::State& state) {
    const std::vector<ElementSet> sets = readCatalogue();
    RunClock clock;
    CurrentTime now;
    daySpan(clock, now);
    std::vector<double> minutesAfterStart, gmst;
    ElementSet reference;
    reference.epochJulianDate = clock.startJulianDate;
    for (clock.firstStep = 0;; clock.firstStep = 1) {
        advanceRunClock(clock, reference, 0, now);
        if (runClockExpired(clock, now)) break;
        minutesAfterStart.push_back(clock.minutesSinceEpoch);
        gmst.push_back(now.gmst);
    }
    int64_t steps = 0;
    for (auto _ : state) {
        for (const ElementSet& e : sets) {
            TrackedSatellite satellite(e);
            const double startMinutes = (clock.startJulianDate - e.epochJulianDate) * 1440.0;
            for (size_t k = 0; k < minutesAfterStart.size(); ++k) {
                if (satellite.propagate(startMinutes + minutesAfterStart[k], gmst[k]) != PropagationStatus::kOk) break;
                benchmark::DoNotOptimize(satellite.state().positionKm[0]);
                ++steps;
            }
        }
    }
    state.SetItemsProcessed(steps);
    state.counters["time_per_propagation"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PropagateCatalogueDay)->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole Batch Mode run: reading, clock, propagation, look angles, visibility,
// right ascension and declination, the fixed-column line and the file write.
void BM_BatchRunCatalogueDayToFile(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quelvor_batch_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Settings settings;
    CurrentTime now;
    Console console;
    RunContext ctx(settings, now, console);
    ctx.outputDirectory = dir.string();
    ctx.elementFile = kCatalogue;
    RunOptions options;
    options.mode = RunMode::BatchMode;
    options.timeMode = TimeMode::DeltaTime;
    options.passFilter = PassFilter::AllPasses;
    options.tableDestination = OutputDestination::File;
    int64_t lines = 0;
    for (auto _ : state) {
        daySpan(ctx.clock, now);
        if (runSimulation(options, ctx) != RunStatus::Done) state.SkipWithError("batch run failed");
        lines += ctx.writer.linesWritten;
        state.PauseTiming();
        std::filesystem::remove(dir / "QUELVOR.000");
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    state.SetItemsProcessed(lines);
    state.counters["time_per_line"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BatchRunCatalogueDayToFile)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace quelvor

BENCHMARK_MAIN();
