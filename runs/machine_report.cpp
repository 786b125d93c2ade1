/*
 * Turns computed steps and passes into machine-readable output: CSV or JSON rows through
 * RowReport, and iCalendar events through PassCalendar. Each writer puts out its opening text in
 * its constructor, then one entry per call, then its closing text in finish(), which the
 * destructor also calls. Each columns list is paired with a row builder: tableColumns with
 * tableRow, batchColumns with batchRow, passColumns with passRow. row() matches values to columns
 * by position, so the order in each pair must stay the same. The time helpers split a Julian date
 * through splitTime, which moves an hour that reaches 24 on to the next day.
 */
#include "runs/machine_report.h"

#include <fmt/format.h>

#include <cmath>

#include "orbit/element_set.h"
#include "runs/analytical_solution.h"

namespace quelvor {

namespace {

// A NaN or infinite value becomes the empty string, which row() writes as null in JSON and as an
// empty field in CSV; number(12.345678, 5) gives "12.34568".
std::string number(double value, int decimals) {
    if (!std::isfinite(value)) return {};
    return fmt::format("{:.{}f}", value, decimals);
}

// Flag columns are not quoted by row(), so these become JSON booleans.
std::string flag(bool value) { return value ? "true" : "false"; }

// Cuts at the first NUL, since a fixed-width field may be NUL-padded, then strips spaces at both
// ends: "  ISS \0xx" gives "ISS", and a field of only spaces gives "".
std::string trimmed(std::string_view text) {
    const size_t end = text.find('\0');
    if (end != std::string_view::npos) text = text.substr(0, end);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Quotes only when the value holds a comma, quote, CR or LF, and doubles each inner quote: a"b
// becomes "a""b".
std::string csvField(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Length of the valid UTF-8 character at text[i], or 0 when the bytes there are not one
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate, past U+10FFFF).
size_t utf8Length(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return 1;
    // 110xxxxx leads two bytes, 1110xxxx three, 11110xxx four; a continuation byte (10xxxxxx) or
    // F8 and above gives 0.
    const size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    uint32_t codePoint = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (c & 0x3F);
    }
    // Rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte character needs, so it
    // returns 0.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

// Element files are not always UTF-8; a byte that is no character becomes U+FFFD.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += fmt::format("\\u{:04x}", c);
        } else {
            const size_t length = utf8Length(text, i);
            if (length == 0) {
                out += "\\ufffd";
                ++i;
                continue;
            }
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        ++i;
    }
    return out + '"';
}

// Date and hour of a Julian date, moved on to the next day when the hour's split reaches 24.
struct SplitTime {
    int32_t year = 0, month = 1, day = 1, h = 0, m = 0;
    double s = 0.0;
};

// hoursToHms can round an hour such as 23.99999 up to 24:00:00. The date is then taken to its
// Julian date at noon, moved one day on and turned back into a calendar date. A failed conversion
// falls back to default-constructed values.
SplitTime splitTime(int32_t year, int32_t month, int32_t day, double hours) {
    const HoursMinutesSeconds hms = hoursToHms(hours);
    SplitTime t{year, month, day, hms.h, hms.m, hms.s};
    if (t.h >= 24) {
        const double julianDate = juldatFromCaldatGmt(month, day, year, 12.0).value_or(JulianDay{}).julianDate;
        const CalendarDate next = caldatFromJuldat(julianDate + 1.0).value_or(CalendarDate{});
        t.year = next.year;
        t.month = next.month;
        t.day = next.day;
        t.h -= 24;
    }
    return t;
}

SplitTime splitJulianDate(double julianDate) {
    const DateAndHour d = dateAndHour(julianDate);
    return splitTime(d.year, d.month, d.day, d.hours);
}

// Seconds come in separately so each caller chooses how to cut the fraction (truncated, or floored
// with tenths added).
std::string twoDigitsOf(const SplitTime& t, int seconds) {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.year, t.month, t.day, t.h, t.m, seconds);
}

}  // namespace

// The CSV header or the opening bracket is written at once, so a run with no rows still ends as a
// whole file after finish(): "[]" in JSON, the header alone in CSV.
RowReport::RowReport(std::ostream& out, ReportFormat format, std::vector<ReportColumn> columns)
    : out_(out), format_(format), columns_(std::move(columns)) {
    if (format_ == ReportFormat::Csv) {
        for (size_t k = 0; k < columns_.size(); ++k) out_ << (k ? "," : "") << columns_[k].name;
        out_ << "\r\n";
    } else {
        out_ << '[';
    }
}

