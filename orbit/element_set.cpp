/*
 * Reads element sets, each a name line followed by lines starting with 1 and 2, either directly
 * from a text file or after openElementFile converts an OMM file. parseElementRecord reads the
 * fixed-column fields through readReal and readInteger and derives the epoch's year, date, hours
 * and Julian date. loadSatellite keeps a SatelliteFile open between calls, so that later calls go
 * on from where the previous match left off. chooseSatellite instead scans the whole file once and
 * picks by catalogue number, then by whole name, then by the NameMatcher key. Name comparisons
 * work on upper-cased 12-character fields.
 */
#include "orbit/element_set.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>
#include <sstream>

#include "orbit/omm_file.h"
#include "orbit/time_calendar.h"

namespace quelvor {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// An empty line counts as blank, because all_of holds on an empty range.
bool isBlankLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return isBlank(c); });
}

// Columns first..first+width-1 (from 1) of a line; columns past its end read as blanks.
std::string_view columns(std::string_view line, std::size_t first, std::size_t width) {
    // Because first is unsigned, a first of 0 wraps around and yields an empty field. substr
    // shortens a field that runs past the line's end. For example, columns(line, 3, 5) returns the
    // catalogue number columns 3 to 7.
    if (first - 1 >= line.size()) return {};
    return line.substr(first - 1, width);
}

// A fixed-column real: blanks are ignored, an explicit point overrides the implied one,
// an exponent may follow as E, D or a bare sign, and an empty field is zero.
bool readReal(std::string_view field, int impliedDecimals, double& value) {
    // Blanks are removed first, so blanks inside the field, as in "1 234", join the digits
    // together.
    std::string text;
    for (char c : field)
        if (!isBlank(c)) text.push_back(c);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;
    long pointAt = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        } else if (c == '.' && pointAt < 0) {
            pointAt = static_cast<long>(digits.size());
        } else {
            break;
        }
    }
    long exponent = 0;
    if (i < text.size()) {
        const char c = text[i];
        // A sign directly after the digits starts an exponent without an E or D. Any other
        // character, such as a second point, makes the whole field fail.
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
        else if (c != '+' && c != '-') return false;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == text.size()) return false;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            // Exponent digits stop accumulating above 100000, so the long cannot overflow. A huge
            // exponent then fails in from_chars instead.
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (digits.empty()) {
        // An exponent with no digits before it, such as "E5", is refused. An all-blank field or a
        // lone point reads as 0.
        if (exponent != 0) return false;
        value = 0.0;
        return true;
    }
    const long before = pointAt >= 0 ? pointAt : static_cast<long>(digits.size()) - impliedDecimals;
    // Builds the text 0.<digits>e<before+exponent> so that one from_chars call applies the implied
    // decimals, the explicit point and the exponent together. For example, "12345-3" with 5
    // implied decimals gives before 0 and exponent -3, so the text is "0.12345e-3". "98.7654"
    // gives "0.987654e2".
    const std::string normal = "0." + digits + "e" + std::to_string(before + exponent);
    double parsed = 0.0;
    const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), parsed);
    if (result.ec != std::errc() || !std::isfinite(parsed)) return false;
    value = negative ? -parsed : parsed;
    return true;
}

// Blanks are skipped anywhere in the field, and a single sign is allowed before the first digit.
// An all-blank field reads 0. Magnitudes above 2147483647 and any other character are refused.
bool readInteger(std::string_view field, int32_t& value) {
    bool negative = false;
    bool signSeen = false;
    bool digitSeen = false;
    int64_t result = 0;
    for (char c : field) {
        if (isBlank(c)) continue;
        if ((c == '+' || c == '-') && !signSeen && !digitSeen) {
            signSeen = true;
            negative = c == '-';
        } else if (c >= '0' && c <= '9') {
            digitSeen = true;
            result = result * 10 + (c - '0');
            if (result > 2147483647) return false;
        } else {
            return false;
        }
    }
    value = static_cast<int32_t>(negative ? -result : result);
    return true;
}

