/*
 * Lists the passes of each satellite over the tracking station, on the screen or in a report file.
 * runAnalyticalSolution prepares the output and splits the start-to-stop span into day windows
 * with passWindows. It then reads the element sets one by one, or searches for each user name, and
 * hands each usable set to satellitePasses. That function propagates to every window start and
 * lets the pass engine call back with each pass. The callback, writePassLine, drops a pass seen
 * again by the next window and routes the rest to rows, calendar events or text lines; PassReport
 * holds this listing state and must be reset before each satellite.
 */
#include "runs/analytical_solution.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <ostream>

#include "foundation/numbered_output.h"
#include "orbit/element_set.h"
#include "orbit/propagate.h"
#include "orbit/time_calendar.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "runs/batch_mode.h"
#include "runs/machine_report.h"
#include "orbit/pass_refinement.h"
#include "runs/run_dispatcher.h"
#include "runs/tabular_output.h"

namespace quelvor {

namespace {

// The screen report scrolls in rows 5 to 25, under its four heading rows, and starts with
// a blinking " Working ..." in it.
constexpr int kScreenReportTop = 5;
// Where the " Working ..." marker is drawn. consoleStop reads the screen at this same spot and
// blanks it only if the marker is still there, so both uses must share these values.
constexpr int kWorkingRow = 23, kWorkingColumn = 36;
constexpr std::string_view kWorking = " Working ...";

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Pads with blanks or cuts, so the result is exactly width characters: the screen headings come
// out at 79 columns and each screen line at 80.
std::string fitted(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// "15Jun22 HH:MM:SS " for the date and time of a Julian date.
std::string dateTimeField(double julianDate) {
    const DateAndHour d = dateAndHour(julianDate);
    // Seconds are truncated, not rounded: 12:30:59.9 prints as 12:30:59.
    const auto [h, m, s] = hoursToHms(d.hours);
    return twoDigits(d.day) + std::string(monthName(d.month)) + twoDigitYear(d.year) +
           passTimeText(h, m, static_cast<int32_t>(std::trunc(s)));
}

std::string durationField(double hours) {
    // The whole days go back into the hours: a geostationary satellite up for the whole day
    // would read 00:00:00, and a pass of 26 hours 02:00:00. Past 99 hours the two columns
    // cannot hold it and show asterisks.
    const DurationSplit d = durationSplit(hours);
    // For 26.5 hours durationSplit gives 1 day, 2 hours and 30 minutes, and the sum prints "
    // 26:30:00 ".
    return passTimeText(d.hours + 24 * d.days, d.minutes, d.seconds);
}

// The part of a pass line from the UTC date to the set compass point, shared by the file
// and the screen.
std::string riseAndDirections(const PassEvent& event, double julianDate0, double utcOffset) {
    // riseTime counts hours from julianDate0, the 0 h UTC of the window's date, so a rise at 30 h
    // falls at 06:00 on the next day. Local time adds utcOffset hours to the same instant, which
    // can change the printed date. A negative azimuth prints "N ".
    const double rise = julianDate0 + event.riseTime / 24.0;
    return dateTimeField(rise) + dateTimeField(rise + utcOffset / 24.0) + " " +
           std::string(compassPoint(event.riseAzimuth, "N ")) + " TO " +
           std::string(compassPoint(event.setAzimuth, "N "));
}

}  // namespace

DateAndHour dateAndHour(double julianDate) {
    DateAndHour d;
    // If caldatFromJuldat gives no date, the calendar fields take CalendarDate's defaults while
    // the hour is still computed.
    const CalendarDate date = caldatFromJuldat(julianDate).value_or(CalendarDate{});
    d.month = date.month;
    d.day = date.day;
    d.year = date.year;
    // Julian days begin at noon, so the hour comes from the fraction less one half: for a date
    // ending in .25 that is -0.25 day, or -6 h, which the next line wraps to 18 h.
    d.hours = (julianDate - std::trunc(julianDate) - 0.5) * 24.0;
    if (d.hours < 0.0) d.hours += 24.0;
    return d;
}

std::string_view compassPoint(double azimuth, std::string_view previous) {
    // Nine two-letter points 45 degrees apart, with north at both ends so that 338 to 359 come
    // back to "N ".
    static constexpr std::string_view kPoints = "N NEE SES SWW NWN ";
    const double whole = std::trunc(azimuth);
    // The negated test also sends NaN to previous, which whole < 0.0 would let through to the
    // cast.
    if (!(whole >= 0.0)) return previous;
    // Adding 22 centres each point on its direction: 22 gives index 0, 23 gives 1 ("NE"), 337
    // gives 7 ("NW") and 338 gives 8. The cap keeps 383 and above at 8 as well.
    const auto index = std::min<long>(static_cast<long>((whole + 22.0) / 45.0), 8);
    return kPoints.substr(static_cast<size_t>(index) * 2, 2);
}

DurationSplit durationSplit(double hours) {
    DurationSplit d;
    // NaN, infinite or negative hours give all zeros.
    if (!std::isfinite(hours) || hours < 0.0) return d;
    const double wholeHours = std::trunc(hours);
    d.days = static_cast<int32_t>(std::trunc(wholeHours / 24.0));
    d.hours = static_cast<int32_t>(wholeHours - 24.0 * d.days);
    // Minutes and seconds come from the fractional parts and are truncated: 1.5078125 h gives
    // 30.46875 minutes, so 30 minutes and 28 seconds.
    const double minutes = hours * 60.0 - wholeHours * 60.0;
    d.minutes = static_cast<int32_t>(std::trunc(minutes));
    d.seconds = static_cast<int32_t>(std::trunc(minutes * 60.0 - std::trunc(minutes) * 60.0));
    return d;
}

std::string passTimeText(int32_t h, int32_t m, int32_t s) {
    return " " + twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s) + " ";
}

std::vector<std::string> passFileHeading(const PassReportInfo& info) {
    // Optical visibility adds the twilight setting to its heading line; line of sight has none.
    std::string visibility =
        info.visibility == Visibility::Optical
            ? blanks(24) + "[ Optical Visibility ]" + "Twilight setting =" + fixedField(info.twilightAngle, 6, 1)
            : blanks(24) + "[ Line Of Sight (LOS) Visibility ] ";
    // The column headings end the heading, and the pass lines follow directly below its final
    // empty record.
    return {
        " ",
        "",
        "",
        blanks(30) + "QUELVOR  Version 2.80 ",
        "",
        blanks(31) + "Analytical Solution",
        "",
        blanks(24) + "Tracking Station: " + textField(info.stationName, 20),
        visibility,
        blanks(24) + "Input File: " + textField(info.satelliteFileName, 13),
        "",
        "",
        " Satellite" + blanks(4) + "UTC" + blanks(5) + "Time" + blanks(5) + "Local" + blanks(3) + "Time" +
            blanks(6) + "Azimuth" + blanks(2) + "Max" + blanks(2) + "Min" + blanks(4) + "Duration",
        blanks(14) + "Date" + blanks(4) + "HR:MN:SC" + " " + "Date" + blanks(4) + "HR:MN:SC" + blanks(11) + "Ele" +
            blanks(2) + "Range" + blanks(2) + "HR:MN:SC",
        "",
    };
}

// runAnalyticalSolution writes these as screen rows 1 to 4, above the scrolling report window. The
// second row is the only one not padded to 79.
std::vector<std::string> passScreenHeading(const PassReportInfo& info) {
    return {
        fitted("                   QUELVOR Version 2.80   Analytical Solution", 79),
        "Tracking Station: " + textField(info.stationName, 20) + " File: " + textField(info.satelliteFileName, 13) +
            "  Visibility: " + (info.visibility == Visibility::Optical ? "Optical" : "LOS    "),
        fitted("Satellite    UTC     Time     Local   Time      Azimuth  Max   Min    Duration", 79),
        fitted("             Date    HR:MN:SC Date    HR:MN:SC           Ele   Range  HR:MN:SC", 79),
    };
}

// The file line starts with a blank and prints maximum elevation through integerField. The screen
// line has no leading blank, prints elevation with twoDigits and four blanks, and is padded to 80
// later by PassReport::line.
std::string passFileLine(std::string_view name, const PassEvent& event, double julianDate0, double utcOffset) {
    return " " + textField(name, 12) + " " + riseAndDirections(event, julianDate0, utcOffset) + "  " +
           integerField(event.maxElevation, 2) + "  " + integerField(event.minRange, 5) + " " +
           durationField(event.durationHours);
}

std::string passScreenLine(std::string_view name, const PassEvent& event, double julianDate0,
                             double utcOffset) {
    return textField(name, 12) + " " + riseAndDirections(event, julianDate0, utcOffset) + " " +
           twoDigits(event.maxElevation) + blanks(4) + integerField(event.minRange, 5) + " " +
           durationField(event.durationHours) + " ";
}

// The file form starts with a blank like a pass line; the screen form pads its message with blanks
// on both sides.
std::string notFoundFileLine(std::string_view userName) {
    return " " + textField(userName, 12) + blanks(16) + "* SATELLITE DATA NOT FOUND *";
}

std::string notFoundScreenLine(std::string_view userName) {
    return textField(userName, 12) + blanks(20) + "* Satellite Data NOT Found *" + blanks(20);
}

std::string epochAfterStartFileLine(std::string_view name) {
    return " " + textField(name, 12) + blanks(7) + "[ Starting Date Is BEFORE Epoch Date ]";
}

// Unlike the file form, this one takes the set's reportName in 17 columns.
std::string epochAfterStartScreenLine(std::string_view reportName) {
    return textField(reportName, 17) + blanks(20) + "[ Starting Date Is BEFORE Epoch Date ]" + blanks(5);
}

// Example: a start at JD 2459745.75 (06:00 UTC) and a stop 2.5 days later give three windows, each
// counted from 0 h of its own date. They run from 6 to 30 h, from 6 to 30 h, and from 6 to 18 h,
// the last cut at the stop. A window can thus run past its date's midnight.
std::vector<PassWindowSpan> passWindows(double startJulianDate, double stopJulianDate) {
    std::vector<PassWindowSpan> windows;
    const double days = stopJulianDate - startJulianDate;
    // A zero, negative or NaN span gives no windows and so no passes.
    if (!(days > 0.0)) return windows;
    // Whole days from the start; a span a rounding error over whole days gets no sliver.
    const auto count = static_cast<int>(std::max(1.0, std::ceil(days - 1e-9)));
    for (int k = 0; k < count; ++k) {
        PassWindowSpan w;
        w.startJulianDate = startJulianDate + k;
        const CalendarDate date = caldatFromJuldat(w.startJulianDate).value_or(CalendarDate{});
        // julianDate0 comes from a round trip through the calendar date at 0 h GMT; a failed
        // conversion on either side falls back to the default-constructed value.
        w.julianDate0 = juldatFromCaldatGmt(date.month, date.day, date.year, 0.0).value_or(JulianDay{}).julianDate;
        w.startHours = (w.startJulianDate - w.julianDate0) * 24.0;
        w.endHours = w.startHours + std::min(24.0, (stopJulianDate - w.startJulianDate) * 24.0);
        windows.push_back(w);
    }
    return windows;
}


void PassReport::line(const std::string& fileText, const std::string& screenText) {
    // In CSV, JSON or calendar output only passes are records, so other lines such as "not found"
    // go to note, or nowhere when note is empty.
    if (destination == OutputDestination::File && (rows != nullptr || calendar != nullptr)) {
        if (note) note(fileText);
    } else if (destination == OutputDestination::Screen) {
        // A screen line fills the 80-column row, and the wrapping window then moves on to the next
        // row.
        if (console != nullptr) console->writeText(fitted(screenText, 80));
    } else if (file != nullptr) {
        *file << fileText << '\n';
    }
    // The count goes up even when no console, file or note took the line.
    ++linesWritten;
}

bool passToBeListed(PassReport& report, const PassEvent& event, double julianDate0) {
    const double rise = julianDate0 + event.riseTime / 24.0;
    // The negated test also refuses a NaN rise. A pass at or after the stop is neither listed nor
    // remembered.
    if (!(rise < report.stopJulianDate)) return false;
    // A pass that rises before the set of the one listed last is that pass again, seen by
    // the window after the one that listed it. One that rises where the last one was cut at
    // its window's end is the rest of it, up for longer than the window: listed again, with
    // a millisecond's grace for the rounding of the Julian dates.
    constexpr double kRounding = 1.0e-8;  // days
    // A negative lastSetJulianDate means nothing has been listed yet for this satellite. Example:
    // the last pass listed set at JD X. A pass rising a minute before X is that pass again and is
    // dropped; one rising at X continues it and is listed.
    if (report.lastSetJulianDate >= 0.0 && rise < report.lastSetJulianDate - kRounding) return false;
    // The set time is remembered only when a pass is listed, so a dropped repeat does not move the
    // mark.
    report.lastSetJulianDate = rise + event.durationHours / 24.0;
    return true;
}

bool writePassLine(PassReport& report, const PassEvent& event, double julianDate0, double utcOffset) {
    if (!passToBeListed(report, event, julianDate0)) return false;
    // Rows and calendar events bypass line(), so these branches count the line themselves. They
    // use the full name and catalogue number, where text lines use the 12-character name.
    if (report.destination == OutputDestination::File && report.rows != nullptr) {
        report.rows->row(passRow(report.fullName, report.catalogueNumber, event, julianDate0, utcOffset));
        ++report.linesWritten;
        return true;
    }
    if (report.destination == OutputDestination::File && report.calendar != nullptr) {
        report.calendar->pass(report.fullName, report.catalogueNumber, event, julianDate0);
        ++report.linesWritten;
        return true;
    }
    report.line(passFileLine(report.satelliteName, event, julianDate0, utcOffset),
                passScreenLine(report.satelliteName, event, julianDate0, utcOffset));
    return true;
}

PassListing satellitePasses(const ElementSet& elements, const PassSite& site, const std::vector<PassWindowSpan>& windows,
                     const PassWriter& writer, const KeyPoll& pollKey, PassTiming timing) {
    Propagator propagator(elements);
    PassSky sky(elements, propagator, site);
    const double minElevation = passMinElevation(site);
    for (const PassWindowSpan& span : windows) {
        // The time is counted in minutes since the set's epoch: a window starting 1.5 days after
        // epoch is propagated to 2160 minutes.
        const double minutes = (span.startJulianDate - elements.epochJulianDate) * 1440.0;
        const Propagation start = propagator.propagate(minutes);
        // A failed propagation, or a semi-major axis at or below the reentry limit or NaN, ends
        // the satellite at this window, and the later windows are not searched.
        if (!start.ok() || !(start.orbit.semiMajorAxis > kReentrySemiMajorAxisM)) {
            return PassListing::Complete;  // decayed: dropped without a word
        }
        PassWindow window;
        std::copy(std::begin(start.orbit.positionKm), std::end(start.orbit.positionKm), window.positionKm);
        std::copy(std::begin(start.orbit.velocityKmS), std::end(start.orbit.velocityKmS), window.velocityKmS);
        window.startHours = span.startHours;
        window.endHours = span.endHours;
        window.julianDate0 = span.julianDate0;
        // GMST is taken at 0 h of the window's date and converted with kPassDegreesPerRadian.
        window.gmst0 = gmstFromJuldat(span.julianDate0, 0.0) * kPassDegreesPerRadian;
        window.brouwerMeanMotion = propagator.brouwerMeanMotion();
        // The ellipse finds the passes; the propagator times them.
        const PassRefineLimits limits{span.julianDate0, span.startHours, span.endHours, minElevation,
                                      24.0 / window.brouwerMeanMotion};
        PassRefiner refine;
        // With EllipseOnly the refiner stays empty, and the engine's own timings are listed.
        if (timing == PassTiming::Refined) {
            // sky is taken by reference and lives for the whole call; limits is copied because it
            // is rebuilt for each window.
            refine = [&sky, limits](PassEvent& event, double highestPointTime) {
                return refinePassEvent(sky, limits, event, highestPointTime);
            };
        }
        // A Stopped listing is passed straight up and skips the remaining windows;
        // runAnalyticalSolution then ends its satellite loop.
        if (predictPasses(window, site, writer, pollKey, refine) == PassListing::Stopped) {
            return PassListing::Stopped;
        }
    }
    return PassListing::Complete;
}

namespace {

// Stops the run with a console line and a line of input, as on a damaged element file. The
// run is no longer working, and the user is told which key goes on.
void consoleStop(Console& console, std::string_view text) {
    // On a file run the marker was never drawn, so nothing is blanked. On the screen, report lines
    // may already have scrolled over it.
    if (console.screen().textAt(kWorkingRow, kWorkingColumn, static_cast<int>(kWorking.size())) == kWorking) {
        console.writeTextAt(kWorkingRow, kWorkingColumn, std::string(kWorking.size(), ' '));
    }
    console.writeText(text);
    console.writeText("\r\n Press Enter to continue. ");
    // Waits for Enter; the text typed is not used.
    console.readLine(80);
}

}  // namespace

PassRunOutcome runAnalyticalSolution(SatelliteSelection selection, OutputDestination destination,
                                       Visibility visibility, RunContext& ctx) {
    Console& console = ctx.console;
    const Settings& settings = ctx.settings;
    // Cleared first so that a screen run or a refused file leaves no earlier report name behind.
    ctx.outputName.clear();
    // showMessage may be unset, and messages are then skipped.
    auto message = [&ctx](int number) {
        if (ctx.showMessage) ctx.showMessage(number);
    };

    std::vector<std::string> userNames;
    const bool userDefined = selection == SatelliteSelection::UserDefined;
    if (userDefined) {
        userNames = readUserSatelliteNames(ctx.defaultsFile, settings.userSatelliteNames,
                                              settings.userSatelliteCount);
        // An empty user list ends the run before anything is drawn or opened.
        if (userNames.empty()) {
            message(kMessageNoUserSatellites);
            return PassRunOutcome::NoUserNames;
        }
    }

    const std::string elementFile = runElementFile(ctx);
    PassReportInfo info;
    info.stationName = settings.stationName;
    info.satelliteFileName = fileBaseName(elementFile);
    info.visibility = visibility;
    info.twilightAngle = settings.twilightAngle;

    PassReport report;
    report.destination = destination;
    report.console = &console;
    // Passes rising at or after this stop are dropped by passToBeListed.
    report.stopJulianDate = ctx.clock.stopJulianDate;
    std::ofstream outputFile;
    std::unique_ptr<RowReport> passRows;
    std::unique_ptr<PassCalendar> calendar;
    if (report.destination == OutputDestination::Screen) {
        console.displayCursor(false);
        console.clearScreen();
        const std::vector<std::string> rows = passScreenHeading(info);
        // Rows 23 and 24 lie inside the scrolling window set below, so report lines scroll over
        // the marker and the Esc hint once they reach there.
        for (size_t k = 0; k < rows.size(); ++k) console.writeTextAt(static_cast<int>(k) + 1, 1, rows[k]);
        const int color = console.textColor();
        // The marker's colour applies only to its own text; the caller's colour is put back after
        // the Esc hint.
        console.setTextColor(23);
        console.writeTextAt(kWorkingRow, kWorkingColumn, std::string(kWorking));
        console.setTextColor(7);
        console.writeTextAt(24, 33, " Press Esc to Quit ");
        console.setTextColor(color);
        console.setTextWindow(kScreenReportTop, 1, 25, 80);
        console.setWrap(true);
    } else {
        std::string name;
        report.file = openReportOutput(ctx, OutputSeries::BatchFiles, outputFile, name);
        // openReportOutput gives no stream when no numbered file can be opened, and nothing has
        // been written at that point.
        if (report.file == nullptr) return PassRunOutcome::OutputRefused;
        ctx.outputName = name;
        if (ctx.reportFormat == ReportFormat::Csv || ctx.reportFormat == ReportFormat::Json) {
            passRows = std::make_unique<RowReport>(*report.file, ctx.reportFormat, passColumns());
        } else if (ctx.reportFormat == ReportFormat::Ics) {
            std::string station = settings.stationName;
            // Trailing blanks are trimmed. For an all-blank name find_last_not_of gives npos, npos
            // + 1 wraps to 0, and the whole name is erased.
            station.erase(station.find_last_not_of(' ') + 1);
            calendar = std::make_unique<PassCalendar>(*report.file, ctx.reportStampJulianDate, station);
        } else {
            for (const std::string& text : passFileHeading(info)) *report.file << text << '\n';
        }
        // At most one of rows and calendar is set, and that choice selects the route in
        // PassReport::line and writePassLine.
        report.rows = passRows.get();
        report.calendar = calendar.get();
        report.note = ctx.reportNote;
    }

    console.displayCursor(false);
    // The element file is opened after the output, so a missing file ends the run with the output
    // already opened and, for text and the screen, its heading written.
    const std::unique_ptr<std::istream> elementStream = openElementFile(elementFile).stream;
    if (!elementStream) {
        message(kMessageUnknownError);
        // The settings record's name is shown in its 13-column field.
        consoleStop(console, " no file:OPPA 999 " +
                                 (ctx.elementFile.empty() ? textField(elementFile, 13) : elementFile));
        return PassRunOutcome::NoElementFile;
    }
    // The clock is read before the satellites to give the elapsed time shown at the end of a file
    // run.
    const std::optional<float> startSeconds = clockSeconds(ctx.localClock);

    int32_t total = 0;
    if (userDefined) {
        total = static_cast<int32_t>(userNames.size());
    } else {
        // A failed count gives 0 and the loop does not run. A file with more than kPassRecordLimit
        // sets is cut to that many.
        total = std::min(countElementSets(elementFile).value_or(0), kPassRecordLimit);
    }

    PassSite site;
    site.stationLatitude = settings.stationLatitude;
    site.stationLongitude = settings.stationLongitudeEast;
    site.stationAltitude = settings.stationAltitude;
    site.utcOffsetHours = settings.utcOffsetHours;
    site.visibility = visibility;
    site.twilightAngle = settings.twilightAngle;
    // The windows are computed once, and every satellite is searched over the same ones.
    const std::vector<PassWindowSpan> windows = passWindows(ctx.clock.startJulianDate, ctx.clock.stopJulianDate);

    ElementSet elements;
    for (int32_t k = 1; k <= total; ++k) {
        if (userDefined) {
            const std::string& userName = userNames[static_cast<size_t>(k - 1)];
            // findUserSatellite rewinds the stream after each search, so every name is looked for
            // from the top of the file, in the user's order.
            const UserSatelliteSearch found = findUserSatellite(*elementStream, userName, ctx.calendarError);
            if (found.outcome == SetRead::Unreadable) {
                consoleStop(console, " FILE READ ERROR");
                return PassRunOutcome::ElementFileError;
            }
            if (found.outcome == SetRead::EndOfFile) {
                report.line(notFoundFileLine(userName), notFoundScreenLine(userName));
                // Esc is polled here too, because continue skips the poll at the end of the loop.
                if (pollRunKey(console) == key::esc) break;
                continue;
            }
            elements = *found.lastRead;
        } else {
            const ElementSetRead read = readNextElementSet(*elementStream, ctx.calendarError);
            // The count takes blank separator lines for parts of records, so the file can
            // end before it: every record has been listed then.
            if (read.outcome == SetRead::EndOfFile) break;
            if (read.outcome == SetRead::Unreadable) {
                consoleStop(console, " FILE READ ERROR");
                return PassRunOutcome::ElementFileError;
            }
            elements = read.elements;
        }
        noteElementSetUsed(ctx, elements);
        // The 12-column name is used for both the file lines and the progress display.
        const std::string name = textField(elements.name, 12);
        if (report.destination == OutputDestination::File) ctx.progressShown().satellite(k, total, name);
        // A set whose epoch is after the start gets its message line and no passes.
        if (elements.epochJulianDate > ctx.clock.startJulianDate) {
            report.line(epochAfterStartFileLine(name), epochAfterStartScreenLine(elements.reportName));
        } else if (!(visibility == Visibility::Optical && elements.meanMotion <= kPassOpticalMeanMotionFloor)) {
            report.satelliteName = name;
            report.fullName = recordName(elements);
            report.catalogueNumber = recordCatalogueNumber(elements);
            // Reset for each satellite so that the last pass of one cannot suppress the first
            // passes of the next.
            report.lastSetJulianDate = -1.0;
            const KeyPoll poll = [&console] { return pollRunKey(console); };
            // The result of writePassLine is not needed here; a dropped pass is simply not
            // written.
            auto writer = [&report](const PassEvent& event, double julianDate0, double utcOffset) {
                writePassLine(report, event, julianDate0, utcOffset);
            };
            if (satellitePasses(elements, site, windows, writer, poll) == PassListing::Stopped) break;
        }
        // Esc between satellites ends the loop, and the end of the run still follows.
        if (pollRunKey(console) == key::esc) break;
    }

    // End of the run, also after Esc.
    if (passRows) passRows->finish();
    if (calendar) calendar->finish();
    if (report.destination == OutputDestination::File) {
        if (outputFile.is_open()) outputFile.close();
        // A stream passed in by the context was not opened here, so flushing it is all that is
        // done.
        if (report.file != nullptr) report.file->flush();
    }
    if (report.destination == OutputDestination::File) {
        double elapsed = 0.0;
        const std::optional<float> endSeconds = startSeconds ? clockSeconds(ctx.localClock) : std::nullopt;
        if (endSeconds) {
            // A run across midnight adds a day: started at 86390 s and ended at 10 s, it took 20
            // s. If either clock reading is missing, the elapsed time stays 0.
            elapsed = *endSeconds < *startSeconds ? *endSeconds + 86400.0 - *startSeconds : *endSeconds - *startSeconds;
        }
        ctx.progressShown().finished(elapsed);
    } else {
        const int color = console.setTextColor(30);
        // The report's last lines move up clear of the closing message on row 23. A full
        // 80-column line leaves the cursor on its own row until the next character.
        const int lastLineRow = kScreenReportTop + console.textRow() - (console.textColumn() == 1 ? 2 : 1);
        if (lastLineRow > 22) console.scrollWindow(lastLineRow - 22);
        // The window is set to the full screen first, so the banner lands on screen row 23 outside
        // the report area.
        console.setTextWindow(1, 1, 25, 80);
        console.writeTextAt(23, 32, " Simulation is over  ");
        console.setTextColor(color);
    }
    // Both destinations wait for a key before returning.
    console.readKey();
    if (report.destination == OutputDestination::Screen) {
        console.clearScreen();
        console.setTextWindow(1, 1, 25, 80);
    }
    return PassRunOutcome::Done;
}

RunStatus analyticalSolutionRun(const RunOptions& options, RunContext& ctx) {
    ctx.console.displayCursor(false);
    const PassRunOutcome outcome =
        runAnalyticalSolution(options.satelliteSelection, options.passDestination, ctx.settings.visibility, ctx);
    // The cursor and colours are restored whatever the outcome.
    ctx.console.setCursorShape(1, 7);
    ctx.console.displayCursor(true);
    ctx.console.setTextColor(7);
    ctx.console.setBackgroundColor(1);
    // The run read its own satellites; none stays loaded.
    ctx.unloadSatellite();
    // The run's other failures have already shown their message or stop line, so only a refused
    // output and an unreadable record reach the dispatcher as errors; the rest become Done.
    switch (outcome) {
        case PassRunOutcome::OutputRefused: return RunStatus::OutputRefused;
        case PassRunOutcome::ElementFileError: return RunStatus::BadInputFile;
        case PassRunOutcome::Done:
        case PassRunOutcome::NoUserNames:
        case PassRunOutcome::NoElementFile: break;
    }
    return RunStatus::Done;
}

}  // namespace quelvor
