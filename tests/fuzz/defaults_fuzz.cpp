// The defaults reader and the quit comparison on any file contents.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/defaults_file.h"

namespace {

// The defaults file lives in the current directory: each run goes into a scratch
// directory and back, so libFuzzer's relative corpus paths keep working.
class ScratchDirectory {
public:
    ScratchDirectory() : home_(::open(".", O_RDONLY | O_DIRECTORY)) {
        static std::string scratch = [] {
            char pattern[] = "/tmp/quelvor-defaults-fuzz-XXXXXX";
            if (!::mkdtemp(pattern)) std::abort();
            return std::string(pattern);
        }();
        if (home_ < 0 || ::chdir(scratch.c_str()) != 0) std::abort();
    }
    ~ScratchDirectory() {
        if (::fchdir(home_) != 0) std::abort();
        ::close(home_);
    }

private:
    int home_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quelvor;
    ScratchDirectory scratch;
    std::FILE* f = std::fopen(kDefaultsFileName, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    DefaultsHooks hooks;
    hooks.findSatellite = [](std::string_view, std::string_view name) -> std::optional<std::string> {
        if (!name.empty() && name[0] == 'X') return std::nullopt;
        std::string found(12, ' ');
        found.replace(0, std::min<size_t>(name.size(), 12), name.substr(0, 12));
        return found;
    };
    Settings settings;
    if (readDefaults(settings, hooks) != DefaultsRead::Read) std::abort();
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
    if (settings.userSatelliteCount < 0 || settings.userSatelliteCount > 25) std::abort();
    return 0;
}
