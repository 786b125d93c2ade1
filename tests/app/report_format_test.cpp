// --format csv|json|ics: the rows and events carry the numbers of the text report's lines,
// read back here with a CSV reader, a JSON library and an iCalendar unfolder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using quelvor::testing::readWholeFile;
using quelvor::testing::splitLines;
using Row = std::map<std::string, std::string>;

// RFC 4180: CRLF records, quoted fields with doubled quotes.
std::vector<Row> readCsv(const std::string& text) {
    // Every record starts with one empty field, so each character always has a field to go to.
    // Inside quotes, a doubled quote adds one quote and a single quote ends the quoting. Outside
    // quotes, a comma opens a new field and CRLF a new record; a bare LF stays as field text.
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                records.back().back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                records.back().back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            records.emplace_back(1);
            ++i;
        } else {
            records.back().back() += c;
        }
    }
    // The final CRLF leaves an empty record behind, which is dropped. Example: "a,b\r\n1,2\r\n"
    // gives {a,b}, {1,2}, {""}, and the last is removed.
    if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
    std::vector<Row> rows;
    // Record 0 is the header. Each later record becomes a map from column name to value. A record
    // whose field count differs fails the test, and only the columns both records have are mapped.
    for (size_t r = 1; r < records.size(); ++r) {
        EXPECT_EQ(records[r].size(), records[0].size()) << "record " << r;
        Row row;
        for (size_t k = 0; k < records[0].size() && k < records[r].size(); ++k) row[records[0][k]] = records[r][k];
        rows.push_back(row);
    }
    return rows;
}

// std::stod throws on text that does not start with a number, which fails the test with an
// exception.
double num(const std::string& text) { return std::stod(text); }

class ReportFormats : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = quelvor::testing::freshTestDirectory("quelvor_formats");
        // The first 40 sets of the sample catalogue, all with epochs before the runs' start.
        const std::vector<std::string> lines =
            splitLines(readWholeFile(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle"));
        std::ofstream out(dir_ / "sets.tle");
        // The first 120 lines are the first 40 three-line sets.
        for (size_t k = 0; k < 120; ++k) out << lines[k] << '\n';
        std::ofstream iss(dir_ / "iss.tle");
        // rfind at position 0 tests for a prefix. Each matching name line is copied with the two
        // lines after it as one set.
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k].rfind("ISS (ZARYA)", 0) == 0) iss << lines[k] << '\n' << lines[k + 1] << '\n' << lines[k + 2] << '\n';
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Runs the program in the test directory, so relative file names such as iss.tle resolve
    // there.
    quelvor::testing::ProgramRun run(const std::string& arguments) {
        return quelvor::testing::runProgram(dir_, arguments);
    }
    // The three forms of one report.
    struct Forms {
        std::string text;
        std::vector<Row> csv;
        nlohmann::json json;
    };
    // The same arguments run three times to standard output (--output -): as text, as CSV and as
    // JSON. Each run must exit with 0.
    Forms forms(const std::string& arguments) {
        Forms f;
        const auto text = run(arguments + " --output -");
        EXPECT_EQ(text.status, 0) << text.err;
        f.text = text.out;
        const auto csv = run(arguments + " --output - --format csv");
        EXPECT_EQ(csv.status, 0) << csv.err;
        f.csv = readCsv(csv.out);
        const auto json = run(arguments + " --output - --format json");
        EXPECT_EQ(json.status, 0) << json.err;
        f.json = nlohmann::json::parse(json.out);
        // JSON holds what CSV holds, typed.
        EXPECT_TRUE(f.json.is_array());
        // The JSON must be an array with one object per CSV row. Each CSV field is compared with
        // the same key by JSON type: strings exactly, booleans as "true" or "false", null as an
        // empty field, numbers to within 1e-9 of the CSV text. at() throws if the JSON lacks a CSV
        // column.
        EXPECT_EQ(f.json.size(), f.csv.size());
        for (size_t k = 0; k < f.csv.size() && k < f.json.size(); ++k) {
            for (const auto& [key, value] : f.csv[k]) {
                const nlohmann::json& j = f.json[k].at(key);
                if (j.is_string())
                    EXPECT_EQ(j.get<std::string>(), value) << key;
                else if (j.is_boolean())
                    EXPECT_EQ(j.get<bool>() ? "true" : "false", value) << key;
                else if (j.is_null())
                    EXPECT_EQ(value, "") << key;
                else
                    EXPECT_NEAR(j.get<double>(), num(value), 1e-9) << key;
            }
        }
        return f;
    }
    fs::path dir_;
};

