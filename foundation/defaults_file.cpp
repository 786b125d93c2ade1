#include "foundation/defaults_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "foundation/numbered_choices.h"
#include "platform/files.h"

namespace quelvor {

namespace {

// Longer lines are cut: no field of the file lies beyond this column.
constexpr size_t kMaxLineLength = 256;

const char kSampleElementFile[] =
    " Mir\n"
    "1 16609U 86 17  A 91 66.83991262  .00046826  00000-0  52346-3 0  3023\n"
    "2 16609  51.6076  81.1752 0016936  33.4172 326.7419 15.62090553289296\n";

// Reads one line without its line end; false at the end of the file.
bool readLine(std::istream& in, std::string& line) {
    line.clear();
    bool any = false;
    int ch;
    while ((ch = in.get()) != std::char_traits<char>::eof()) {
        any = true;
        if (ch == '\n') break;
        if (line.size() < kMaxLineLength) line.push_back(static_cast<char>(ch));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// Columns from..to (from 1, inclusive) of a line, as far as the line goes.
std::string_view columns(std::string_view line, size_t from, size_t to) {
    if (line.size() < from) return {};
    return line.substr(from - 1, std::min(to, line.size()) - from + 1);
}

// An integer from a fixed field: leading blanks, a sign, digits; anything else ends it.
int parseIntField(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        if (value < 1000000) value = value * 10 + (field[i] - '0');
    }
    return static_cast<int>(negative ? -value : value);
}

// The next blank-separated number of a text; false (and no change) when none is there.
bool nextNumber(std::string_view text, size_t& pos, double& value) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\0')) ++pos;
    if (pos >= text.size()) return false;
    std::string token;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != '\0') token.push_back(text[pos++]);
    char* end = nullptr;
    double v = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Copies the bytes into a fixed text field (at most size - 1 of them) and terminates
// the field in its last byte; bytes beyond what is copied stay as they were.
void copyField(char* field, size_t size, std::string_view bytes) {
    size_t n = std::min(bytes.size(), size - 1);
    if (n > 0) std::memcpy(field, bytes.data(), n);
    if (n < size - 1) field[n] = '\0';
    field[size - 1] = '\0';
}


// The field's first n stored bytes, as the file keeps them.
std::string_view rawBytes(const char* field, size_t n) { return std::string_view(field, n); }

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// A number in its column width, or asterisks when it does not fit.
std::string fitted(std::string text, size_t width) {
    return text.size() > width ? std::string(width, '*') : text;
}


DefaultsFileCodes parseLine1(std::string_view line) {
    DefaultsFileCodes codes;
    codes.satelliteColor = parseIntField(columns(line, 28, 30));
    codes.printer = std::clamp(parseIntField(columns(line, 47, 51)), -32768, 32767);
    codes.visibility = static_cast<int16_t>(parseIntField(columns(line, 66, 67)));
    return codes;
}

void parseLine2(std::string_view line, Settings& out) {
    copyField(out.stationName, sizeof out.stationName, columns(line, 2, 21));
    // The numbers follow the name in free format, as far as they can be read.
    std::string_view rest = line.size() > 21 ? line.substr(21) : std::string_view{};
    size_t pos = 0;
    double v = 0.0;
    if (!nextNumber(rest, pos, v)) return;
    out.stationLatitude = v;
    if (!nextNumber(rest, pos, v)) return;
    out.stationLongitude = v;
    if (!nextNumber(rest, pos, v)) return;
    out.stationAltitude = v;
    if (!nextNumber(rest, pos, v)) return;
    out.utcOffsetHours = static_cast<int16_t>(std::clamp(v, -999.0, 999.0));
}

void parseLine3(std::string_view line, Settings& out) {
    // A file name cannot end in blanks here, so padding blanks are not part of it.
    std::string file = trimRight(std::string(columns(line, 2, 13)));
    copyField(out.satelliteFileName, sizeof out.satelliteFileName, file);
    std::string sat(columns(line, 15, 26));
    sat.resize(12, ' ');
    copyField(out.satelliteName, sizeof out.satelliteName, sat);
}

// Lines 1 to 3 (colours, station, files) as far as the file has them; the values
// of missing lines stay as they were.
void parseStationLines(std::istream& in, Settings& out, DefaultsFileCodes& codes) {
    std::string line;
    if (!readLine(in, line)) return;
    codes = parseLine1(line);
    if (!readLine(in, line)) return;
    parseLine2(line, out);
    if (!readLine(in, line)) return;
    parseLine3(line, out);
}

// The multi-track lines after line 4: up to six lines whose columns 2-4 read "Sat", the
// name in columns 17-28; the list counts to its last name that is not blank, as the menu's
// editor counts it. Start-up and quit read the list alike, so the heading line after a
// short list is never taken for a name. True when a line that is not a multi-track line
// was read (it is the user-defined heading).
bool readMultiTrackLines(std::istream& in, Settings& out) {
    std::string line;
    int lines = 0;
    int count = 0;
    bool readOther = false;
    while (lines < kMultiTrackMax && readLine(in, line)) {
        if (columns(line, 2, 4) != "Sat") {
            readOther = true;
            break;
        }
        std::string_view field = columns(line, 17, 28);
        copyField(out.multiTrackNames[lines], sizeof out.multiTrackNames[lines], field);
        ++lines;
        if (!isBlank(field.substr(0, field.find('\0')))) count = lines;
    }
    out.multiTrackCount = static_cast<uint8_t>(count);
    return readOther;
}

// A file of the defaults' folder.
std::string inDirectory(const DefaultsHooks& hooks, const std::string& name) { return (hooks.directory / name).string(); }

void registerFontOnce(Settings& settings, const DefaultsHooks& hooks) {
    if (settings.fontsRegistered || !hooks.registerFont) return;
    switch (hooks.registerFont(kFontFileName)) {
        case FontRegistration::Registered: settings.fontsRegistered = true; break;
        case FontRegistration::Missing:
            if (hooks.showMessage) hooks.showMessage(17);
            break;
        case FontRegistration::Failed: break;
    }
}

void finishRead(Settings& settings, const DefaultsHooks& hooks) {
    if (hooks.setStationGeometry) hooks.setStationGeometry(settings.stationLatitude, settings.stationAltitude);
    settings.defaultsRead = true;
    settings.startupSatelliteColor = settings.satelliteColor;
}

// The codes of line 1, in the order of the enumerations.
constexpr PrinterType kPrinterTypes[] = {PrinterType::EpsonFxMx9Pin, PrinterType::EpsonLq24Pin,
                                         PrinterType::HpLaser75Dpi,  PrinterType::HpLaser100Dpi,
                                         PrinterType::HpLaser150Dpi, PrinterType::HpLaser300Dpi};
constexpr Visibility kVisibilities[] = {Visibility::LineOfSight, Visibility::Optical, Visibility::AmateurRadio};

}  // namespace

int printerFileCode(PrinterType printer) { return numberOfChoice(kPrinterTypes, printer); }
std::optional<PrinterType> printerFromFileCode(int code) { return choiceNumbered(kPrinterTypes, code); }
int visibilityFileCode(Visibility visibility) { return numberOfChoice(kVisibilities, visibility); }
std::optional<Visibility> visibilityFromFileCode(int code) { return choiceNumbered(kVisibilities, code); }
DefaultsFileCodes defaultsFileCodes(const Settings& s) {
    return {s.satelliteColor, printerFileCode(s.printerType), visibilityFileCode(s.visibility)};
}

namespace {

// What start-up takes from line 1: an unknown printer is the first one, an unknown
// visibility line of sight.
void applyLineOne(Settings& s, const DefaultsFileCodes& codes) {
    s.satelliteColor = codes.satelliteColor;
    s.printerType = printerFromFileCode(codes.printer).value_or(PrinterType::EpsonFxMx9Pin);
    s.visibility = visibilityFromFileCode(codes.visibility).value_or(Visibility::LineOfSight);
}

}  // namespace

std::string multiTrackName(const Settings& s, int index) {
    return trimRight(fieldText(s.multiTrackNames[index], sizeof s.multiTrackNames[index]));
}

bool sameMultiTrackList(const Settings& a, const Settings& b) {
    if (a.multiTrackCount != b.multiTrackCount) return false;
    for (int i = 0; i < std::min<int>(a.multiTrackCount, kMultiTrackMax); ++i) {
        if (multiTrackName(a, i) != multiTrackName(b, i)) return false;
    }
    return true;
}

void repairDefaults(Settings& s) {
    s.stationLatitude = stationLatitudeInRange(s.stationLatitude);
    if (s.stationLatitude == 0.0) s.stationLatitude = 0.001;
    if (s.stationLongitude > 360.0 || s.stationLongitude < -360.0) s.stationLongitude = 0.0;
    s.stationLongitudeEast = foldedLongitudeEast(s.stationLongitude);
    if (s.satelliteColor < 2 || s.satelliteColor > 15) s.satelliteColor = 14;
    s.stationAltitude = stationAltitudeInRange(s.stationAltitude);
    s.utcOffsetHours = utcOffsetInRange(s.utcOffsetHours);
}

std::string formatDefaultsFile(const Settings& s, int multiTrackCount, int userCount) {
    std::string out;
    out += fmt::format("{:19}Color = {} Printer Type = {} Visibility = {}\n", "",
                       fitted(fmt::format("{:3d}", s.satelliteColor), 3),
                       fitted(fmt::format("{:5d}", printerFileCode(s.printerType)), 5),
                       fitted(fmt::format("{:2d}", visibilityFileCode(s.visibility)), 2));
    out += ' ';
    out += rawBytes(s.stationName, 20);
    out += fmt::format(" {} {} {} {}\n", fitted(fmt::format("{:12.7f}", s.stationLatitude), 12),
                       fitted(fmt::format("{:12.7f}", s.stationLongitudeEast), 12),
                       fitted(fmt::format("{:9.2f}", s.stationAltitude), 9),
                       fitted(fmt::format("{:3d}", s.utcOffsetHours), 3));
    out += ' ';
    out += rawBytes(s.satelliteFileName, 12);
    out += ' ';
    out += rawBytes(s.satelliteName, 12);
    out += '\n';
    out += ' ';
    out += fieldText(s.defaultsHeader, sizeof s.defaultsHeader);
    out += '\n';
    for (int i = 0; i < std::clamp(multiTrackCount, 0, kMultiTrackMax); ++i) {
        out += fmt::format(" Satellite # {}: ", i + 1);
        out += rawBytes(s.multiTrackNames[i], 12);
        out += '\n';
    }
    out += "     User Defined Satellite Names\n";
    for (int i = 0; i < std::clamp(userCount, 0, 25); ++i) {
        out += ' ';
        out += rawBytes(s.userSatelliteNames[i], 12);
        out += '\n';
    }
    return out;
}

bool createDefaults(Settings& settings, const DefaultsHooks& hooks) {
    const Settings builtIn;
    std::memcpy(settings.stationName, builtIn.stationName, sizeof settings.stationName);
    settings.stationLatitude = builtIn.stationLatitude;
    settings.stationLongitude = builtIn.stationLongitude;
    settings.stationLongitudeEast = builtIn.stationLongitudeEast;
    settings.stationAltitude = builtIn.stationAltitude;
    settings.utcOffsetHours = builtIn.utcOffsetHours;
    settings.visibility = builtIn.visibility;
    std::memcpy(settings.satelliteFileName, builtIn.satelliteFileName, sizeof settings.satelliteFileName);
    std::memcpy(settings.satelliteName, builtIn.satelliteName, sizeof settings.satelliteName);
    settings.printerType = builtIn.printerType;
    settings.satelliteColor = builtIn.satelliteColor;
    std::memcpy(settings.defaultsHeader, builtIn.defaultsHeader, sizeof settings.defaultsHeader);
    std::memcpy(settings.multiTrackNames, builtIn.multiTrackNames, sizeof settings.multiTrackNames);
    settings.multiTrackCount = builtIn.multiTrackCount;
    std::memcpy(settings.userSatelliteNames, builtIn.userSatelliteNames, sizeof settings.userSatelliteNames);
    settings.userSatelliteCount = builtIn.userSatelliteCount;

    // An element file of that name may hold someone's data: it is never overwritten.
    createFileIfAbsent(inDirectory(hooks, fieldText(settings.satelliteFileName, sizeof settings.satelliteFileName)),
                       kSampleElementFile);
    bool written = replaceFileAtomically(inDirectory(hooks, kDefaultsFileName), formatDefaultsFile(settings, 6, 2));
    finishRead(settings, hooks);
    return written;
}

DefaultsRead readDefaults(Settings& settings, const DefaultsHooks& hooks) {
    std::ifstream in(inDirectory(hooks, kDefaultsFileName), std::ios::binary);
    registerFontOnce(settings, hooks);
    if (!in.is_open()) return createDefaults(settings, hooks) ? DefaultsRead::Created : DefaultsRead::NotWritten;

    // Values of a missing line 1 stay as they were.
    DefaultsFileCodes codes = defaultsFileCodes(settings);
    parseStationLines(in, settings, codes);
    applyLineOne(settings, codes);

    std::string name = fieldText(settings.satelliteName, sizeof settings.satelliteName);
    if (isBlank(name)) {
        copyField(settings.satelliteName, sizeof settings.satelliteName, "            ");
    } else {
        std::optional<std::string> found;
        if (hooks.findSatellite) {
            found = hooks.findSatellite(
                inDirectory(hooks, fieldText(settings.satelliteFileName, sizeof settings.satelliteFileName)), name);
        }
        if (found) {
            copyField(settings.satelliteName, sizeof settings.satelliteName, *found);
        } else {
            copyField(settings.satelliteName, sizeof settings.satelliteName, "            ");
        }
    }
    settings.stationName[sizeof settings.stationName - 1] = '\0';
    settings.satelliteFileName[sizeof settings.satelliteFileName - 1] = '\0';
    settings.satelliteName[sizeof settings.satelliteName - 1] = '\0';

    std::string line;
    settings.multiTrackCount = 0;
    if (readLine(in, line)) {
        copyField(settings.defaultsHeader, sizeof settings.defaultsHeader, columns(line, 2, 41));
        readMultiTrackLines(in, settings);
    }
    repairDefaults(settings);
    finishRead(settings, hooks);
    return DefaultsRead::Read;
}

QuitStep saveDefaultsOnQuit(Settings& settings, const DefaultsHooks& hooks) {
    std::ifstream in(inDirectory(hooks, kDefaultsFileName), std::ios::binary);
    if (!in.is_open()) {
        // Back to the menu with a fresh file; when none can be written, going back
        // would only bring the user here again, so the quit goes on.
        return createDefaults(settings, hooks) ? QuitStep::BackToMenu : QuitStep::Quit;
    }
    // The file's values go to a scratch record; what the file lacks reads as zero.
    Settings file;
    DefaultsFileCodes fileCodes;
    file.utcOffsetHours = 0;
    file.stationLatitude = file.stationLongitude = file.stationAltitude = 0.0;
    file.stationName[0] = file.satelliteFileName[0] = file.satelliteName[0] = '\0';
    parseStationLines(in, file, fileCodes);

    std::string line;
    int userCount = 0;
    if (readLine(in, line)) {
        copyField(settings.defaultsHeader, sizeof settings.defaultsHeader, columns(line, 2, 41));
        // The file's list goes to the scratch record: the current one may have been edited.
        file.multiTrackCount = 0;
        if (readMultiTrackLines(in, file) || readLine(in, line)) {
            while (userCount < 25 && readLine(in, line)) {
                copyField(settings.userSatelliteNames[userCount], sizeof settings.userSatelliteNames[userCount],
                          columns(line, 2, 13));
                ++userCount;
            }
        }
        settings.userSatelliteCount = userCount;
    } else {
        // Without its fourth line the file has no lists; the save below can give it back
        // a whole one, so the user is not kept from quitting. The session's list counts
        // as the file's unless it was edited, which is a change to offer.
        repairDefaults(settings);
        file.multiTrackCount = 0;
        if (!settings.multiTrackEdited) {
            std::memcpy(file.multiTrackNames, settings.multiTrackNames, sizeof file.multiTrackNames);
            file.multiTrackCount = settings.multiTrackCount;
        }
        settings.userSatelliteCount = 0;
    }
    in.close();

    std::string currentFile = fieldText(settings.satelliteFileName, 12);
    bool same = settings.utcOffsetHours == file.utcOffsetHours &&
                currentFile == fieldText(file.satelliteFileName, 12) &&
                settings.stationLatitude == file.stationLatitude && settings.stationAltitude == file.stationAltitude &&
                printerFileCode(settings.printerType) == fileCodes.printer &&
                settings.satelliteColor == settings.startupSatelliteColor &&
                visibilityFileCode(settings.visibility) == fileCodes.visibility &&
                sameMultiTrackList(settings, file);
    if (same) return QuitStep::Quit;

    if (!hooks.askToSave || !hooks.askToSave(file, fileCodes, settings, defaultsFileCodes(settings))) return QuitStep::Quit;
    const bool saved =
        replaceFileAtomically(inDirectory(hooks, kDefaultsFileName), formatDefaultsFile(settings, settings.multiTrackCount, userCount));
    if (hooks.showSaveResult) hooks.showSaveResult(saved);
    return QuitStep::Quit;
}

}  // namespace quelvor
