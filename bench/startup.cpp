// Start-up to the main screen, as the program does it, headless in a scratch directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/startup.h"
#include "graphics/world_map.h"
#include "orbit/element_set.h"
#include "platform/data_path.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "textui/screen_boxes.h"
#include "textui/title_screen.h"

namespace fs = std::filesystem;
using namespace quelvor;

namespace {

// The defaults file and the sample element file go here.
struct ScratchDirectory {
    ScratchDirectory() {
        dir = fs::temp_directory_path() / ("quelvor-bench-startup-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~ScratchDirectory() { fs::remove_all(dir); }
    fs::path dir;
};

// The hooks keep their coastlines in `map`.
StartupHooks programHooks(Console& console, const fs::path& directory, const std::string& earthDat, WorldMap& map) {
    StartupHooks hooks;
    hooks.defaults.directory = directory;
    hooks.showTitleScreen = [&console] { drawTitleScreen(console); };
    hooks.defaults.findSatellite = [](std::string_view fileName, std::string_view searchText) { return findSatelliteName(fileName, searchText); };
    hooks.defaults.registerFont = [](const std::string&) { return FontRegistration::Registered; };
    hooks.loadWorldMap = [earthDat, &map] {
        loadWorldMap(earthDat, [](int) {}, map);
    };
    return hooks;
}

// From a fresh console to the main screen presented, with QUELVOR.DEF, the sample
// element file and EARTH.DAT read as at every program start.
void BM_StartToMainScreen(benchmark::State& state) {
    ScratchDirectory scratch;
    Console console;
    TextUi ui(console);
    auto map = std::make_unique<WorldMap>();
    StartupHooks hooks = programHooks(console, scratch.dir, findDataFile("EARTH.DAT"), *map);
    {
        Settings first;
        readDefaults(first, hooks.defaults);  // creates the files once
    }
    for (auto _ : state) {
        console.setFrontend(std::make_unique<HeadlessFrontend>());
        console.reset();
        Settings settings;
        StartupState saved;
        startProgram(console, settings, StartOptions{}, hooks, saved);
        drawMainScreen(ui, settings, settings.satelliteName);
        console.present();
        benchmark::DoNotOptimize(settings.stationLatitude);
    }
}
BENCHMARK(BM_StartToMainScreen)->Unit(benchmark::kMillisecond);

void BM_ReadDefaults(benchmark::State& state) {
    ScratchDirectory scratch;
    DefaultsHooks hooks;
    hooks.directory = scratch.dir;
    Settings first;
    readDefaults(first, hooks);
    for (auto _ : state) {
        Settings settings;
        benchmark::DoNotOptimize(readDefaults(settings, hooks));
    }
}
BENCHMARK(BM_ReadDefaults)->Unit(benchmark::kMicrosecond);

// Terminal output for a whole main screen, and for one changed value on it.
void BM_TerminalWriter(benchmark::State& state) {
    Console console;
    TextUi ui(console);
    console.setVideoMode(VideoMode::colourText);
    Settings settings;
    drawMainScreen(ui, settings, "MIR");
    TextScreen screen = console.screen();
    Frame frame;
    frame.screen = &screen;
    bool full = state.range(0) == 1;
    AnsiWriter writer({true, false});
    writer.update(frame, true);
    size_t bytes = 0;
    int tick = 0;
    for (auto _ : state) {
        if (full) {
            writer.invalidate();
        } else {
            screen.at(17, 31).ch = static_cast<uint8_t>('A' + (++tick % 26));
        }
        bytes += writer.update(frame, true).size();
    }
    state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TerminalWriter)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
