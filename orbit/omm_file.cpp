/*
 * Turns Orbit Mean-Elements Message files in CSV, JSON or XML into the three-line form of the
 * two-line element format: a name line and two element lines with checksums.
 * detectElementFileFormat guesses the format from the first characters and first line. convertOmm
 * then has readCsv, readJson or readXml build OmmRecords, each a map from upper-cased keyword to
 * value. A RecordConverter then checks each record against the field widths of the two-line format
 * and writes its lines. Problems with the whole file go to fileError; refused records are listed
 * with a label, and good ones are appended and counted.
 */
#include "orbit/omm_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace quelvor {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// ASCII only: bytes outside a-z, UTF-8 sequences included, are left as they are, and no locale is
// consulted.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Drops a leading UTF-8 byte order mark, so that neither the first CSV header name nor the format
// test's first character includes it.
std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

// One value of a record as the file gave it: text (CSV, XML, a JSON string), a JSON
// number, or a JSON value of another type (kept as its JSON text for the message).
struct OmmValue {
    // Number keeps both the value and its compact JSON text. Other is refused by number() and
    // reads as "" through text().
    enum class Kind { Text, Number, Other } kind = Kind::Text;
    std::string text;
    double number = 0.0;
};

// A record whose problem is non-empty is refused whole, before any of its fields are looked at.
struct OmmRecord {
    std::map<std::string, OmmValue, std::less<>> fields;  // keywords in upper case
    std::string problem;  // why the record could not be read at all
};

using OmmRecords = std::vector<OmmRecord>;

// ---- CSV: RFC 4180 rows, a header row of keywords first.

