#pragma once
// Reports for scripts and calendars: the rows of the text reports as CSV or JSON, and
// passes as iCalendar events. Every row is made from the same computed step or pass the
// text line is printed from.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/time_calendar.h"
#include "orbit/pass_search.h"
#include "runs/tabular_output.h"

namespace quelvor {

struct ElementSet;

enum class ReportFormat { Text, Csv, Json, Ics };

enum class ColumnKind { Text, Number, Flag };

struct ReportColumn {
    std::string_view name;
    ColumnKind kind;
};

// A row's values, in the order of its columns, already written out: numbers as their
// digits (empty for none), flags as "true" or "false".
using ReportRow = std::vector<std::string>;

// The CSV header row, or the JSON array's brackets, around the rows: written as they come,
// so that a long run never holds its report in memory. CSV follows RFC 4180 (CRLF line
// ends, fields quoted when they need it); JSON is one array of objects.
class RowReport {
public:
    RowReport(std::ostream& out, ReportFormat format, std::vector<ReportColumn> columns);
    ~RowReport();
    RowReport(const RowReport&) = delete;
    RowReport& operator=(const RowReport&) = delete;

    // Returns the bytes written, for the disk-space guard.
    size_t row(const ReportRow& values);
    // Closes the JSON array; later calls do nothing.
    void finish();

private:
    std::ostream& out_;
    ReportFormat format_;
    std::vector<ReportColumn> columns_;
    bool first_ = true;
    bool finished_ = false;
};

// The name and catalogue number a machine-readable row shows for an element set.
std::string recordName(const ElementSet& elements);
std::string recordCatalogueNumber(const ElementSet& elements);

// ISO 8601 UTC times: "1991-03-07T20:09:00.0Z" with the tenths of the table lines, from
// the same split of the hour the table prints; and whole seconds (as the pass lines),
// from a Julian date, with the offset of local time when utcOffsetHours is not 0 (then
// the time shown is local: "...T14:09:13-06:00").
std::string isoTimeTenths(const CurrentTime& now);
std::string isoTimeSeconds(double julianDate, int utcOffsetHours = 0);
// To the millisecond, rounded: "1980-10-01T23:41:24.114Z".
std::string isoTimeMillis(double julianDate);
// "YYYYMMDDTHHMMSSZ", the iCalendar form, to the truncated second.
std::string icsTime(double julianDate);
// Seconds since 1970 UTC as a Julian date.
double julianDateOfUnixSeconds(int64_t seconds);

// Look-angle tables: the columns of a layout, and the row of one step. Right ascension
// and declination must have been computed for the Ra & Dec layout.
std::vector<ReportColumn> tableColumns(TableLayout layout);
ReportRow tableRow(TableLayout layout, const TableHeadingInfo& info, const TableStep& step);
// Batch tables.
std::vector<ReportColumn> batchColumns();
ReportRow batchRow(const TableHeadingInfo& info, const TableStep& step);
// Pass lists.
std::vector<ReportColumn> passColumns();
ReportRow passRow(std::string_view name, std::string_view catalogueNumber, const PassEvent& event,
                  double julianDate0, double utcOffset);

// An iCalendar file (RFC 5545) of passes, one event each: CRLF line ends, lines folded at
// 75 octets, times in UTC.
class PassCalendar {
public:
    // stampJulianDate: when the file is made (DTSTAMP); location: the tracking station.
    PassCalendar(std::ostream& out, double stampJulianDate, std::string location);
    ~PassCalendar();
    PassCalendar(const PassCalendar&) = delete;
    PassCalendar& operator=(const PassCalendar&) = delete;

    void pass(std::string_view name, std::string_view catalogueNumber, const PassEvent& event, double julianDate0);
    void finish();

private:
    void line(std::string_view text);
    std::ostream& out_;
    std::string stamp_;
    std::string location_;
    bool finished_ = false;
};

// The content line folded as RFC 5545 asks: at most 75 octets a line, continuation lines
// starting with a blank, never inside a UTF-8 character; each line ends with CRLF.
std::string foldCalendarLine(std::string_view text);
// TEXT values: backslash, semicolon, comma and line ends escaped.
std::string escapeCalendarText(std::string_view text);

}  // namespace quelvor
