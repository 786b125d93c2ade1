// Element reader and propagator under arbitrary input: the bytes are read as an element
// file; every record that parses is propagated at a few instants taken from the input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"
#include "orbit/time_calendar.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void propagateChecked(const quelvor::ElementSet& elements, const double* instants, int count) {
    quelvor::Propagator p(elements);
    for (int i = 0; i < count; ++i) {
        const quelvor::Propagation propagation = p.propagate(instants[i]);
        const quelvor::OrbitState& state = propagation.orbit;
        const int result = propagation.ok() ? 0 : 1;
        check(std::isfinite(state.semiMajorAxis) && std::isfinite(state.phase));
        for (int k = 0; k < 3; ++k)
            check(std::isfinite(state.positionKm[k]) && std::isfinite(state.velocityKmS[k]));
        if (result == 0) check(state.phase >= 0.0f && state.phase < 256.0f);
    }
}

// Refused epoch days are a normal outcome here, not worth a line each.
void ignoreCalendarErrors(std::string_view, std::string_view) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Instants from the first bytes, spread over both sides of the epoch.
    double instants[4] = {0.0, 1440.0, -720.0, 100000.0};
    for (size_t i = 0; i < 4 && i < size; ++i) instants[i] = (static_cast<int>(data[i]) - 128) * 97.3;

    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; quelvor::readElementLine(in, line) && lines.size() < 3000;)
        lines.push_back(line);

    const quelvor::NameMatcher matcher(lines.empty() ? std::string() : lines.front());
    for (size_t i = 0; i + 2 < lines.size(); ++i) {
        (void)matcher.matches(lines[i]);
        const std::optional<quelvor::ElementSet> parsed =
            quelvor::parseElementRecord(lines[i], lines[i + 1], lines[i + 2], ignoreCalendarErrors);
        if (!parsed) continue;
        const quelvor::ElementSet& elements = *parsed;
        check(std::isfinite(elements.epochJulianDate) && std::isfinite(elements.meanMotion));
        check(elements.name[12] == '\0' && elements.reportName[17] == '\0');
        propagateChecked(elements, instants, 4);
    }
    const quelvor::AssumedDecimals decimals = quelvor::decodeAssumedDecimals(text);
    check(std::isfinite(decimals.meanMotionDDot) && std::isfinite(decimals.bstar));

    // The raw bytes as element values too, to reach the models' corners directly.
    if (size >= 8 * 8) {
        double values[8];
        std::memcpy(values, data, sizeof values);
        quelvor::ElementSet e;
        e.meanMotion = values[0];
        e.eccentricity = values[1];
        e.inclination = values[2];
        e.raan = values[3];
        e.argPerigee = values[4];
        e.meanAnomaly = values[5];
        e.bstar = values[6];
        e.epochJulianDate = 2461385.0 + std::fmod(values[7], 40000.0);
        propagateChecked(e, instants, 4);
    }
    return 0;
}
