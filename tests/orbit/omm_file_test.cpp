// OMM element files (CSV, JSON, XML) read as the two-line sets they stand for, and the
// command line's choice of a set by catalogue number or whole name.
#include "orbit/omm_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "orbit/element_set.h"
#include "tests/test_support.h"

namespace quelvor {
namespace {

const std::string kData = QUELVOR_TEST_DATA_DIR;

// The set of the sample OMM files Debian's python3-sgp4 ships, in two-line form.
const std::string kVanguardName = "VANGUARD 1";
const std::string kVanguardLine1 = "1 00005U 58002B   20287.20333880 -.00000016  00000-0 -22483-4 0  9998";
const std::string kVanguardLine2 = "2 00005  34.2443 225.5254 1845686 162.2516 205.2356 10.84869164218149";

const std::string kCsvHeader =
    "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_PERICENTER,"
    "MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,"
    "MEAN_MOTION_DOT,MEAN_MOTION_DDOT\n";
const std::string kVanguardCsvRow =
    "VANGUARD 1,1958-002B,2020-10-13T04:52:48.472320,10.84869164,.1845686,34.2443,225.5254,162.2516,205.2356,0,"
    "U,5,999,21814,-.22483E-4,-1.6E-7,0\n";

// The Vanguard row with the columns named changed to the CSV texts given, and a line end.
std::string vanguardRow(std::initializer_list<std::pair<std::string_view, std::string>> changes) {
    std::vector<std::string> names, values;
    std::stringstream header(kCsvHeader), row(kVanguardCsvRow);
    for (std::string s; std::getline(header, s, ',');) names.push_back(s.substr(0, s.find('\n')));
    for (std::string s; std::getline(row, s, ',');) values.push_back(s.substr(0, s.find('\n')));
    std::string out;
    for (size_t k = 0; k < names.size(); ++k) {
        for (const auto& [name, value] : changes)
            if (name == names[k]) values[k] = value;
        out += (k ? "," : "") + values[k];
    }
    return out + "\n";
}

ElementSet vanguard() {
    const std::optional<ElementSet> parsed = parseElementRecord(kVanguardName, kVanguardLine1, kVanguardLine2);
    EXPECT_TRUE(parsed);
    return parsed.value_or(ElementSet{});
}

struct Record {
    std::string name, line1, line2;
    ElementSet elements;
};

// Every record of a converted OMM text (or a two-line file), as the readers see them.
std::vector<Record> records(std::istream& in) {
    std::vector<Record> out;
    Record r;
    while (readCompleteRecord(in, r.name, r.line1, r.line2)) {
        const std::optional<ElementSet> parsed = parseElementRecord(r.name, r.line1, r.line2);
        EXPECT_TRUE(parsed) << r.name;
        r.elements = parsed.value_or(ElementSet{});
        out.push_back(r);
    }
    return out;
}

std::vector<Record> converted(const std::string& content, ElementFileFormat format) {
    const OmmConversion c = convertOmm(content, format);
    EXPECT_EQ(c.fileError, "");
    std::istringstream in(c.records);
    std::vector<Record> out = records(in);
    EXPECT_EQ(static_cast<int32_t>(out.size()), c.recordCount);
    return out;
}

std::vector<Record> fileRecords(const std::string& path) {
    const ElementFileReading reading = openElementFile(path);
    EXPECT_TRUE(reading.stream) << path;
    EXPECT_TRUE(reading.refusals.empty()) << path << ": " << (reading.refusals.empty() ? "" : reading.refusals[0]);
    return reading.stream ? records(*reading.stream) : std::vector<Record>{};
}

TEST(OmmFiles, FormatIsToldByContent) {
    struct Case {
        std::string head;
        ElementFileFormat format;
    } const cases[] = {
        {kVanguardName + "\n" + kVanguardLine1 + "\n", ElementFileFormat::Tle},
        {kCsvHeader + kVanguardCsvRow, ElementFileFormat::OmmCsv},
        {"\xEF\xBB\xBF" + kCsvHeader, ElementFileFormat::OmmCsv},
        {"norad_cat_id,epoch,mean_motion\r\n5,x,y\r\n", ElementFileFormat::OmmCsv},
        {"  \n[{\"OBJECT_NAME\":\"X\"}]", ElementFileFormat::OmmJson},
        {"{\"OBJECT_NAME\":\"X\"}", ElementFileFormat::OmmJson},
        {"<?xml version=\"1.0\"?><ndm/>", ElementFileFormat::OmmXml},
        // A name line with commas but no OMM keywords is a two-line file's.
        {"SAT A, B\n" + kVanguardLine1 + "\n", ElementFileFormat::Tle},
        {"", ElementFileFormat::Tle},
    };
    for (const Case& c : cases) EXPECT_EQ(detectElementFileFormat(c.head), c.format) << c.head;
}

// The sample files of python3-sgp4 and the same set written as JSON in the style of the
// services that give every value as text: each gives the two-line set's elements exactly.
TEST(OmmFiles, SgpSamplesGiveTheTwoLineElementsExactly) {
    const ElementSet expected = vanguard();
    const std::string json =
        R"([{"OBJECT_NAME":"VANGUARD 1","OBJECT_ID":"1958-002B","EPOCH":"2020-10-13T04:52:48.472320",)"
        R"("MEAN_MOTION":"10.84869164","ECCENTRICITY":"0.1845686","INCLINATION":"34.2443",)"
        R"("RA_OF_ASC_NODE":"225.5254","ARG_OF_PERICENTER":"162.2516","MEAN_ANOMALY":"205.2356",)"
        R"("EPHEMERIS_TYPE":"0","CLASSIFICATION_TYPE":"U","NORAD_CAT_ID":"5","ELEMENT_SET_NO":"999",)"
        R"("REV_AT_EPOCH":"21814","BSTAR":"-0.000022483","MEAN_MOTION_DOT":"-0.00000016","MEAN_MOTION_DDOT":"0"}])";
    std::vector<std::vector<Record>> read = {fileRecords(kData + "/sgp4_sample_omm.csv"),
                                             fileRecords(kData + "/sgp4_sample_omm.xml"),
                                             converted(json, ElementFileFormat::OmmJson)};
    for (const auto& set : read) {
        ASSERT_EQ(set.size(), 1u);
        EXPECT_EQ(set[0].elements, expected);
        EXPECT_EQ(catalogueNumberOf(set[0].elements), 5);
        EXPECT_EQ(set[0].elements.fullName, "VANGUARD 1");
        // The zero second derivative is written +0; the rest of line 1 is the published line.
        EXPECT_EQ(set[0].line1.substr(0, 50), kVanguardLine1.substr(0, 50));
        EXPECT_EQ(set[0].line1.substr(52, 16), kVanguardLine1.substr(52, 16));
        EXPECT_EQ(set[0].line2, kVanguardLine2);
    }
}

// 30 sets of the sample catalogue in the three OMM forms: every element of every set is the
// one its two-line form gives, and the element lines are the published ones (checksums too)
// wherever a zero exponent field was written +0.
TEST(OmmFiles, CatalogueFormsGiveTheTwoLineElementsExactly) {
    const std::vector<Record> expected = fileRecords(kData + "/omm_catalogue.tle");
    ASSERT_EQ(expected.size(), 30u);
    for (const char* form : {"csv", "json", "xml"}) {
        const std::string path = kData + "/omm_catalogue." + form;
        EXPECT_NE(openElementFile(path).format, ElementFileFormat::Tle) << path;
        const std::vector<Record> got = fileRecords(path);
        ASSERT_EQ(got.size(), expected.size()) << path;
        for (size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE(std::string(form) + " " + expected[k].name);
            EXPECT_EQ(got[k].elements, expected[k].elements);
            EXPECT_GT(catalogueNumberOf(got[k].elements), 0);
            EXPECT_EQ(got[k].elements.fullName, expected[k].elements.fullName);
            if (expected[k].line1.find("00000-0") == std::string::npos) {
                EXPECT_EQ(got[k].line1, expected[k].line1);
            }
            EXPECT_EQ(got[k].line2, expected[k].line2);
        }
    }
    EXPECT_EQ(countElementSets(kData + "/omm_catalogue.json"), 30);
}

// The epoch is rounded to the 1e-8 day of the two-line format, half up, and carries into
// the next day and year; the day-of-year form reads as the calendar form.
TEST(OmmFiles, EpochRoundsToTheTwoLineDigits) {
    struct Case {
        const char* epoch;
        const char* columns19to32;
    } const cases[] = {
        {"2020-10-13T04:52:48.472320", "20287.20333880"},
        {"2020-287T04:52:48.472320", "20287.20333880"},
        {"2020-10-13T04:52:48.472320Z", "20287.20333880"},
        {"2020-10-13T04:52:48.4727", "20287.20333880"},   // 380 us past the digit: down
        {"2020-10-13T04:52:48.4728", "20287.20333881"},   // 480 us past (of 864): up
        {"2020-10-13T04:52:48", "20287.20333333"},
        {"2020-12-31T23:59:59.99999", "21001.00000000"},  // into the next year
        {"2021-12-31T23:59:59.9999", "22001.00000000"},
        {"1999-03-01T00:00:00", "99060.00000000"},
        {"2056-01-01T00:00:00.000000", "56001.00000000"},
    };
    for (const Case& c : cases) {
        const std::vector<Record> got = converted(kCsvHeader + vanguardRow({{"EPOCH", c.epoch}}), ElementFileFormat::OmmCsv);
        ASSERT_EQ(got.size(), 1u) << c.epoch;
        EXPECT_EQ(got[0].line1.substr(18, 14), c.columns19to32) << c.epoch;
    }
}

// Names: the whole text is kept; a name that would break the three-line layout is mended.
TEST(OmmFiles, NamesKeepTheirWholeText) {
    struct Case {
        const char* objectName;  // CSV field as written
        const char* fullName;
        const char* name12;
    } const cases[] = {
        {"STARLINK-1007 (LONG NAME)", "STARLINK-1007 (LONG NAME)", "STARLINK-100"},
        {"\"COMMA, AND \"\"QUOTES\"\"\"", "COMMA, AND \"QUOTES\"", "COMMA, AND \""},
        {"\"TWO\nLINES\"", "TWO LINES", "TWO LINES   "},
        {"", "5", "5           "},
        {"-DASH", "-DASH", " -DASH      "},
    };
    for (const Case& c : cases) {
        const std::vector<Record> got =
            converted(kCsvHeader + vanguardRow({{"OBJECT_NAME", c.objectName}}), ElementFileFormat::OmmCsv);
        ASSERT_EQ(got.size(), 1u) << c.objectName;
        EXPECT_EQ(got[0].elements.fullName, c.fullName);
        EXPECT_EQ(std::string(got[0].elements.name), c.name12);
    }
}

// Catalogue numbers from 100000 are written and read in the Alpha-5 form.
TEST(OmmFiles, AlphaFiveCatalogueNumbers) {
    for (const auto& [number, field] : {std::pair{100001, "A0001"}, std::pair{339999, "Z9999"},
                                        std::pair{181234, "J1234"}, std::pair{99999, "99999"}}) {
        const std::vector<Record> got = converted(
            kCsvHeader + vanguardRow({{"NORAD_CAT_ID", std::to_string(number)}}), ElementFileFormat::OmmCsv);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].line1.substr(2, 5), field);
        EXPECT_EQ(got[0].line2.substr(2, 5), field);
        EXPECT_EQ(catalogueNumberOf(got[0].elements), number);
    }
    struct Case {
        const char* text;
        std::optional<int32_t> number;
    } const cases[] = {
        {"25544", 25544}, {"5", 5}, {"00005", 5}, {"A0001", 100001}, {"a0001", 100001}, {"Z9999", 339999},
        {"H9999", 179999}, {"J0000", 180000}, {"I0001", std::nullopt}, {"O0001", std::nullopt},
        {"ISS", std::nullopt}, {"", std::nullopt}, {"1234567890", std::nullopt}, {"12 34", std::nullopt},
        {"A001", std::nullopt}, {"-5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseCatalogueNumber(c.text), c.number) << c.text;
}

// A record the two-line format cannot hold, or that lacks a value or has one of the wrong
// type, is refused with a line naming it; the records around it are still read.
TEST(OmmFiles, BadRecordsAreRefusedByName) {
    struct Case {
        const char* field;  // CSV column replaced
        const char* value;
        const char* message;
    } const cases[] = {
        {"EPOCH", "", "EPOCH is missing"},
        {"BSTAR", "", "BSTAR is missing"},
        {"MEAN_MOTION", "abc", "MEAN_MOTION \"abc\" is not a finite number"},
        {"MEAN_MOTION", "1e400", "MEAN_MOTION \"1e400\" is not a finite number"},
        {"MEAN_MOTION", "nan", "is not a finite number"},
        {"MEAN_MOTION", "100", "MEAN_MOTION \"100\" does not fit the two-line format"},
        {"MEAN_MOTION", "0", "MEAN_MOTION \"0\" does not fit"},
        {"MEAN_MOTION", "1e300", "does not fit"},
        {"ECCENTRICITY", "1.2", "ECCENTRICITY \"1.2\" does not fit"},
        {"ECCENTRICITY", "-0.1", "ECCENTRICITY \"-0.1\" does not fit"},
        {"INCLINATION", "190", "INCLINATION \"190\" does not fit"},
        {"MEAN_ANOMALY", "-5", "MEAN_ANOMALY \"-5\" does not fit"},
        {"NORAD_CAT_ID", "340000", "NORAD_CAT_ID \"340000\" does not fit the two-line format (a whole number from 0 to 339999)"},
        {"NORAD_CAT_ID", "12.5", "NORAD_CAT_ID \"12.5\" does not fit"},
        {"REV_AT_EPOCH", "123456", "REV_AT_EPOCH \"123456\" does not fit"},
        {"BSTAR", "5e12", "BSTAR \"5e12\" does not fit"},
        {"MEAN_MOTION_DOT", "1.5", "MEAN_MOTION_DOT \"1.5\" does not fit"},
        {"MEAN_MOTION_DDOT", "2", "MEAN_MOTION_DDOT \"2\" does not fit"},
        {"EPOCH", "2020-13-01T00:00:00", "EPOCH \"2020-13-01T00:00:00\" is not a UTC date and time"},
        {"EPOCH", "2021-02-29T00:00:00", "is not a UTC date and time"},
        {"EPOCH", "2020-10-13 04:52", "is not a UTC date and time"},
        {"EPOCH", "2070-01-01T00:00:00", "EPOCH \"2070-01-01T00:00:00\" does not fit the two-line format (a year"},
    };
    for (const Case& c : cases) {
        const std::string bad = vanguardRow({{"OBJECT_NAME", "BAD ONE"}, {c.field, c.value}});
        const OmmConversion got =
            convertOmm(kCsvHeader + kVanguardCsvRow + bad + kVanguardCsvRow, ElementFileFormat::OmmCsv);
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        EXPECT_EQ(got.recordCount, 2);
        ASSERT_EQ(got.refusals.size(), 1u);
        const std::string label = std::string("record 2 (\"BAD ONE\", catalogue ") +
                                  (std::string(c.field) == "NORAD_CAT_ID" ? c.value : "5") + "): ";
        EXPECT_EQ(got.refusals[0].rfind(label, 0), 0u) << got.refusals[0];
        EXPECT_NE(got.refusals[0].find(c.message), std::string::npos) << got.refusals[0];
    }
}

TEST(OmmFiles, BadStructureIsRefused) {
    // Records of the wrong shape or type.
    struct BadRecord {
        ElementFileFormat format;
        std::string content;
        const char* refusal;
    } const badRecords[] = {
        {ElementFileFormat::OmmCsv, kCsvHeader + "VANGUARD 1,1958-002B\n", "record 1: has 2 fields where the header names 17"},
        {ElementFileFormat::OmmJson, "[42]", "record 1: is not a JSON object"},
        {ElementFileFormat::OmmJson, R"([{"OBJECT_NAME":"X","NORAD_CAT_ID":true}])",
         "record 1 (\"X\", catalogue true): NORAD_CAT_ID true is not a finite number"},
        {ElementFileFormat::OmmJson, R"({"OBJECT_NAME":"X","NORAD_CAT_ID":5,"EPOCH":[1]})",
         "record 1 (\"X\", catalogue 5): EPOCH [1] is not a UTC date and time YYYY-MM-DDThh:mm:ss"},
        {ElementFileFormat::OmmJson,
         R"([{"NORAD_CAT_ID":5,"EPOCH":"2020-10-13T04:52:48","MEAN_MOTION":{"a":1}}])",
         "record 1 (catalogue 5): MEAN_MOTION {\"a\":1} is not a finite number"},
        {ElementFileFormat::OmmXml,
         "<ndm><omm><body><segment><metadata><OBJECT_NAME>X</OBJECT_NAME><MEAN_ELEMENT_THEORY>SGP4-XP"
         "</MEAN_ELEMENT_THEORY></metadata></segment></body></omm></ndm>",
         "record 1 (\"X\"): MEAN_ELEMENT_THEORY SGP4-XP is not SGP4"},
    };
    for (const BadRecord& r : badRecords) {
        const OmmConversion got = convertOmm(r.content, r.format);
        EXPECT_EQ(got.fileError, "") << r.content;
        EXPECT_EQ(got.recordCount, 0);
        ASSERT_EQ(got.refusals.size(), 1u) << r.content;
        EXPECT_EQ(got.refusals[0], r.refusal);
    }
    // Files that are not OMM at all.
    struct File {
        ElementFileFormat format;
        std::string content;
        const char* error;
    } const files[] = {
        {ElementFileFormat::OmmJson, "[{\"MEAN_MOTION\": 1e400}]", "not valid JSON"},
        {ElementFileFormat::OmmJson, "[{\"OBJECT_NAME\": \"X\"", "not valid JSON"},
        {ElementFileFormat::OmmJson, "\"text\"", "not an OMM JSON file"},
        {ElementFileFormat::OmmXml, "<ndm><omm>", "not valid XML"},
        {ElementFileFormat::OmmXml, "<html><body>Not found</body></html>", "an XML file without OMM segments"},
        {ElementFileFormat::OmmCsv, "\n\n", "an OMM CSV file without a header row"},
    };
    for (const File& f : files) {
        const OmmConversion got = convertOmm(f.content, f.format);
        EXPECT_EQ(got.fileError.rfind(f.error, 0), 0u) << f.content << " -> " << got.fileError;
        EXPECT_EQ(got.records, "");
    }
}

// Every reader of the program takes the converted records: the search, the count and the
// batch reader find the same sets in an OMM file as in its two-line form.
TEST(OmmFiles, EveryReaderFindsTheSameSets) {
    for (const char* form : {"tle", "csv", "json", "xml"}) {
        const std::string path = kData + "/omm_catalogue." + form;
        SatelliteFile file;
        const std::optional<ElementSet> found = loadSatellite(file, path, "GOES", SearchStart::FirstRecord);
        ASSERT_TRUE(found) << path;
        const ElementSet& e = *found;
        EXPECT_EQ(std::string(e.name), "GOES 1 (SMS-");
        EXPECT_EQ(e.fullName, "GOES 1 (SMS-C)");
        EXPECT_EQ(catalogueNumberOf(e), 8366);
    }
}

class SatelliteChoices : public ::testing::Test {
protected:
    SatelliteChoice choose(const std::string& text, const std::string& file = kData + "/catalogue-1000.tle") {
        return chooseSatellite(file, text);
    }
};

// A catalogue number selects that set, whatever names come before it.
TEST_F(SatelliteChoices, ByCatalogueNumber) {
    for (const char* text : {"25544", "025544", " 25544 "}) {
        const SatelliteChoice c = choose(text);
        ASSERT_TRUE(c.found) << text;
        EXPECT_EQ(c.rule, SatelliteRule::CatalogueNumber);
        EXPECT_EQ(c.elements.fullName, "ISS (ZARYA)");
        EXPECT_EQ(c.matches, 1);
    }
    // The same set from every form of a file.
    for (const char* form : {"tle", "csv", "json", "xml"}) {
        const SatelliteChoice c = choose("8366", kData + "/omm_catalogue." + form);
        ASSERT_TRUE(c.found) << form;
        EXPECT_EQ(c.elements.fullName, "GOES 1 (SMS-C)");
    }
}

// The whole name wins over the first name that starts alike: the search cuts the text to
// 11 characters, so that MOLNIYA 1-88 would find MOLNIYA 1-80.
TEST_F(SatelliteChoices, WholeNameBeforeTheSearch) {
    SatelliteFile file;
    const std::optional<ElementSet> searched =
        loadSatellite(file, kData + "/catalogue-1000.tle", "MOLNIYA 1-88", SearchStart::FirstRecord);
    ASSERT_TRUE(searched);
    EXPECT_EQ(std::string(searched->name), "MOLNIYA 1-80");

    for (const char* text : {"MOLNIYA 1-88", "molniya 1-88", "  Molniya 1-88 "}) {
        const SatelliteChoice c = choose(text);
        ASSERT_TRUE(c.found);
        EXPECT_EQ(c.rule, SatelliteRule::WholeName) << text;
        EXPECT_EQ(c.elements.fullName, "MOLNIYA 1-88");
        EXPECT_EQ(c.matches, 1);
    }
    // A whole name several sets share: the first, and the count.
    const SatelliteChoice shared = choose("SL-3 R/B");
    EXPECT_EQ(shared.rule, SatelliteRule::WholeName);
    EXPECT_EQ(shared.matches, 12);
    EXPECT_EQ(catalogueNumberOf(shared.elements), 877);
}

// Without a whole name, the Satellite dialog's search: its cut key and its first match.
TEST_F(SatelliteChoices, CutTextFallsBackToTheSearch) {
    const SatelliteChoice cut = choose("MOLNIYA 1-8X");
    ASSERT_TRUE(cut.found);
    EXPECT_EQ(cut.rule, SatelliteRule::NamePrefix);
    EXPECT_TRUE(cut.keyCut);
    EXPECT_EQ(cut.key, "MOLNIYA 1-8");
    EXPECT_EQ(cut.elements.fullName, "MOLNIYA 1-80");
    EXPECT_EQ(cut.matches, 5);

    const SatelliteChoice prefix = choose("iss (z");
    EXPECT_EQ(prefix.rule, SatelliteRule::NamePrefix);
    EXPECT_FALSE(prefix.keyCut);
    EXPECT_EQ(prefix.matches, 1);
    EXPECT_EQ(catalogueNumberOf(prefix.elements), 25544);

    // Blanks after the 11th character do not count as cut.
    EXPECT_FALSE(choose("MOLNIYA 1-8     ").keyCut);
    EXPECT_FALSE(choose("NO SUCH SATELLITE").found);
}

// Alpha-5 numbers in a two-line file, and a number no set has that the search finds as a name.
TEST_F(SatelliteChoices, AlphaFiveAndUnmatchedNumbers) {
    const auto dir = testing::freshTestDirectory("quelvor_choice");
    const std::string path = (dir / "alpha5.tle").string();
    std::string line1 = kVanguardLine1, line2 = kVanguardLine2;
    line1.replace(2, 5, "A0001");
    line2.replace(2, 5, "A0001");
    std::ofstream(path) << kVanguardName << "\n" << kVanguardLine1 << "\n" << kVanguardLine2 << "\n"
                        << "OBJECT 12A\n" << line1 << "\n" << line2 << "\n";
    for (const char* text : {"A0001", "a0001", "100001"}) {
        const SatelliteChoice c = choose(text, path);
        ASSERT_TRUE(c.found) << text;
        EXPECT_EQ(c.rule, SatelliteRule::CatalogueNumber);
        EXPECT_EQ(c.elements.fullName, "OBJECT 12A");
        EXPECT_EQ(catalogueNumberOf(c.elements), 100001);
    }
    const SatelliteChoice byName = choose("12", path);
    ASSERT_TRUE(byName.found);
    EXPECT_TRUE(byName.numberUnmatched);
    EXPECT_EQ(byName.rule, SatelliteRule::NamePrefix);
    EXPECT_EQ(byName.elements.fullName, "OBJECT 12A");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quelvor