RowReport::~RowReport() { finish(); }

// Values missing past values.size() are written as empty (null in a JSON Number or Flag column),
// and extra values are ignored. first_ decides whether a comma comes before the object. The
// returned count is the bytes of this row only.
size_t RowReport::row(const ReportRow& values) {
    std::string text;
    if (format_ == ReportFormat::Csv) {
        for (size_t k = 0; k < columns_.size(); ++k) text += (k ? "," : "") + csvField(k < values.size() ? values[k] : "");
        text += "\r\n";
    } else {
        text = first_ ? "\n{" : ",\n{";
        for (size_t k = 0; k < columns_.size(); ++k) {
            const std::string value = k < values.size() ? values[k] : std::string();
            text += (k ? ",\"" : "\"") + std::string(columns_[k].name) + "\":";
            if (columns_[k].kind == ColumnKind::Text)
                text += jsonString(value);
            else
                text += value.empty() ? "null" : value;
        }
        text += '}';
        first_ = false;
    }
    out_ << text;
    return text.size();
}

// finished_ keeps the destructor from writing a second "]" after an explicit call. An array with
// no rows closes as "]" on the same line.
void RowReport::finish() {
    if (finished_) return;
    finished_ = true;
    if (format_ != ReportFormat::Csv) out_ << (first_ ? "]\n" : "\n]\n");
    out_.flush();
}

// The whole name (an OMM object name or a long name line), not the reports' 12 columns.
std::string recordName(const ElementSet& elements) {
    return elements.fullName.empty() ? trimmed(elements.name) : elements.fullName;
}

std::string recordCatalogueNumber(const ElementSet& elements) { return trimmed(elements.catalogueNumber); }

// Tenths are truncated, not rounded: 9.97 seconds prints as "09.9".
std::string isoTimeTenths(const CurrentTime& now) {
    const SplitTime t = splitTime(now.year, now.month, now.day, now.utHours);
    const double whole = std::floor(t.s);
    return twoDigitsOf(t, static_cast<int>(whole)) + fmt::format(".{}Z", static_cast<int>((t.s - whole) * 10.0));
}

// The offset is added before the split, so date and time are both local: a -6 offset turns
// 20:09:13Z into 14:09:13-06:00. Only whole hours can be shown.
std::string isoTimeSeconds(double julianDate, int utcOffsetHours) {
    const SplitTime t = splitJulianDate(julianDate + utcOffsetHours / 24.0);
    const std::string time = twoDigitsOf(t, static_cast<int>(std::trunc(t.s)));
    if (utcOffsetHours == 0) return time + "Z";
    return time + fmt::format("{}{:02}:00", utcOffsetHours < 0 ? '-' : '+', std::abs(utcOffsetHours));
}

// The range check keeps the llround result inside int64. floor(jd + 0.5) is the Julian day number
// of the civil day (Julian days begin at noon), and millis counts from its midnight. Rounding that
// reaches 86400000 (e.g. 23:59:59.9996) moves the date to the next day and restarts at
// 00:00:00.000.
std::string isoTimeMillis(double julianDate) {
    if (!std::isfinite(julianDate) || std::fabs(julianDate) > 1.0e9) return {};
    const double day = std::floor(julianDate + 0.5);
    auto millis = static_cast<int64_t>(std::llround((julianDate + 0.5 - day) * 86400000.0));
    // The noon of the day keeps the calendar date clear of the rounding at midnight.
    const auto [month, dayOfMonth, year, dayOfYear] =
        caldatFromJuldat(day + (millis >= 86400000 ? 1.0 : 0.0)).value_or(CalendarDate{});
    if (millis >= 86400000) millis -= 86400000;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", year, month, dayOfMonth, millis / 3600000,
                       millis / 60000 % 60, millis / 1000 % 60, millis % 1000);
}

// The seconds are truncated, as the pass lines show them.
std::string icsTime(double julianDate) {
    const SplitTime t = splitJulianDate(julianDate);
    return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", t.year, t.month, t.day, t.h, t.m,
                       static_cast<int>(std::trunc(t.s)));
}

// 2440587.5 is the Julian date of 1970-01-01 00:00 UTC, so 86400 seconds gives 2440588.5.
double julianDateOfUnixSeconds(int64_t seconds) { return 2440587.5 + static_cast<double>(seconds) / 86400.0; }

