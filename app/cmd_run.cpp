/*
 * Runs one Delta Time Mode simulation from the command line, with no menu and no screen, for the
 * `run` subcommand. registerRunCommand stores every option as text in a shared RunArguments; its
 * callback records leftover arguments and calls runCommand. runCommand checks option combinations,
 * reads the defaults file, and overlays the options with applyOptions. It then checks the files
 * and parses start, length and step. The sky list is written directly. Every other mode chooses
 * its satellites, wires a headless console and callbacks into a RunContext, runs runSimulation,
 * and turns the outcome into a picture, a printer dump, an output file name or an exit status.
 * Each refusal ends in fail with one of the kExit statuses.
 */
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_settings.h"
#include "app/commands.h"
#include "app/element_notes.h"
#include "app/final_screen_print.h"
#include "app/map_picture.h"
#include "app/sky_list.h"
#include "foundation/defaults_file.h"
#include "foundation/settings.h"
#include "foundation/station_database.h"
#include "orbit/element_set.h"
#include "orbit/time_calendar.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "runs/multi_track.h"
#include "runs/run_dispatcher.h"
#include "textui/menus.h"
#include "textui/text_helpers.h"

namespace quelvor {

namespace {

// Exit statuses of `quelvor run`, one per outcome.
constexpr int kExitDone = 0;
// Each constant matches a status in kExitStatusHelp. exitCodeFor maps RunStatus onto statuses 0
// and 3 to 9, and fail uses 2 directly.
constexpr int kExitInputError = 2;
constexpr int kExitNoSatellite = 3;
constexpr int kExitBadInputFile = 4;
constexpr int kExitReentry = 5;
constexpr int kExitDiskFull = 6;
constexpr int kExitOutputRefused = 7;
constexpr int kExitNoGraphics = 8;
constexpr int kExitUnknownMode = 9;

constexpr const char* kExitStatusHelp =
    "Exit status: 0 done; 2 bad option, missing file, unknown satellite or bad date; 3 no satellite "
    "loaded; 4 the element file has no usable record; 5 the satellite re-enters; 6 not enough free disk "
    "space; 7 no numbered output file could be opened (all 1000 names taken), the --png file could not be "
    "written or the --print destination refused the dump; 8 the mode needs graphics; "
    "9 a run mode this program does not offer.";

// Every option is taken as text and checked here, so that any mistake gives one line
// and the input-error status.
struct RunArguments {
    // Every option is text. number, requireOneOf and the parsers below turn it into settings, and
    // an empty field means "not given".
    std::string mode;
    std::string elements, satellite;
    std::string satellites;  // --mode multi-map, multi-table: "NAME1,NAME2,..."
    std::string station, latitude, longitude, altitude, utcOffset;
    std::string start, length;
    std::string step, twilight, frequency;
    std::string visibility, passes, coordinates, select;
    std::string output = "file";
    std::string format = "text";
    std::string png;  // --mode map, globe, sky, multi-map: the picture's file
    std::string print, printerType;  // the same modes: where the dump goes, and of which printer
    // Boolean flags, so CLI11 sets them only when present.
    bool overwrite = false, ega = false;
    std::string look, starNames, stars;  // --mode sky
    bool list = false;
    // Arguments CLI11 did not recognise, copied in the callback. checkChoices refuses the first of
    // them.
    std::vector<std::string> unexpected;
};

// Prints one prefixed line and throws CLI::RuntimeError, which carries the status out of the
// callback.
[[noreturn]] void fail(int code, const std::string& message) {
    std::cerr << "quelvor run: " << message << '\n';
    throw CLI::RuntimeError(code);
}

// "YYYY-MM-DDTHH:MM:SS" into a date and the "hr:mn:ss" text the run clock reads.
bool parseStart(const std::string& text, int32_t& year, int32_t& month, int32_t& day, std::string& time) {
    // The text must be exactly 19 characters and all six fields must be read. The %n count must
    // also reach 19, so a short field or trailing text is refused.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int consumed = 0;
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6 ||
        consumed != 19)
        return false;
    // Only years 1900 to 2099 pass. The day's upper bound is left to the calendar round trip
    // below.
    if (y < 1900 || y > 2099 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
        return false;
    // February 30 and the like do not come back as themselves.
    const double jd = juldatFromCaldatGmt(mo, d, y, 12.0).value_or(JulianDay{}).julianDate;
    // A failed conversion falls back to a default value, which the comparison below is meant to
    // refuse as well.
    const CalendarDate back = caldatFromJuldat(jd).value_or(CalendarDate{});
    if (back.month != mo || back.day != d || back.year != y) return false;
    year = y;
    month = mo;
    day = d;
    // The time is rebuilt zero-padded as hr:mn:ss, the form the run clock reads.
    time = fmt::format("{:02}:{:02}:{:02}", h, mi, s);
    return true;
}

// Accepts DD:HH:MM:SS: 11 characters, colons at positions 2, 5 and 8, digits elsewhere. Days may
// be 00 to 99. "01:00:00:00" is one day. "00:00:00:00" passes here, but setDeltaSpan later refuses
// it because the start is not before the stop.
bool parseLength(const std::string& text) {
    if (text.size() != 11) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool colon = i == 2 || i == 5 || i == 8;
        if (colon ? text[i] != ':' : !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    // Substrings at 3, 6 and 9 are hours, minutes and seconds. The days at 0 need no check beyond
    // being two digits.
    const int hours = std::stoi(text.substr(3, 2)), minutes = std::stoi(text.substr(6, 2)),
              seconds = std::stoi(text.substr(9, 2));
    return hours < 24 && minutes < 60 && seconds < 60;
}

// The fixed messages of a run go to standard error: there is no screen.
void printMessage(int number) {
    // Each fixed message has two lines, both written to standard error.
    std::string line1, line2;
    fixedMessageLines(static_cast<uint8_t>(number), line1, line2);
    std::cerr << line1 << '\n' << line2 << '\n';
}

// Maps each RunStatus to its status. The return after the switch covers a value outside the
// enumerators.
int exitCodeFor(RunStatus status) {
    switch (status) {
        case RunStatus::Done: return kExitDone;
        case RunStatus::NoSatellite: return kExitNoSatellite;
        case RunStatus::BadInputFile: return kExitBadInputFile;
        case RunStatus::Reentry: return kExitReentry;
        case RunStatus::DiskFull: return kExitDiskFull;
        case RunStatus::OutputRefused: return kExitOutputRefused;
        case RunStatus::NoGraphics: return kExitNoGraphics;
        case RunStatus::UnknownMode: return kExitUnknownMode;
    }
    return kExitUnknownMode;
}

// Done has no text. UnknownMode and any value outside the enumerators fall through to the sentence
// after the switch.
std::string statusText(RunStatus status) {
    switch (status) {
        case RunStatus::Done: return {};
        case RunStatus::NoSatellite: return "No satellite data is currently loaded.";
        case RunStatus::BadInputFile:
            return "The input file format is NOT compatible with this program. Correct the file format.";
        case RunStatus::Reentry: return "the satellite re-enters; the run stopped.";
        case RunStatus::DiskFull: return "Not enough free disk space.";
        case RunStatus::OutputRefused: return std::string(kCannotOpenOutput);
        case RunStatus::NoGraphics: return "this run mode needs graphics.";
        case RunStatus::UnknownMode: break;
    }
    return "this run mode is not offered.";
}

// " ISS          [ Starting Date Is BEFORE Epoch Date ]" as "ISS [ Starting Date Is BEFORE Epoch Date ]".
std::string collapseBlanks(std::string_view line) {
    // Drops leading blanks and reduces each run of blanks to one. The check after the loop removes
    // the single trailing blank that can remain.
    std::string out;
    for (const char c : line)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// An empty text means the option was not given. Otherwise the whole text must parse as a finite
// number: "12abc", "inf" and "nan" end in status 2.
std::optional<double> number(const std::string& text, const char* option) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value))
        fail(kExitInputError, fmt::format("bad {} \"{}\": expected a number", option, text));
    return value;
}

// Returns on the first match. The list of choices is complete only when nothing matched, which is
// exactly when it is printed.
void requireOneOf(const std::string& value, const char* option, std::initializer_list<const char*> choices) {
    std::string list;
    for (const char* choice : choices) {
        if (value == choice) return;
        list += list.empty() ? choice : std::string(", ") + choice;
    }
    fail(kExitInputError, fmt::format("bad {} \"{}\": expected one of {}", option, value, list));
}

// The checks run in this order, so the earliest violated rule gives the message. Leftover
// arguments and a missing --mode come first.
void checkChoices(const RunArguments& o) {
    if (!o.unexpected.empty()) fail(kExitInputError, fmt::format("unexpected argument \"{}\"", o.unexpected.front()));
    if (o.mode.empty())
        fail(kExitInputError, "--mode is required: tabular, batch, passes, map, globe, sky, multi-map or multi-table");
    requireOneOf(o.mode, "--mode", {"tabular", "batch", "passes", "map", "globe", "sky", "multi-map", "multi-table"});
    // multi-map counts as a picture mode as well as a multi mode. It therefore needs --png or
    // --print and takes --satellites.
    const bool picture = o.mode == "map" || o.mode == "globe" || o.mode == "sky" || o.mode == "multi-map";
    const bool multi = o.mode == "multi-map" || o.mode == "multi-table";
    if (o.mode != "sky" && (o.list || !o.look.empty() || !o.starNames.empty() || !o.stars.empty()))
        fail(kExitInputError, "--list, --look, --star-names and --stars belong to --mode sky");
    if (o.list && (!o.png.empty() || o.overwrite || o.ega || !o.print.empty() || !o.printerType.empty()))
        fail(kExitInputError, "--list writes no picture: leave out --png, --print, --printer-type, --overwrite and --ega");
    // --list also requires sky mode, checked above. Its output goes only to standard output.
    if (o.list && o.output != "-") fail(kExitInputError, "--list writes to standard output: give --output -");
    // A picture mode without --list needs somewhere to put the last screen.
    if (picture && !o.list && o.png.empty() && o.print.empty())
        fail(kExitInputError, fmt::format("--mode {} needs --png FILE or --print FILE|DEST", o.mode));
    if (!picture && (!o.png.empty() || o.overwrite || o.ega || !o.print.empty() || !o.printerType.empty()))
        fail(kExitInputError,
             "--png, --print, --printer-type, --overwrite and --ega belong to --mode map, globe, sky and multi-map");
    if (!o.printerType.empty()) requireOneOf(o.printerType, "--printer-type", {"1", "2", "3", "4", "5", "6"});
    if (!o.look.empty()) requireOneOf(o.look, "--look", {"n", "e", "s", "w"});
    if (!o.starNames.empty()) requireOneOf(o.starNames, "--star-names", {"yes", "no"});
    if (multi && !o.satellite.empty()) fail(kExitInputError, "--mode multi-map and multi-table take --satellites");
    if (!multi && !o.satellites.empty()) fail(kExitInputError, "--satellites belongs to --mode multi-map and multi-table");
    if (multi && o.format != "text") fail(kExitInputError, "--format belongs to --mode passes, tabular and batch");
    if (!o.visibility.empty()) requireOneOf(o.visibility, "--visibility", {"los", "optical", "ham"});
    if (!o.passes.empty()) requireOneOf(o.passes, "--passes", {"visible", "all"});
    if (!o.coordinates.empty()) requireOneOf(o.coordinates, "--coordinates", {"radec", "latlon"});
    if (!o.select.empty()) requireOneOf(o.select, "--select", {"all", "user"});
    // output and format have defaults ("file", "text"), so these two checks always run.
    requireOneOf(o.output, "--output", {"-", "file"});
    requireOneOf(o.format, "--format", {"text", "csv", "json", "ics"});
    if (o.format != "text" && picture) fail(kExitInputError, "--format belongs to --mode passes, tabular and batch");
    if (o.format == "ics" && o.mode != "passes") fail(kExitInputError, "--format ics belongs to --mode passes");
}

// "A, B,C" as its names without the blanks around them; an empty name stays (and is refused).
std::vector<std::string> splitNames(const std::string& text) {
    // "A, B,C" gives "A", "B" and "C". "A,,B", a trailing comma or an all-blank text ends in
    // status 2. Only blanks are trimmed.
    std::vector<std::string> names;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        std::string name = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const size_t first = name.find_first_not_of(' ');
        // find_last_not_of cannot miss here, because a non-blank character was just found.
        name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
        if (name.empty()) fail(kExitInputError, fmt::format("bad --satellites \"{}\": an empty name", text));
        names.push_back(name);
        if (comma == std::string::npos) return names;
        from = comma + 1;
    }
}

