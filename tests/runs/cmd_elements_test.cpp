// The command line with element files of today: sets chosen by catalogue number or whole
// name, OMM files giving the reports of their two-line form, and the element-age warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using quelvor::testing::splitLines;

const std::string kData = QUELVOR_TEST_DATA_DIR;
// A station, and a start within a day of the sample catalogue's epochs (mid June 2022).
const std::string kWhere = " --lat 52.2 --lon 0.1 --alt 20 --output -";
const std::string kStart = " --start 2022-06-16T00:00:00";

class CommandElements : public ::testing::Test {
protected:
    void SetUp() override { dir_ = quelvor::testing::freshTestDirectory("quelvor_cmd_elements"); }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program on `source` copied in as ELEMENTS.TXT, so that the reports, which
    // name the file, can be compared across forms.
    quelvor::testing::ProgramRun run(const std::string& source, const std::string& arguments) {
        fs::copy_file(source, dir_ / "ELEMENTS.TXT", fs::copy_options::overwrite_existing);
        return quelvor::testing::runProgram(dir_, arguments + " --elements ELEMENTS.TXT");
    }

    static int countLines(const std::string& text, const std::string& part) {
        const std::vector<std::string> lines = splitLines(text);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }

    fs::path dir_;
};

// The same runs on an element file and on its OMM forms write the same reports byte for byte.
TEST_F(CommandElements, OmmFilesGiveTheReportsOfTheirTwoLineForm) {
    const std::string runs[] = {
        "run --mode passes --passes all --length 01:00:00:00" + kStart + kWhere,
        "run --mode batch --passes all --length 00:00:20:00 --step 5" + kStart + kWhere,
        "run --mode tabular --satellite 8366 --passes all --length 00:01:00:00 --step 10" + kStart + kWhere,
        "propagate --satellite 694 --minutes 0,90,1440,-2000",
    };
    for (const std::string& arguments : runs) {
        const auto tle = run(kData + "/omm_catalogue.tle", arguments);
        ASSERT_EQ(tle.status, 0) << arguments << "\n" << tle.err;
        EXPECT_GE(splitLines(tle.out).size(), 4u) << arguments;
        for (const char* form : {"csv", "json", "xml"}) {
            const auto omm = run(kData + "/omm_catalogue." + std::string(form), arguments);
            EXPECT_EQ(omm.status, 0) << form << " " << arguments << "\n" << omm.err;
            EXPECT_EQ(omm.out, tle.out) << form << " " << arguments;
            EXPECT_EQ(omm.err, tle.err) << form << " " << arguments;
        }
    }
}

// A number selects its set; a whole name is preferred to the first name that starts alike;
// a cut or shared name says on standard error which set was taken.
TEST_F(CommandElements, ChoosingTheSatellite) {
    const std::string table = "run --mode tabular --passes all --length 00:00:30:00 --step 10" + kStart + kWhere;
    const auto byNumber = run(kData + "/catalogue-1000.tle", table + " --satellite 25544");
    const auto byName = run(kData + "/catalogue-1000.tle", table + " --satellite 'iss (zarya)'");
    ASSERT_EQ(byNumber.status, 0) << byNumber.err;
    EXPECT_EQ(byNumber.out, byName.out);
    EXPECT_NE(byNumber.out.find("ISS (ZARYA)"), std::string::npos);
    EXPECT_EQ(byNumber.err, "");
    EXPECT_EQ(byName.err, "");

    const auto whole = run(kData + "/catalogue-1000.tle", table + " --satellite 'MOLNIYA 1-88'");
    EXPECT_EQ(whole.status, 0);
    EXPECT_NE(whole.out.find("MOLNIYA 1-88"), std::string::npos);
    EXPECT_EQ(whole.out.find("MOLNIYA 1-80"), std::string::npos);
    EXPECT_EQ(whole.err, "");

    const auto cut = run(kData + "/catalogue-1000.tle", table + " --satellite 'MOLNIYA 1-8X'");
    EXPECT_EQ(cut.status, 0);
    EXPECT_NE(cut.out.find("MOLNIYA 1-80"), std::string::npos);
    EXPECT_EQ(cut.err,
              "quelvor run: \"MOLNIYA 1-8X\" was cut to its first 11 characters, \"MOLNIYA 1-8\"; took MOLNIYA 1-80 "
              "(catalogue 21118, epoch 2022-06-15 04:36:06 UTC), the first of 5 sets whose name matches "
              "\"MOLNIYA 1-8\"\n");

    const auto shared = run(kData + "/catalogue-1000.tle", "propagate --satellite 'sl-3 r/b' --minutes 0");
    EXPECT_EQ(shared.status, 0);
    EXPECT_EQ(shared.err.rfind("quelvor propagate: took SL-3 R/B (catalogue 877, epoch 2022-06-15", 0), 0u) << shared.err;
    EXPECT_NE(shared.err.find("the first of 12 sets named \"sl-3 r/b\""), std::string::npos) << shared.err;

    const auto none = run(kData + "/catalogue-1000.tle", table + " --satellite 99999");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "quelvor run: no satellite matching \"99999\" in \"ELEMENTS.TXT\"\n");
}

