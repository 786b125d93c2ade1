// `quelvor run` as a user meets it: the built program in a scratch directory holding the
// sample catalogue as catalogue.tle.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace quelvor::testing {

class RunCommandTest : public ::testing::Test {
protected:
    void startIn(const std::string& dirPrefix) {
        dir_ = freshTestDirectory(dirPrefix);
        std::filesystem::copy_file(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle", dir_ / "catalogue.tle");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Exit status; standard output and error are kept.
    int run(const std::string& arguments) {
        const ProgramRun r = runProgram(dir_, "run " + arguments);
        out_ = r.out;
        err_ = r.err;
        return r.status;
    }
    std::filesystem::path dir_;
    std::string out_, err_;
};

}  // namespace quelvor::testing