// Positions count from 1. A position past the end, or a character that is not a digit, reads as 0.
int digitAt(std::string_view text, std::size_t position) {
    if (position - 1 >= text.size()) return 0;
    const char c = text[position - 1];
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

char charAt(std::string_view text, std::size_t position) {
    return position - 1 < text.size() ? text[position - 1] : ' ';
}

// Reads five digits as a fraction: "12345" gives 0.12345.
double mantissaAt(std::string_view text, std::size_t first) {
    return digitAt(text, first) / 10.0 + digitAt(text, first + 1) / 100.0 +
           digitAt(text, first + 2) / 1000.0 + digitAt(text, first + 3) / 10000.0 +
           digitAt(text, first + 4) / 100000.0;
}

// The first 12 characters of a name line, blank-padded.
void nameField(std::string_view nameLine, char (&name)[13]) {
    std::memset(name, ' ', 12);
    const std::size_t n = std::min<std::size_t>(12, nameLine.size());
    std::memcpy(name, nameLine.data(), n);
    name[12] = '\0';
}

std::string trimmedFileName(std::string_view fileName) {
    // The name is cut at the first NUL and then loses its trailing blanks, so a fixed-width name
    // from the settings opens as its plain text.
    std::string name(fileName.substr(0, fileName.find('\0')));
    while (!name.empty() && isBlank(name.back())) name.pop_back();
    return name;
}

// The settings hold an upper-case 8.3 name; files on a case-sensitive file system are
// tried as named first and then in upper case.
bool openDataFile(std::ifstream& stream, std::string_view fileName) {
    const std::string name = trimmedFileName(fileName);
    if (name.empty()) return false;
    stream.open(name, std::ios::in | std::ios::binary);
    if (stream.is_open()) return true;
    std::string upper = name;
    const std::size_t slash = upper.find_last_of('/');
    // Only the part after the last slash is upper-cased, so directory names keep their case. A
    // name that is already upper case is not tried a second time.
    for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < upper.size(); ++i)
        if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    if (upper == name) return false;
    stream.clear();
    stream.open(upper, std::ios::in | std::ios::binary);
    return stream.is_open();
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool sameTextAnyCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

// Alpha-5 letters stand for 10 to 33; I and O are not used, being like 1 and 0.
int alpha5Value(char letter) {
    const char c = upperAscii(letter);
    if (c < 'A' || c > 'Z' || c == 'I' || c == 'O') return -1;
    // Subtracting for each skipped letter keeps the values contiguous: A is 10, H is 17, J is 18,
    // P is 23 and Z is 33. Lower-case letters are accepted, while I, O and non-letters give -1.
    return 10 + (c - 'A') - (c > 'I' ? 1 : 0) - (c > 'O' ? 1 : 0);
}


}  // namespace

int32_t elementSetYear(int32_t twoDigitYear) {
    // Two-digit years 57 to 99 map into the 1900s and 0 to 56 into the 2000s, so 56 gives 2056 and
    // 57 gives 1957.
    return twoDigitYear < 57 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
}