// One warning per set whose epoch lies more than 14 days from the start; the reports are
// those of the same run without it.
TEST_F(CommandElements, OldElementsAreNamedOncePerSet) {
    const std::string passes = "run --mode passes --passes all --length 00:06:00:00" + kWhere;
    const auto fresh = run(kData + "/omm_catalogue.json", passes + kStart);
    EXPECT_EQ(fresh.status, 0);
    EXPECT_EQ(fresh.err, "");

    const auto old = run(kData + "/omm_catalogue.json", passes + " --start 2022-07-16T00:00:00");
    EXPECT_EQ(old.status, 0);
    EXPECT_EQ(countLines(old.err, "quelvor run: warning: the elements of "), 30) << old.err;
    EXPECT_EQ(splitLines(old.err).size(), 30u);
    EXPECT_NE(old.err.find("warning: the elements of GOES 1 (SMS-C) (catalogue 8366, epoch 2022-06-15 20:07:30 UTC) "
                           "are 30.2 days older than the start of the run, 2022-07-16 00:00:00 UTC"),
              std::string::npos)
        << old.err;
    EXPECT_EQ(countLines(old.out, "Starting Date Is BEFORE"), 0);

    // A start before the epochs: newer, and the passes report says so for every set.
    const auto early = run(kData + "/omm_catalogue.tle", passes + " --start 2022-05-01T00:00:00");
    EXPECT_EQ(countLines(early.err, "days newer than the start of the run"), 30);
    EXPECT_EQ(countLines(early.out, "Starting Date Is BEFORE"), 30);

    const auto table = run(kData + "/catalogue-1000.tle", "run --mode tabular --satellite 25544 --length 00:00:10:00" +
                                                              kWhere + " --start 2022-07-01T00:00:00");
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(countLines(table.err, "warning: the elements of ISS (ZARYA) (catalogue 25544"), 1) << table.err;
    EXPECT_EQ(splitLines(table.err).size(), 1u);
}

// A record the two-line format cannot hold is named on standard error and left out; the
// others run. A file that is not OMM at all stops the run with one line.
TEST_F(CommandElements, RefusedRecordsAreNamed) {
    const std::string csv = quelvor::testing::readWholeFile(kData + "/omm_catalogue.csv");
    const std::vector<std::string> lines = splitLines(csv);
    std::string bad = lines[2];
    bad.replace(bad.find(",1.00291455,"), 12, ",123.5,");
    fs::create_directories(dir_ / "in");
    std::ofstream(dir_ / "in" / "bad.csv") << lines[0] << "\n" << lines[1] << "\n" << bad << "\n" << lines[3] << "\n";
    const auto r = run((dir_ / "in" / "bad.csv").string(), "run --mode passes --passes all --length 01:00:00:00" + kStart + kWhere);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "quelvor run: ELEMENTS.TXT: record 2 (\"GOES 1 (SMS-C)\", catalogue 8366): MEAN_MOTION \"123.5\" does not "
              "fit the two-line format (above 0 and below 100 revolutions a day); the set is left out\n");
    EXPECT_EQ(countLines(r.out, "GOES 1"), 0);
    EXPECT_GT(countLines(r.out, "ATLAS CENTAU"), 0);

    std::ofstream(dir_ / "in" / "page.xml") << "<html><body>502 Bad Gateway</body></html>\n";
    const auto page = run((dir_ / "in" / "page.xml").string(), "propagate --satellite 5 --minutes 0");
    EXPECT_EQ(page.status, 1);
    EXPECT_EQ(page.err, "quelvor propagate: cannot read ELEMENTS.TXT: an XML file without OMM segments\n");
    const auto pageRun = run((dir_ / "in" / "page.xml").string(), "run --mode batch --length 00:01:00:00" + kStart + kWhere);
    EXPECT_EQ(pageRun.status, 4);
    EXPECT_EQ(pageRun.err,
              "quelvor run: cannot read the element file \"ELEMENTS.TXT\": an XML file without OMM segments\n");
}

}  // namespace