// Overlays the options on the settings read from the defaults file. All numbers are parsed first,
// so a bad number is refused before the station search or any settings change.
void applyOptions(const RunArguments& o, Settings& s) {
    const bool multi = o.mode == "multi-map" || o.mode == "multi-table";
    const std::optional<double> latitude = number(o.latitude, "--lat"), longitude = number(o.longitude, "--lon"),
                                altitude = number(o.altitude, "--alt"), utcOffset = number(o.utcOffset, "--utc-offset"),
                                twilight = number(o.twilight, "--twilight"),
                                frequency = number(o.frequency, "--frequency");
    // storeText is given the destination's size, so the name goes into the settings' fixed-size
    // field.
    if (!o.elements.empty()) storeText(s.satelliteFileName, sizeof s.satelliteFileName, o.elements);
    if (!o.station.empty()) {
        // The same search as the Tracking Station dialog, taking its first match.
        if (o.station.size() > kStationSearchChars)
            fail(kExitInputError, fmt::format("--station takes at most {} characters", kStationSearchChars));
        // The station database must open and contain a match. The search starts at the first
        // record and takes the first match into s, before --lat, --lon and --alt apply.
        StationSearch search;
        if (!stationDatabaseOpens(search)) fail(kExitInputError, fmt::format("cannot open {}", kStationDatabaseName));
        if (!findStation(search, o.station, SearchStart::FirstRecord, s))
            fail(kExitInputError, fmt::format("no place matching \"{}\" in {}", o.station, kStationDatabaseName));
    }
    if (latitude) {
        if (std::fabs(*latitude) > 90.0) fail(kExitInputError, "--lat must lie within -90 to 90 degrees");
        // Exactly ±90 is accepted but stored as ±89.99; for example, --lat 90 becomes 89.99.
        s.stationLatitude = std::clamp(*latitude, -89.99, 89.99);
    }
    if (longitude) {
        if (std::fabs(*longitude) > 360.0) fail(kExitInputError, "--lon must lie within -360 to 360 degrees");
        s.stationLongitude = *longitude;
        // Both the longitude as given and its folded east form are kept in the settings.
        s.stationLongitudeEast = foldedLongitudeEast(*longitude);
    }
    if (altitude) {
        if (*altitude < -275.0 || *altitude > 9200.0) fail(kExitInputError, "--alt must lie within -275 to 9200 m");
        s.stationAltitude = *altitude;
    }
    // Reports head with the station's name: a place given by its coordinates is named by them,
    // not left under the name of the place it replaced.
    if (o.station.empty() && (latitude || longitude)) {
        // remainder folds the longitude into -180 to 180: --lon 350 gives -10 and the name
        // "…10.0000W". If only --lat is given, the longitude comes from the defaults file.
        const double lon = std::remainder(s.stationLongitude, 360.0);
        storeText(s.stationName, sizeof s.stationName,
                 fmt::format("{:.4f}{} {:.4f}{}", std::fabs(s.stationLatitude), s.stationLatitude < 0.0 ? 'S' : 'N',
                             std::fabs(lon), lon < 0.0 ? 'W' : 'E'));
    }
    if (utcOffset) {
        // 5.5 is refused as not whole. -24 and 24 are refused, so -23 to 23 remain.
        if (*utcOffset != std::trunc(*utcOffset) || *utcOffset <= -24.0 || *utcOffset >= 24.0)
            fail(kExitInputError, "--utc-offset must be a whole number of hours within -23 to 23");
        s.utcOffsetHours = static_cast<int16_t>(*utcOffset);
    }
    if (!o.visibility.empty()) {
        // "los" and any other value that reached here give LineOfSight.
        s.visibility = o.visibility == "optical" ? Visibility::Optical
                       : o.visibility == "ham"   ? Visibility::AmateurRadio
                                                 : Visibility::LineOfSight;
    }
    if (twilight) {
        if (*twilight > -3.0 || *twilight < -19.0) fail(kExitInputError, "--twilight must lie within -19 to -3 degrees");
        s.twilightAngle = *twilight;
    }
    if (frequency) {
        if (*frequency < 0.0 || *frequency > 1.0e12) fail(kExitInputError, "--frequency must lie within 0 to 1e12 Hz");
        s.frequencyHz = *frequency;
    }
    RunOptions& run = s.run;
    // Without --passes, only visible passes are kept.
    run.passFilter = o.passes == "all" ? PassFilter::AllPasses : PassFilter::VisiblePasses;
    // Without --coordinates the table uses right ascension and declination exactly when visibility
    // is optical, reading visibility after --visibility has been applied.
    const bool raDec = o.coordinates.empty() ? s.visibility == Visibility::Optical : o.coordinates == "radec";
    run.tableCoordinates = raDec ? TableCoordinates::RaDec : TableCoordinates::LatitudeLongitude;
    run.satelliteSelection = o.select == "user" ? SatelliteSelection::UserDefined : SatelliteSelection::All;
    // The multi modes map to RunMode::None; run.multiTrack below selects their display.
    run.mode = o.mode == "batch"    ? RunMode::BatchMode
               : o.mode == "passes" ? RunMode::AnalyticalSolution
               : o.mode == "map"    ? RunMode::GroundTracks
               : o.mode == "globe"  ? RunMode::OrthographicView
               : o.mode == "sky"    ? RunMode::StarBackground
               : multi              ? RunMode::None
                                    : RunMode::TabularOutput;
    if (!o.look.empty()) {
        run.sky.lookDirection = o.look == "e"   ? LookDirection::East
                                : o.look == "s" ? LookDirection::South
                                : o.look == "w" ? LookDirection::West
                                                : LookDirection::North;
    }
    if (!o.starNames.empty()) run.sky.showStarNames = o.starNames == "yes";
    run.multiTrack = o.mode == "multi-map"     ? MultiTrackDisplay::GroundTracks
                     : o.mode == "multi-table" ? MultiTrackDisplay::TabularOutput
                                               : MultiTrackDisplay::Off;
    if (!o.satellites.empty()) {
        const std::vector<std::string> names = splitNames(o.satellites);
        // For example, "A" alone is refused, as is a list longer than kMultiTrackMax.
        if (names.size() < 2 || names.size() > static_cast<size_t>(kMultiTrackMax))
            fail(kExitInputError, fmt::format("--satellites takes two to {} names separated by commas", kMultiTrackMax));
        for (size_t i = 0; i < names.size(); ++i) {
            // One byte of each fixed field is kept for the terminator, so a name may fill the
            // rest.
            if (names[i].size() > sizeof s.multiTrackNames[i] - 1)
                fail(kExitInputError, fmt::format("\"{}\": a name of --satellites has at most 12 characters", names[i]));
            storeText(s.multiTrackNames[i], sizeof s.multiTrackNames[i], names[i]);
        }
        s.multiTrackCount = static_cast<uint8_t>(names.size());
    }
    if (o.ega) s.forceEga = true;
    // stoi cannot fail here, because checkChoices allowed only 1 to 6. A code printerFromFileCode
    // does not map keeps the defaults file's printer.
    if (!o.printerType.empty()) s.printerType = printerFromFileCode(std::stoi(o.printerType)).value_or(s.printerType);
    // These are set regardless of the defaults file: a command-line run is always a delta-time run
    // with file destinations.
    run.passDestination = OutputDestination::File;
    run.timeMode = TimeMode::DeltaTime;
    run.tableDestination = OutputDestination::File;
}