void upperCase(char* text, std::size_t size) {
    // At most the first 20 characters are changed, and the change stops at a NUL. The std::string
    // overload therefore leaves any characters past the 20th as they are.
    const std::size_t n = std::min<std::size_t>(20, size);
    for (std::size_t i = 0; i < n && text[i] != '\0'; ++i)
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

void upperCase(std::string& text) { upperCase(text.data(), text.size()); }

NameMatcher::NameMatcher(std::string_view searchText) {
    // The key is cut at a NUL and then at 11 characters, and loses its trailing blanks before it
    // is upper-cased.
    std::string_view key = searchText.substr(0, std::min(searchText.find('\0'), searchText.size()));
    key = key.substr(0, 11);
    while (!key.empty() && isBlank(key.back())) key.remove_suffix(1);
    std::memcpy(key_, key.data(), key.size());
    keyLength_ = static_cast<int32_t>(key.size());
    upperCase(key_, sizeof key_);
}

bool NameMatcher::matches(std::string_view name) const {
    // An empty key matches every name.
    if (keyLength_ == 0) return true;
    char upper[13];
    nameField(name.substr(0, std::min(name.find('\0'), name.size())), upper);
    upperCase(upper, sizeof upper);
    int length = 12;
    while (length > 0 && isBlank(upper[length - 1])) --length;
    // Only the first occurrence of the key's first character is tried. For example, the key "SAT"
    // against the name "XSSAT" compares "SSA" at position 1 and fails, and the later "SAT" is not
    // examined.
    const char* first = std::find(upper, upper + length, key_[0]);
    if (first == upper + length) return false;
    const auto start = static_cast<std::size_t>(first - upper);
    // Characters beyond the 12th do not exist, so a key running past them does not match.
    if (start + static_cast<std::size_t>(keyLength_) > 12) return false;
    return std::memcmp(upper + start, key_, static_cast<std::size_t>(keyLength_)) == 0;
}

AssumedDecimals decodeAssumedDecimals(std::string_view text25) {
    AssumedDecimals decoded;
    const double ddotSign = charAt(text25, 1) == '-' ? -1.0 : 1.0;
    decoded.meanMotionDDot = ddotSign * mantissaAt(text25, 2) * std::pow(10.0, -digitAt(text25, 8));
    const double dragSign = charAt(text25, 10) == '-' ? -1.0 : 1.0;
    const int exponent = (charAt(text25, 16) == '-' ? -1 : 1) * digitAt(text25, 17);
    decoded.bstar = dragSign * mantissaAt(text25, 11) * std::pow(10.0, exponent);
    return decoded;
}

bool readElementLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    // Dropping one trailing carriage return lets CRLF files read the same as LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::optional<ElementSet> parseElementRecord(std::string_view nameLine, std::string_view line1,
                                             std::string_view line2, const CalendarErrorReport& report) {
    // A missing line or a wrong leading line number gives no set. So does any field that fails to
    // read below, since ok chains through every field.
    if (line1.empty() || line1[0] != '1' || line2.empty() || line2[0] != '2') return std::nullopt;
    ElementSet e;
    int32_t twoDigitYear = 0;
    bool ok = readInteger(columns(line1, 19, 2), twoDigitYear) && twoDigitYear >= 0 &&
              twoDigitYear <= 99;
    ok = ok && readReal(columns(line1, 21, 12), 8, e.epochDay);
    ok = ok && readReal(columns(line1, 34, 10), 8, e.meanMotionDot);
    ok = ok && readReal(columns(line2, 9, 8), 4, e.inclination);
    ok = ok && readReal(columns(line2, 18, 8), 4, e.raan);
    ok = ok && readReal(columns(line2, 26, 8), 7, e.eccentricity);
    ok = ok && readReal(columns(line2, 35, 8), 4, e.argPerigee);
    ok = ok && readReal(columns(line2, 44, 8), 4, e.meanAnomaly);
    ok = ok && readReal(columns(line2, 53, 11), 8, e.meanMotion);
    ok = ok && readInteger(columns(line2, 64, 5), e.revAtEpoch);
    if (!ok) return std::nullopt;
    const AssumedDecimals decimals = decodeAssumedDecimals(columns(line1, 45, 25));
    e.meanMotionDDot = decimals.meanMotionDDot;
    e.bstar = decimals.bstar;

    nameField(nameLine, e.name);
    std::string_view number = columns(line1, 3, 5);
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    // The number is copied without its blanks, at most one byte short of the array's size.
    number.copy(e.catalogueNumber, sizeof e.catalogueNumber - 1);
    e.fullName = std::string(trimmed(nameLine.substr(0, std::min(nameLine.find('\0'), nameLine.size()))));
    std::memcpy(e.reportName, e.name, 12);
    std::memset(e.reportName + 12, ' ', 5);
    e.reportName[17] = '\0';
    // The epoch keeps the packed yyddd.ddd form. For example, year 5 and day 123.75 give 5123.75.
    e.epoch = twoDigitYear * 1000.0 + e.epochDay;
    e.epochYear = elementSetYear(twoDigitYear);

    // Days beyond the year are refused by doyToMd; the clamp only keeps the cast defined.
    const double wholeDay = std::floor(e.epochDay);
    const auto dayOfYear = static_cast<int32_t>(std::clamp(wholeDay, -1.0, 1000.0));
    const std::optional<MonthDay> monthDay = doyToMd(dayOfYear, e.epochYear);
    // A refused day is reported, but the set is still returned, using a default month and day and
    // a default Julian date.
    if (!monthDay) reportRefusedDayOfYear(report, dayOfYear);
    const MonthDay date = monthDay.value_or(MonthDay{});
    // The fraction of the day becomes hours: a day of 123.75 gives 18 hours.
    e.epochHours = (e.epochDay - wholeDay) * 24.0;
    e.epochJulianDate =
        juldatFromCaldatGmt(date.month, date.day, e.epochYear, e.epochHours).value_or(JulianDay{}).julianDate;
    return e;
}