// Station options shared by the runs. The one-hour UTC offset appears as +01:00 on local pass
// times, and the coordinates appear as the calendar LOCATION.
constexpr const char* kLondon = " --lat 51.5 --lon -0.1 --alt 20 --utc-offset 1";

// "15Jun22" and " 00:01:00.0" as "2022-06-15T00:01:00.0".
std::string isoFromText(const std::string& date, const std::string& time) {
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // The month comes from the abbreviation's offset in `months`, three characters per month:
    // "Jun" is at 15, so 15 / 3 + 1 = 6. The day is characters 0-1, and the year is characters 5-6
    // after "20". The time is copied unchanged.
    const int month = static_cast<int>(months.find(date.substr(2, 3)) / 3 + 1);
    char out[40];
    std::snprintf(out, sizeof out, "20%s-%02d-%sT%s", date.substr(5, 2).c_str(), month, date.substr(0, 2).c_str(),
                  time.c_str());
    return out;
}

TEST_F(ReportFormats, TableRowsCarryTheNumbersOfTheTableLines) {
    const Forms f = forms("run --mode tabular --elements iss.tle --satellite ISS" + std::string(kLondon) +
                          " --start 2022-06-16T08:00:00 --length 00:02:00:00 --step 0.5 --passes all "
                          "--coordinates latlon");
    std::vector<std::string> lines;
    int32_t revolution = 0;
    std::vector<int32_t> revolutions;
    for (const std::string& line : splitLines(f.text)) {
        // A separator line gives the revolution from columns 40-44. A data line is at least 78
        // characters long with "Jun22" in columns 6-12, and it is paired with the last revolution
        // seen.
        if (line.find("-- Rev # ") != std::string::npos) revolution = std::stoi(line.substr(40, 5));
        if (line.size() >= 78 && line.substr(6, 7).find("Jun22") != std::string::npos) {
            lines.push_back(line);
            revolutions.push_back(revolution);
        }
    }
    // The exact count fixes how many steps the two-hour run prints.
    ASSERT_EQ(lines.size(), 239u);
    ASSERT_EQ(f.csv.size(), lines.size());
    int visible = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const Row& row = f.csv[k];
        SCOPED_TRACE(line);
        EXPECT_EQ(row.at("name"), "ISS (ZARYA)");
        EXPECT_EQ(row.at("catalogue_number"), "25544");
        // The text has the date at columns 6-12 and the time at 15-24; the CSV has the same moment
        // in ISO form with Z.
        EXPECT_EQ(row.at("time_utc"), isoFromText(line.substr(6, 7), line.substr(15, 10)) + "Z");
        EXPECT_EQ(std::stoi(row.at("revolution")), revolutions[k]);
        // The text rounds to two decimals, so the CSV value must lie within half a hundredth of
        // it, plus 1e-9 of slack.
        EXPECT_NEAR(num(row.at("azimuth_deg")), std::stod(line.substr(26, 7)), 0.005 + 1e-9);
        EXPECT_NEAR(num(row.at("elevation_deg")), std::stod(line.substr(35, 6)), 0.005 + 1e-9);
        EXPECT_NEAR(num(row.at("range_km")), std::stod(line.substr(43, 8)), 0.005 + 1e-9);
        EXPECT_NEAR(num(row.at("latitude_deg")), std::stod(line.substr(53, 6)), 0.005 + 1e-9);
        EXPECT_NEAR(num(row.at("longitude_deg")), std::stod(line.substr(61, 7)), 0.005 + 1e-9);
        // Example: a text altitude of 420 accepts CSV values from 420.0 to 421.0, centred on
        // 420.5.
        EXPECT_NEAR(num(row.at("altitude_km")), std::stod(line.substr(70, 5)) + 0.5, 0.5 + 1e-9);  // truncated in the text
        // Column 77 holds Y on visible steps.
        EXPECT_EQ(row.at("visible"), line[77] == 'Y' ? "true" : "false");
        visible += line[77] == 'Y';
    }
    EXPECT_GT(visible, 0);  // the run sees the station pass as well as the rest
    // JSON keeps the types: the revolution is an integer and visible is a boolean.
    EXPECT_EQ(f.json[0]["revolution"].get<int>(), revolutions[0]);
    EXPECT_TRUE(f.json[0]["visible"].is_boolean());
}

