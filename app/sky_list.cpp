/*
 * Writes each sky body of the instant as one text line of name, azimuth and elevation.
 */
#include "app/sky_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "orbit/sky_positions.h"

namespace quelvor {

void writeSkyList(std::ostream& out, const TrackingStation& station, const CurrentTime& now) {
    for (const SkyObject& object : skyObjects(station, now)) {
        std::string name(object.name);
        // Blanks become underscores so that each name stays a single whitespace-free field of its
        // line.
        std::replace(name.begin(), name.end(), ' ', '_');
        out << fmt::format("{} {:.4f} {:.4f}\n", name, object.place.azimuth, object.place.elevation);
    }
}

}  // namespace quelvor