bool readCompleteRecord(std::istream& in, std::string& name, std::string& line1, std::string& line2) {
    for (;;) {
        if (!readElementLine(in, name)) return false;
        // Blank lines and lines starting with '-' are skipped while looking for a name.
        if (isBlankLine(name) || name[0] == '-') continue;
        if (!readElementLine(in, line1)) return false;
        // When the line after a name does not start with '1', that line is dropped, not retried as
        // a name. Reading resumes with the line after it as the next name.
        if (line1.empty() || line1[0] != '1') continue;
        if (!readElementLine(in, line2)) return false;
        if (line2.empty() || line2[0] != '2') continue;
        return true;
    }
}

std::optional<ElementSet> loadSatellite(SatelliteFile& file, std::string_view fileName, std::string_view searchText,
                                        SearchStart start, const CalendarErrorReport& report) {
    // A FirstRecord search reopens the file, resets the record counter and builds the matcher from
    // searchText. Other searches go on from the stream and matcher left by the previous call.
    if (start == SearchStart::FirstRecord) {
        file.close();
        file.stream = openElementFile(fileName).stream;
        if (!file.stream) return std::nullopt;
        file.recordCounter = 1;
        file.matcher = NameMatcher(searchText);
    } else if (!file.stream) {
        return std::nullopt;
    }
    std::string candidate, line1, line2;
    for (;;) {
        if (!readCompleteRecord(*file.stream, candidate, line1, line2)) return std::nullopt;
        if (!file.matcher.matches(candidate)) {
            // Only names that do not match count toward kMaxRecordsSearched. Reaching the limit
            // ends the search with no set.
            if (file.recordCounter >= kMaxRecordsSearched) return std::nullopt;
            ++file.recordCounter;
            continue;
        }
        std::optional<ElementSet> elements = parseElementRecord(candidate, line1, line2, report);
        // A matching record that fails to parse ends the search, and the search does not go on to
        // later records.
        if (!elements) return std::nullopt;
        // The mean motion and inclination of the loaded set stay in the file record after the
        // call.
        file.loadedMeanMotion = elements->meanMotion;
        file.loadedInclination = elements->inclination;
        return elements;
    }
}

std::optional<std::string> findSatelliteName(std::string_view fileName, std::string_view searchText,
                                             const CalendarErrorReport& report) {
    SatelliteFile file;
    const std::optional<ElementSet> elements =
        loadSatellite(file, fileName, searchText, SearchStart::FirstRecord, report);
    if (!elements) return std::nullopt;
    // The name is returned at its full 12 characters, with padding blanks included.
    return std::string(elements->name, 12);
}

std::optional<int32_t> countElementSets(std::string_view fileName) {
    const ElementFileReading reading = openElementFile(fileName);
    if (!reading.stream) return std::nullopt;
    int64_t lines = 0;
    std::string line;
    while (readElementLine(*reading.stream, line)) ++lines;
    if (reading.stream->bad()) return std::nullopt;
    return static_cast<int32_t>(std::min<int64_t>(lines / 3, 2147483647));
}

