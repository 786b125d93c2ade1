#pragma once
#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/search_start.h"

namespace quelvor {

struct Settings;

// The station database "QUELVOR.CTY": one place a line, in free format
//   'Huntsville,AL' -86.5967 34.7317 228.6
// (name, longitude east positive, latitude, altitude in metres), values
// separated by blanks or commas, a name holding blanks or commas in apostrophes
// ('' inside stands for one apostrophe). Anything after the fourth value is ignored.
inline constexpr const char* kStationDatabaseName = "QUELVOR.CTY";
inline constexpr int32_t kMaxStationRecords = 8000;
inline constexpr int kStationNameChars = 21;   // longest name kept from a record
inline constexpr int kStationSearchChars = 20;  // search text and compared part of a name

struct StationRecord {
    char name[kStationNameChars + 1] = {};
    double longitude = 0.0;  // degrees east, as in the file
    double latitude = 0.0;
    double altitude = 0.0;   // metres
};

enum class StationRead { Record, Malformed, End };

// Reads one line of the database. A line that does not hold a name and three
// finite numbers is Malformed and consumed; lines of any length are consumed
// whole (only the first few hundred bytes are looked at).
StationRead readStationRecord(std::istream& in, StationRecord& record);

// The name rule of the station search: searchText and name without trailing
// blanks (at most 20 characters each); an empty search text matches every name;
// otherwise the name matches when it holds the search text starting exactly at
// the first occurrence of the search text's first character.
bool matchStationName(const char* searchText, const char* name);

// The search loop over an open database: reads records until one whose upper-cased
// name matches searchText (the record, its name upper-cased), the end of the input, or
// more than kMaxStationRecords lines counted in linesRead (no value).
std::optional<StationRecord> nextStationMatch(std::istream& in, const char* searchText, int32_t& linesRead);

// Hands latitude (degrees) and altitude (metres) of a new station to the
// station geometry set-up, which lives above this library.
using StationGeometryHook = std::function<void(double latitude, double altitude)>;

// Search state kept between a search and its continuation.
struct StationSearch {
    std::string fileName;   // empty: "QUELVOR.CTY" found as a read-only data file
    std::ifstream file;
    int32_t ctySearchCount = 0;
    char key[kStationSearchChars + 1] = {};  // the new search's text, blank-padded, upper-cased
};

// Searches the database for the next place whose name matches: a new search takes its
// first kStationSearchChars characters of searchText as the key (a continued one ignores
// searchText). The match is stored into the station fields of settings and its
// upper-cased name returned; no value when the database cannot be opened or holds no
// further match (the file is then closed).
std::optional<std::string> findStation(StationSearch& search, std::string_view searchText, SearchStart start,
                                       Settings& settings, const StationGeometryHook& geometry = {});

// Whether the database opens for reading (the dialog checks before searching).
bool stationDatabaseOpens(const StationSearch& search);

// Stores a found place as the tracking station, with the range repairs of the
// settings record (latitude inside +-89.99, altitude inside -275..9200,
// longitude beyond +-360 taken as 0, then folded into 0..360).
void storeStation(const StationRecord& record, Settings& settings, const StationGeometryHook& geometry);

}  // namespace quelvor
