/*
 * Reads the station database as free-format lines holding a name and three numbers (longitude,
 * latitude, altitude) and searches it by name. findStation opens the file on a first search and
 * keeps the open stream, the upper-cased key and the line count in the StationSearch, so a
 * repeated call resumes after the last match. It closes the file when the search runs out. A match
 * reaches the settings through storeStation, which applies the station range rules and then calls
 * the geometry hook.
 */
#include "foundation/station_database.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/settings.h"
#include "platform/data_path.h"

namespace quelvor {

namespace {

// Bytes of a line that are looked at; the rest of a longer line is skipped.
constexpr size_t kLineLimit = 512;

// A comma separates only unquoted values; isBlank leaves it out so that the scanner can treat one
// comma between values specially.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ','; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads up to kLineLimit bytes of the next line; false at the end of the file
// when nothing was read.
bool readBoundedLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr || !in.good()) {
        return false;
    }
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // The end-of-file flag is set by hand because sbumpc on the buffer leaves the stream's
            // state alone; the next call then stops at the good() check.
            in.setstate(std::ios::eofbit);
            return any;
        }
        any = true;
        if (c == '\n') {
            // A newline ends the line without being stored, and an empty line still counts as
            // read.
            return true;
        }
        // Bytes past the limit are consumed but dropped, so the next call starts on the following
        // line.
        if (line.size() < kLineLimit) {
            line.push_back(static_cast<char>(c));
        }
    }
}

// Free-format value scanner over one line.
class ValueScanner {
public:
    // text_ is a reference, so the line must outlive the scanner.
    explicit ValueScanner(const std::string& line) : text_(line) {}

    // Next value into out; false when the line holds no further value or a
    // quoted value is not closed.
    bool next(std::string& out) {
        out.clear();
        while (pos_ < text_.size() && isBlank(text_[pos_])) {
            ++pos_;
        }
        // One comma between values belongs to the separator; a second one would
        // be an empty value, which no field of a record may be.
        if (!first_ && pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
            while (pos_ < text_.size() && isBlank(text_[pos_])) {
                ++pos_;
            }
        }
        first_ = false;
        // A value may not start with a comma: in "A,,1" the first comma is taken as the separator
        // and the second fails the next value.
        if (pos_ >= text_.size() || text_[pos_] == ',') {
            return false;
        }
        // A quoted value keeps its commas and blanks, and a doubled quote stands for one:
        // 'O''Hare' reads as O'Hare.
        if (text_[pos_] == '\'') {
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size()) {
                    return false;
                }
                const char c = text_[pos_++];
                if (c != '\'') {
                    out.push_back(c);
                } else if (pos_ < text_.size() && text_[pos_] == '\'') {
                    out.push_back('\'');
                    ++pos_;
                } else {
                    return true;
                }
            }
        }
        // An unquoted value ends at any blank, tab, CR or comma.
        while (pos_ < text_.size() && !isSeparator(text_[pos_])) {
            out.push_back(text_[pos_++]);
        }
        return true;
    }

private:
    const std::string& text_;
    size_t pos_ = 0;
    bool first_ = true;
};

bool parseNumber(const std::string& text, double& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes no leading plus, so one plus is skipped: "+12.5" reads as 12.5, while
    // "12.5x" or "inf" fails.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    if (begin == end) {
        return false;
    }
    const auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

void upperCase(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') {
            *text = static_cast<char>(*text - 'a' + 'A');
        }
    }
}

// Length of a text without trailing blanks, looking at most at limit characters.
size_t trimmedLength(const char* text, size_t limit) {
    // Counting stops at limit or at the first NUL, so a field with no terminator is never read
    // past limit.
    size_t n = 0;
    while (n < limit && text[n] != '\0') {
        ++n;
    }
    while (n > 0 && text[n - 1] == ' ') {
        --n;
    }
    return n;
}

std::string databasePath(const StationSearch& search) {
    // An empty file name means the default database name, looked up through findDataFile.
    return search.fileName.empty() ? findDataFile(kStationDatabaseName) : search.fileName;
}

}  // namespace

StationRead readStationRecord(std::istream& in, StationRecord& record) {
    std::string line;
    if (!readBoundedLine(in, line)) {
        return StationRead::End;
    }
    ValueScanner scanner(line);
    std::string value;
    if (!scanner.next(value)) {
        // A line that is empty or starts with a comma yields no name and counts as malformed.
        return StationRead::Malformed;
    }
    StationRecord read;
    const size_t kept = std::min(value.size(), static_cast<size_t>(kStationNameChars));
    std::memcpy(read.name, value.data(), kept);
    read.name[kept] = '\0';
    // Any missing or non-numeric value among the three fails the whole line.
    double* numbers[] = {&read.longitude, &read.latitude, &read.altitude};
    for (double* number : numbers) {
        if (!scanner.next(value) || !parseNumber(value, *number)) {
            return StationRead::Malformed;
        }
    }
    // The fields are filled in a local copy, so the caller's record changes only on success.
    record = read;
    return StationRead::Record;
}

