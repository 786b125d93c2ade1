/*
 * Formats the report tables of the tracking runs, as text lines for the report file and 79-column
 * lines for the screen, and writes them through TableWriter. Number fields are built in
 * fixed-width character slots by putFixed, putInteger and putTwoDigits, which fill a field with
 * asterisks when its value does not fit. The string helpers wrap those slots, and the heading,
 * line and separator builders put them together for each TableLayout. The writer's methods take a
 * step at a time; a call with firstLineFlag 0 writes the heading and resets lastRevolution and
 * linesWritten, so it must come first. When `rows` is set, steps become machine-readable rows
 * instead of text, and linesWritten counts them in 82-byte lines for the disk-space guard.
 */
#include "runs/tabular_output.h"

#include <cmath>
#include <cstring>

#include "runs/machine_report.h"

namespace quelvor {

namespace {

// Powers of ten indexed by the number of decimals; putFixed clamps decimals to 0..9 so the index
// stays inside.
constexpr double kScales[] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Writes the digits of a field right-aligned into dst[0, width), or asterisks when they
// do not fit. Built by hand rather than by printf: a batch run formats millions of them.
void putField(char* dst, int width, const char* reversed, int length) {
    // `reversed` holds the field's characters last first, so writing them from dst[width - 1]
    // leftward right-aligns them.
    if (length > width) {
        std::memset(dst, '*', static_cast<size_t>(width));
        return;
    }
    std::memset(dst, ' ', static_cast<size_t>(width - length));
    for (int i = 0; i < length; ++i) dst[width - 1 - i] = reversed[i];
}

}  // namespace

void putFixed(char* dst, double value, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    const double scaled = std::fabs(value) * kScales[decimals];
    // Values at or above 9e15 after scaling fill the field with asterisks, which keeps llround
    // within the range of a 64-bit integer.
    if (!std::isfinite(value) || scaled >= 9.0e15) {
        std::memset(dst, '*', static_cast<size_t>(width));
        return;
    }
    // Tracing putFixed(-3.14159, 7, 2): scaled is 314.159 and rounds to 314. The loops give "41",
    // ".", "3" and then "-", and putField writes "  -3.14".
    uint64_t n = static_cast<uint64_t>(std::llround(scaled));
    char digits[32];
    int length = 0;
    for (int i = 0; i < decimals; ++i, n /= 10) digits[length++] = static_cast<char>('0' + n % 10);
    if (decimals > 0) digits[length++] = '.';
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    // signbit also marks -0.0 and small negatives that round to zero, so -0.001 with 2 decimals
    // prints as "-0.00".
    if (std::signbit(value)) digits[length++] = '-';
    putField(dst, width, digits, length);
}

void putInteger(char* dst, int64_t value, int width) {
    // Negating in unsigned arithmetic keeps INT64_MIN well defined; the 24-byte buffer holds its
    // 19 digits and the sign.
    uint64_t n = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[24];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (value < 0) digits[length++] = '-';
    putField(dst, width, digits, length);
}

void putTwoDigits(char* dst, int64_t value) {
    // Only 0..99 has two digits; anything else shows as "**" rather than a wrong number.
    if (value < 0 || value > 99) {
        dst[0] = dst[1] = '*';
        return;
    }
    dst[0] = static_cast<char>('0' + value / 10);
    dst[1] = static_cast<char>('0' + value % 10);
}

std::string fixedField(double value, int width, int decimals) {
    std::string text(static_cast<size_t>(width), ' ');
    putFixed(text.data(), value, width, decimals);
    return text;
}

std::string integerField(int64_t value, int width) {
    std::string text(static_cast<size_t>(width), ' ');
    putInteger(text.data(), value, width);
    return text;
}

std::string twoDigits(int64_t value) {
    std::string text(2, ' ');
    putTwoDigits(text.data(), value);
    return text;
}

std::string textField(std::string_view text, int width) {
    // Text is cut at its first NUL, then cut or padded with blanks to exactly `width`.
    const size_t end = text.find('\0');
    if (end != std::string_view::npos) text = text.substr(0, end);
    std::string out(text.substr(0, static_cast<size_t>(width)));
    out.resize(static_cast<size_t>(width), ' ');
    return out;
}

// The double modulo keeps negative years in 0..99: year -5 gives -5 + 100 = 95, so "95".
std::string twoDigitYear(int32_t year) { return twoDigits(((year % 100) + 100) % 100); }

// Tenths of a second are truncated, not rounded: 12.96 s becomes second 12 and tenth 9.
std::string reportTime(double utHours) {
    const auto [h, m, s] = hoursToHms(utHours);
    const double whole = std::floor(s);
    return timeString(h, m, static_cast<int32_t>(whole), static_cast<int32_t>((s - whole) * 10.0));
}

// Turns 0..360 east into -180..180: 200 becomes -160, while exactly 180 stays 180.
double signedLongitude(double longitudeEast) {
    return longitudeEast > 180.0 ? longitudeEast - 360.0 : longitudeEast;
}

// RA/Dec takes precedence over the visibility mode; only amateur radio without RA/Dec gets the Ham
// table.
TableLayout chooseTableLayout(bool raDec, Visibility visibility) {
    if (raDec) return TableLayout::RaDec;
    return visibility == Visibility::AmateurRadio ? TableLayout::Ham : TableLayout::LatitudeLongitude;
}

const std::string_view kBatchHeadingLine =
    " Satellite    Date    Time (UTC)  Azim     Elev   Range    Ra        Dec      V";
const std::string_view kBatchUnitsLine =
    "                      HR:MN:Sec   Deg      Deg    Km       HH:MM:SS  DD:MM:SS  ";

ColumnHeading columnHeading(TableLayout layout) {
    switch (layout) {
        case TableLayout::RaDec:
            // Each layout gives its two heading lines with two indents for the file heading and
            // two columns for the screen heading.
            return {"Date    Time (UTC)   Azim     Elev   Range    Ra        Dec        Alt  V ",
                    "HR:MN:Sec    Deg      Deg    Km       HH:MM:SS  DD:MM:SS   Km   ", 5, 13, 6, 14};
        case TableLayout::Ham:
            return {"Date  Time (UTC) Azim  Elev   Range Lat    Long    Alt   Phs Dopp         ",
                    "HR:MN:Sec  Deg   Deg    Km    Deg    Deg     Km    256  Hz        ", 3, 9, 5, 11};
        case TableLayout::LatitudeLongitude:
        default:
            return {"Date      Time (UTC)   Azim     Elev     Range    Lat    Long      Alt  V ",
                    "HR:MN:Sec    Deg      Deg      Km       Deg    Deg       Km     ", 5, 15, 5, 15};
    }
}

namespace {

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The optical record names the twilight angle, with one decimal in 6 columns. Every other mode,
// amateur radio included, gets the line-of-sight record.
std::string visibilityRecord(const TableHeadingInfo& info, int opticalIndent, std::string_view twilightLabel) {
    if (info.visibility == Visibility::Optical) {
        return blanks(opticalIndent) + "[ Optical Visibility ]" + blanks(2) + std::string(twilightLabel) +
               fixedField(info.twilightAngle, 6, 1);
    }
    return blanks(24) + "[ Line Of Sight (LOS) Visibility ] ";
}

// Day, month and two-digit year run together: "05Mar26".
std::string dateField(const CurrentTime& now) {
    return twoDigits(now.day) + std::string(monthName(now.month)) + twoDigitYear(now.year);
}

std::string rightAscension(const SatelliteState& s) {
    return twoDigits(s.raHours) + ":" + twoDigits(s.raMinutes) + ":" + twoDigits(s.raSeconds);
}

std::string declinationParts(const SatelliteState& s) {
    return twoDigits(s.decDegrees) + ":" + twoDigits(s.decMinutes) + ":" + twoDigits(s.decSeconds);
}

char signedMark(const SatelliteState& s) { return s.decSign < 0 ? '-' : '+'; }

// Cuts toward zero. Non-finite or huge values give INT64_MAX, whose 19 digits overflow every width
// used here, so the field shows asterisks.
int64_t truncated(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 9.0e15) return INT64_MAX;
    return static_cast<int64_t>(value);
}

// Every screen line is cut or padded to 79 characters, so each has the same length.
std::string pad79(std::string line) {
    line.resize(79, ' ');
    return line;
}

// The fields a table line takes from its step the same way on file and on screen.
struct StepFields {
    std::string time;
    std::string date;
    double rangeKm;
    std::string altitude;
    std::string_view weekday;
};

StepFields stepFields(const TableStep& step) {
    const CurrentTime& now = *step.now;
    const SatelliteState& s = *step.state;
    // Range is kept in metres in the state and shown in kilometres; altitude is truncated to whole
    // kilometres in 5 columns.
    return {reportTime(now.utHours), dateField(now), s.range / 1000.0, integerField(truncated(s.altitudeKm), 5),
            weekdayName(now.month, now.day, now.year)};
}

}  // namespace

