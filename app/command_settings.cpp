/*
 * Reads the defaults file into the settings only when it can be opened, with satellite lookups
 * going through the element-set name search.
 */
#include "app/command_settings.h"

#include <fstream>

#include "foundation/defaults_file.h"
#include "orbit/element_set.h"

namespace quelvor {

void readDefaultsIfPresent(Settings& settings) {
    if (!std::ifstream(kDefaultsFileName)) return;
    DefaultsHooks hooks;
    hooks.findSatellite = [](std::string_view fileName, std::string_view searchText) { return findSatelliteName(fileName, searchText); };
    readDefaults(settings, hooks);
}

}  // namespace quelvor