// Seven shared columns, then right ascension and declination or latitude and longitude, then
// altitude, then phase and Doppler (Ham) or the visible flag. tableRow must push its values in
// this same order.
std::vector<ReportColumn> tableColumns(TableLayout layout) {
    std::vector<ReportColumn> columns = {{"name", ColumnKind::Text},           {"catalogue_number", ColumnKind::Text},
                                         {"time_utc", ColumnKind::Text},       {"revolution", ColumnKind::Number},
                                         {"azimuth_deg", ColumnKind::Number},  {"elevation_deg", ColumnKind::Number},
                                         {"range_km", ColumnKind::Number}};
    if (layout == TableLayout::RaDec)
        columns.insert(columns.end(), {{"right_ascension_deg", ColumnKind::Number}, {"declination_deg", ColumnKind::Number}});
    else
        columns.insert(columns.end(), {{"latitude_deg", ColumnKind::Number}, {"longitude_deg", ColumnKind::Number}});
    columns.push_back({"altitude_km", ColumnKind::Number});
    if (layout == TableLayout::Ham)
        columns.insert(columns.end(), {{"phase_256", ColumnKind::Number}, {"doppler_hz", ColumnKind::Number}});
    else
        columns.push_back({"visible", ColumnKind::Flag});
    return columns;
}

ReportRow tableRow(TableLayout layout, const TableHeadingInfo& info, const TableStep& step) {
    // step.state and step.now must both point at valid data.
    const SatelliteState& s = *step.state;
    ReportRow row = {info.fullName,           info.catalogueNumber,         isoTimeTenths(*step.now),
                     fmt::format("{}", s.revolution), number(s.azimuth, 5), number(s.elevation, 5),
                     number(s.range / 1000.0, 4)};
    if (layout == TableLayout::RaDec) {
        row.push_back(number(s.rightAscension, 5));
        row.push_back(number(s.declination, 5));
    } else {
        row.push_back(number(s.subLatitude, 5));
        // The east longitude is passed through signedLongitude before printing.
        row.push_back(number(signedLongitude(s.subLongitudeEast), 5));
    }
    row.push_back(number(s.altitudeKm, 3));
    if (layout == TableLayout::Ham) {
        row.push_back(number(s.phase, 3));
        row.push_back(number(step.dopplerHz, 2));
    } else {
        row.push_back(flag(s.visible));
    }
    return row;
}

std::vector<ReportColumn> batchColumns() {
    return {{"name", ColumnKind::Text},          {"catalogue_number", ColumnKind::Text},
            {"time_utc", ColumnKind::Text},      {"azimuth_deg", ColumnKind::Number},
            {"elevation_deg", ColumnKind::Number}, {"range_km", ColumnKind::Number},
            {"right_ascension_deg", ColumnKind::Number}, {"declination_deg", ColumnKind::Number},
            {"visible", ColumnKind::Flag}};
}

// Values in the order batchColumns lists them.
ReportRow batchRow(const TableHeadingInfo& info, const TableStep& step) {
    const SatelliteState& s = *step.state;
    return {info.fullName,
            info.catalogueNumber,
            isoTimeTenths(*step.now),
            number(s.azimuth, 5),
            number(s.elevation, 5),
            number(s.range / 1000.0, 4),
            number(s.rightAscension, 5),
            number(s.declination, 5),
            flag(s.visible)};
}

// Twelve columns, the order passRow fills.
std::vector<ReportColumn> passColumns() {
    return {{"name", ColumnKind::Text},
            {"catalogue_number", ColumnKind::Text},
            {"rise_utc", ColumnKind::Text},
            {"rise_local", ColumnKind::Text},
            {"set_utc", ColumnKind::Text},
            {"rise_azimuth_deg", ColumnKind::Number},
            {"rise_compass", ColumnKind::Text},
            {"set_azimuth_deg", ColumnKind::Number},
            {"set_compass", ColumnKind::Text},
            {"max_elevation_deg", ColumnKind::Number},
            {"min_range_km", ColumnKind::Number},
            {"duration_s", ColumnKind::Number}};
}

namespace {

// The whole seconds of the duration the pass line prints.
int64_t durationSeconds(double hours) {
    // 1 day, 2 h, 3 min, 4 s gives ((1·24 + 2)·60 + 3)·60 + 4 = 93784.
    const DurationSplit d = durationSplit(hours);
    return ((static_cast<int64_t>(d.days) * 24 + d.hours) * 60 + d.minutes) * 60 + d.seconds;
}

// The point name compassPoint gives for the azimuth, with its padding spaces removed.
std::string compass(double azimuth) { return trimmed(compassPoint(azimuth, "N ")); }

}  // namespace

