/*
 * Tests reading element sets: decoding the assumed-decimal fields, upper-casing and matching
 * names, and parsing a name line and two fixed-column lines into an ElementSet. It also covers
 * loading sets from files with loadSatellite, which searches records by name, continues after its
 * last match through the SatelliteFile it is given, and reports epoch errors through a callback.
 * Further tests count three-line groups, load a real catalogue, and feed random bytes and randomly
 * garbled lines to the reader, requiring that whatever parses propagates to finite values.
 */
#include "orbit/element_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"
#include "orbit/time_calendar.h"

namespace quelvor {
namespace {

// The published near-earth test set and a twelve-hour set, each under a name line.
const std::string kStr3Line1 =
    "1 88888U          80275.98708465  .00073094  13844-3  66816-4 0     8";
const std::string kStr3Line2 =
    "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518   105";
// A set with epoch 26 344.5, used by the epoch, file and line-ending tests.
const std::string kNoaaLine1 =
    "1 17561U 87018A   26344.50000000  .00000045  00000-0  43927-4 0  9994";
const std::string kNoaaLine2 =
    "2 17561  98.5159 327.0420 0013213 100.7440 259.5239 14.26098361 13005";

// Lines default to the NOAA set, so only the name changes unless other lines are given; each line
// ends in a newline.
std::string record(const std::string& name, const std::string& l1 = kNoaaLine1,
                   const std::string& l2 = kNoaaLine2) {
    return name + "\n" + l1 + "\n" + l2 + "\n";
}

class ElementFiles : public ::testing::Test {
protected:
    // Collects the calendar error lines the reader tells, in place of the screen.
    CalendarErrorReport report() {
        // The loader reports each problem as two strings; both go into errors in order, which the
        // epoch test compares.
        return [this](std::string_view a, std::string_view b) {
            errors.emplace_back(a);
            errors.emplace_back(b);
        };
    }

