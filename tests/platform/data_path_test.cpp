#include "platform/data_path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Every case runs in a fresh empty directory so the current-directory rule is seen alone.
class DataPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("quelvor-datapath-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    fs::path old_, dir_;
};

TEST_F(DataPathTest, CurrentDirectoryWinsOverSourceData) {
    std::ofstream("README.md") << "local";
    EXPECT_EQ(quelvor::findDataFile("README.md"), "README.md");
}

TEST_F(DataPathTest, FallsBackToSourceTreeData) {
    EXPECT_EQ(quelvor::findDataFile("README.md"), std::string(QUELVOR_SOURCE_DATA_DIR) + "/README.md");
}

TEST_F(DataPathTest, UnknownNamesAndPathsPassThrough) {
    EXPECT_EQ(quelvor::findDataFile("NO_SUCH.DAT"), "NO_SUCH.DAT");
    EXPECT_EQ(quelvor::findDataFile("../README.md"), "../README.md");
    fs::create_directory("README.md.d");
    EXPECT_EQ(quelvor::findDataFile("README.md.d"), "README.md.d");
}
