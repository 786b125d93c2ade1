/*
 * Tests numbered output files: fixed three-digit names in two series, names padded to twelve
 * characters, taking the first free name in a directory, skipping names the creator refuses, and
 * reading free disk space. The fixture makes a fresh directory for each test and removes it
 * afterwards. touch writes a small report file, so tests can check that names already taken are
 * left intact.
 */
#include "foundation/numbered_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include "tests/test_support.h"

namespace quelvor {
namespace {

namespace fs = std::filesystem;

class NumberedOutputDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::freshTestDirectory("quelvor_numbered");
    }
    void TearDown() override { fs::remove_all(dir_); }
    void touch(const std::string& name, const std::string& contents = "earlier report\n") {
        std::ofstream(dir_ / name) << contents;
    }
    fs::path dir_;
};

TEST(OutputNames, ThreeDigitNamesOfBothSeries) {
    EXPECT_EQ(outputFileName(OutputSeries::TableFiles, 0), "SAT.000");
    EXPECT_EQ(outputFileName(OutputSeries::TableFiles, 42), "SAT.042");
    EXPECT_EQ(outputFileName(OutputSeries::BatchFiles, 999), "QUELVOR.999");
    EXPECT_EQ(paddedOutputName("SAT.000"), "SAT.000     ");
    EXPECT_EQ(paddedOutputName("QUELVOR.123"), "QUELVOR.123 ");
    // A path is built from the padded name with its trailing spaces dropped, and a directory of
    // "." adds no prefix.
    EXPECT_EQ(outputPath("out", "SAT.001     "), "out/SAT.001");
    EXPECT_EQ(outputPath(".", "SAT.001     "), "SAT.001");
}

TEST_F(NumberedOutputDir, FirstGapIsTakenAndLeftAsAnEmptyFile) {
    touch("SAT.000");
    touch("SAT.002");
    // SAT.000 and SAT.002 exist, so the scan stops at 001, the first number with no file, and
    // claims it by creating the file empty.
    const std::string name = nextOutputName(OutputSeries::TableFiles, dir_.string());
    EXPECT_EQ(name, "SAT.001     ");
    ASSERT_TRUE(fs::exists(dir_ / "SAT.001"));
    EXPECT_EQ(fs::file_size(dir_ / "SAT.001"), 0u);
    // The neighbours are untouched, and the next call moves past the name just taken.
    EXPECT_EQ(testing::readWholeFile(dir_ / "SAT.000"), "earlier report\n");
    EXPECT_EQ(nextOutputName(OutputSeries::TableFiles, dir_.string()), "SAT.003     ");
    // The other series is counted on its own.
    EXPECT_EQ(nextOutputName(OutputSeries::BatchFiles, dir_.string()), "QUELVOR.000 ");
}

TEST_F(NumberedOutputDir, AllThousandNamesTakenRefusesWithoutOverwriting) {
    // All kOutputSeriesSize names, QUELVOR.000 to QUELVOR.999, are made first, so no number is
    // free and an empty name comes back.
    for (int n = 0; n < kOutputSeriesSize; ++n) touch(outputFileName(OutputSeries::BatchFiles, n));
    EXPECT_EQ(nextOutputName(OutputSeries::BatchFiles, dir_.string()), "");
    EXPECT_EQ(testing::readWholeFile(dir_ / "QUELVOR.000"), "earlier report\n");
    EXPECT_EQ(testing::readWholeFile(dir_ / "QUELVOR.999"), "earlier report\n");
}

TEST(NumberedOutput, NamesThatCannotBeCreatedAreSkipped) {
    // A creator that fails for some names (e.g. a directory of that name) moves on.
    std::set<std::string> refused = {"SAT.000", "SAT.001"};
    std::string tried;
    // The creator gets each candidate path in number order and returns whether it could make the
    // file; with "." as the directory, the path is the bare name.
    const std::string name = nextOutputName(OutputSeries::TableFiles, ".", [&](const std::string& path) {
        tried += path + ";";
        return refused.count(path) == 0;
    });
    EXPECT_EQ(name, "SAT.002     ");
    EXPECT_EQ(tried, "SAT.000;SAT.001;SAT.002;");
    // A creator that refuses every name runs through the whole series and yields the empty name.
    EXPECT_EQ(nextOutputName(OutputSeries::TableFiles, ".", [](const std::string&) { return false; }), "");
}

TEST_F(NumberedOutputDir, FreeSpaceOfTheTargetDirectory) {
    EXPECT_GT(outputFreeDiskBytes(dir_.string()), 0);
    // A directory that does not exist reports zero bytes instead of failing.
    EXPECT_EQ(outputFreeDiskBytes((dir_ / "no such directory").string()), 0);
}

}  // namespace
}  // namespace quelvor
