// The defaults reader and the quit comparison on any file contents.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/defaults_file.h"

namespace {

// The defaults file of every run goes into one scratch directory made at the first run.
const std::string& scratchDirectory() {
    // Built once per process by the static initialiser, so every input reuses the same directory.
    static const std::string scratch = [] {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/quelvor-defaults-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        return std::string(pattern);
    }();
    return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quelvor;
    // Each input overwrites the same defaults file.
    const std::string path = scratchDirectory() + "/" + kDefaultsFileName;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    DefaultsHooks hooks;
    hooks.directory = scratchDirectory();
    // Names starting with 'X' count as not found; any other name is cut or space-padded to 12
    // characters, e.g. "ISS" becomes "ISS" and nine spaces.
    hooks.findSatellite = [](std::string_view, std::string_view name) -> std::optional<std::string> {
        if (!name.empty() && name[0] == 'X') return std::nullopt;
        std::string found(12, ' ');
        found.replace(0, std::min<size_t>(name.size(), 12), name.substr(0, 12));
        return found;
    };
    Settings settings;
    // Whatever the bytes, reading must end in Read; any other outcome stops the fuzzer.
    if (readDefaults(settings, hooks) != DefaultsRead::Read) std::abort();
    // Each value read must lie in its range, and each fixed-size name must end with a terminator
    // in its last slot.
    bool sane = settings.stationLatitude >= -89.99 && settings.stationLatitude <= 89.99 &&
                settings.stationLatitude != 0.0 && settings.stationLongitudeEast >= 0.0 &&
                settings.stationLongitudeEast <= 360.0 && settings.stationAltitude >= -275.0 &&
                settings.stationAltitude <= 9200.0 && settings.satelliteColor >= 2 && settings.satelliteColor <= 15 &&
                settings.multiTrackCount <= 6 &&
                settings.utcOffsetHours > -24 && settings.utcOffsetHours < 24 &&
                settings.stationName[19] == '\0' && settings.satelliteName[12] == '\0' &&
                settings.satelliteFileName[12] == '\0';
    if (!sane) std::abort();
    if (saveDefaultsOnQuit(settings, hooks) != QuitStep::Quit) std::abort();
    // Saving on quit must leave the user satellite count between 0 and 25.
    if (settings.userSatelliteCount < 0 || settings.userSatelliteCount > 25) std::abort();
    return 0;
}
