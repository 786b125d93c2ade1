#pragma once

namespace quelvor {

// Where a search of a data file (satellites, stations) starts: at the file's first record,
// with a new search text, or after the record the previous search stopped at, with that
// search's text.
enum class SearchStart { FirstRecord, AfterLastMatch };

}  // namespace quelvor