// The order matters: option checks first, then settings, then files and times, and the simulation
// last.
void runCommand(const RunArguments& o) {
    checkChoices(o);
    const Clock clock;
    Settings settings;
    readDefaultsIfPresent(settings);
    applyOptions(o, settings);
    // Without --elements, the name comes from the settings, which are the defaults file's unless
    // applyOptions overwrote them.
    const std::string elementFile = o.elements.empty() ? std::string(settings.satelliteFileName) : o.elements;
    // The star file is only checked to open here; its contents are read during the run.
    if (!o.stars.empty() && !std::ifstream(o.stars)) fail(kExitInputError, fmt::format("cannot open the star file \"{}\"", o.stars));
    // --list does not read the element file, so it needs neither the file nor its checks.
    if (!o.list && !std::ifstream(elementFile)) fail(kExitInputError, fmt::format("cannot open the element file \"{}\"", elementFile));
    if (const std::string error = o.list ? std::string() : reportElementFileProblems(std::cerr, "quelvor run: ", elementFile);
        !error.empty())
        fail(kExitBadInputFile, fmt::format("cannot read the element file \"{}\": {}", elementFile, error));

    // The start: the option, else today at 0 h UTC.
    int32_t year = 0, month = 0, day = 0;
    // Without --start the time stays 00:00:00 and the date is today. currentTimeFromLocalClock
    // derives that date from the local clock and the settings' UTC offset.
    std::string startTime = "00:00:00";
    if (!o.start.empty()) {
        if (!parseStart(o.start, year, month, day, startTime))
            fail(kExitInputError, fmt::format("bad --start \"{}\": expected YYYY-MM-DDTHH:MM:SS", o.start));
    } else {
        const LocalDateTime t = clock.localNow(settings.utcOffsetHours);
        const CurrentTime today =
            currentTimeFromLocalClock({t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths},
                                      settings.utcOffsetHours)
                .value_or(CurrentTime{});
        year = today.year;
        month = today.month;
        day = today.day;
    }
    const std::string length = o.length.empty() ? std::string(settings.simulationLength) : o.length;
    if (!parseLength(length)) fail(kExitInputError, fmt::format("bad --length \"{}\": expected DD:HH:MM:SS", length));
    // --step wins. Otherwise the settings' text is read with atof, and unreadable text gives 0,
    // which the range check refuses.
    const double step = number(o.step, "--step").value_or(std::atof(settings.timeStepMinutes));
    // Written as a negated range so that any value outside 0.0001 to 100000, including 0, is
    // refused.
    if (!(step >= 0.0001 && step <= 100000.0)) fail(kExitInputError, "--step must lie within 0.0001 to 100000 minutes");

    // The sky list needs only the start instant. It returns before any satellite is chosen or any
    // simulation is built.
    if (o.list) {
        CurrentTime start;
        RunClock span;
        if (setDeltaSpan(month, day, year, startTime, length, step, false, settings.utcOffsetHours, span, start) ==
            DeltaSpan::StartNotBeforeStop)
            fail(kExitInputError, "the start is not before the stop: give a --length above zero");
        writeSkyList(std::cout, stationFromSettings(settings), start);
        std::cout.flush();
        return;
    }

    ElementSet elements;
    const RunMode mode = settings.run.mode;
    // Includes multi-map, whose last screen is written like a map's.
    const bool picture = mode == RunMode::GroundTracks || mode == RunMode::OrthographicView ||
                         mode == RunMode::StarBackground || settings.run.multiTrack == MultiTrackDisplay::GroundTracks;
    const MultiTrackDisplay multiTrack = settings.run.multiTrack;
    // Each name is loaded on its own so a missing one can be named. The run still goes ahead and
    // reports its own refusal if fewer than two load.
    if (multiTrack != MultiTrackDisplay::Off) {
        // The run leaves out a name it cannot find; the command line says which.
        for (const std::string& name : multiTrackNames(settings)) {
            // A one-name list, so each lookup says whether that single name exists in the file.
            const std::string one[] = {name};
            if (loadMultiTrackSatellites(elementFile, one).sets.empty())
                std::cerr << "quelvor run: no satellite matching \"" << name << "\" in \"" << elementFile << "\"\n";
        }
    }
    // Only these modes follow one satellite. batch, passes and the multi modes leave elements
    // default-constructed.
    if (mode == RunMode::TabularOutput || mode == RunMode::GroundTracks || mode == RunMode::OrthographicView ||
        mode == RunMode::StarBackground) {
        const std::string search = o.satellite.empty() ? std::string(settings.satelliteName) : o.satellite;
        // A search of blanks only, whether from --satellite or from the settings, is treated as no
        // satellite.
        if (search.find_first_not_of(' ') == std::string::npos)
            fail(kExitInputError, "no satellite named: give --satellite");
        const SatelliteChoice choice = chooseSatellite(elementFile, search);
        if (!choice.found)
            fail(kExitInputError, fmt::format("no satellite matching \"{}\" in \"{}\"", search, elementFile));
        if (const std::string note = satelliteChoiceNote(choice, search); !note.empty())
            std::cerr << "quelvor run: " << note << '\n';
        elements = choice.elements;
    }

    CurrentTime now;
    // No one watches: the screens go to a headless display, which keeps the map's last picture.
    auto display = std::make_unique<HeadlessFrontend>();
    // The reference stays valid after the move because the console owns the display until this
    // function returns. It is read when writing the picture or dump.
    const HeadlessFrontend& shown = *display;
    Console console;
    console.setFrontend(std::move(display));
    RunContext ctx(settings, now, console);
    ctx.loadSatellite(elements);
    // Called again, this time with true, to set the run clock in ctx and the current time. A zero
    // length is refused here as in the --list branch.
    const DeltaSpan span = setDeltaSpan(month, day, year, startTime, length, step, true,
                                        settings.utcOffsetHours, ctx.clock, now);
    if (span == DeltaSpan::StartNotBeforeStop) fail(kExitInputError, "the start is not before the stop: give a --length above zero");
    ctx.elementFile = elementFile;
    // A multi-satellite run that could not start says so by its message alone.
    int refusal = 0;
    // Records the two refusals that end a multi-satellite run while still printing every message.
    // The checks after runSimulation turn a recorded refusal into an exit status.
    ctx.showMessage = [&refusal](int number) {
        if (number == kMessageNeedsTwoSatellites || number == kMessageReadingError) refusal = number;
        printMessage(number);
    };
    // Warns on standard error when the element set used is old relative to the run's start.
    ctx.elementSetUsed = [](const ElementSet& used, const RunContext& run) {
        if (const std::string warning = elementAgeWarning(used, run.clock.startJulianDate); !warning.empty())
            std::cerr << "quelvor run: " << warning << '\n';
    };
    // Left null for --output file. A null stream later means the run wrote a numbered file whose
    // name is printed.
    if (o.output == "-") ctx.reportStream = &std::cout;
    ctx.reportFormat = o.format == "csv"    ? ReportFormat::Csv
                       : o.format == "json" ? ReportFormat::Json
                       : o.format == "ics"  ? ReportFormat::Ics
                                            : ReportFormat::Text;
    // Reports carry the wall-clock time of the run, converted to a Julian date.
    ctx.reportStampJulianDate = julianDateOfUnixSeconds(clock.utcNowSeconds());
    ctx.reportNote = [](std::string_view line) { std::cerr << "quelvor run: " << collapseBlanks(line) << '\n'; };
    // Both are built in every mode, but their refusals are checked and the writers wired only for
    // picture modes.
    MapPicture finalPicture(o.png, o.overwrite);
    const FinalScreenPrint print(o.print, o.overwrite);
    if (picture) {
        if (const std::string refused = finalPicture.refusal(); !refused.empty())
            fail(kExitInputError, refused);
        if (const std::string refused = print.refusal(); !refused.empty()) fail(kExitInputError, refused);
        finalPicture.wire(ctx, mode, printMessage, o.stars);
    } else if (multiTrack != MultiTrackDisplay::Off) {
        // A multi-table run makes its own report object for each call and hands it to
        // multiTrackRun.
        ctx.multiSatelliteRun = [](const RunOptions& options, RunContext& run) {
            const std::unique_ptr<MultiTrackView> report = makeMultiTrackReport();
            return multiTrackRun(options, run, *report);
        };
    }

    const RunStatus status = runSimulation(settings.run, ctx);
    // Checked before the status, so these refusals give statuses 3 and 4 whatever runSimulation
    // returned.
    if (refusal == kMessageNeedsTwoSatellites) fail(kExitNoSatellite, "fewer than two of the satellites were found");
    if (refusal == kMessageReadingError) fail(kExitBadInputFile, fmt::format("cannot read \"{}\"", elementFile));
    // A finished picture run writes the PNG and/or the dump and prints each destination on
    // standard output. A failure gives status 7.
    if (status == RunStatus::Done && picture) {
        if (!o.png.empty()) {
            if (const std::string error = finalPicture.write(shown); !error.empty()) fail(kExitOutputRefused, error);
            std::cout << o.png << '\n';
        }
        if (!o.print.empty()) {
            const PrintDelivery delivery = print.write(shown, settings.printerType, settings.satelliteColor);
            if (!delivery.delivered) fail(kExitOutputRefused, delivery.text);
            std::cout << delivery.text << '\n';
        }
        std::cout.flush();
        return;
    }
    if (status == RunStatus::Done && !ctx.reportStream) {
        // outputName is blank-padded. find_last_not_of plus one trims it, and for an all-blank
        // name npos + 1 wraps to 0, giving an empty line.
        const std::string name = ctx.outputName.substr(0, ctx.outputName.find_last_not_of(' ') + 1);
        std::cout << name << '\n';
    }
    std::cout.flush();
    // Any outcome other than Done reaches fail with its status and text, after the output has been
    // flushed.
    if (status != RunStatus::Done) fail(exitCodeFor(status), statusText(status));
}

}  // namespace