ElementFileReading openElementFile(std::string_view fileName) {
    ElementFileReading reading;
    auto file = std::make_unique<std::ifstream>();
    if (!openDataFile(*file, fileName)) return reading;
    std::string head(4096, '\0');
    file->read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the head leaves the eof and fail bits set. The clear() that follows lets
    // the seek or the further read work.
    head.resize(static_cast<std::size_t>(file->gcount()));
    reading.format = detectElementFileFormat(head);
    file->clear();
    if (reading.format == ElementFileFormat::Tle) {
        file->seekg(0);
        reading.stream = std::move(file);
        return reading;
    }
    std::ostringstream content;
    // The bytes already read into the head go in front of the rest of the file, so the converter
    // sees the whole content. The converted records are then served from memory.
    content << head << file->rdbuf();
    OmmConversion converted = convertOmm(content.str(), reading.format);
    reading.refusals = std::move(converted.refusals);
    reading.fileError = std::move(converted.fileError);
    reading.stream = std::make_unique<std::istringstream>(std::move(converted.records));
    return reading;
}

std::optional<int32_t> parseCatalogueNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t first = 0;
    int32_t value = 0;
    // A five-character text whose first character is an Alpha-5 letter reads that letter as its
    // value first: "A0001" gives 10, then 100001.
    if (text.size() == 5 && alpha5Value(text[0]) >= 0) {
        value = alpha5Value(text[0]);
        first = 1;
    } else if (text.size() > 9) {
        return std::nullopt;
    }
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int32_t catalogueNumberOf(const ElementSet& elements) {
    // A catalogue number that cannot be read gives -1, which matches no parsed search number.
    return parseCatalogueNumber(std::string_view(elements.catalogueNumber)).value_or(-1);
}

SatelliteChoice chooseSatellite(std::string_view fileName, std::string_view text) {
    SatelliteChoice choice;
    const std::string_view wanted = trimmed(text);
    const std::optional<int32_t> number = parseCatalogueNumber(wanted);
    const ElementFileReading reading = openElementFile(fileName);
    if (!reading.stream) return choice;

    // One pass notes the first set and the count of every rule; the first rule that
    // matched anything decides.
    struct RuleMatches {
        ElementSet first;
        int32_t count = 0;
        void add(const ElementSet& e) {
            if (count++ == 0) first = e;
        }
    } byNumber, byName, byPrefix;
    const NameMatcher matcher(wanted);
    std::string name, line1, line2;
    while (readCompleteRecord(*reading.stream, name, line1, line2)) {
        // Records that fail to parse are skipped here, and the scan goes on with the next record.
        const std::optional<ElementSet> e = parseElementRecord(name, line1, line2);
        if (!e) continue;
        if (number && catalogueNumberOf(*e) == *number) byNumber.add(*e);
        if (sameTextAnyCase(e->fullName, wanted)) byName.add(*e);
        if (matcher.matches(name)) byPrefix.add(*e);
    }
    choice.key = matcher.key();
    // keyCut is set when non-blank text follows the 11 characters that the key keeps.
    choice.keyCut = trimmed(wanted.substr(std::min<std::size_t>(11, wanted.size()))).size() > 0;
    choice.numberUnmatched = number && byNumber.count == 0;
    // If neither the number nor the whole name matched, the choice falls to the key matcher, and
    // choice.rule keeps its initial value. For example, two sets with the searched number give
    // rule CatalogueNumber, 2 matches, and the first set's elements.
    const RuleMatches* taken = &byPrefix;
    if (byNumber.count > 0) {
        choice.rule = SatelliteRule::CatalogueNumber;
        taken = &byNumber;
    } else if (byName.count > 0) {
        choice.rule = SatelliteRule::WholeName;
        taken = &byName;
    }
    choice.found = taken->count > 0;
    choice.matches = taken->count;
    if (choice.found) choice.elements = taken->first;
    return choice;
}

}  // namespace quelvor