ReportRow passRow(std::string_view name, std::string_view catalogueNumber, const PassEvent& event,
                  double julianDate0, double utcOffset) {
    // riseTime and durationHours are hours counted from julianDate0, so the set time is the rise
    // plus the duration, both converted to days. maxElevation and minRange print in fmt's shortest
    // form.
    const double rise = julianDate0 + event.riseTime / 24.0;
    return {std::string(name),
            std::string(catalogueNumber),
            isoTimeSeconds(rise),
            isoTimeSeconds(rise, static_cast<int>(utcOffset)),
            isoTimeSeconds(rise + event.durationHours / 24.0),
            number(event.riseAzimuth, 2),
            compass(event.riseAzimuth),
            number(event.setAzimuth, 2),
            compass(event.setAzimuth),
            fmt::format("{}", event.maxElevation),
            fmt::format("{}", event.minRange),
            fmt::format("{}", durationSeconds(event.durationHours))};
}

// CR is dropped and LF becomes the two characters \n, so "a,b;c" becomes "a\,b\;c".
std::string escapeCalendarText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// A line breaks before any character that would take it past 75 octets. A continuation line starts
// at 1 because of its leading blank, so 80 ASCII characters give 75, then a blank and 5. A bad
// byte is counted as one octet.
std::string foldCalendarLine(std::string_view text) {
    std::string out;
    size_t lineOctets = 0;
    for (size_t i = 0; i < text.size();) {
        size_t length = utf8Length(text, i);
        if (length == 0) length = 1;
        if (lineOctets + length > 75) {
            out += "\r\n ";
            lineOctets = 1;
        }
        out.append(text.substr(i, length));
        lineOctets += length;
        i += length;
    }
    return out + "\r\n";
}

// The stamp is formatted once, so every event in the file has the same DTSTAMP.
PassCalendar::PassCalendar(std::ostream& out, double stampJulianDate, std::string location)
    : out_(out), stamp_(icsTime(stampJulianDate)), location_(std::move(location)) {
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//QUELVOR//QUELVOR 2.80 passes//EN");
    line("CALSCALE:GREGORIAN");
    line("METHOD:PUBLISH");
}

PassCalendar::~PassCalendar() { finish(); }

void PassCalendar::line(std::string_view text) { out_ << foldCalendarLine(text); }

// The UID joins the catalogue number (or the name when there is none) with the start time, so each
// pass of a satellite gets its own UID, and the same pass gets the same UID on a later run.
// LOCATION is written only when a station is given.
void PassCalendar::pass(std::string_view name, std::string_view catalogueNumber, const PassEvent& event,
                        double julianDate0) {
    const double rise = julianDate0 + event.riseTime / 24.0;
    const std::string start = icsTime(rise);
    const std::string riseCompass = compass(event.riseAzimuth), setCompass = compass(event.setAzimuth);
    const std::string uidKey = catalogueNumber.empty() ? std::string(name) : std::string(catalogueNumber);
    line("BEGIN:VEVENT");
    line("UID:" + escapeCalendarText(uidKey) + "-" + start + "@quelvor");
    line("DTSTAMP:" + stamp_);
    line("DTSTART:" + start);
    line("DTEND:" + icsTime(rise + event.durationHours / 24.0));
    line("SUMMARY:" + escapeCalendarText(fmt::format("{} max {} deg {} to {}", name, event.maxElevation, riseCompass,
                                                     setCompass)));
    line("DESCRIPTION:" + escapeCalendarText(fmt::format(
                              "{} (catalogue number {}): rises in the {} at {:.0f} deg azimuth, highest elevation "
                              "{} deg, least range {} km, sets in the {} at {:.0f} deg azimuth.",
                              name, catalogueNumber, riseCompass, event.riseAzimuth, event.maxElevation,
                              event.minRange, setCompass, event.setAzimuth)));
    if (!location_.empty()) line("LOCATION:" + escapeCalendarText(location_));
    line("TRANSP:TRANSPARENT");
    line("END:VEVENT");
}

// The VCALENDAR is closed only once, however many times this is called.
void PassCalendar::finish() {
    if (finished_) return;
    finished_ = true;
    line("END:VCALENDAR");
    out_.flush();
}

}  // namespace quelvor