std::vector<std::vector<std::string>> csvRows(std::string_view text) {
    // inQuotes holds from an opening quote to its closing one. quoted marks a field that began
    // with a quote, so a later quote in that field stays data instead of reopening quoting, and a
    // final empty "" field still counts.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool inQuotes = false, quoted = false;
    // Moves the field into the row and resets it. quoted belongs to one field only.
    auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
        quoted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes, commas and line breaks are data, a doubled quote stands for one quote,
        // and any other quote closes quoting. Example: "a""b" gives a"b.
        if (inQuotes) {
            if (c != '"') {
                field.push_back(c);
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (c == '"' && field.empty() && !quoted) {
            inQuotes = quoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endField();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field.push_back(c);
        }
    }
    // Flushes a last row that has no line break after it. Text ending in a line break adds no
    // extra row.
    if (!field.empty() || !row.empty() || quoted) {
        endField();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Only a row of one blank field counts as blank. A row of bare commas has several fields and is
// checked against the header like any other.
bool blankRow(const std::vector<std::string>& row) { return row.size() == 1 && trim(row[0]).empty(); }

OmmRecords readCsv(std::string_view content, std::string& fileError) {
    const std::vector<std::vector<std::string>> rows = csvRows(withoutByteOrderMark(content));
    OmmRecords records;
    std::vector<std::string> header;
    for (const auto& row : rows) {
        if (blankRow(row)) continue;
        // The first non-blank row is the header. Its names are trimmed and upper-cased, so keyword
        // lookups ignore case and padding.
        if (header.empty()) {
            for (const std::string& name : row) header.push_back(upper(trim(name)));
            continue;
        }
        // A record is added even when its row is refused, so refusal numbers follow the data rows
        // of the file.
        OmmRecord& record = records.emplace_back();
        if (row.size() != header.size()) {
            record.problem = fmt::format("has {} fields where the header names {}", row.size(), header.size());
            continue;
        }
        // Blank cells and columns with a blank header are left out, so a blank cell reads as a
        // missing keyword. When a header name repeats, the first column wins, because emplace
        // never overwrites.
        for (std::size_t k = 0; k < row.size(); ++k)
            if (!trim(row[k]).empty() && !header[k].empty())
                record.fields.emplace(header[k], OmmValue{OmmValue::Kind::Text, std::string(trim(row[k])), 0.0});
    }
    // A header with no data rows gives no records and no error.
    if (header.empty()) fileError = "an OMM CSV file without a header row";
    return records;
}

// ---- JSON: an array of objects (or one object), values as numbers or as texts.

OmmRecords readJson(std::string_view content, std::string& fileError) {
    using Json = nlohmann::json;
    Json document;
    // Any parse failure becomes the file's error, and no records are read.
    try {
        document = Json::parse(content.begin(), content.end());
    } catch (const Json::exception& e) {
        fileError = fmt::format("not valid JSON: {}", e.what());
        return {};
    }
    // A lone object is treated as an array holding that one object.
    if (document.is_object()) document = Json::array({std::move(document)});
    if (!document.is_array()) {
        fileError = "not an OMM JSON file: expected an array of objects";
        return {};
    }
    OmmRecords records;
    for (const Json& item : document) {
        // The record is added before the type check, so refusal numbers follow the array
        // positions.
        OmmRecord& record = records.emplace_back();
        if (!item.is_object()) {
            record.problem = "is not a JSON object";
            continue;
        }
        for (const auto& [key, value] : item.items()) {
            OmmValue v;
            // A JSON null reads as a missing keyword.
            if (value.is_null()) continue;
            if (value.is_string()) {
                v.text = value.get<std::string>();
            } else {
                // Numbers keep both their value and their compact JSON text, which text(),
                // recordLabel and the messages use. Booleans, arrays and objects keep only their
                // text, cut to 40 characters, so that number() can quote it when refusing them.
                v.kind = value.is_number() ? OmmValue::Kind::Number : OmmValue::Kind::Other;
                if (value.is_number()) v.number = value.get<double>();
                v.text = value.dump(-1, ' ', false, Json::error_handler_t::replace).substr(0, 40);
            }
            // When two keys differ only in case, the one inserted first is kept.
            record.fields.emplace(upper(key), std::move(v));
        }
    }
    return records;
}

// ---- XML: every <segment>, its values the texts of the innermost elements under it.

std::string_view localName(const pugi::xml_node& node) {
    // Strips any namespace prefix, so a prefixed segment element matches a plain one.
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Visits the elements under `top` in document order without recursion (a deeply nested
// file must not exhaust the stack); `visit` returns whether to go into the element.
template <typename Visit>
void forEachElement(const pugi::xml_node& top, Visit visit) {
    // Walks depth first. visit is called only for element nodes; text and comment nodes are passed
    // over.
    pugi::xml_node node = top.first_child();
    while (node) {
        const bool descend = node.type() == pugi::node_element && visit(node);
        // Only an element that visit accepted is entered. Otherwise the walk climbs until some
        // ancestor below top has a next sibling.
        if (descend && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != top && !node.next_sibling()) node = node.parent();
        // Climbing back to top, or past the root, ends the walk.
        if (!node || node == top) break;
        node = node.next_sibling();
    }
}

// Text and comment children do not count, so an element holding only text is a leaf.
bool hasChildElement(const pugi::xml_node& node) {
    for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_element) return true;
    return false;
}

OmmRecords readXml(std::string_view content, std::string& fileError) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(content.data(), content.size());
    if (!parsed) {
        fileError = fmt::format("not valid XML: {} at byte {}", parsed.description(), parsed.offset);
        return {};
    }
    OmmRecords records;
    // Each segment element starts a record and is not entered by this outer walk. Elements outside
    // segments are entered while the search for segments goes on.
    forEachElement(document, [&records](const pugi::xml_node& node) {
        if (localName(node) != "segment") return true;
        OmmRecord& record = records.emplace_back();
        // Inside a segment, wrapper elements are entered, and every leaf becomes a field. Its key
        // is the upper-cased local name and its value the trimmed text from child_value. A
        // repeated leaf name keeps its first value.
        forEachElement(node, [&record](const pugi::xml_node& inner) {
            if (hasChildElement(inner)) return true;
            record.fields.emplace(upper(localName(inner)),
                                  OmmValue{OmmValue::Kind::Text, std::string(trim(inner.child_value())), 0.0});
            return false;
        });
        return false;
    });
    // A segment with no leaves still makes a record, which convert later refuses for lack of
    // NORAD_CAT_ID.
    if (records.empty()) fileError = "an XML file without OMM segments";
    return records;
}

// ---- One record into the two element lines.

std::optional<double> numberFromText(std::string_view text) {
    // from_chars refuses a leading plus, so one is removed here and a second is refused. The whole
    // text must be consumed and the value finite, so "1.5e", "12 km", "inf" and "nan" all give
    // nullopt.
    text = trim(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty() || text[0] == '+') return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

struct Epoch {
    int32_t year = 0;
    int32_t dayOfYear = 0;
    int64_t dayFraction = 0;  // units of 1e-8 day, the two-line format's last digit
};

bool leapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Digits at text[at..at+count) as a number; false when any is not a digit.
bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int32_t& value) {
    // A range that runs past the end of the text fails before any character is read.
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "YYYY-MM-DDThh:mm:ss[.f...]" or "YYYY-DDDThh:mm:ss[.f...]", UTC (a final Z allowed),
// rounded to the 1e-8 day of the two-line format.
std::optional<Epoch> parseEpoch(std::string_view text) {
    text = trim(text);
    if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.remove_suffix(1);
    Epoch epoch;
    int32_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digitsAt(text, 0, 4, epoch.year) || text.size() < 5 || text[4] != '-') return std::nullopt;
    std::size_t at = 0;
    static constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A hyphen at index 7 selects YYYY-MM-DD. Otherwise the three digits after the year are the
    // day of the year. For the calendar form, the lengths of the earlier months are summed,
    // February taking 29 in leap years: 2024-03-01 gives 31 + 29 + 1 = 61.
    if (text.size() > 7 && text[7] == '-') {
        if (!digitsAt(text, 5, 2, month) || !digitsAt(text, 8, 2, day) || month < 1 || month > 12) return std::nullopt;
        const int32_t monthDays = kMonthDays[month - 1] + (month == 2 && leapYear(epoch.year) ? 1 : 0);
        if (day < 1 || day > monthDays) return std::nullopt;
        epoch.dayOfYear = day;
        for (int32_t m = 1; m < month; ++m) epoch.dayOfYear += kMonthDays[m - 1] + (m == 2 && leapYear(epoch.year) ? 1 : 0);
        at = 10;
    } else {
        if (!digitsAt(text, 5, 3, epoch.dayOfYear) || epoch.dayOfYear < 1 ||
            epoch.dayOfYear > (leapYear(epoch.year) ? 366 : 365))
            return std::nullopt;
        at = 8;
    }
    // The separator may be T, t or a blank, followed by hh:mm:ss. A second of 60 is refused.
    if (text.size() < at + 9 || (text[at] != 'T' && text[at] != 't' && text[at] != ' ') || text[at + 3] != ':' ||
        text[at + 6] != ':' || !digitsAt(text, at + 1, 2, hour) || !digitsAt(text, at + 4, 2, minute) ||
        !digitsAt(text, at + 7, 2, second) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    at += 9;
    // Time of day in nanoseconds: 12:00:00 gives 43200000000000.
    int64_t nanoseconds = ((hour * 60LL + minute) * 60LL + second) * 1000000000LL;
    if (at < text.size()) {
        if (text[at] != '.' || at + 1 == text.size()) return std::nullopt;
        // The first fraction digit is worth 0.1 s, that is 100000000 ns, and each later digit a
        // tenth of the one before. For example, .5 adds 500000000 ns.
        int64_t scale = 100000000;
        for (std::size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            nanoseconds += (text[i] - '0') * scale;  // digits past the nanosecond add nothing
            scale /= 10;
        }
    }
    // 1e-8 day is 864000 ns; half of it rounds up.
    epoch.dayFraction = (nanoseconds + 432000) / 864000;
    // Example: 12:00:00 gives (43200000000000 + 432000) / 864000 = 50000000, written as .50000000.
    // From 23:59:59.999568 on, the fraction rounds to a whole day. It then carries into the next
    // day and, after day 365 or 366, into day 1 of the next year.
    if (epoch.dayFraction == 100000000) {
        epoch.dayFraction = 0;
        if (++epoch.dayOfYear > (leapYear(epoch.year) ? 366 : 365)) {
            ++epoch.year;
            epoch.dayOfYear = 1;
        }
    }
    return epoch;
}

// Columns 3-7: five digits, or from 100000 on a letter (A = 10 .. Z = 33, no I or O) and four digits.
std::string catalogueField(int32_t number) {
    // Example: 25544 gives 25544, and 123456 gives letter index 12 - 10 = 2, which is C, then
    // 3456, so C3456. convert keeps numbers within 0..339999, and 339999 is Z9999.
    if (number < 100000) return fmt::format("{:05}", number);
    static constexpr std::string_view kLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    return fmt::format("{}{:04}", kLetters[static_cast<std::size_t>(number / 10000 - 10)], number % 10000);
}

// " 12345-3" for 0.12345e-3: sign, five digits, exponent sign and digit. Values below the
// smallest exponent lose digits and may become zero; nullopt above the largest exponent.
std::optional<std::string> exponentField(double value, int32_t largestExponent) {
    // For 1.2345e-05, {:.4e} gives 1.2345e-05. The digits are 12345 and the exponent is -5 + 1 =
    // -4, one more because the field puts the point before the first digit. The field is "
    // 12345-4".
    const double magnitude = std::fabs(value);
    std::string digits;
    int32_t exponent = 0;
    if (magnitude > 0.0) {
        const std::string text = fmt::format("{:.4e}", magnitude);  // d.dddde±xx
        digits = text.substr(0, 1) + text.substr(2, 4);
        exponent = std::atoi(text.c_str() + 7) + 1;
        if (exponent > largestExponent) return std::nullopt;
        // An exponent below -9 does not fit one digit, so the value is rescaled to exponent -9.
        // Example: 1.2e-11 gives llround(1200) = 1200, so " 01200-9".
        if (exponent < -9) {
            digits = fmt::format("{:05}", static_cast<int64_t>(std::llround(magnitude * 1e14)));
            exponent = -9;
        }
    }
    // Zero, and values too small to keep a digit, are written with a positive sign and exponent
    // +0.
    if (digits.empty() || digits == "00000") return std::string(" 00000+0");
    return fmt::format("{}{}{}{}", value < 0.0 ? '-' : ' ', digits, exponent < 0 ? '-' : '+', std::abs(exponent));
}

// Columns 1-68 of a line and its checksum: the sum of the digits, minus signs counting 1, modulo 10.
std::string withChecksum(const std::string& line) {
    // Example: "1 -12" sums 1 + 1 + 1 + 2 = 5, so the digit 5 is appended.
    int32_t sum = 0;
    for (char c : line) sum += c >= '0' && c <= '9' ? c - '0' : c == '-' ? 1 : 0;
    return line + static_cast<char>('0' + sum % 10);
}

// "1998-067A" as columns 10-17, "98067A  "; blanks when it is not of that form.
std::string designatorField(std::string_view objectId) {
    // Accepts 9 to 11 characters: four digits, a hyphen, three digits, then one to three
    // upper-case letters. Lower-case letters or any other shape give blanks, not a refusal.
    objectId = trim(objectId);
    int32_t year = 0, launch = 0;
    if (objectId.size() < 9 || objectId.size() > 11 || !digitsAt(objectId, 0, 4, year) || objectId[4] != '-' ||
        !digitsAt(objectId, 5, 3, launch))
        return std::string(8, ' ');
    for (char c : objectId.substr(8))
        if (c < 'A' || c > 'Z') return std::string(8, ' ');
    return fmt::format("{:02}{:03}{:<3}", year % 100, launch, objectId.substr(8));
}

// Converts one record. It holds a reference to the record, so the record must outlive it. It also
// keeps a problem that is never cleared, so each record needs its own converter.
class RecordConverter {
public:
    explicit RecordConverter(const OmmRecord& record) : record_(record) {}

    // The name line and the two element lines, or "" with the problem in problem().
    std::string convert() {
        // Checks run in a fixed order, and the first failure ends the conversion, so each refusal
        // names one problem.
        if (!record_.problem.empty()) return fail(record_.problem);
        const std::string theory = upper(text("MEAN_ELEMENT_THEORY"));
        // A missing MEAN_ELEMENT_THEORY is taken as SGP4.
        if (!theory.empty() && theory != "SGP4" && theory != "SGP/SGP4")
            return fail(fmt::format("MEAN_ELEMENT_THEORY {} is not SGP4", theory));

        const std::optional<double> catalogue = number("NORAD_CAT_ID");
        // number() has already recorded why, so nothing is added here.
        if (!catalogue) return "";
        // The test is written as the negation of the range, so a NaN fails too. 339999 is the
        // largest number catalogueField can write.
        if (!(*catalogue >= 0.0 && *catalogue <= 339999.0 && *catalogue == std::trunc(*catalogue)))
            return misfit("NORAD_CAT_ID", "a whole number from 0 to 339999");
        const auto catalogueNumber = static_cast<int32_t>(*catalogue);

        const OmmValue* epochValue = find("EPOCH");
        if (!epochValue) return fail("EPOCH is missing");
        const std::optional<Epoch> epoch =
            epochValue->kind == OmmValue::Kind::Text ? parseEpoch(epochValue->text) : std::nullopt;
        if (!epoch)
            return fail(fmt::format("EPOCH {} is not a UTC date and time YYYY-MM-DDThh:mm:ss", shown(*epochValue)));
        // The two-line format keeps only two year digits, and this window lets them stand for one
        // year each.
        if (epoch->year < 1957 || epoch->year > 2056) return misfit("EPOCH", "a year from 1957 to 2056");

        // All nine values are read before any check, and number() keeps only the first problem.
        // When problem_ is still empty, every one of them holds a value, so the dereferences below
        // hold.
        const std::optional<double> meanMotion = number("MEAN_MOTION"), eccentricity = number("ECCENTRICITY"),
                                    inclination = number("INCLINATION"), node = number("RA_OF_ASC_NODE"),
                                    perigee = number("ARG_OF_PERICENTER"), anomaly = number("MEAN_ANOMALY"),
                                    bstar = number("BSTAR"), dot = number("MEAN_MOTION_DOT"),
                                    ddot = number("MEAN_MOTION_DDOT");
        if (!problem_.empty()) return "";
        // REV_AT_EPOCH may be absent, in which case it reads as 0, but it may not be malformed.
        const std::optional<double> revolution = number("REV_AT_EPOCH", false);
        if (!problem_.empty()) return "";

        // Values are judged after the rounding they will be printed with. Eleven characters means
        // below 100: 1.5 gives " 1.50000000", while 99.999999996 gives 100.00000000 and is
        // refused, as is a value that rounds to zero.
        const std::string meanMotionText = fmt::format("{:11.8f}", *meanMotion);
        if (!(*meanMotion > 0.0) || meanMotionText.size() != 11 || meanMotionText == " 0.00000000")
            return misfit("MEAN_MOTION", "above 0 and below 100 revolutions a day");
        // 0.99999996 rounds to 1.0000000 and is refused. The seven digits after "0." are written
        // with the point implied.
        const std::string eccentricityText = fmt::format("{:.7f}", *eccentricity);
        if (!(*eccentricity >= 0.0) || eccentricityText[0] != '0')
            return misfit("ECCENTRICITY", "from 0 to below 1");
        if (!(*inclination >= 0.0 && *inclination <= 180.0)) return misfit("INCLINATION", "0 to 180 degrees");
        for (const auto& [key, angle] : {std::pair{"RA_OF_ASC_NODE", *node}, std::pair{"ARG_OF_PERICENTER", *perigee},
                                         std::pair{"MEAN_ANOMALY", *anomaly}})
            if (!(angle >= 0.0 && angle <= 360.0)) return misfit(key, "0 to 360 degrees");
        // The magnitude must be below 1 after rounding to eight places. The field drops the
        // leading 0. A minus sign is written only when the rounded magnitude is not zero, so
        // -0.000000001 shows a blank sign.
        const std::string dotText = fmt::format("{:.8f}", std::fabs(*dot));
        if (dotText[0] != '0') return misfit("MEAN_MOTION_DOT", "a magnitude below 1");
        const std::optional<std::string> ddotField = exponentField(*ddot, 0);
        if (!ddotField) return misfit("MEAN_MOTION_DDOT", "a magnitude below 1");
        const std::optional<std::string> bstarField = exponentField(*bstar, 9);
        if (!bstarField) return misfit("BSTAR", "a magnitude below 1e9");
        const double rev = revolution.value_or(0.0);
        if (!(rev >= 0.0 && rev <= 99999.0 && rev == std::trunc(rev)))
            return misfit("REV_AT_EPOCH", "a whole number from 0 to 99999");

        // Only C and S are kept. Anything else, a missing value included, becomes U.
        const std::string classification = upper(text("CLASSIFICATION_TYPE"));
        const char classChar = classification == "C" || classification == "S" ? classification[0] : 'U';
        // text() also returns the JSON text of a number, so numeric JSON values parse here. A
        // fraction is truncated, so 2.7 gives 2. Unreadable or out-of-range values fall back to 0
        // and 999 without a refusal.
        const std::optional<double> ephemeris = numberFromText(text("EPHEMERIS_TYPE"));
        const std::optional<double> elementSet = numberFromText(text("ELEMENT_SET_NO"));
        const int ephemerisDigit = ephemeris && *ephemeris >= 0 && *ephemeris <= 9 ? static_cast<int>(*ephemeris) : 0;
        const int elementSetNumber =
            elementSet && *elementSet >= 0 && *elementSet <= 9999 ? static_cast<int>(*elementSet) : 999;

        const std::string catalogueText = catalogueField(catalogueNumber);
        // Every field has been held to its width, so each line is 68 characters before its
        // checksum digit.
        const std::string line1 = withChecksum(fmt::format(
            "1 {}{} {} {:02}{:03}.{:08} {}{} {} {} {} {:4}", catalogueText, classChar, designatorField(text("OBJECT_ID")),
            epoch->year % 100, epoch->dayOfYear, epoch->dayFraction, *dot < 0.0 && dotText != "0.00000000" ? '-' : ' ',
            dotText.substr(1), *ddotField, *bstarField, ephemerisDigit, elementSetNumber));
        const std::string line2 = withChecksum(fmt::format(
            "2 {} {:8.4f} {:8.4f} {} {:8.4f} {:8.4f} {}{:5}", catalogueText, *inclination, *node,
            eccentricityText.substr(2), *perigee, *anomaly, meanMotionText, static_cast<int32_t>(rev)));

        // The name line must stay one non-blank line that does not begin with "-" (a
        // separator for the readers); a set without a name is named by its number.
        std::string name(trim(text("OBJECT_NAME")));
        // Bytes 0x00-0x1f and 0x7f become blanks. The bytes of multi-byte UTF-8 are above 0x7f as
        // unsigned char and are kept.
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
        if (trim(name).empty()) name = std::to_string(catalogueNumber);
        if (name[0] == '-') name.insert(0, " ");
        return name + "\n" + line1 + "\n" + line2 + "\n";
    }

    const std::string& problem() const { return problem_; }

private:
    // The transparent comparator lets a string_view look up a key without building a string.
    const OmmValue* find(std::string_view key) const {
        const auto it = record_.fields.find(key);
        return it == record_.fields.end() ? nullptr : &it->second;
    }

    // A value as text; "" when missing or of a JSON type other than text or number.
    std::string text(std::string_view key) const {
        const OmmValue* value = find(key);
        return value && value->kind != OmmValue::Kind::Other ? value->text : std::string();
    }

    // A required (or optional) number; the first problem met is kept.
    std::optional<double> number(std::string_view key, bool required = true) {
        const OmmValue* value = find(key);
        if (!value) {
            if (required && problem_.empty()) problem_ = fmt::format("{} is missing", key);
            return std::nullopt;
        }
        // A JSON number is used as it is and text is parsed. Other JSON types fail, and their JSON
        // text appears in the message.
        if (value->kind == OmmValue::Kind::Number) return value->number;
        std::optional<double> parsed =
            value->kind == OmmValue::Kind::Text ? numberFromText(value->text) : std::nullopt;
        if (!parsed && problem_.empty()) problem_ = fmt::format("{} {} is not a finite number", key, shown(*value));
        return parsed;
    }

    static std::string shown(const OmmValue& value) {
        // Text is quoted and cut to 40 characters. JSON values already hold their cut text.
        return value.kind == OmmValue::Kind::Text ? fmt::format("\"{}\"", value.text.substr(0, 40)) : value.text;
    }

    // Overwrites any earlier problem, and the caller returns the "" at once.
    std::string fail(std::string problem) {
        problem_ = std::move(problem);
        return "";
    }

    std::string misfit(std::string_view key, std::string_view range) {
        // Quotes the value as the file gave it, or ? when the key is absent.
        const OmmValue* value = find(key);
        return fail(fmt::format("{} {} does not fit the two-line format ({})", key, value ? shown(*value) : "?", range));
    }

    const OmmRecord& record_;
    std::string problem_;
};

// `record 3 ("ISS (ZARYA)", catalogue 25544)`, with what the record says of itself.
std::string recordLabel(const OmmRecord& record, int32_t index) {
    // index counts from 1 over all records, refused ones included. Field texts are shown as read,
    // JSON numbers by their JSON text.
    std::string label = fmt::format("record {}", index);
    const auto name = record.fields.find("OBJECT_NAME");
    const auto number = record.fields.find("NORAD_CAT_ID");
    std::string what;
    if (name != record.fields.end()) what = fmt::format("\"{}\"", name->second.text.substr(0, 40));
    if (number != record.fields.end())
        what += fmt::format("{}catalogue {}", what.empty() ? "" : ", ", number->second.text.substr(0, 20));
    return what.empty() ? label : fmt::format("{} ({})", label, what);
}

}  // namespace

ElementFileFormat detectElementFileFormat(std::string_view head) {
    // Looks only at the first non-blank character and the first line. { or [ means JSON and <
    // means XML. A first line with a comma and either NORAD_CAT_ID or both EPOCH and MEAN_MOTION,
    // in any case, means CSV. Anything else is taken as two-line elements.
    head = withoutByteOrderMark(head);
    const std::string_view start = trim(head);
    if (!start.empty() && (start[0] == '{' || start[0] == '[')) return ElementFileFormat::OmmJson;
    if (!start.empty() && start[0] == '<') return ElementFileFormat::OmmXml;
    const std::string firstLine = upper(start.substr(0, start.find_first_of("\r\n")));
    const bool keywords = firstLine.find("NORAD_CAT_ID") != std::string::npos ||
                          (firstLine.find("EPOCH") != std::string::npos &&
                           firstLine.find("MEAN_MOTION") != std::string::npos);
    if (firstLine.find(',') != std::string::npos && keywords) return ElementFileFormat::OmmCsv;
    return ElementFileFormat::Tle;
}

OmmConversion convertOmm(std::string_view content, ElementFileFormat format) {
    OmmConversion out;
    OmmRecords records;
    // A reader that sets fileError returns no records, so the loop below then does nothing.
    switch (format) {
        case ElementFileFormat::OmmCsv: records = readCsv(content, out.fileError); break;
        case ElementFileFormat::OmmJson: records = readJson(content, out.fileError); break;
        case ElementFileFormat::OmmXml: records = readXml(content, out.fileError); break;
        case ElementFileFormat::Tle: out.fileError = "not an OMM file"; return out;
    }
    int32_t index = 0;
    for (const OmmRecord& record : records) {
        // index is 1-based and counts refused records too, matching recordLabel.
        ++index;
        RecordConverter converter(record);
        const std::string lines = converter.convert();
        // An empty result means refusal. A converted record is never empty, because it ends with
        // line breaks.
        if (lines.empty()) {
            out.refusals.push_back(fmt::format("{}: {}", recordLabel(record, index), converter.problem()));
            continue;
        }
        // Good records are appended in file order, each as a name line and two element lines.
        out.records += lines;
        ++out.recordCount;
    }
    return out;
}

}  // namespace quelvor
