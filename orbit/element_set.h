#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/search_start.h"
#include "orbit/time_calendar.h"

namespace quelvor {

// A satellite's mean elements in file units. meanMotion <= 0 means no satellite is loaded.
struct ElementSet {
    char name[13] = {};         // name line columns 1-12, NUL-terminated
    char reportName[18] = {};   // name + 5 blanks, for report lines
    char catalogueNumber[6] = {};  // line 1 columns 3-7 as written (Alpha-5 too), blanks dropped
    int32_t epochYear = 0;      // four-digit year
    double epochDay = 0.0;      // day of year with fraction, 1.0 = January 1 0h UTC
    double epoch = 0.0;         // YYDDD.DDDDDDDD
    double epochJulianDate = 0.0;
    double epochHours = 0.0;
    double meanMotionDot = 0.0;   // rev/day^2 (first derivative / 2)
    double meanMotionDDot = 0.0;  // rev/day^3 (second derivative / 6)
    double bstar = 0.0;           // per Earth radius
    double inclination = 0.0;     // degrees
    double raan = 0.0;            // degrees
    double eccentricity = 0.0;
    double argPerigee = 0.0;      // degrees
    double meanAnomaly = 0.0;     // degrees
    double meanMotion = 0.0;      // rev/day
    int32_t revAtEpoch = 0;
    // The whole name (the name line without its blanks around it, or an OMM's OBJECT_NAME)
    // for machine-readable output.
    std::string fullName;

    bool operator==(const ElementSet&) const = default;
};

// A search stops after this many complete records that did not match.
inline constexpr int32_t kMaxRecordsSearched = 30000;

// The upper-cased search key of one search (the search text's first 11 characters,
// trailing blanks removed). A name matches when the key appears in its first 12
// characters at the first occurrence of the key's first character; an empty key
// matches every name.
class NameMatcher {
public:
    NameMatcher() = default;
    explicit NameMatcher(std::string_view searchText);
    bool matches(std::string_view name) const;
    std::string_view key() const { return {key_, static_cast<std::size_t>(keyLength_)}; }

private:
    char key_[12] = {};
    int32_t keyLength_ = 0;
};


// One satellite data file being searched: the open file, the position after the last
// record examined and the key of the last new search, so that a continued search
// resumes there. Several may exist at once.
struct SatelliteFile {
    std::unique_ptr<std::istream> stream;  // null while closed
    NameMatcher matcher;  // the key of the last new search
    int32_t recordCounter = 0;
    // Copies kept beside the loaded record for the map and sensor displays.
    double loadedMeanMotion = 0.0;  // rev/day
    double loadedInclination = 0.0; // degrees

    void close() { stream.reset(); }
};

enum class ElementFileFormat { Tle, OmmCsv, OmmJson, OmmXml };

// An element file opened for the three-line readers: a two-line element file as it stands;
// an OMM file (CSV, JSON or XML, told apart by content) as the three-line records of its
// sets, each set's whole name on the name line. A set that the two-line format cannot
// hold is left out and named in `refusals`; `fileError` says why a file was not read at
// all (then `stream` holds nothing). `stream` is null when the file cannot be opened.
struct ElementFileReading {
    std::unique_ptr<std::istream> stream;
    ElementFileFormat format = ElementFileFormat::Tle;
    std::vector<std::string> refusals;
    std::string fileError;
};
ElementFileReading openElementFile(std::string_view fileName);

// Searches fileName for the first record whose name matches searchText and loads it.
// A search from the first record opens the file and takes searchText as its key; a
// continued one reads on in `file` after the last record examined, with the key of the
// new search that began it. No value when no further record matches (at most
// kMaxRecordsSearched records are examined) or the file cannot be read. An epoch day
// outside its year is told to `report` (see parseElementRecord).
std::optional<ElementSet> loadSatellite(SatelliteFile& file, std::string_view fileName, std::string_view searchText,
                                        SearchStart start, const CalendarErrorReport& report = {});
// The name (12 characters, as stored) of the set a new search would load: how a stored
// satellite name is checked against its file.
std::optional<std::string> findSatelliteName(std::string_view fileName, std::string_view searchText,
                                             const CalendarErrorReport& report = {});

// Upper-cases a-z among the first 20 characters of a NUL-terminated text of `size` bytes.
void upperCase(char* text, std::size_t size);
void upperCase(std::string& text);

// The 25 characters of line 1 from column 45: the second derivative of the mean motion
// and the drag term in their assumed-decimal forms.
struct AssumedDecimals {
    double meanMotionDDot = 0.0;
    double bstar = 0.0;
};
AssumedDecimals decodeAssumedDecimals(std::string_view text25);

// Number of complete three-line groups in the file; no value when the file cannot be
// opened or a read failed.
std::optional<int32_t> countElementSets(std::string_view fileName);

// Reads one line, without its line end (LF or CR LF). false at end of file or on error.
bool readElementLine(std::istream& in, std::string& line);

// The set of one three-line record (name line, line 1, line 2) in the fixed-column
// layout, with the epoch's year, Julian date and hours. No value when line 1 does not
// begin with "1", line 2 does not begin with "2", or a numeric field cannot be read.
// An epoch day outside its year is told to `report` and the set dated from 1 January.
std::optional<ElementSet> parseElementRecord(std::string_view nameLine, std::string_view line1,
                                             std::string_view line2, const CalendarErrorReport& report = {});

// Reads on to the next name line that is followed by a line 1 and a line 2, as the search
// does: blank names and names beginning with "-" are skipped, and a name whose next line
// is not a line 1 (or whose line after that is not a line 2) is dropped with that line.
// false at end of file or on a read error.
bool readCompleteRecord(std::istream& in, std::string& name, std::string& line1, std::string& line2);

// A catalogue number as the command line takes it: 1 to 9 digits, or the Alpha-5 form of
// a letter (not I or O) and 4 digits, any case (A0001 is 100001).
std::optional<int32_t> parseCatalogueNumber(std::string_view text);

// How the command line chose a satellite: by catalogue number, by its whole name (any
// case), or by the search of the Satellite dialog (first 11 characters, first match).
enum class SatelliteRule { CatalogueNumber, WholeName, NamePrefix };
struct SatelliteChoice {
    bool found = false;
    ElementSet elements;
    SatelliteRule rule = SatelliteRule::NamePrefix;
    int32_t matches = 0;          // sets the deciding rule matched; the first of them was taken
    bool numberUnmatched = false; // the text is a catalogue number no set of the file has
    std::string key;              // the search key of the prefix rule (upper case, at most 11)
    bool keyCut = false;          // the text ran past those 11 characters
};
SatelliteChoice chooseSatellite(std::string_view fileName, std::string_view text);
// The catalogue number of a loaded set as a number (A0001 is 100001); -1 when line 1 held none.
int32_t catalogueNumberOf(const ElementSet& elements);

// Two-digit element-set years: 57..99 are 1957..1999, 00..56 are 2000..2056.
int32_t elementSetYear(int32_t twoDigitYear);

}  // namespace quelvor
