#pragma once
// The Analytical Solution run: the passes of every satellite of the element file (or of
// the user's list) over the station during the Delta Time span, found window by window
// by the pass engine, listed on the screen or in the next "QUELVOR." file.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/pass_search.h"

namespace quelvor {

struct RunContext;
struct RunOptions;
enum class RunStatus;
struct ElementSet;
class Console;

// Two-letter compass point of an azimuth (degrees, truncated): 0-22 "N ", 23-67 "NE", ...,
// 293-337 "NW", 338 and above "N ". A negative azimuth leaves `previous`.
std::string_view compassPoint(double azimuth, std::string_view previous);

// Calendar date and UTC hour of day of a Julian date, as the pass lines print them.
struct DateAndHour {
    int32_t month = 1, day = 1, year = 0;
    double hours = 0.0;
};
DateAndHour dateAndHour(double julianDate);

struct DurationSplit {
    int32_t days = 0;
    int32_t hours = 0;  // below 24
    int32_t minutes = 0;
    int32_t seconds = 0;
};
DurationSplit durationSplit(double hours);

// " HH:MM:SS ": a blank, three two-digit fields with leading zeros, a blank.
std::string passTimeText(int32_t h, int32_t m, int32_t s);

// What the headings show besides their fixed texts.
struct PassReportInfo {
    std::string stationName;        // 20 columns
    std::string satelliteFileName;  // 13 columns
    Visibility visibility = Visibility::LineOfSight;
    double twilightAngle = -12.0;
};

// Heading records of the report file, and the four 79-column heading rows of the screen.
std::vector<std::string> passFileHeading(const PassReportInfo& info);
std::vector<std::string> passScreenHeading(const PassReportInfo& info);

// One pass: the file line (79 columns) and the screen line (80 columns). name is the
// satellite's 12-character name; the dates and times are those of the rise, in UTC and
// in local time (UTC + utcOffset hours).
std::string passFileLine(std::string_view name, const PassEvent& event, double julianDate0,
                           double utcOffset);
std::string passScreenLine(std::string_view name, const PassEvent& event, double julianDate0,
                             double utcOffset);

// A user name not in the element file, and a satellite whose epoch is after the start.
std::string notFoundFileLine(std::string_view userName);
std::string notFoundScreenLine(std::string_view userName);
std::string epochAfterStartFileLine(std::string_view name);
std::string epochAfterStartScreenLine(std::string_view reportName);

// The windows of a span: every whole day from the start at the same time of day, the
// last one cut at the stop.
struct PassWindowSpan {
    double startJulianDate = 0.0;
    double julianDate0 = 0.0;  // 0 h UTC of the window's date
    double startHours = 0.0;   // from julianDate0
    double endHours = 0.0;
};
std::vector<PassWindowSpan> passWindows(double startJulianDate, double stopJulianDate);

// Where the report goes and what has been listed of the current satellite. A pass is
// listed when it rises before the stop and is not the pass listed just before it seen
// again by the next window.
class RowReport;
class PassCalendar;

struct PassReport {
    OutputDestination destination = OutputDestination::File;
    std::ostream* file = nullptr;    // to a file
    Console* console = nullptr;      // to the screen
    std::string satelliteName;       // 12 characters
    // To a file in another form than text: the passes become rows or calendar events,
    // and the other lines go to `note`.
    RowReport* rows = nullptr;
    PassCalendar* calendar = nullptr;
    std::function<void(std::string_view line)> note;
    std::string fullName, catalogueNumber;  // of the satellite, for rows and events
    double stopJulianDate = 0.0;
    double lastSetJulianDate = -1.0;  // of the pass listed last for this satellite
    int32_t linesWritten = 0;

    void line(const std::string& fileText, const std::string& screenText);
};

// The listing rules above; true (and the pass remembered as the last listed) when the
// pass is to be listed.
bool passToBeListed(PassReport& report, const PassEvent& event, double julianDate0);

// Formats one pass and writes it where the report goes, unless the listing rules above
// drop it. Returns true when it was written.
bool writePassLine(PassReport& report, const PassEvent& event, double julianDate0, double utcOffset);

// How the passes found on the engine's ellipse are timed: again with the propagator, as the
// reports do, or as the ellipse has them (for comparisons).
enum class PassTiming { Refined, EllipseOnly };

// The passes of one satellite over the windows: one propagation at each window start,
// then the pass engine. A satellite found decayed at a window start is dropped there.
PassListing satellitePasses(const ElementSet& elements, const PassSite& site, const std::vector<PassWindowSpan>& windows,
                     const PassWriter& writer, const KeyPoll& pollKey, PassTiming timing = PassTiming::Refined);

inline constexpr int32_t kPassRecordLimit = 30000;
inline constexpr double kPassOpticalMeanMotionFloor = 2.5;  // revolutions per day
inline constexpr int kMessageUnknownError = 3;
inline constexpr int kMessageNoUserSatellites = 23;

// Outcomes of the run, for callers that want more than the menu shows.
enum class PassRunOutcome {
    Done,             // the span was covered, or Esc stopped it
    NoUserNames,      // message 23 shown, nothing else done
    NoElementFile,    // the element file could not be opened
    ElementFileError, // a record of the element file that cannot be read
    OutputRefused,    // no numbered file could be opened (the program was stopped)
};

// The run (for a file, ctx.reportStream, when set, stands for the numbered file). The
// span is ctx.clock's start and stop.
PassRunOutcome runAnalyticalSolution(SatelliteSelection selection, OutputDestination destination,
                                       Visibility visibility, RunContext& ctx);

// The dispatcher's Analytical Solution: the run above with the options' selection and
// destination and the settings' visibility, then the cursor and colours restored and no
// satellite left loaded. Done, or OutputRefused / BadInputFile when no report file could
// be opened or a record of the element file could not be read.
RunStatus analyticalSolutionRun(const RunOptions& options, RunContext& ctx);

}  // namespace quelvor