// Fifteen records: a title block, station, visibility, satellite and its two element lines, then
// the two column-heading lines indented by the layout.
std::vector<std::string> tableFileHeading(const TableHeadingInfo& info, TableLayout layout) {
    const ColumnHeading columns = columnHeading(layout);
    return {
        " ",
        "",
        "",
        blanks(30) + std::string(kProgramTitle) + " ",
        "",
        blanks(20) + "Tracking Station:  " + textField(info.stationName, 20),
        visibilityRecord(info, 24, "Twilight Setting ="),
        blanks(30) + "Satellite: " + textField(info.reportName, 17),
        "",
        blanks(30) + "Satellite Data Set:",
        blanks(5) + textField(info.elementLine1, 70),
        blanks(5) + textField(info.elementLine2, 70),
        "",
        blanks(columns.indent1) + std::string(columns.line1),
        blanks(columns.indent2) + std::string(columns.line2),
    };
}

std::vector<std::string> batchFileHeading(const TableHeadingInfo& info) {
    return {
        " ",
        "",
        "",
        blanks(30) + std::string(kProgramTitle),
        "",
        blanks(20) + "Tracking Station: " + textField(info.stationName, 20) + " ",
        visibilityRecord(info, 20, "Twilight Setting = "),
        "",
        blanks(20) + "Input File: " + textField(info.satelliteFileName, 13),
        " ",
        "",
        std::string(kBatchHeadingLine),
        std::string(kBatchUnitsLine),
        " ",
        "",
    };
}

