// The checks every OMM reader's fuzz target makes: whatever the bytes, the reader ends
// without a fault, and every record it lets through is a two-line set that the element
// reader takes whole, with values inside the format's columns.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "orbit/element_set.h"
#include "orbit/omm_file.h"

namespace quelvor::fuzz {

inline void check(bool condition) {
    if (!condition) std::abort();
}

inline void checkOmmReader(const uint8_t* data, size_t size, ElementFileFormat format) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    detectElementFileFormat(text);
    const OmmConversion converted = convertOmm(text, format);
    check(converted.fileError.empty() || converted.records.empty());
    std::istringstream in(converted.records);
    std::string name, line1, line2;
    int32_t count = 0;
    while (readElementLine(in, name)) {
        check(readElementLine(in, line1) && readElementLine(in, line2));
        check(!name.empty() && name.find_first_not_of(' ') != std::string::npos && name[0] != '-');
        check(line1.size() == 69 && line2.size() == 69);
        const std::optional<ElementSet> parsed = parseElementRecord(name, line1, line2);
        check(parsed.has_value());
        const ElementSet e = parsed.value_or(ElementSet{});
        check(e.meanMotion > 0.0 && e.meanMotion < 100.0 && e.eccentricity >= 0.0 && e.eccentricity < 1.0);
        check(e.inclination >= 0.0 && e.inclination <= 180.0 && std::isfinite(e.bstar) &&
              std::isfinite(e.meanMotionDDot) && std::isfinite(e.epochJulianDate));
        check(catalogueNumberOf(e) >= 0 && catalogueNumberOf(e) <= 339999);
        check(e.epochYear >= 1957 && e.epochYear <= 2056);
        ++count;
    }
    check(count == converted.recordCount);
}

}  // namespace quelvor::fuzz