bool matchStationName(const char* searchText, const char* name) {
    // Both sides are compared without trailing blanks, so the key that findStation blank-pads
    // still matches a shorter name.
    const size_t s = trimmedLength(searchText, kStationSearchChars);
    const size_t n = trimmedLength(name, kStationSearchChars);
    // An all-blank key matches every record.
    if (s == 0) {
        return true;
    }
    // Only the first occurrence of the key's first character is tried: key "NT" against "NANTES"
    // is compared at position 0 and fails, even though "NT" occurs later.
    const void* first = std::memchr(name, searchText[0], n);
    if (first == nullptr) {
        return false;
    }
    const size_t at = static_cast<size_t>(static_cast<const char*>(first) - name);
    return at + s <= n && std::memcmp(name + at, searchText, s) == 0;
}

bool stationDatabaseOpens(const StationSearch& search) {
    std::ifstream probe(databasePath(search));
    return probe.is_open();
}

void storeStation(const StationRecord& record, Settings& settings, const StationGeometryHook& geometry) {
    // The name loses its trailing blanks and is cut to fit stationName along with its NUL.
    const size_t kept = trimmedLength(record.name, sizeof settings.stationName - 1);
    std::memcpy(settings.stationName, record.name, kept);
    settings.stationName[kept] = '\0';

    const double latitude = stationLatitudeInRange(record.latitude);
    settings.stationLatitude = latitude;
    const double altitude = stationAltitudeInRange(record.altitude);
    settings.stationAltitude = altitude;
    // Both longitude fields get the folded value, so a west longitude such as -86.6 is stored as
    // 273.4.
    const double longitude = foldedLongitudeEast(record.longitude);
    settings.stationLongitudeEast = longitude;
    settings.stationLongitude = longitude;

    // The hook receives the clamped latitude and altitude, not the values in the record.
    if (geometry) {
        geometry(latitude, altitude);
    }
}

std::optional<StationRecord> nextStationMatch(std::istream& in, const char* searchText, int32_t& linesRead) {
    StationRecord record;
    for (;;) {
        const StationRead read = readStationRecord(in, record);
        if (read == StationRead::End) {
            return std::nullopt;
        }
        if (read == StationRead::Record) {
            // Names are upper-cased here to match the upper-cased key.
            upperCase(record.name);
            if (matchStationName(searchText, record.name)) {
                return record;
            }
        }
        // Unreadable lines count like names that do not match, so a damaged
        // file still ends the search after the same number of lines.
        if (++linesRead > kMaxStationRecords) {
            return std::nullopt;
        }
    }
}

std::optional<std::string> findStation(StationSearch& search, std::string_view searchText, SearchStart start,
                                       Settings& settings, const StationGeometryHook& geometry) {
    if (start == SearchStart::FirstRecord) {
        // The text ends at its first NUL, as the dialog's field did.
        searchText = searchText.substr(0, std::min({searchText.find('\0'), searchText.size(),
                                                    static_cast<size_t>(kStationSearchChars)}));
        // The key is blank-padded to kStationSearchChars and upper-cased, so a search ignores
        // case.
        std::memset(search.key, ' ', kStationSearchChars);
        std::memcpy(search.key, searchText.data(), searchText.size());
        search.key[kStationSearchChars] = '\0';
        upperCase(search.key);
        if (search.file.is_open()) {
            search.file.close();
        }
        // Closing and clearing drop the previous search's position and error flags before the file
        // is reopened.
        search.file.clear();
        search.file.open(databasePath(search), std::ios::in | std::ios::binary);
        if (!search.file.is_open()) {
            return std::nullopt;
        }
        // Each new search starts the line count at 1.
        search.ctySearchCount = 1;
    } else if (!search.file.is_open()) {
        // Resuming with no open file, because no search has begun or the last one ran out, finds
        // nothing.
        return std::nullopt;
    }

    const std::optional<StationRecord> record = nextStationMatch(search.file, search.key, search.ctySearchCount);
    if (!record) {
        // An exhausted search closes the file, so every later AfterLastMatch call finds nothing
        // until a FirstRecord search is made.
        search.file.close();
        return std::nullopt;
    }
    storeStation(*record, settings, geometry);
    // The name returned is upper-cased as read, with any trailing blanks kept; the copy in the
    // settings is trimmed.
    return std::string(record->name);
}

}  // namespace quelvor