// The Ham line has no visibility mark and ends with the phase and the Doppler shift in Hz. The
// other two layouts end with 'Y' for a visible step.
std::string tableFileLine(TableLayout layout, const TableStep& step) {
    const SatelliteState& s = *step.state;
    const auto [time, date, rangeKm, altitude, weekday] = stepFields(step);
    const char mark = s.visible ? 'Y' : ' ';
    switch (layout) {
        case TableLayout::RaDec:
            return " " + std::string(weekday) + " " + date + time + "  " + fixedField(s.azimuth, 7, 2) + " " +
                   fixedField(s.elevation, 6, 2) + "  " + fixedField(rangeKm, 8, 2) + "  " + rightAscension(s) +
                   " " + signedMark(s) + declinationParts(s) + " " + altitude + "  " + mark;
        case TableLayout::Ham:
            return " " + date + time + " " + fixedField(s.azimuth, 5, 1) + " " + fixedField(s.elevation, 5, 1) +
                   "  " + integerField(truncated(rangeKm), 5) + " " + fixedField(s.subLatitude, 6, 2) + " " +
                   fixedField(signedLongitude(s.subLongitudeEast), 7, 2) + " " + altitude + " " +
                   integerField(truncated(s.phase), 3) + " " + integerField(truncated(step.dopplerHz), 6);
        case TableLayout::LatitudeLongitude:
        default:
            return " " + std::string(weekday) + "  " + date + " " + time + " " + fixedField(s.azimuth, 7, 2) + "  " +
                   fixedField(s.elevation, 6, 2) + "  " + fixedField(rangeKm, 8, 2) + "  " +
                   fixedField(s.subLatitude, 6, 2) + "  " + fixedField(signedLongitude(s.subLongitudeEast), 7, 2) +
                   "  " + altitude + "  " + mark;
    }
}

std::string tableScreenLine(TableLayout layout, const TableStep& step) {
    const SatelliteState& s = *step.state;
    const auto [time, date, rangeKm, altitude, weekday] = stepFields(step);
    const char mark = s.visible ? 'Y' : ' ';
    switch (layout) {
        case TableLayout::RaDec: {
            // On screen a positive declination gets a blank where the file line prints '+'.
            const std::string degrees = std::string(1, s.decSign < 0 ? '-' : ' ') + twoDigits(s.decDegrees);
            return pad79(std::string(weekday) + " " + date + time + "   " + fixedField(s.azimuth, 6, 2) + "  " +
                         fixedField(s.elevation, 6, 2) + " " + fixedField(rangeKm, 9, 2) + " " + rightAscension(s) +
                         " " + degrees + ":" + twoDigits(s.decMinutes) + ":" + twoDigits(s.decSeconds) + " " +
                         altitude + "  " + mark);
        }
        case TableLayout::Ham:
            // The Ham screen line is the file line padded to 79.
            return pad79(tableFileLine(TableLayout::Ham, step));
        case TableLayout::LatitudeLongitude:
        default:
            return pad79(std::string(weekday) + " " + date + " " + time + "   " + fixedField(s.azimuth, 6, 2) + "  " +
                         fixedField(s.elevation, 6, 2) + " " + fixedField(rangeKm, 9, 2) + " " +
                         fixedField(s.subLatitude, 8, 4) + " " +
                         fixedField(signedLongitude(s.subLongitudeEast), 9, 4) + " " + altitude + " " + mark);
    }
}

