// Station database reader on arbitrary bytes: the first line is the search text,
// the rest the database. The search must end, and every station it stores must be
// inside the settings' ranges.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "foundation/settings.h"
#include "foundation/station_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    char searchText[21] = {};
    const std::string head = input.substr(0, split == std::string::npos ? 0 : split);
    std::memcpy(searchText, head.data(), std::min<size_t>(head.size(), 20));
    std::istringstream database(split == std::string::npos ? input : input.substr(split + 1));

    quelvor::Settings settings;
    int32_t count = 1;
    int matches = 0;
    while (const std::optional<quelvor::StationRecord> match = quelvor::nextStationMatch(database, searchText, count)) {
        const quelvor::StationRecord& found = *match;
        if (!quelvor::matchStationName(searchText, found.name)) {
            std::abort();
        }
        quelvor::storeStation(found, settings, {});
        if (!(std::abs(settings.stationLatitude) <= 89.99) || settings.stationAltitude > 9200.0 ||
            settings.stationAltitude < -275.0 || settings.stationLongitude < 0.0 ||
            settings.stationName[sizeof settings.stationName - 1] != '\0' ||
            found.name[sizeof found.name - 1] != '\0') {
            std::abort();
        }
        if (++matches > static_cast<int>(size)) {
            std::abort();  // more matches than lines: the search does not advance
        }
    }
    if (count > quelvor::kMaxStationRecords + 1) {
        std::abort();
    }
    return 0;
}
