#pragma once
// Orbit Mean-Elements Messages (OMM) of the GP catalogue services, in CSV (a header row
// of keywords), JSON (an array of objects) or XML (the CCSDS NDM/OMM layout), turned into
// the three-line records that every element-file reader of the program takes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/element_set.h"

namespace quelvor {

// The format of an element file from its first bytes: "{" or "[" is JSON, "<" XML, a
// first line of comma-separated OMM keywords CSV, anything else two-line elements.
ElementFileFormat detectElementFileFormat(std::string_view head);

struct OmmConversion {
    // Per set: its whole name (control characters made blanks), line 1 and line 2, with
    // every value rounded to its column's digits as the two-line format publishes it.
    std::string records;
    int32_t recordCount = 0;
    // One line per record left out: `record N ("NAME", catalogue C): what is wrong`.
    std::vector<std::string> refusals;
    // Why the whole file could not be read (syntax), else empty.
    std::string fileError;
};

OmmConversion convertOmm(std::string_view content, ElementFileFormat format);

}  // namespace quelvor