TEST_F(ReportFormats, RaDecAndHamRows) {
    const Forms radec = forms("run --mode tabular --elements iss.tle --satellite ISS" + std::string(kLondon) +
                              " --start 2022-06-16T00:00:00 --length 00:01:00:00 --passes all --coordinates radec");
    std::vector<std::string> lines;
    for (const std::string& line : splitLines(radec.text))
        if (line.size() >= 78 && line.substr(5, 7).find("Jun22") != std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), radec.csv.size());
    ASSERT_GT(lines.size(), 50u);
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const Row& row = radec.csv[k];
        SCOPED_TRACE(line);
        EXPECT_NEAR(num(row.at("azimuth_deg")), std::stod(line.substr(25, 7)), 0.005 + 1e-9);
        // Hours, minutes and seconds at columns 51, 54 and 57, times 15 to give degrees. Example:
        // 12 30 00 is 12.5 h, which is 187.5 degrees.
        const double raText = (std::stoi(line.substr(51, 2)) + std::stoi(line.substr(54, 2)) / 60.0 +
                               std::stoi(line.substr(57, 2)) / 3600.0) * 15.0;
        double raDifference = std::fabs(num(row.at("right_ascension_deg")) - raText);
        // The difference is taken around the circle, so 359.99 and 0.00 count as close.
        raDifference = std::min(raDifference, 360.0 - raDifference);
        EXPECT_LT(raDifference, 15.0 / 3600.0);  // a second of time
        // The sign is at column 60, and degrees, minutes and seconds at 61, 64 and 67. The text
        // shows whole arcseconds, hence the one-arcsecond tolerance.
        const double decText = (line[60] == '-' ? -1 : 1) * (std::stoi(line.substr(61, 2)) + std::stoi(line.substr(64, 2)) / 60.0 +
                                                             std::stoi(line.substr(67, 2)) / 3600.0);
        EXPECT_NEAR(num(row.at("declination_deg")), decText, 1.0 / 3600.0);
        // RA & Dec rows have no latitude column.
        EXPECT_EQ(row.count("latitude_deg"), 0u);
    }

    const Forms ham = forms("run --mode tabular --elements iss.tle --satellite ISS" + std::string(kLondon) +
                            " --start 2022-06-16T00:00:00 --length 00:01:00:00 --passes all --visibility ham "
                            "--frequency 437000000 --coordinates latlon");
    lines.clear();
    for (const std::string& line : splitLines(ham.text))
        if (line.size() >= 70 && line.substr(1, 7).find("Jun22") != std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), ham.csv.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const Row& row = ham.csv[k];
        SCOPED_TRACE(line);
        // The text shows one decimal of azimuth, hence a tolerance of 0.05.
        EXPECT_NEAR(num(row.at("azimuth_deg")), std::stod(line.substr(20, 5)), 0.05 + 1e-9);
        // Truncated in the text: within one unit, on the side away from zero.
        const double phase = num(row.at("phase_256")), doppler = num(row.at("doppler_hz"));
        // Phase on a 0-255 scale: a text value t accepts t to t + 1.
        EXPECT_NEAR(phase, std::stod(line.substr(60, 3)) + 0.5, 0.5 + 1e-9);
        // Example: text -1234 with a CSV value of -1234.7 gives a centre of -1234.5 and a
        // difference of 0.2. The extra 0.01 allows for the CSV's own rounding.
        EXPECT_NEAR(doppler, std::stod(line.substr(64, 6)) + (doppler < 0 ? -0.5 : 0.5), 0.5 + 0.01);
        EXPECT_EQ(row.count("visible"), 0u);
    }
}