    std::string write(const std::string& content, const std::string& leaf = "elements.txt") {
        // The current test's name prefixes the file, so tests sharing TempDir do not overwrite
        // each other's files; leaf keeps several files of one test apart.
        const std::string path = ::testing::TempDir() + "/" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 "_" + leaf;
        // Binary mode writes "\r\n" and stray bytes exactly as given.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Loads and returns the found name without its trailing blanks, or "" when not found.
    std::string load(SatelliteFile& file, const std::string& path, const std::string& search,
                     SearchStart start = SearchStart::FirstRecord) {
        const std::optional<ElementSet> found = loadSatellite(file, path, search, start, report());
        if (!found) return "";
        // elements keeps the last set found, for tests that check fields after loading.
        elements = *found;
        std::string name(found->name);
        // Every found name must be 12 characters, padded with blanks.
        EXPECT_EQ(name.size(), 12u);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        return name;
    }

    ElementSet elements;
    std::vector<std::string> errors;
};

TEST(AssumedDecimals, DecodesSecondDerivativeAndDrag) {
    struct Case {
        const char* text;  // from column 45
        double ddot, bstar;
    } const cases[] = {
        {" 12345-3  11606-4 0  9994", 0.12345e-3, 0.11606e-4},
        {" 12345+3 -11606-4", 0.12345e-3, -0.11606e-4},
        {"-12345-3  28098+0", -0.12345e-3, 0.28098},
        {" 00000-0  00000+0 0  9994", 0.0, 0.0},
        {" 13844-3  66816-4 0     8", 0.13844e-3, 0.66816e-4},
        {" 1x3 4-2 -1a1b1-1", 0.10304e-2, -0.10101e-1},  // non-digits count as 0
        {"", 0.0, 0.0},
    };
    for (const auto& c : cases) {
        // Each field is five digits with an implied leading point and a one-digit exponent: "
        // 12345-3" is 0.12345e-3. In the non-digit case "1x3 4" reads as 10304, giving 0.10304e-2,
        // and "-1a1b1" as -10101, giving -0.10101e-1; empty text gives zeros.
        const AssumedDecimals decoded = decodeAssumedDecimals(c.text);
        EXPECT_NEAR(decoded.meanMotionDDot, c.ddot, 1e-15) << c.text;
        EXPECT_NEAR(decoded.bstar, c.bstar, 1e-15) << c.text;
    }
}

TEST(UpperCase, FirstTwentyCharactersOnly) {
    char text[32] = "noaa 10 abcdefghijklmnopqrst";
    // Only the first 20 characters change: "noaa 10 " and "abcdefghijkl" fill them, so "mnopqrst"
    // stays lower case.
    upperCase(text, sizeof text);
    EXPECT_STREQ(text, "NOAA 10 ABCDEFGHIJKLmnopqrst");
    std::string s = "mir-2{z}";
    upperCase(s);
    EXPECT_EQ(s, "MIR-2{Z}");
}

TEST(NameMatching, FirstOccurrenceOfTheKeysFirstCharacterDecides) {
    struct Case {
        const char* key;
        const char* name;
        bool found;
    } const cases[] = {
        {"MIR", "MIR", true},           {"MIR", "MIR 2", true},
        {"mir", "SMIRNOV", true},       {"MIR", "COSMOS MIR", false},
        {"noaa", "NOAA 10", true},      {"NOAA 1", "NOAA 10", true},
        {"OAA", "NOAA 10", true},       {"10", "NOAA 10", true},
        {"A 10", "NOAA 10", false},     {"", "ANYTHING", true},
        {"   ", "ANYTHING", true},      {"NOAA 10    ", "noaa 10", true},
        {"KL", "ABCDEFGHIJKL", true},   {"LM", "ABCDEFGHIJKLM", false},
        {"ISS", "ISS (ZARYA)", true},   {"ZARYA", "ISS (ZARYA)", true},
        {"X", "", false},               {"NOAA 10 EXTRA", "NOAA 10 EXTRA", true},
        {"2", "MIR", false},
    };
    // Key and name are compared upper-cased, the key cut to 11 characters and the name to 12; a
    // blank or empty key matches any name. The comparison is tried only at the first place the
    // key's first character appears in the name: "MIR" is tried at the M of COSMOS and fails, and
    // "LM" fails on "ABCDEFGHIJKLM" because that M is past the 12th character.
    for (const auto& c : cases)
        EXPECT_EQ(NameMatcher(c.key).matches(c.name), c.found) << "'" << c.key << "' in '" << c.name << "'";
    // Leading blanks stay in the key; the first 11 characters are kept, upper-cased.
    EXPECT_EQ(NameMatcher("  noaa 10 and more").key(), "  NOAA 10 A");
    // A default matcher matches any name.
    EXPECT_TRUE(NameMatcher().matches("ANYTHING"));
}

struct EpochCase {
    const char* year;
    const char* day;
    int32_t epochYear;
    double epoch, julianDate, hours;
};

TEST(ElementRecord, EpochFollowsTheTwoDigitYearRule) {
    // Years 57 to 99 read as 19xx and 00 to 56 as 20xx; epoch is year × 1000 + day, so 26 and
    // 344.5 give 26344.5, and epochHours is the day's fraction × 24, so .5 gives 12 h.
    const EpochCase cases[] = {
        {"26", "344.50000000", 2026, 26344.5, 2461385.0, 12.0},
        {"92", "244.50000000", 1992, 92244.5, 2448866.0, 12.0},
        {"57", "001.00000000", 1957, 57001.0, 2435839.5, 0.0},
        {"56", "001.00000000", 2056, 56001.0, 2471998.5, 0.0},
        {"00", "001.25000000", 2000, 1.25, 2451545.0 - 0.25, 6.0},
        {"05", "100.00000000", 2005, 5100.0, 2453470.5, 0.0},
        {"80", "275.98708465", 1980, 80275.98708465, 2444514.48708465, 0.98708465 * 24.0},
    };
    for (const auto& c : cases) {
        std::string l1 = kNoaaLine1;
        // Columns 19-20 hold the year and 21-32 the day of year.
        l1.replace(18, 2, c.year);
        l1.replace(20, 12, c.day);
        ElementSet e;
        const std::optional<ElementSet> parsed = parseElementRecord("SAT", l1, kNoaaLine2);
        ASSERT_TRUE(parsed) << l1;
        e = *parsed;
        EXPECT_EQ(e.epochYear, c.epochYear) << c.year;
        EXPECT_NEAR(e.epoch, c.epoch, 1e-9) << c.year;
        EXPECT_NEAR(e.epochJulianDate, c.julianDate, 1e-8) << c.year;
        EXPECT_NEAR(e.epochHours, c.hours, 1e-7) << c.year;
    }
    // 26 344.5 is 2026 December 10 at 12 h UTC.
    std::string l1 = kNoaaLine1;
    ElementSet e;
    const std::optional<ElementSet> parsed = parseElementRecord("SAT", l1, kNoaaLine2);
    ASSERT_TRUE(parsed);
    e = *parsed;
    const auto [month, day, year, doy] = caldatFromJuldat(e.epochJulianDate).value();
    EXPECT_EQ(year, 2026);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 10);
    EXPECT_EQ(doy, 344);
    EXPECT_DOUBLE_EQ(e.epochHours, 12.0);
}

TEST(ElementRecord, FixedColumnFields) {
    ElementSet e;
    const std::optional<ElementSet> parsed = parseElementRecord("TEST SATELLITE 88888", kStr3Line1, kStr3Line2);
    ASSERT_TRUE(parsed);
    e = *parsed;
    // name keeps the first 12 characters of the name line; reportName is those 12 followed by five
    // blanks.
    EXPECT_STREQ(e.name, "TEST SATELLI");
    EXPECT_STREQ(e.reportName, "TEST SATELLI     ");
    EXPECT_DOUBLE_EQ(e.epochDay, 275.98708465);
    EXPECT_DOUBLE_EQ(e.meanMotionDot, 0.00073094);
    EXPECT_DOUBLE_EQ(e.meanMotionDDot, 0.13844e-3);
    EXPECT_DOUBLE_EQ(e.bstar, 0.66816e-4);
    EXPECT_DOUBLE_EQ(e.inclination, 72.8435);
    EXPECT_DOUBLE_EQ(e.raan, 115.9689);
    EXPECT_DOUBLE_EQ(e.eccentricity, 0.0086731);
    EXPECT_DOUBLE_EQ(e.argPerigee, 52.6988);
    EXPECT_DOUBLE_EQ(e.meanAnomaly, 110.5714);
    EXPECT_DOUBLE_EQ(e.meanMotion, 16.05824518);
    EXPECT_EQ(e.revAtEpoch, 10);  // column 69 is the checksum

    // A short name is padded; a short line reads its missing columns as blanks (zero).
    e = parseElementRecord("AB", kStr3Line1.substr(0, 43), kStr3Line2.substr(0, 52)).value();
    EXPECT_STREQ(e.name, "AB          ");
    EXPECT_EQ(e.bstar, 0.0);
    EXPECT_EQ(e.meanMotion, 0.0);
    EXPECT_EQ(e.revAtEpoch, 0);
    EXPECT_DOUBLE_EQ(e.meanAnomaly, 110.5714);

    // Explicit points override the implied ones; fields without points take them.
    std::string l2 = kStr3Line2;
    // Columns 9-16 without a point take four implied decimals: 728435 gives 72.8435.
    l2.replace(8, 8, "  728435");   // inclination without a point: 4 implied decimals
    // Columns 26-33 with an explicit point are read as written: .500000 gives 0.5.
    l2.replace(25, 8, " .500000");  // eccentricity with one
    e = parseElementRecord("X", kStr3Line1, l2).value();
    EXPECT_DOUBLE_EQ(e.inclination, 72.8435);
    EXPECT_DOUBLE_EQ(e.eccentricity, 0.5);
}

TEST(ElementRecord, AlphaFiveNumbersAndRefusedRecords) {
    ElementSet e;
    std::string l1 = kNoaaLine1, l2 = kNoaaLine2;
    // An alpha-five catalogue number, a letter before four digits, in columns 3-7 of both lines.
    l1.replace(2, 5, "A1234");
    l2.replace(2, 5, "A1234");
    const std::optional<ElementSet> parsed = parseElementRecord("ALPHA FIVE", l1, l2);
    ASSERT_TRUE(parsed);
    e = *parsed;
    EXPECT_DOUBLE_EQ(e.meanMotion, 14.26098361);

    struct Bad {
        const char* why;
        std::string l1, l2;
    };
    // col is 1-based, so with(line, 9, ...) writes from index 8.
    auto with = [](std::string line, std::size_t col, const char* text) {
        line.replace(col - 1, std::strlen(text), text);
        return line;
    };
    // Each record must be refused as a whole: letters or a second point in a numeric field, a
    // non-numeric or negative year, lines out of order, empty lines, or an exponent too large for
    // a double.
    const Bad bad[] = {
        {"letters in inclination", kNoaaLine1, with(kNoaaLine2, 9, " 9A.5159")},
        {"letters in mean motion", kNoaaLine1, with(kNoaaLine2, 53, "14.2609836x")},
        {"two points", kNoaaLine1, with(kNoaaLine2, 35, "100.7.40")},
        {"letters in year", with(kNoaaLine1, 19, "2X"), kNoaaLine2},
        {"negative year", with(kNoaaLine1, 19, "-5"), kNoaaLine2},
        {"letters in epoch", with(kNoaaLine1, 21, "344.5000O000"), kNoaaLine2},
        {"letters in revolutions", kNoaaLine1, with(kNoaaLine2, 64, "13a05")},
        {"line 1 not first", kNoaaLine2, kNoaaLine2},
        {"line 2 not second", kNoaaLine1, kNoaaLine1},
        {"empty lines", "", ""},
        {"exponent overflow", kNoaaLine1, with(kNoaaLine2, 53, "1.0E+999999")},
    };
    for (const auto& b : bad) EXPECT_FALSE(parseElementRecord("BAD", b.l1, b.l2)) << b.why;
    // Exponent forms are ordinary fixed-column input.
    e = parseElementRecord("X", kNoaaLine1, with(kNoaaLine2, 53, " 1.4261E+01")).value();
    EXPECT_DOUBLE_EQ(e.meanMotion, 14.261);
}

TEST_F(ElementFiles, SearchRulesAndSkippedLines) {
    const std::string content = "-- a comment line\n\n" +
                                record("COSMOS MIR") +
                                "ORPHAN NAME\n" + kNoaaLine2 + "\n" +  // skipped with its line
                                record("NOAA 10") + record("SMIRNOV") +
                                "\r\n" + record("ISS (ZARYA)   extra text") +
                                kNoaaLine1 + "\n" + kNoaaLine2 + "\n";  // a set without a name
    const std::string path = write(content);
    struct Case {
        const char* search;
        const char* found;
    } const cases[] = {
        {"noaa", "NOAA 10"}, {"NOAA 1", "NOAA 10"}, {"OAA", "NOAA 10"},
        {"10", "NOAA 10"},   {"A 10", ""},          {"MIR", "SMIRNOV"},
        {"", "COSMOS MIR"},  {"zarya", "ISS (ZARYA)"}, {"ORPHAN", ""},
        {"EXTRA", ""},       {"NOAA 10 AND MORE", ""},  // 11 characters compared
    };
    // "MIR" passes over COSMOS MIR under the first-character rule and finds SMIRNOV; "EXTRA" fails
    // because the name is cut to "ISS (ZARYA) "; "NOAA 10 AND MORE" keeps "NOAA 10 AND", which no
    // name has; an empty search takes the first record after the comment and blank lines.
    for (const auto& c : cases) {
        // A new SatelliteFile per case, so every search starts at the top of the file.
        SatelliteFile file;
        EXPECT_EQ(load(file, path, c.search), c.found) << c.search;
    }
    EXPECT_TRUE(errors.empty());
}

// An epoch day outside its year is told as two lines, once per set loaded, to the report
// the loader was given; the set is then dated from 1 January of its year.
TEST_F(ElementFiles, EpochDayOutsideItsYearIsReportedWhenLoaded) {
    struct Case {
        const char* day;  // columns 21-32 of line 1
        const char* second;
        double julianDate;
    } const cases[] = {
        {"000.50000000", "DOY < 1", 2461041.5},   // 2026 January 1, 0 h
        {"367.25000000", "DOY > 365", 2461041.5},
        {"366.00000000", "DOY > 365", 2461041.5},  // 2026 is not a leap year
    };
    for (const auto& c : cases) {
        std::string line1 = kNoaaLine1;
        // Columns 21-32 replaced with a day outside 1 to 365.
        line1.replace(20, 12, c.day);
        // A distinct leaf per day keeps the three files apart within this one test.
        const std::string path = write(record("NOAA 10", line1), std::string("day") + c.day + ".txt");
        errors.clear();
        SatelliteFile file;
        ASSERT_EQ(load(file, path, "NOAA"), "NOAA 10") << c.day;
        // Exactly two lines per load, as errors was cleared just before.
        EXPECT_EQ(errors, (std::vector<std::string>{"ERROR DOY_TO_MD", c.second})) << c.day;
        // floor(jd - 0.5) + 0.5 rounds down to the midnight before the epoch, which must be day 1:
        // 2461041.5, 343 days before 2461384.5, the midnight starting day 344.
        EXPECT_DOUBLE_EQ(std::floor(elements.epochJulianDate - 0.5) + 0.5, c.julianDate) << c.day;
    }
    errors.clear();
    const std::string good = write(record("NOAA 10"), "good.txt");
    SatelliteFile file;
    ASSERT_EQ(load(file, good, "NOAA"), "NOAA 10");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ElementFiles, ContinuedSearchFindsTheNextMatch) {
    std::string second = kNoaaLine2;
    // Columns 53-63 give METEOR 2 a mean motion of 14, telling it apart from the other sets.
    second.replace(52, 11, "14.00000000");
    const std::string path = write(record("METEOR 1") + record("NOAA 9") + record("METEOR 2", kNoaaLine1, second) +
                                   record("METEOR 3"));
    SatelliteFile file;
    EXPECT_EQ(load(file, path, "meteor"), "METEOR 1");
    // The continued search ignores the new text and keeps the key "meteor", so NOAA 9 is passed
    // over.
    EXPECT_EQ(load(file, path, "ignored", SearchStart::AfterLastMatch), "METEOR 2");
    EXPECT_DOUBLE_EQ(elements.meanMotion, 14.0);
    // The file also keeps the loaded set's mean motion and inclination.
    EXPECT_DOUBLE_EQ(file.loadedMeanMotion, 14.0);
    EXPECT_DOUBLE_EQ(file.loadedInclination, 98.5159);
    EXPECT_EQ(load(file, path, "", SearchStart::AfterLastMatch), "METEOR 3");
    // Past the last record a continued search finds nothing.
    EXPECT_EQ(load(file, path, "", SearchStart::AfterLastMatch), "");
    EXPECT_EQ(load(file, path, "noaa", SearchStart::FirstRecord), "NOAA 9");  // a new search starts over

    SatelliteFile neverOpened;
    // A continued search on a file with no earlier search finds nothing.
    EXPECT_EQ(load(neverOpened, path, "meteor", SearchStart::AfterLastMatch), "");

    // Two searches held at once do not disturb each other.
    SatelliteFile a, b;
    // Each SatelliteFile keeps its own position, so interleaved searches each find METEOR 2 next.
    EXPECT_EQ(load(a, path, "meteor"), "METEOR 1");
    EXPECT_EQ(load(b, path, "meteor"), "METEOR 1");
    EXPECT_EQ(load(a, path, "", SearchStart::AfterLastMatch), "METEOR 2");
    EXPECT_EQ(load(b, path, "", SearchStart::AfterLastMatch), "METEOR 2");
}

TEST_F(ElementFiles, WindowsLineEndsAndAlphaFiveLoad) {
    std::string l1 = kNoaaLine1, l2 = kNoaaLine2;
    l1.replace(2, 5, "Z9999");
    l2.replace(2, 5, "Z9999");
    // Every line ends in "\r\n", which must reach neither the name nor the fixed columns.
    const std::string path = write("STARLINK-9\r\n" + l1 + "\r\n" + l2 + "\r\n");
    SatelliteFile file;
    EXPECT_EQ(load(file, path, "STARLINK"), "STARLINK-9");
    // Columns 64-68 of "13005" read as 1300, the last digit being the checksum.
    EXPECT_EQ(elements.revAtEpoch, 1300);
    EXPECT_DOUBLE_EQ(elements.epochJulianDate, 2461385.0);
    EXPECT_STREQ(elements.name, "STARLINK-9  ");
}

TEST_F(ElementFiles, SearchGivesUpAfterThirtyThousandRecords) {
    std::string content;
    // kMaxRecordsSearched records come before the wanted one, putting it one past the limit.
    for (int i = 0; i < kMaxRecordsSearched; ++i) content += record("OTHER");
    content += record("WANTED");
    const std::string path = write(content);
    SatelliteFile file;
    EXPECT_EQ(load(file, path, "WANTED"), "");
    const std::string shorter =
        write(content.substr(record("OTHER").size()), "shorter.txt");
    EXPECT_EQ(load(file, shorter, "WANTED"), "WANTED");
}

TEST_F(ElementFiles, MissingFileGarbledMatchAndUpperCaseFallback) {
    SatelliteFile file;
    // A missing file gives no set.
    EXPECT_EQ(load(file, ::testing::TempDir() + "/no such file.txt", ""), "");
    // A matching record whose fields cannot be read ends the search.
    const std::string garbled = write(record("GARBLED", kNoaaLine1, kNoaaLine2.substr(0, 10) + "XX") +
                                      record("GOOD"));
    // "G" matches GARBLED first, and the unreadable record ends the search, so GOOD after it is
    // not reached.
    EXPECT_EQ(load(file, garbled, "G"), "");
    // "GOOD" does not match GARBLED's name, so the unreadable record is only passed over.
    EXPECT_EQ(load(file, garbled, "GOOD"), "GOOD");
    // An upper-case name from the settings still opens a lower-case file.
    const std::string dir = ::testing::TempDir();
    // The file exists under an upper-case name; the load asks for the lower-case one.
    std::ofstream(dir + "/UPPER.TXT") << record("UP");
    EXPECT_EQ(load(file, dir + "/upper.txt", "UP"), "UP");
}

TEST_F(ElementFiles, CountsCompleteGroupsOfThreeLines) {
    // Groups are counted by lines alone: "-" and a blank line are an incomplete group and not
    // counted, while adding "C" completes a third group whatever the lines hold.
    EXPECT_EQ(countElementSets(write(record("A") + record("B") + "-\n\n")), 2);
    EXPECT_EQ(countElementSets(write(record("A") + record("B") + "-\n\nC\n", "b.txt")), 3);
    EXPECT_EQ(countElementSets(write("", "c.txt")), 0);
    // A missing file gives no count at all, unlike an empty file's 0.
    EXPECT_EQ(countElementSets(::testing::TempDir() + "/missing.txt"), std::nullopt);
    EXPECT_EQ(countElementSets(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle"), 1000);
}

TEST(ElementCatalogue, EveryRecordOfARealCatalogueLoads) {
    std::ifstream in(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle");
    ASSERT_TRUE(in.is_open());
    std::string name, l1, l2;
    int loaded = 0;
    // Lines are read in threes until any read fails, so a partial last group is not parsed.
    while (readElementLine(in, name) && readElementLine(in, l1) && readElementLine(in, l2)) {
        ElementSet e;
        const std::optional<ElementSet> parsed = parseElementRecord(name, l1, l2);
        ASSERT_TRUE(parsed) << name;
        e = *parsed;
        EXPECT_EQ(e.epochYear, 2022) << name;
        EXPECT_GT(e.meanMotion, 0.0) << name;
        EXPECT_LT(e.eccentricity, 1.0) << name;
        ++loaded;
    }
    EXPECT_EQ(loaded, 1000);
}

bool propagatesCleanly(const ElementSet& e) {
    Propagator p(e);
    // Propagates to several times, one of them negative, and fails on any non-finite position,
    // velocity or semi-major axis.
    for (double t : {0.0, 720.0, -1440.0, 43200.0}) {
        SatelliteState s;
        setOrbitState(s, p.propagate(t).orbit);
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(s.positionKm[i]) || !std::isfinite(s.velocityKmS[i])) return false;
        if (!std::isfinite(s.semiMajorAxis)) return false;
    }
    return true;
}

TEST_F(ElementFiles, AMegabyteOfRandomBytes) {
    // A fixed seed makes the random file the same on every run.
    std::mt19937 random(1210);
    std::string bytes(1 << 20, '\0');
    for (auto& c : bytes) c = static_cast<char>(random() & 0xff);
    // Some lines that look like element lines, among the noise.
    for (std::size_t at = 1000; at + 200 < bytes.size(); at += 50000) {
        const std::string lines = "\n1" + kNoaaLine1.substr(1, 40) + "\n2" + kNoaaLine2.substr(1) + "\n";
        bytes.replace(at, lines.size(), lines);
    }
    const std::string path = write(bytes);
    for (const char* search : {"", "A", "1", "NOAA 10"}) {
        SatelliteFile file;
        // Up to 100 loads: the first starts at the top, the rest continue after the last match,
        // stopping at the first miss.
        for (int i = 0; i < 100; ++i) {
            const std::optional<ElementSet> e =
                loadSatellite(file, path, search, i == 0 ? SearchStart::FirstRecord : SearchStart::AfterLastMatch,
                              report());
            if (!e) break;
            EXPECT_TRUE(propagatesCleanly(*e)) << search;
        }
    }
    // Despite the noise the file must count some groups of three lines.
    EXPECT_GT(countElementSets(path).value_or(0), 0);
}

TEST_F(ElementFiles, GarbledAndTruncatedLinesNeverGiveNaN) {
    std::mt19937 random(344);
    const std::string pairs[][2] = {{kStr3Line1, kStr3Line2}, {kNoaaLine1, kNoaaLine2},
        {"1 11801U          80230.29629788  .01431103  00000-0  14311-1",
         "2 11801  46.7916 230.4354 7318036  47.4722  10.4117  2.28537848"}};
    // Replacement characters: digits, blank, point, signs, exponent and letter characters, tab,
    // carriage return and two control or high bytes.
    const char alphabet[] = "0123456789 .+-eEAZz\t\r\x01\xff";
    int parsed = 0;
    for (int i = 0; i < 20000; ++i) {
        // The three pairs are used in turn; the third has an eccentricity of 0.7318036, far from
        // circular.
        std::string l1 = pairs[i % 3][0], l2 = pairs[i % 3][1];
        for (int k = 0, n = 1 + static_cast<int>(random() % 4); k < n; ++k) {
            std::string& line = (random() & 1) ? l1 : l2;
            // Index 0 is never changed, so each line keeps its line number; one to four characters
            // change per trial.
            line[1 + random() % (line.size() - 1)] = alphabet[random() % (sizeof alphabet - 1)];
        }
        if (i % 5 == 0) l1.resize(random() % l1.size());
        if (i % 7 == 0) l2.resize(random() % l2.size());
        // Garbled days can fall outside their year, so the report callback is given to collect
        // those errors.
        const std::optional<ElementSet> garbled = parseElementRecord("GARBLED", l1, l2, report());
        if (!garbled) continue;
        const ElementSet& e = *garbled;
        ++parsed;
        ASSERT_TRUE(std::isfinite(e.epochJulianDate)) << l1;
        ASSERT_TRUE(propagatesCleanly(e)) << l1 << "\n" << l2;
    }
    // More than a quarter of the 20000 trials must still parse, so the test cannot pass by
    // refusing nearly everything.
    EXPECT_GT(parsed, 5000);
}

}  // namespace
}  // namespace quelvor
