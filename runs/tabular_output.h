#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/run_options.h"
#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/time_calendar.h"
#include "platform/console.h"

namespace quelvor {

// Fixed-column fields: right-aligned, and filled with '*' when the value does not fit.
std::string fixedField(double value, int width, int decimals);
std::string integerField(int64_t value, int width);
std::string twoDigits(int64_t value);  // zero-padded, "**" outside 0..99
// The same written into dst[0, width) (two characters for putTwoDigits).
void putFixed(char* dst, double value, int width, int decimals);
void putInteger(char* dst, int64_t value, int width);
void putTwoDigits(char* dst, int64_t value);
// Left-aligned text cut or blank-padded to `width`; the text ends at its first NUL.
std::string textField(std::string_view text, int width);

// Pieces shared by every dated report line.
std::string twoDigitYear(int32_t year);          // year modulo 100: 2026 -> "26"
std::string reportTime(double utHours);           // " HH:MM:SS.T"
double signedLongitude(double longitudeEast);     // above 180 becomes west negative

enum class TableLayout { LatitudeLongitude, RaDec, Ham };
// Ra & Dec wins over amateur radio, whose table is the Latitude & Longitude one with phase
// and Doppler.
TableLayout chooseTableLayout(bool raDec, Visibility visibility);

// What the headings print besides the fixed texts.
struct TableHeadingInfo {
    std::string stationName;        // up to 20 characters
    std::string satelliteFileName;  // up to 13 characters
    std::string reportName;         // satellite name + 5 blanks, 17 characters
    std::string elementLine1, elementLine2;  // 70 characters each
    double twilightAngle = -12.0;
    Visibility visibility = Visibility::LineOfSight;
    // The satellite as machine-readable rows name it (batch runs change them per satellite).
    std::string fullName, catalogueNumber;
};

// One computed step as the table lines print it.
struct TableStep {
    const CurrentTime* now = nullptr;
    const SatelliteState* state = nullptr;
    double dopplerHz = 0.0;
};

// Heading records of a table file (one string per record, no line ends).
std::vector<std::string> tableFileHeading(const TableHeadingInfo& info, TableLayout layout);
std::vector<std::string> batchFileHeading(const TableHeadingInfo& info);
// The two column-heading texts of a layout, without their leading blanks, and the columns
// where the screen puts them.
struct ColumnHeading {
    std::string_view line1, line2;
    int indent1, indent2;  // leading blanks in the file
    int screenColumn1, screenColumn2;
};
ColumnHeading columnHeading(TableLayout layout);
extern const std::string_view kBatchHeadingLine;
extern const std::string_view kBatchUnitsLine;

// Data lines, without line ends.
std::string tableFileLine(TableLayout layout, const TableStep& step);
std::string tableScreenLine(TableLayout layout, const TableStep& step);  // 79 columns
std::string batchLine(std::string_view satelliteName, const TableStep& step);  // 79 columns
inline constexpr int kBatchLineWidth = 79;
// The same into line[0, 79), without allocating.
void formatBatchLine(char* line, std::string_view satelliteName, const TableStep& step);
std::string revolutionSeparatorFile(int32_t revolution);
std::string revolutionSeparatorScreen(int32_t revolution);  // 79 columns

// The program's name line of every heading.
inline constexpr std::string_view kProgramTitle = "QUELVOR  Version 2.80";

// Everything the writers read for one step.
struct TableInputs {
    const TableHeadingInfo* heading = nullptr;
    SatelliteState* state = nullptr;       // the writers fill its right ascension and declination
    const CurrentTime* now = nullptr;
    const TrackingStation* station = nullptr;
    bool raDec = false;                    // coordinate flag "Y"
};

class RowReport;

// The look-angle table writers. They keep, between calls, the last revolution printed
// and the lines written to the file (the disk-space guard counts 82 bytes per line; a
// machine-readable row counts as the lines its bytes fill).
// A first-line flag of 0 writes the heading before the step's line. With the filter
// VisiblePasses a step that is not visible writes nothing.
class TableWriter {
public:
    int32_t lastRevolution = 0;
    int32_t linesWritten = 0;
    // When set, the file writers hand each line's step to it as a row instead of writing
    // text: no heading and no revolution separators.
    RowReport* rows = nullptr;

    // The table's layout follows the heading's visibility.
    void writeTableLineFile(std::ostream& out, int firstLineFlag, PassFilter filter, const TableInputs& in);
    // The 79-column lines scroll in the window of rows 5-24 under a fixed heading.
    void writeTableLineScreen(Console& console, int firstLineFlag, PassFilter filter, const TableInputs& in);
    // `out` is used for File. satelliteName heads each line.
    void writeBatchLine(std::ostream* out, Console& console, int firstLineFlag, OutputDestination destination,
                          PassFilter filter, std::string_view satelliteName, const TableInputs& in);
};

}  // namespace quelvor