TEST_F(ReportFormats, BatchRowsNameEverySatellite) {
    const Forms f = forms("run --mode batch --elements sets.tle" + std::string(kLondon) +
                          " --start 2022-06-16T00:00:00 --length 00:00:03:00 --passes all");
    std::vector<std::string> lines;
    for (const std::string& line : splitLines(f.text))
        if (line.size() == 79 && line.substr(16, 3) == "Jun") lines.push_back(line);
    // Rows come satellite by satellite, two per set, so row k belongs to set k / 2, whose name
    // line is sets[(k / 2) * 3].
    ASSERT_EQ(lines.size(), 40u * 2u);
    ASSERT_EQ(f.csv.size(), lines.size());
    const std::vector<std::string> sets = splitLines(readWholeFile(dir_ / "sets.tle"));
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const Row& row = f.csv[k];
        SCOPED_TRACE(line);
        const std::string& nameLine = sets[(k / 2) * 3];
        // The whole name line, where the report has room for its first 12 characters.
        EXPECT_EQ(row.at("name"), nameLine.substr(0, nameLine.find_last_not_of(' ') + 1));
        EXPECT_EQ(row.at("name").substr(0, 12), line.substr(1, std::min<size_t>(12, row.at("name").size())));
        // The catalogue number is columns 2-6 of the set's first element line.
        EXPECT_EQ(row.at("catalogue_number"), sets[(k / 2) * 3 + 1].substr(2, 5));
        EXPECT_EQ(row.at("time_utc"), isoFromText(line.substr(14, 7), line.substr(22, 10)) + "Z");
        EXPECT_NEAR(num(row.at("elevation_deg")), std::stod(line.substr(41, 6)), 0.005 + 1e-9);
        EXPECT_NEAR(num(row.at("range_km")), std::stod(line.substr(49, 8)), 0.005 + 1e-9);
        // The batch line's last column, 78, holds Y on visible steps.
        EXPECT_EQ(row.at("visible"), line[78] == 'Y' ? "true" : "false");
    }
}

// A pass line's fields, by column.
struct PassText {
    std::string name, riseUtc, riseLocal, riseCompass, setCompass;
    int maxElevation, minRange, duration;
};

