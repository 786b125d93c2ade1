#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The saved, upper-cased search key of one search (at most 11 characters).
struct NameMatcher {
    char key[12] = {};
    int32_t keyLength = 0;
};

// One satellite data file being searched: the open file, the position after the last
// record examined and the key of the last new search, so that a continued search
// resumes there. Several may exist at once.
struct SatelliteFile {
    std::unique_ptr<std::istream> stream;  // null while closed
    NameMatcher matcher;
    bool firstComparison = true;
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
// newSearch 'Y' (or 'y') opens the file and starts at its first line; anything else
// continues the previous search of `file` after the last record examined, with the
// search text of that new search. foundName receives the 12-character name and a NUL
// on success, or 11 blanks, a NUL and a blank on failure. Returns 0 found, 1 not found
// or unreadable.
int loadSatellite(SatelliteFile& file, std::string_view fileName, std::string_view searchText,
                   char newSearch, char (&foundName)[13], ElementSet& elements);
// The same new search for its found name alone, the set itself dropped: how a stored
// satellite name is checked against its file.
int findSatelliteName(std::string_view fileName, std::string_view searchText, char (&foundName)[13]);

// Decides whether `name` matches. When firstCall is true the search text's first 11
// characters (trailing blanks removed, upper-cased) become the saved key and firstCall
// is cleared; later calls compare with the saved key.
void matchName(NameMatcher& matcher, std::string_view searchText, std::string_view name,
                bool& found, bool& firstCall);

// Upper-cases a-z among the first 20 characters of a NUL-terminated text of `size` bytes.
void upperCase(char* text, std::size_t size);
void upperCase(std::string& text);

// Decodes the 25 characters of line 1 from column 45: the second derivative of the mean
// motion and the drag term in their assumed-decimal forms.
void decodeAssumedDecimals(std::string_view text25, double& meanMotionDDot, double& bstar);

// Number of complete three-line groups in the file (0 when it cannot be opened).
// Returns 0, or 1 when the file could not be opened or a read failed (count unchanged then).
int countElementSets(std::string_view fileName, int32_t& count);

// Reads one line, without its line end (LF or CR LF). false at end of file or on error.
bool readElementLine(std::istream& in, std::string& line);

// Fills `elements` from one three-line record (name line, line 1, line 2) with the
// fixed-column layout, including the epoch's year, Julian date and hours. Returns 0, or 1
// when line 1 does not begin with "1", line 2 does not begin with "2", or a numeric field
// cannot be read; `elements` is left unchanged then.
int parseElementRecord(std::string_view nameLine, std::string_view line1, std::string_view line2,
                         ElementSet& elements);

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