// Writes exactly kBatchLineWidth bytes at fixed offsets and adds no terminator; callers append a
// newline or pass the length. The blank fill covers any gaps between fields.
void formatBatchLine(char* line, std::string_view satelliteName, const TableStep& step) {
    const CurrentTime& now = *step.now;
    const SatelliteState& s = *step.state;
    std::memset(line, ' ', kBatchLineWidth);
    const size_t end = satelliteName.find('\0');
    if (end != std::string_view::npos) satelliteName = satelliteName.substr(0, end);
    // Names are cut at a NUL and at 12 characters, so a long name cannot spill into the date at
    // offset 14.
    std::memcpy(line + 1, satelliteName.data(), std::min<size_t>(satelliteName.size(), 12));
    putTwoDigits(line + 14, now.day);
    std::memcpy(line + 16, monthName(now.month).data(), 3);
    putTwoDigits(line + 19, ((now.year % 100) + 100) % 100);
    const std::string time = reportTime(now.utHours);
    std::memcpy(line + 21, time.data(), std::min<size_t>(time.size(), 11));
    putFixed(line + 34, s.azimuth, 6, 2);
    putFixed(line + 41, s.elevation, 6, 2);
    putFixed(line + 49, s.range / 1000.0, 8, 2);
    putTwoDigits(line + 59, s.raHours);
    line[61] = ':';
    putTwoDigits(line + 62, s.raMinutes);
    line[64] = ':';
    putTwoDigits(line + 65, s.raSeconds);
    line[68] = signedMark(s);
    putTwoDigits(line + 69, s.decDegrees);
    line[71] = ':';
    putTwoDigits(line + 72, s.decMinutes);
    line[74] = ':';
    putTwoDigits(line + 75, s.decSeconds);
    line[78] = s.visible ? 'Y' : ' ';
}

std::string batchLine(std::string_view satelliteName, const TableStep& step) {
    char line[kBatchLineWidth];
    formatBatchLine(line, satelliteName, step);
    return std::string(line, kBatchLineWidth);
}

std::string revolutionSeparatorFile(int32_t revolution) {
    // The file separator sits one column further right than the screen one.
    return blanks(31) + "-- Rev # " + integerField(revolution, 5) + " --";
}

std::string revolutionSeparatorScreen(int32_t revolution) {
    return pad79(blanks(30) + "-- Rev # " + integerField(revolution, 5) + " --");
}

}  // namespace quelvor

