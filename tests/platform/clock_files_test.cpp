#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/files.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace quelvor {
namespace {

// The machine clock is pinned, so every case knows the time. The machine's zone is set far
// from UTC to show that it plays no part.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        oldTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        ::setenv("TZ", "EST5EDT", 1);
        ::tzset();
        // 1999-12-31 23:59:58.25 UTC
        machine_ = 946684798LL * 1000000 + 250000;
    }
    void TearDown() override {
        if (hadTz_) {
            ::setenv("TZ", oldTz_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    int64_t machine_ = 0;
    Clock clock_{[this] { return machine_; }};
    std::string oldTz_;
    bool hadTz_ = false;
};

TEST_F(ClockTest, LocalTimeWithHundredths) {
    LocalDateTime t = clock_.localNow(0);
    EXPECT_EQ(t.year, 1999);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 31);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 58);
    EXPECT_EQ(t.hundredths, 25);
    EXPECT_EQ(t.dayOfWeek, 5);
    machine_ += 2 * 1000000;  // the machine clock runs on; so does the program's
    t = clock_.localNow(0);
    EXPECT_EQ(t.year, 2000);
    EXPECT_EQ(t.second, 0);
}

TEST_F(ClockTest, EveryReadingIsToldAndClocksAreIndependent) {
    int reads = 0;
    clock_.setOnRead([&reads] { ++reads; });
    clock_.localNow(0);
    clock_.localNow(5);
    EXPECT_EQ(reads, 2);
    clock_.utcNowSeconds();  // the machine's clock, not a reading of the program's
    EXPECT_EQ(reads, 2);
    // Moving one program clock leaves another on the same machine clock alone.
    Clock other([this] { return machine_; });
    ASSERT_TRUE(clock_.setProgramDate(1992, 2, 29, 0));
    EXPECT_EQ(other.localNow(0).year, 1999);
    EXPECT_EQ(other.utcNowSeconds(), clock_.utcNowSeconds());
}

TEST_F(ClockTest, ProgramDateAndTimeAreAnOffsetThatKeepsRunning) {
    ASSERT_TRUE(clock_.setProgramDate(1992, 2, 29, 0));
    LocalDateTime t = clock_.localNow(0);
    EXPECT_EQ(t.year, 1992);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 23);  // the time of day stays
    EXPECT_EQ(t.minute, 59);
    ASSERT_TRUE(clock_.setProgramTime(6, 30, 0, 50, 0));
    t = clock_.localNow(0);
    EXPECT_EQ(t.day, 29);  // the date stays
    EXPECT_EQ(t.hour, 6);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.hundredths, 50);
    machine_ += 90 * 1000000;
    t = clock_.localNow(0);
    EXPECT_EQ(t.minute, 31);
    EXPECT_EQ(t.second, 30);
    clock_.resetProgramClock();
    EXPECT_EQ(clock_.localNow(0).year, 2000);
}

TEST_F(ClockTest, ImpossibleDatesAndTimesChangeNothing) {
    const int64_t before = clock_.programClockOffsetMicros();
    struct Date { int y, m, d; } dates[] = {{1993, 2, 29}, {1999, 4, 31}, {1979, 12, 31}, {2100, 1, 1}, {2000, 13, 1}, {2000, 0, 1}};
    for (const auto& d : dates) EXPECT_FALSE(clock_.setProgramDate(d.y, d.m, d.d, 0)) << d.y << "-" << d.m << "-" << d.d;
    struct Time { int h, m, s, hs; } times[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 100}, {-1, 0, 0, 0}};
    for (const auto& t : times) EXPECT_FALSE(clock_.setProgramTime(t.h, t.m, t.s, t.hs, 0));
    EXPECT_EQ(clock_.programClockOffsetMicros(), before);
    EXPECT_TRUE(clock_.setProgramDate(2099, 12, 31, 0));
}

// A station's local time is the machine's UTC plus the station's offset, and the program's
// date and time are set as read at the station.
TEST_F(ClockTest, StationLocalTimeIsUtcPlusTheStationOffset) {
    struct Case { int offset, year, month, day, hour, dayOfWeek; } cases[] = {
        {-5, 1999, 12, 31, 18, 5}, {0, 1999, 12, 31, 23, 5}, {10, 2000, 1, 1, 9, 6}};
    for (const Case& c : cases) {
        const LocalDateTime t = clock_.localNow(c.offset);
        EXPECT_EQ(t.year, c.year) << c.offset;
        EXPECT_EQ(t.month, c.month) << c.offset;
        EXPECT_EQ(t.day, c.day) << c.offset;
        EXPECT_EQ(t.hour, c.hour) << c.offset;
        EXPECT_EQ(t.minute, 59) << c.offset;
        EXPECT_EQ(t.hundredths, 25) << c.offset;
        EXPECT_EQ(t.dayOfWeek, c.dayOfWeek) << c.offset;
    }
    // 06:30 at a station ten hours ahead is 20:30 UTC of the day before.
    ASSERT_TRUE(clock_.setProgramTime(6, 30, 0, 0, 10));
    LocalDateTime utc = clock_.localNow(0);
    EXPECT_EQ(utc.hour, 20);
    EXPECT_EQ(utc.minute, 30);
    EXPECT_EQ(utc.day, 31);
    EXPECT_EQ(clock_.localNow(10).day, 1);
    // The date set at a station five hours behind keeps that station's time of day (15:30).
    ASSERT_TRUE(clock_.setProgramDate(2024, 2, 29, -5));
    utc = clock_.localNow(0);
    EXPECT_EQ(utc.year, 2024);
    EXPECT_EQ(utc.month, 2);
    EXPECT_EQ(utc.day, 29);
    EXPECT_EQ(utc.hour, 20);
    EXPECT_EQ(clock_.localNow(-5).hour, 15);
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::freshTestDirectory("quelvor-files");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(FilesTest, CreateOnlyWhenAbsent) {
    std::string path = (dir_ / "SAT.000").string();
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(createFileIfAbsent(path, "first"), CreateResult::created);
    EXPECT_TRUE(fileExists(path));
    EXPECT_EQ(createFileIfAbsent(path, "second"), CreateResult::exists);
    EXPECT_EQ(testing::readWholeFile(path), "first");
    EXPECT_EQ(createFileIfAbsent((dir_ / "no" / "such").string(), "x"), CreateResult::failed);
}

TEST_F(FilesTest, AtomicReplaceKeepsModeAndLeavesNoTemporaryFile) {
    std::string path = (dir_ / "QUELVOR.DEF").string();
    EXPECT_TRUE(replaceFileAtomically(path, std::string("one\0two", 7)));
    EXPECT_EQ(testing::readWholeFile(path), std::string("one\0two", 7));
    ::chmod(path.c_str(), 0640);
    EXPECT_TRUE(replaceFileAtomically(path, "three"));
    EXPECT_EQ(testing::readWholeFile(path), "three");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 1);
    // A directory in the way: the replace fails and says so.
    fs::create_directory(dir_ / "BUSY.DEF");
    std::ofstream(dir_ / "BUSY.DEF" / "inside") << "x";
    EXPECT_FALSE(replaceFileAtomically((dir_ / "BUSY.DEF").string(), "data"));
    files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 2);
}

TEST_F(FilesTest, FreeSpace) {
    EXPECT_GT(freeDiskBytes(dir_.string()), 0);
    EXPECT_EQ(freeDiskBytes((dir_ / "missing").string()), -1);
}

}  // namespace
}  // namespace quelvor
