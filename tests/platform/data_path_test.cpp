#include "platform/data_path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/test_support.h"

namespace fs = std::filesystem;

// Every case looks first in a fresh empty directory of its own, so the rule for the
// directory looked in first is seen alone.
class DataPathTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = quelvor::testing::freshTestDirectory("datapath"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(DataPathTest, FirstDirectoryWinsOverSourceData) {
    std::ofstream(dir_ / "README.md") << "local";
    EXPECT_EQ(quelvor::findDataFile("README.md", dir_), (dir_ / "README.md").string());
}

TEST_F(DataPathTest, FallsBackToSourceTreeData) {
    EXPECT_EQ(quelvor::findDataFile("README.md", dir_), std::string(QUELVOR_SOURCE_DATA_DIR) + "/README.md");
}

TEST_F(DataPathTest, UnknownNamesAndPathsPassThrough) {
    EXPECT_EQ(quelvor::findDataFile("NO_SUCH.DAT", dir_), "NO_SUCH.DAT");
    EXPECT_EQ(quelvor::findDataFile("../README.md", dir_), "../README.md");
    fs::create_directory(dir_ / "README.md.d");
    EXPECT_EQ(quelvor::findDataFile("README.md.d", dir_), "README.md.d");
}
