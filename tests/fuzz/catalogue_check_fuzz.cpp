// Downloaded text as the update command sees it, and names as the machine-readable
// reports write them: the catalogue check never fails on any input and takes a text only
// with an element set in it; a JSON row with any bytes for a name is valid JSON that reads
// back as one object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>

#include "orbit/time_calendar.h"
#include "runs/element_catalogue.h"
#include "runs/machine_report.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Refused epoch days are a normal outcome here, not worth a line each.
void ignoreCalendarErrors(std::string_view, std::string_view) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quelvor::CatalogueCheck result = quelvor::checkElementCatalogue(text, ignoreCalendarErrors);
    check(result.readable >= 0 && result.unreadable >= 0);
    check(!result.refusal.empty() || result.readable > 0);

    std::ostringstream out;
    {
        quelvor::RowReport rows(out, quelvor::ReportFormat::Json,
                                {{"name", quelvor::ColumnKind::Text}, {"n", quelvor::ColumnKind::Number}});
        rows.row({std::string(text), "1.5"});
    }
    const nlohmann::json parsed = nlohmann::json::parse(out.str(), nullptr, false);
    check(parsed.is_array() && parsed.size() == 1 && parsed[0]["name"].is_string());
    return 0;
}
