#pragma once
// Whether a downloaded text is a catalogue of element sets, before it replaces a file.
#include <cstdint>
#include <string>
#include <string_view>

#include "orbit/time_calendar.h"

namespace quelvor {

struct CatalogueCheck {
    int32_t readable = 0;    // element sets the element reader took
    int32_t unreadable = 0;  // records it refused
    std::string refusal;     // one line saying why the text is not a catalogue; empty when it is
};

// Refuses an HTML page, an empty text, a text in which no element set can be read, and a
// text cut off inside its last record (a download that stopped early). Two-line element
// sets and OMM catalogues (CSV, JSON, XML) are both taken, as the element readers take them.
// An epoch day outside its year is told to `report`.
CatalogueCheck checkElementCatalogue(std::string_view text, const CalendarErrorReport& report = {});

}  // namespace quelvor