PassText passText(const std::string& line) {
    auto trim = [](std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
    // Duration HH:MM:SS at columns 70, 73 and 76 becomes seconds: "00:10:30" is 630. The rise's
    // UTC date and time are at 14 and 22, its local date and time at 31 and 39, the compass points
    // at 49 and 55, the highest elevation at 59 and the least range at 63.
    const int duration = std::stoi(line.substr(70, 2)) * 3600 + std::stoi(line.substr(73, 2)) * 60 + std::stoi(line.substr(76, 2));
    return {trim(line.substr(1, 12)),
            isoFromText(line.substr(14, 7), line.substr(22, 8)),
            isoFromText(line.substr(31, 7), line.substr(39, 8)),
            trim(line.substr(49, 2)),
            trim(line.substr(55, 2)),
            std::stoi(line.substr(59, 2)),
            std::stoi(line.substr(63, 5)),
            duration};
}

TEST_F(ReportFormats, PassRowsAndCalendarEventsAreThePassLines) {
    const std::string arguments = "run --mode passes --elements sets.tle" + std::string(kLondon) +
                                  " --start 2022-06-16T00:00:00 --length 00:12:00:00";
    const Forms f = forms(arguments);
    std::vector<PassText> passes;
    for (const std::string& line : splitLines(f.text))
        if (line.size() == 79 && line.substr(51, 4) == " TO ") passes.push_back(passText(line));
    ASSERT_GT(passes.size(), 20u);
    ASSERT_EQ(f.csv.size(), passes.size());
    for (size_t k = 0; k < passes.size(); ++k) {
        const PassText& p = passes[k];
        const Row& row = f.csv[k];
        SCOPED_TRACE(p.name + " " + p.riseUtc);
        EXPECT_EQ(row.at("name").substr(0, 12), p.name);
        EXPECT_EQ(row.at("rise_utc"), p.riseUtc + "Z");
        // The --utc-offset 1 of kLondon gives local times the suffix +01:00.
        EXPECT_EQ(row.at("rise_local"), p.riseLocal + "+01:00");
        EXPECT_EQ(row.at("rise_compass"), p.riseCompass);
        EXPECT_EQ(row.at("set_compass"), p.setCompass);
        EXPECT_EQ(std::stoi(row.at("max_elevation_deg")), p.maxElevation);
        EXPECT_EQ(std::stoi(row.at("min_range_km")), p.minRange);
        EXPECT_EQ(std::stoi(row.at("duration_s")), p.duration);
    }

    // The calendar: one event per pass line, read field by field after unfolding.
    const auto ics = run(arguments + " --output - --format ics");
    ASSERT_EQ(ics.status, 0) << ics.err;
    const std::string& text = ics.out;
    size_t start = 0;
    std::vector<std::string> lines;
    // Splits on CRLF. Each physical line must be at most 75 characters and hold no bare LF. A line
    // that starts with a blank continues the one before it, without that blank.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        EXPECT_LE(line.size(), 75u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        if (!line.empty() && line[0] == ' ')
            lines.back() += line.substr(1);
        else
            lines.push_back(line);
    }
    // Only text that ends with CRLF brings start up to the full length; a last line without CRLF
    // leaves it short.
    EXPECT_EQ(start, text.size()) << "every line ends with CRLF";
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "BEGIN:VCALENDAR");
    EXPECT_EQ(lines.back(), "END:VCALENDAR");
    std::vector<std::map<std::string, std::string>> events;
    bool versionSeen = false, prodidSeen = false;
    for (const std::string& line : lines) {
        versionSeen |= line == "VERSION:2.0";
        prodidSeen |= line.rfind("PRODID:", 0) == 0;
        // Each BEGIN:VEVENT opens a new property map. Later lines are split at their first colon,
        // and lines before the first event are skipped.
        if (line == "BEGIN:VEVENT") events.emplace_back();
        const size_t colon = line.find(':');
        if (!events.empty() && colon != std::string::npos) events.back()[line.substr(0, colon)] = line.substr(colon + 1);
    }
    EXPECT_TRUE(versionSeen && prodidSeen);
    ASSERT_EQ(events.size(), passes.size());
    std::map<std::string, int> uids;
    for (size_t k = 0; k < passes.size(); ++k) {
        const PassText& p = passes[k];
        auto& e = events[k];
        SCOPED_TRACE(p.name + " " + p.riseUtc);
        std::string compact = p.riseUtc;
        // Removing dashes and colons turns "2022-06-16T01:23:45" into "20220616T012345".
        compact.erase(std::remove(compact.begin(), compact.end(), '-'), compact.end());
        compact.erase(std::remove(compact.begin(), compact.end(), ':'), compact.end());
        EXPECT_EQ(e["DTSTART"], compact + "Z");
        // The UID joins the catalogue number and the compact rise time. `uids` counts each UID, so
        // any repeat fails at the end.
        EXPECT_EQ(e["UID"], f.csv[k].at("catalogue_number") + "-" + compact + "Z@quelvor");
        ++uids[e["UID"]];
        // Sixteen characters: YYYYMMDDTHHMMSSZ.
        EXPECT_EQ(e["DTSTAMP"].size(), 16u);
        EXPECT_EQ(e["DTSTAMP"].back(), 'Z');
        // The end is the rise plus the duration, to the second the truncations allow.
        std::string setCompact = f.csv[k].at("set_utc");
        setCompact.erase(std::remove(setCompact.begin(), setCompact.end(), '-'), setCompact.end());
        setCompact.erase(std::remove(setCompact.begin(), setCompact.end(), ':'), setCompact.end());
        EXPECT_EQ(e["DTEND"], setCompact);
        // The summary: name, highest elevation, rise and set compass points (commas escaped).
        std::string name = f.csv[k].at("name");
        std::string escaped;
        // Comma, semicolon and backslash each get a backslash before them, as iCalendar text
        // values require.
        for (char c : name) escaped += (c == ',' || c == ';' || c == '\\') ? std::string("\\") + c : std::string(1, c);
        EXPECT_EQ(e["SUMMARY"], escaped + " max " + std::to_string(p.maxElevation) + " deg " + p.riseCompass + " to " +
                                    p.setCompass);
        // From --lat 51.5 --lon -0.1: four decimals with a hemisphere letter, and the negative
        // longitude becomes W.
        EXPECT_EQ(e["LOCATION"], "51.5000N 0.1000W");
    }
    for (const auto& [uid, count] : uids) EXPECT_EQ(count, 1) << uid;
}