// Every option is bound as text, so checkChoices and applyOptions decide which values are valid
// and which status a mistake gets.
void registerRunCommand(CLI::App& app) {
    auto options = std::make_shared<RunArguments>();
    CLI::App* run = app.add_subcommand(
        "run", "One Delta Time Mode run without the menu: a look-angle table (tabular), a table of every "
               "satellite of the file (batch) or the passes of every satellite of the file over the station "
               "(passes), to the next numbered file or to standard output; or the world map with the "
               "satellite's ground track at the end of the run (map), the globe seen from above the station (globe) "
               "or the half sky seen from it (sky) with the satellite's track, as a PNG picture or a "
               "printer dump; or the places of the Sun, Moon, planets and navigation stars at the start (sky --list); "
               "or up to six satellites at once: their tracks on the map (multi-map, a picture or a dump as for map), "
               "or per step the time and each satellite's latitude, longitude, azimuth, elevation, range and "
               "visible flag (multi-table).");
    run->footer(kExitStatusHelp);
    // Leftover arguments are kept instead of making CLI11 fail, so the command reports them in its
    // own format with status 2.
    run->allow_extras();  // reported by the command itself, in one line
    run->add_option("--mode", options->mode,
                    "tabular, batch, passes, map, globe, sky, multi-map or multi-table (required)");
    run->add_option("--elements", options->elements, "element file (default: the one of QUELVOR.DEF)");
    run->add_option("--satellites", options->satellites,
                    "satellites (multi-map, multi-table): two to six names separated by commas, each taken as the "
                    "first set whose name matches as the Satellite dialog's search does (default: the multi-track "
                    "list of QUELVOR.DEF)");
    run->add_option("--satellite", options->satellite,
                    "satellite (tabular, map, globe, sky): its catalogue number (25544, Alpha-5 A0001), its whole name (any "
                    "case), or the first letters of its name");
    run->add_option("--station", options->station,
                    "tracking station: the first place of QUELVOR.CTY whose name matches, as in the Tracking "
                    "Station dialog (--lat, --lon and --alt then change it)");
    run->add_option("--lat", options->latitude, "station latitude, degrees north");
    run->add_option("--lon", options->longitude, "station longitude, degrees east (west negative)");
    run->add_option("--alt", options->altitude, "station altitude, metres");
    run->add_option("--utc-offset", options->utcOffset, "hours from UTC to local time");
    run->add_option("--start", options->start, "start instant, UTC, YYYY-MM-DDTHH:MM:SS (default today 00:00:00)");
    run->add_option("--length", options->length, "length of the run, DD:HH:MM:SS (default 01:00:00:00)");
    run->add_option("--step", options->step, "minutes between lines (default 1)");
    run->add_option("--visibility", options->visibility, "los, optical or ham");
    run->add_option("--twilight", options->twilight, "Sun elevation of a dark sky, degrees (-19 to -3)");
    run->add_option("--frequency", options->frequency, "radio frequency for the Doppler column, Hz");
    run->add_option("--passes", options->passes, "visible (default) or all");
    run->add_option("--coordinates", options->coordinates, "radec or latlon (default radec with optical)");
    run->add_option("--select", options->select, "all or user satellites (batch, passes)");
    run->add_option("--output", options->output, "- for standard output, file (default) for the next numbered file");
    run->add_option("--format", options->format,
                    "text (default): the report as the menu's run writes it; csv or json: one row per line of "
                    "the report with ISO 8601 UTC times, the satellite's name and catalogue number; ics (passes): "
                    "an iCalendar file with one event per pass");
    run->add_option("--png", options->png,
                    "map, globe, sky, multi-map: the PNG file for the last screen (an existing file is kept)");
    run->add_option("--print", options->print,
                    "map, globe, sky, multi-map: the printer dump of the last screen to FILE (kept when it exists), a directory (its "
                    "next free PRINT000.PRN..PRINT999.PRN), lp:QUEUE (the print spooler, as raw data) or a device "
                    "file such as /dev/usb/lp0");
    run->add_option("--printer-type", options->printerType,
                    "map, globe, sky, multi-map: the dump of --print: 1 Epson FX/MX (9 pin), 2 Epson LQ (24 pin), 3..6 HP Laser 75, 100, "
                    "150, 300 dpi (default: the printer type of QUELVOR.DEF)");
    run->add_flag("--overwrite", options->overwrite,
                  "map, globe, sky, multi-map: replace the --png (or --print) file when it exists");
    run->add_flag("--ega", options->ega, "map, globe, sky, multi-map: the 640x350 EGA screen instead of 640x480 VGA");
    run->add_option("--look", options->look, "sky: the half sky to show, n, e, s or w (default n)");
    run->add_option("--star-names", options->starNames, "sky: yes (default) or no, the navigation stars' names");
    run->add_option("--stars", options->stars, "sky: a user star file in the STARS.DAT columns (default none)");
    run->add_flag("--list", options->list,
                  "sky: instead of a picture, one line per body at the start instant (the Sun, the Moon, Mercury to "
                  "Pluto, the 58 navigation stars): name (blanks as _), azimuth and elevation in degrees; needs "
                  "--output -");
    // Captures the subcommand pointer to collect its leftover arguments at callback time, before
    // runCommand checks them.
    run->callback([options, run] {
        options->unexpected = run->remaining();
        runCommand(*options);
    });
}

}  // namespace quelvor
