// A whole Ground Tracks run per step (propagation, geometry, map, terminator every four
// minutes) and what one step costs the terminal when its picture goes out in half blocks.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "graphics/graphics_device.h"
#include "graphics/world_map.h"
#include "platform/headless.h"
#include "graphics/ground_tracks_run.h"
#include "platform/present_terminal.h"

namespace quelvor {
namespace {

std::unique_ptr<WorldMap> loadEarth() {
    auto map = std::make_unique<WorldMap>();
    loadWorldMap(QUELVOR_SOURCE_DATA_DIR "/EARTH.DAT", {}, *map);
    return map;
}

// One day of the space station at one-minute steps, headless, as the menu runs it.
void BM_GroundTracksDay(benchmark::State& state) {
    const std::unique_ptr<WorldMap> earth = loadEarth();
    FramebufferDevice device;
    Console console;
    Settings settings;
    CurrentTime now;
    SatelliteFile file;
    const std::optional<ElementSet> elements =
        loadSatellite(file, QUELVOR_TEST_DATA_DIR "/catalogue-1000.tle", "ISS", SearchStart::FirstRecord);
    if (!elements) {
        state.SkipWithError("no ISS in the sample catalogue");
        return;
    }
    RunContext ctx(settings, now, console);
    ctx.loadSatellite(*elements);
    ctx.graphicsDisplay = [&](RunMode, RunContext&) { return makeGroundTracksDisplay(device, *earth); };
    RunOptions options;
    options.mode = RunMode::GroundTracks;
    options.timeMode = TimeMode::DeltaTime;
    int64_t steps = 0;
    for (auto _ : state) {
        setDeltaSpan(6, 15, 2022, "00:00:00", "01:00:00:00", 1.0, true, settings.utcOffsetHours, ctx.clock, now);
        auto frontend = std::make_unique<HeadlessFrontend>();
        std::string error;
        frontend->addScript("<idle 1000000><Enter>", error);
        console.setFrontend(std::move(frontend));
        benchmark::DoNotOptimize(runSimulation(options, ctx));
        steps += ctx.clock.totalRecords;
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroundTracksDay)->Unit(benchmark::kMillisecond);

// A terminal of 160x50 that counts what it is sent.
class CountingTty : public Frontend {
public:
    void present(const Frame&) override {}
    bool pump(Console&, int) override { return true; }
    void showPicture(const Framebuffer& picture) override { sent += pictures.update(picture, 160, 50).size(); }
    TerminalPictureWriter pictures;
    size_t sent = 0;
};

// A track segment and the panel's clock, then the picture to the terminal.
void BM_StepToTerminal(benchmark::State& state) {
    const std::unique_ptr<WorldMap> earth = loadEarth();
    FramebufferDevice device;
    Console console;
    auto owned = std::make_unique<CountingTty>();
    CountingTty* tty = owned.get();
    console.setFrontend(std::move(owned));
    Settings settings;
    initGraphics(console, device, settings);
    Framebuffer& fb = device.screen();
    drawWorldMap(fb, settings, "ISS (ZARYA)", *earth);
    console.present();
    tty->sent = 0;
    int k = 0;
    for (auto _ : state) {
        fb.setColor(14);
        fb.moveTo(-170.0 + (k % 600) * 0.5, 10.0);
        fb.lineTo(-169.5 + (k % 600) * 0.5, 10.2);
        fb.setTextPosition(2, 11);
        fb.outText(k % 2 ? " 12:00:00.0" : " 12:00:00.1");
        console.present();
        ++k;
    }
    state.counters["bytes/step"] = static_cast<double>(tty->sent) / static_cast<double>(k);
    console.setVideoMode(VideoMode::colourText);
}
BENCHMARK(BM_StepToTerminal)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quelvor

BENCHMARK_MAIN();
