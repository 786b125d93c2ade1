/*
 * Tests the station database: the name-matching rule, the free-format line reader, the resumable
 * search that stores a found station into Settings, and the shipped QUELVOR.CTY file.
 * readStationRecord consumes one line per call and returns Record, Malformed or End. findStation
 * walks the file with it and keeps the open file and the padded upper-case key in the
 * StationSearch between calls, so an AfterLastMatch search resumes where the last one stopped. The
 * fixture wraps findStation to record the found name and each geometry callback, and writes
 * temporary database files named from the random seed and the test name.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/settings.h"
#include "foundation/station_database.h"

namespace quelvor {
namespace {

const std::string kSample = std::string(QUELVOR_TEST_DATA_DIR) + "/stations-sample.cty";

TEST(StationMatch, FirstOccurrenceOfTheFirstCharacterOnly) {
    struct Case {
        const char* search;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"VILLE", "HUNTSVILLE,AL", true},   // the first V is where VILLE starts
        {"LE", "HUNTSVILLE,AL", false},     // the first L is followed by another L
        {"", "ANYTHING", true},
        {"                    ", "ANYTHING", true},
        {"HUNTSVILLE,AL       ", "HUNTSVILLE,AL", true},
        {"HUNTSVILLE,ALX", "HUNTSVILLE,AL", false},
        {"AL", "HUNTSVILLE,AL", true},
        {"X", "HUNTSVILLE,AL", false},
        {"PARIS", "paris", false},  // the caller upper-cases both
        // Only the first 20 characters of a name take part.
        {"TU", "ABCDEFGHIJKLMNOPQRSTU", false},
        {"ST", "ABCDEFGHIJKLMNOPQRST", true},
    };
    // The text is tried only where the name first holds its first character; trailing spaces in
    // the text are ignored. In "ABCDEFGHIJKLMNOPQRSTU", S and T are the 19th and 20th characters,
    // so "ST" fits, while "TU" needs the 21st and fails.
    for (const Case& c : cases) {
        EXPECT_EQ(matchStationName(c.search, c.name), c.matches) << '"' << c.search << "\" in \"" << c.name << '"';
    }
}

TEST(StationRecordReader, FreeFormatLines) {
    struct Case {
        const char* line;
        StationRead result;
        const char* name;
        double longitude, latitude, altitude;
    };
    // A line holds a name, then longitude, latitude and altitude, separated by blanks, tabs or
    // commas. The name is either single-quoted, with a doubled quote standing for one, or a bare
    // word. Extra fields are ignored, a trailing CR is dropped, and a name keeps at most 21
    // characters. A line is Malformed if it has an unclosed quote, a missing or empty field, a
    // partly numeric value, inf or nan, or a value too large for a double.
    const Case cases[] = {
        {"'Huntsville,AL' -86.5967 34.7317 228.6", StationRead::Record, "Huntsville,AL", -86.5967, 34.7317, 228.6},
        {"  'Huntsville,AL',-86.5967 , 34.7317,228", StationRead::Record, "Huntsville,AL", -86.5967, 34.7317, 228},
        {"Paris 2.35 48.85 35 extra values 1 2", StationRead::Record, "Paris", 2.35, 48.85, 35},
        {"'N''Djamena' 15 12 299\r", StationRead::Record, "N'Djamena", 15, 12, 299},
        {"\t'Oslo'\t+10.75\t59.91\t1e1", StationRead::Record, "Oslo", 10.75, 59.91, 10},
        {"'A very long place name that goes on' 1 2 3", StationRead::Record, "A very long place nam", 1, 2, 3},
        {"'Unbalanced,AL -86 34 228", StationRead::Malformed, "", 0, 0, 0},
        {"'Missing' 1 2", StationRead::Malformed, "", 0, 0, 0},
        {"'Words' east 34 228", StationRead::Malformed, "", 0, 0, 0},
        {"'Trailing' 1.5x 34 228", StationRead::Malformed, "", 0, 0, 0},
        {"'Empty',,1,2,3", StationRead::Malformed, "", 0, 0, 0},
        {"Huntsville,AL -86.5967 34.7317 228.6", StationRead::Malformed, "", 0, 0, 0},  // AL is no number
        {"'Inf' inf 1 2", StationRead::Malformed, "", 0, 0, 0},
        {"'NaN' 1 nan 2", StationRead::Malformed, "", 0, 0, 0},
        {"'Huge' 1 2 1e400", StationRead::Malformed, "", 0, 0, 0},
        {"", StationRead::Malformed, "", 0, 0, 0},
        {"   ", StationRead::Malformed, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case is fed as one line with its newline, and the next read must report End, so
        // every line is consumed exactly once whatever its result.
        std::istringstream in(std::string(c.line) + "\n");
        StationRecord record;
        ASSERT_EQ(readStationRecord(in, record), c.result) << c.line;
        if (c.result == StationRead::Record) {
            EXPECT_STREQ(record.name, c.name);
            EXPECT_DOUBLE_EQ(record.longitude, c.longitude);
            EXPECT_DOUBLE_EQ(record.latitude, c.latitude);
            EXPECT_DOUBLE_EQ(record.altitude, c.altitude);
        }
        EXPECT_EQ(readStationRecord(in, record), StationRead::End) << c.line;
    }
}

TEST(StationRecordReader, LongAndBinaryLinesAreConsumedWhole) {
    // The first line is 100000 characters long. The next read must land on the binary line, which
    // shows the long line was consumed to its end rather than split into further records.
    std::string data(100000, 'x');
    data += " 1 2 3\n";
    const char binary[] = "\0\xff\x01'bin\0ary' 1 2 3\n";
    // The binary line holds NUL and 0xFF bytes, even inside its quoted name. Subtracting one from
    // sizeof keeps the embedded NULs and drops only the literal's terminator.
    data += std::string(binary, sizeof binary - 1);
    // The last record has no line end, so the reader must still return it and report End only on
    // the following call.
    data += "'Last' 4 5 6";  // no final line end
    std::istringstream in(data);
    StationRecord record;
    EXPECT_EQ(readStationRecord(in, record), StationRead::Malformed);  // the tail of the long line is lost
    ASSERT_EQ(readStationRecord(in, record), StationRead::Record);  // a name of odd bytes is still a name
    EXPECT_DOUBLE_EQ(record.altitude, 3.0);
    ASSERT_EQ(readStationRecord(in, record), StationRead::Record);
    EXPECT_STREQ(record.name, "Last");
    EXPECT_EQ(readStationRecord(in, record), StationRead::End);
}

class StationSearchTest : public ::testing::Test {
protected:
    // Whether a place was found; foundName holds its name then.
    bool find(const char* text, SearchStart start) {
        const std::optional<std::string> found = findStation(
            search, text, start, settings, [this](double lat, double alt) { geometry.emplace_back(lat, alt); });
        foundName = found.value_or("");
        return found.has_value();
    }

    void SetUp() override { search.fileName = kSample; }

    std::string writeFile(const std::string& contents) {
        // The random seed and the test's name make the file name distinct for each test, and
        // TearDown deletes the file.
        path = std::filesystem::temp_directory_path() /
               ("stations-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cty");
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    void TearDown() override {
        if (!path.empty()) {
            std::filesystem::remove(path);
        }
    }

    StationSearch search;
    Settings settings;
    std::string foundName;
    std::vector<std::pair<double, double>> geometry;
    std::filesystem::path path;
};

TEST_F(StationSearchTest, FindsAndStoresTheFirstMatchThenContinues) {
    // The lower-case text is upper-cased and padded to 20 characters in search.key, and names are
    // compared upper-cased, so "ville" finds HUNTSVILLE,AL.
    ASSERT_TRUE(find("ville", SearchStart::FirstRecord));
    EXPECT_STREQ(search.key, "VILLE               ");  // padded to 20 and upper-cased
    EXPECT_EQ(foundName, "HUNTSVILLE,AL");
    EXPECT_STREQ(settings.stationName, "HUNTSVILLE,AL");
    EXPECT_DOUBLE_EQ(settings.stationLatitude, 34.7317);
    // Example: the record's -86.5967 is stored as 360 - 86.5967 = 273.4033, in both longitude
    // fields.
    EXPECT_NEAR(settings.stationLongitude, 273.4033, 1e-9);  // west longitudes are folded
    EXPECT_NEAR(settings.stationLongitudeEast, 273.4033, 1e-9);
    EXPECT_DOUBLE_EQ(settings.stationAltitude, 228.6);
    ASSERT_EQ(geometry.size(), 1u);
    EXPECT_DOUBLE_EQ(geometry[0].second, 228.6);

    // With AfterLastMatch, the text passed in is ignored and the stored key is used, so ""
    // continues the VILLE search.
    ASSERT_TRUE(find("", SearchStart::AfterLastMatch));  // a continued search keeps its text
    EXPECT_EQ(foundName, "NASHVILLE,TN");
    EXPECT_FALSE(find("", SearchStart::AfterLastMatch));  // no further match
    // Running off the end of the file closes it, and a later AfterLastMatch call finds nothing
    // again instead of restarting.
    EXPECT_FALSE(search.file.is_open());
    EXPECT_STREQ(settings.stationName, "NASHVILLE,TN");  // the last match shown stays stored
    EXPECT_FALSE(find("", SearchStart::AfterLastMatch));
}

TEST_F(StationSearchTest, RuleCasesAndRepairs) {
    ASSERT_TRUE(find("LE", SearchStart::FirstRecord));  // HUNTSVILLE,AL and NASHVILLE,TN fail the rule
    EXPECT_EQ(foundName, "ALERT,CA");
    ASSERT_TRUE(find("", SearchStart::AfterLastMatch));
    EXPECT_EQ(foundName, "POLE STATION");
    EXPECT_FALSE(find("", SearchStart::AfterLastMatch));
    // An empty text searched from the first record takes whichever record the reader returns
    // first.
    ASSERT_TRUE(find("", SearchStart::FirstRecord));
    EXPECT_EQ(foundName, "SHANGHAI,CN");
    // Each FirstRecord search starts over from the top of the file, so these lookups do not depend
    // on one another.
    ASSERT_TRUE(find("ALB", SearchStart::FirstRecord));
    EXPECT_NEAR(settings.stationLongitude, 253.3489, 1e-9);
    ASSERT_TRUE(find("n'dj", SearchStart::FirstRecord));
    EXPECT_EQ(foundName, "N'DJAMENA,TD");
    ASSERT_TRUE(find("pole", SearchStart::FirstRecord));
    EXPECT_DOUBLE_EQ(settings.stationLatitude, 89.99);
    EXPECT_DOUBLE_EQ(settings.stationAltitude, 9200.0);
    EXPECT_DOUBLE_EQ(settings.stationLongitude, 0.0);
    ASSERT_TRUE(find("FAR", SearchStart::FirstRecord));
    EXPECT_DOUBLE_EQ(settings.stationLongitude, 0.0);
    ASSERT_TRUE(find("DEAD", SearchStart::FirstRecord));
    EXPECT_DOUBLE_EQ(settings.stationAltitude, -275.0);
    EXPECT_FALSE(find("PARIS", SearchStart::FirstRecord));  // an unquoted name with a comma does not read
    ASSERT_TRUE(find("LYON", SearchStart::FirstRecord));
    EXPECT_STREQ(settings.stationName, "LYON");
}

TEST_F(StationSearchTest, MissingDatabase) {
    search.fileName = kSample + ".missing";
    // stationDatabaseOpens reports false for an absent file, and a search then fails without
    // changing the default station name in Settings.
    EXPECT_FALSE(stationDatabaseOpens(search));
    EXPECT_FALSE(find("VILLE", SearchStart::FirstRecord));
    EXPECT_STREQ(settings.stationName, "Huntsville,AL");  // unchanged
}

TEST_F(StationSearchTest, NameCutTo19Characters) {
    // The reader keeps this 30-character name to 21 characters, and storing it in
    // Settings.stationName cuts it again to 19.
    search.fileName = writeFile("'Santiago de los Caballeros,DO' -70.7 19.45 178\n");
    ASSERT_TRUE(find("SANTIAGO", SearchStart::FirstRecord));
    EXPECT_EQ(foundName, "SANTIAGO DE LOS CABAL");  // the record keeps 21 characters
    EXPECT_STREQ(settings.stationName, "SANTIAGO DE LOS CAB");
}

TEST_F(StationSearchTest, StopsAfter8000RecordsThatDoNotMatch) {
    std::string filler;
    for (int i = 0; i < 7999; ++i) {
        filler += (i % 3 == 0) ? "'Nowhere' 1 2 3\n" : (i % 3 == 1 ? "garbage line\n" : "\n");
    }
    search.fileName = writeFile(filler + "'Target' 4 5 6\n");
    EXPECT_TRUE(find("TARGET", SearchStart::FirstRecord));  // the 8000th record is still read
    search.fileName = writeFile(filler + "'Other' 1 2 3\n'Target' 4 5 6\n");
    EXPECT_FALSE(find("TARGET", SearchStart::FirstRecord));
    EXPECT_FALSE(search.file.is_open());
}

TEST_F(StationSearchTest, MalformedRecordsAreSkipped) {
    // An unclosed quote, too few fields, a line of raw bytes and a NUL line are all skipped. The
    // good record's longitude of -1 becomes 359 after folding.
    const char contents[] = "'Broken 1 2 3\n'Short' 1\n\x01\x02\xfe\n\0\n'Good,XX' -1 2 3\n";
    search.fileName = writeFile(std::string(contents, sizeof contents - 1));
    ASSERT_TRUE(find("GOOD", SearchStart::FirstRecord));
    EXPECT_DOUBLE_EQ(settings.stationLongitude, 359.0);
}

TEST(StationDatabaseFile, ShippedDatabaseReadsWholeAndHoldsHuntsville) {
    // Binary mode hands any CR bytes to the reader, which has to drop them itself.
    std::ifstream in(std::string(QUELVOR_SOURCE_DATA_DIR) + "/QUELVOR.CTY", std::ios::binary);
    ASSERT_TRUE(in.is_open());
    StationRecord record;
    int records = 0;
    bool huntsville = false;
    // Every line of the shipped file must read as a record and every name must fit in 19
    // characters. Huntsville must appear with a west longitude and a northern latitude.
    for (StationRead r; (r = readStationRecord(in, record)) != StationRead::End;) {
        ASSERT_EQ(r, StationRead::Record) << "after " << records << " records";
        ++records;
        ASSERT_LE(std::strlen(record.name), 19u) << record.name;
        huntsville = huntsville || (std::strcmp(record.name, "Huntsville,AL") == 0 && record.longitude < -86.0 &&
                                    record.latitude > 34.0);
    }
    EXPECT_TRUE(huntsville);
    EXPECT_GT(records, 4000);
    // Staying under kMaxStationRecords means no place lies beyond the search's record limit.
    EXPECT_LT(records, kMaxStationRecords);  // every place can be reached by the search
}

TEST(StationDatabaseFile, ShippedDatabaseSearches) {
    StationSearch search;
    search.fileName = std::string(QUELVOR_SOURCE_DATA_DIR) + "/QUELVOR.CTY";
    Settings settings;
    // Searching from the first record for the default station's own name must find that station.
    std::optional<std::string> found = findStation(search, "Huntsville,AL", SearchStart::FirstRecord, settings);
    EXPECT_EQ(found, "HUNTSVILLE,AL");  // the default station's own name
    EXPECT_NEAR(settings.stationLatitude, 34.73, 0.01);

    // "VILLE", answered "No" until Huntsville comes; "LE" never offers it.
    int offered = 0;
    // Each further match is fetched with AfterLastMatch, as a user answering "No" would, until
    // Huntsville is offered. With "LE" the whole file is walked, and Huntsville, whose first L is
    // followed by another L, must never be offered.
    for (found = findStation(search, "VILLE", SearchStart::FirstRecord, settings); found;
         found = findStation(search, "", SearchStart::AfterLastMatch, settings)) {
        ++offered;
        if (*found == "HUNTSVILLE,AL") {
            break;
        }
    }
    EXPECT_EQ(found, "HUNTSVILLE,AL") << "after " << offered << " places";
    for (found = findStation(search, "LE", SearchStart::FirstRecord, settings); found;
         found = findStation(search, "", SearchStart::AfterLastMatch, settings)) {
        EXPECT_NE(*found, "HUNTSVILLE,AL");
    }
}

}  // namespace
}  // namespace quelvor