TEST_F(ReportFormats, PropagateRowsHoldTheTextNumbers) {
    // Minutes after the epoch: 0, 90.5, and 1e9, which lies far beyond decay.
    const std::string arguments = "propagate --elements iss.tle --satellite ISS --minutes 0,90.5,1e9";
    const auto text = run(arguments);
    ASSERT_EQ(text.status, 0) << text.err;
    const auto csv = run(arguments + " --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<Row> rows = readCsv(csv.out);
    const std::vector<std::string> lines = splitLines(text.out);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(lines.size(), 3u);
    // Only the first two rows have a position. Their text line equals the CSV fields joined by
    // single blanks, so both forms print the same digits.
    for (int k = 0; k < 2; ++k) {
        const Row& r = rows[k];
        EXPECT_EQ(r.at("minutes") + " " + r.at("x_km") + " " + r.at("y_km") + " " + r.at("z_km") + " " + r.at("xdot_km_s") +
                      " " + r.at("ydot_km_s") + " " + r.at("zdot_km_s"),
                  lines[k]);
        EXPECT_EQ(r.at("decayed"), "false");
        EXPECT_EQ(r.at("catalogue_number"), "25544");
    }
    // Epoch 22166.98291539 (23:35:23.890) plus 90.5 minutes.
    EXPECT_EQ(rows[0].at("time_utc"), "2022-06-15T23:35:23.890Z");
    EXPECT_EQ(rows[1].at("time_utc"), "2022-06-16T01:05:53.890Z");
    EXPECT_EQ(lines[2], "1000000000.00000000 decayed");
    EXPECT_EQ(rows[2].at("decayed"), "true");
    // A decayed row has an empty field in CSV and null in JSON.
    EXPECT_EQ(rows[2].at("x_km"), "");
    const auto json = run(arguments + " --format json");
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    ASSERT_EQ(j.size(), 3u);
    EXPECT_TRUE(j[2]["x_km"].is_null());
    // Exact equality: the JSON number and the CSV text give the same double.
    EXPECT_EQ(j[1]["x_km"].get<double>(), std::stod(rows[1].at("x_km")));
}

TEST_F(ReportFormats, EmptyReportsAndRefusedFormats) {
    // Visible passes only, on a span where the station never sees the satellite: a header, an empty array.
    const std::string quiet = "run --mode tabular --elements iss.tle --satellite ISS --lat -89 --lon 0 "
                              "--start 2022-06-16T00:00:00 --length 00:00:10:00 --output -";
    const auto csv = run(quiet + " --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    // An empty CSV report is its header alone: the column names ending with CRLF.
    EXPECT_EQ(csv.out,
              "name,catalogue_number,time_utc,revolution,azimuth_deg,elevation_deg,range_km,latitude_deg,"
              "longitude_deg,altitude_km,visible\r\n");
    const auto json = run(quiet + " --format json");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::array());

    struct Case {
        std::string arguments;
        const char* says;
    } cases[] = {
        {"run --mode tabular --elements iss.tle --satellite ISS --format ics", "--format ics belongs to --mode passes"},
        {"run --mode batch --elements iss.tle --format ics", "--format ics belongs to --mode passes"},
        {"run --mode passes --elements iss.tle --format xml", "bad --format"},
        {"run --mode map --png x.png --elements iss.tle --satellite ISS --format csv", "--format belongs to"},
        {"propagate --elements iss.tle --satellite ISS --minutes 0 --format ics", "bad --format"},
    };
    for (const Case& c : cases) {
        const auto r = run(c.arguments);
        // Each refused combination exits with status 2, names the problem in standard error and
        // prints nothing to standard output.
        EXPECT_EQ(r.status, 2) << c.arguments << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arguments << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.arguments;
    }
    // A numbered file holds the same rows as standard output.
    const auto toFile = run("run --mode passes --elements sets.tle --lat 51.5 --lon -0.1 --start 2022-06-16T00:00:00 "
                            "--length 00:06:00:00 --format csv");
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    // Without --output the rows go to the numbered file QUELVOR.000, and only its name is printed.
    EXPECT_EQ(toFile.out, "QUELVOR.000\n");
    const auto toStdout = run("run --mode passes --elements sets.tle --lat 51.5 --lon -0.1 --start 2022-06-16T00:00:00 "
                              "--length 00:06:00:00 --format csv --output -");
    // The numbered file holds exactly what --output - prints.
    EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.000"), toStdout.out);
}

}  // namespace