namespace quelvor {

namespace {

void writeRecords(std::ostream& out, const std::vector<std::string>& records) {
    for (const std::string& record : records) out << record << '\n';
}

// A row counts as the 82-byte lines of the disk-space guard it takes the room of: a JSON
// row is about three of them.
int32_t rowLines(size_t bytes) { return static_cast<int32_t>((bytes + 81) / 82); }

// Text colour 23 is blinking white: the run is busy.
void showWorking(Console& console) {
    // The colour goes back to 7 after the banner so later text is not blinking.
    console.setTextColor(23);
    console.writeTextAt(24, 37, " Working ...");
    console.setTextColor(7);
}

std::string_view visibilityTitle(Visibility visibility) {
    // Titles are padded to 7 characters so the heading keeps its width in every mode.
    switch (visibility) {
        case Visibility::LineOfSight: return "LOS    ";
        case Visibility::Optical: return "Optical";
        case Visibility::AmateurRadio: return "HAM/LOS";
    }
    return "LOS    ";
}

}  // namespace

void TableWriter::writeTableLineFile(std::ostream& out, int firstLineFlag, PassFilter filter, const TableInputs& in) {
    const TableLayout layout = chooseTableLayout(in.raDec, in.heading->visibility);
    // Machine-readable rows get no text heading, but the counters are still reset for the run.
    if (firstLineFlag == 0) {
        if (rows == nullptr) writeRecords(out, tableFileHeading(*in.heading, layout));
        lastRevolution = 0;
        linesWritten = 0;
    }
    SatelliteState& s = *in.state;
    // Filtered steps are dropped before the separator, so a revolution separator only appears
    // ahead of a line actually written.
    if (filter == PassFilter::VisiblePasses && !s.visible) return;
    // lastRevolution starts at 0, so the first written line gets a separator unless its revolution
    // count is 0.
    if (s.revolution != lastRevolution && rows == nullptr) out << revolutionSeparatorFile(s.revolution) << '\n';
    // raDec fills the state's RA and declination fields before formatting; only the RA/Dec layout
    // reads them.
    if (layout == TableLayout::RaDec) raDec(s, *in.station, *in.now);
    const TableStep step{in.now, &s, s.dopplerShiftHz};
    if (rows != nullptr) {
        // The row writer returns the row's byte count, which is turned into guard lines; a text
        // line counts as one.
        linesWritten += rowLines(rows->row(tableRow(layout, *in.heading, step)));
    } else {
        out << tableFileLine(layout, step) << '\n';
        ++linesWritten;
    }
    lastRevolution = s.revolution;
}

void TableWriter::writeTableLineScreen(Console& console, int firstLineFlag, PassFilter filter, const TableInputs& in) {
    const Visibility visibility = in.heading->visibility;
    const TableLayout layout = chooseTableLayout(in.raDec, visibility);
    // The screen heading uses rows 1 to 4 and the "Working" banner. Later lines go through
    // writeText into the text window set here, with wrapping on. linesWritten is not touched,
    // since only file output feeds the disk guard.
    if (firstLineFlag == 0) {
        console.displayCursor(false);
        console.setBackgroundColor(1);
        console.clearScreen();
        console.writeTextAt(1, 1, "Visibility: " + std::string(visibilityTitle(visibility)));
        console.writeTextAt(1, 29, " " + std::string(kProgramTitle) + " ");
        console.writeTextAt(2, 7, "Tracking Station: " + textField(in.heading->stationName, 20) + " ");
        console.writeTextAt(2, 51, "Satellite:  " + textField(in.heading->reportName, 17) + " ");
        const ColumnHeading columns = columnHeading(layout);
        console.writeTextAt(3, columns.screenColumn1, columns.line1);
        console.writeTextAt(4, columns.screenColumn2, columns.line2);
        showWorking(console);
        console.setTextWindow(5, 2, 24, 80);
        console.setWrap(true);
        lastRevolution = 0;
    }
    SatelliteState& s = *in.state;
    if (filter == PassFilter::VisiblePasses && !s.visible) return;
    if (s.revolution != lastRevolution) console.writeText(revolutionSeparatorScreen(s.revolution));
    if (layout == TableLayout::RaDec) raDec(s, *in.station, *in.now);
    console.writeText(tableScreenLine(layout, {in.now, &s, s.dopplerShiftHz}));
    lastRevolution = s.revolution;
}

// Batch output goes to the file `out` or to the console. `out` is dereferenced only for File, so
// it can be null when the destination is the screen.
void TableWriter::writeBatchLine(std::ostream* out, Console& console, int firstLineFlag,
                                   OutputDestination destination, PassFilter filter, std::string_view satelliteName,
                                   const TableInputs& in) {
    const bool toFile = destination == OutputDestination::File;
    if (firstLineFlag == 0) {
        if (toFile) {
            if (rows == nullptr) writeRecords(*out, batchFileHeading(*in.heading));
        } else {
            console.displayCursor(false);
            console.setBackgroundColor(1);
            console.clearScreen();
            console.writeTextAt(1, 29, kProgramTitle);
            console.writeTextAt(2, 7, "Tracking Station: " + textField(in.heading->stationName, 20) + " ");
            console.writeTextAt(2, 55, std::string("Visibility: ") + (in.heading->visibility == Visibility::Optical ? "Optical" : "LOS"));
            console.writeTextAt(4, 2, kBatchHeadingLine);
            console.writeTextAt(5, 2, kBatchUnitsLine);
            showWorking(console);
            console.setTextWindow(5, 2, 24, 80);
            console.setWrap(true);
        }
        linesWritten = 0;
    }
    SatelliteState& s = *in.state;
    if (filter == PassFilter::VisiblePasses && !s.visible) return;
    // Batch lines always carry RA and declination, so raDec runs for every kept step. The Doppler
    // shift is passed as 0.
    raDec(s, *in.station, *in.now);
    if (toFile && rows != nullptr) {
        linesWritten += rowLines(rows->row(batchRow(*in.heading, {in.now, &s, 0.0})));
        return;
    }
    // One extra byte holds the newline so a file line is written in a single call of
    // kBatchLineWidth + 1 bytes.
    char line[kBatchLineWidth + 1];
    formatBatchLine(line, satelliteName, {in.now, &s, 0.0});
    if (toFile) {
        line[kBatchLineWidth] = '\n';
        out->write(line, sizeof line);
        ++linesWritten;
    } else {
        // The screen gets the line without a newline.
        console.writeText(std::string_view(line, kBatchLineWidth));
    }
}

}  // namespace quelvor
