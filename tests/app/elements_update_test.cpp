// `quelvor elements update` against a local server: the element file is replaced only
// by a complete catalogue, and left as it was on every failure.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/http_fixture.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using quelvor::testing::HttpAnswer;
using quelvor::testing::HttpFixture;
using quelvor::testing::httpAnswer;
using quelvor::testing::readWholeFile;
using quelvor::testing::splitLines;

// The first n element sets of the sample catalogue, with the CRLF line ends the services send.
std::string catalogue(size_t sets, size_t skip = 0) {
    const std::vector<std::string> lines = splitLines(readWholeFile(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle"));
    std::string text;
    for (size_t k = skip * 3; k < (skip + sets) * 3 && k < lines.size(); ++k) text += lines[k] + "\r\n";
    return text;
}

// Text that the program would never write as a catalogue: finding it unchanged after a run shows
// the run left the file alone.
constexpr const char* kOldContents = "OLD SET\n1 00005U 58002B   22166.5 ...\n";

class ElementsUpdate : public ::testing::Test {
protected:
    // Each test works in a directory of its own, removed again in TearDown, so files from one test
    // never reach another.
    void SetUp() override { dir_ = quelvor::testing::freshTestDirectory("quelvor_elements"); }
    void TearDown() override { fs::remove_all(dir_); }

    // Every run writes to active.tle in the test directory, reads standard input from /dev/null,
    // and passes `environment` on to runProgram; the second test uses it for QUELVOR_ELEMENTS_URL.
    quelvor::testing::ProgramRun update(const std::string& arguments, const std::string& environment = "") {
        return quelvor::testing::runProgram(dir_, "elements update --output active.tle " + arguments, "/dev/null",
                                            environment);
    }
    fs::path file() const { return dir_ / "active.tle"; }
    // An element file last updated `hours` ago.
    void oldFile(double hours) {
        // Binary mode writes the text with no line-end translation. The modification time is then
        // moved back by `hours`, after the fractional-hour duration is cast to the file clock's
        // own tick type. oldFile(3.0) dates the file three hours ago, outside the two-hour window.
        std::ofstream(file(), std::ios::binary) << kOldContents;
        fs::last_write_time(file(), fs::file_time_type::clock::now() -
                                        std::chrono::duration_cast<fs::file_time_type::duration>(
                                            std::chrono::duration<double, std::ratio<3600>>(hours)));
    }
    // Only the element file: no temporary file left behind.
    std::vector<std::string> directory() const {
        std::vector<std::string> names;
        // The directory's entries are sorted so tests can compare them with {"active.tle"}; a
        // download left in a temporary file would show up as a second name.
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

TEST_F(ElementsUpdate, DownloadsOnceThenAsksIfModifiedThenForces) {
    // `served` is captured by reference, so assigning it later changes what the same server sends.
    std::string served = catalogue(3);
    HttpFixture server([&served](const std::string& request) {
        // The server answers 304 to any request that carries If-Modified-Since. A 200 therefore
        // proves the request was unconditional.
        if (request.find("If-Modified-Since:") != std::string::npos) return httpAnswer(304, "Not Modified", "");
        return httpAnswer(200, "OK", served);
    });
    // No file exists yet, so the run must fetch unconditionally and store exactly the served
    // bytes, CRLF line ends included.
    auto first = update("--url " + server.url());
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(readWholeFile(file()), served);
    EXPECT_NE(first.out.find("3 element sets"), std::string::npos) << first.out;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].find("If-Modified-Since"), std::string::npos) << "no file yet: nothing to compare";
    // url() without a path uses /catalogue.tle, so the request line must name it.
    EXPECT_NE(server.requests()[0].find("GET /catalogue.tle "), std::string::npos);

    // Within two hours of the last success the server is not asked at all.
    const auto again = update("--url " + server.url());
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("two hours"), std::string::npos) << again.out;
    // The request count still at one shows the second run made no connection at all.
    EXPECT_EQ(server.requests().size(), 1u);

    // Three hours later the request carries the file's time; 304 leaves the file and restarts the two hours.
    oldFile(3.0);
    // Builds the exact header the run must send: the file's modification time, converted from the
    // file clock to system time, as an HTTP date in UTC.
    const auto stamp = fs::last_write_time(file());
    const std::time_t fileTime = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(stamp));
    char expected[64];
    std::tm utc{};
    gmtime_r(&fileTime, &utc);
    std::strftime(expected, sizeof expected, "If-Modified-Since: %a, %d %b %Y %H:%M:%S GMT", &utc);
    const auto notModified = update("--url " + server.url());
    ASSERT_EQ(notModified.status, 0) << notModified.err;
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_NE(server.requests()[1].find(expected), std::string::npos) << server.requests()[1];
    EXPECT_NE(notModified.out.find("up to date"), std::string::npos) << notModified.out;
    EXPECT_EQ(readWholeFile(file()), kOldContents);
    // After the 304 the file's time moves from three hours ago to about now, which is more than
    // two hours after `stamp`; the contents stay the same.
    EXPECT_GT(fs::last_write_time(file()), stamp + std::chrono::hours(2));

    // --force fetches at once and unconditionally.
    served = catalogue(5, 10);
    const auto forced = update("--force --url " + server.url());
    ASSERT_EQ(forced.status, 0) << forced.err;
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests()[2].find("If-Modified-Since"), std::string::npos);
    EXPECT_EQ(readWholeFile(file()), served);
    EXPECT_EQ(directory(), std::vector<std::string>{"active.tle"});
}

TEST_F(ElementsUpdate, TheEnvironmentNamesTheCatalogueWhenNoUrlIsGiven) {
    HttpFixture server([](const std::string&) { return httpAnswer(200, "OK", catalogue(2)); });
    // The URL is quoted inside the environment assignment because runProgram receives the
    // environment as text.
    const auto r = update("", "QUELVOR_ELEMENTS_URL='" + server.url("/from-environment") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_NE(server.requests()[0].find("GET /from-environment "), std::string::npos);
    // --url wins over the environment.
    oldFile(3.0);
    // The environment names /no. A last request naming /from-option shows which source was used.
    const auto r2 = update("--url " + server.url("/from-option"), "QUELVOR_ELEMENTS_URL='" + server.url("/no") + "'");
    ASSERT_EQ(r2.status, 0) << r2.err;
    EXPECT_NE(server.requests().back().find("GET /from-option "), std::string::npos);
}

TEST_F(ElementsUpdate, FailuresLeaveTheFileAsItWas) {
    const std::string good = catalogue(20);
    HttpAnswer cutWithLength = httpAnswer(200, "OK", good);
    // bytesToSend counts the head, the four bytes of "\r\n\r\n" and half the body. The client
    // therefore gets fewer bytes than its Content-Length before the connection closes.
    cutWithLength.bytesToSend = cutWithLength.head.size() + 4 + good.size() / 2;
    // Without a length the cut can only be seen in the text: it stops inside a line.
    HttpAnswer cutWithoutLength;
    // There is no Content-Length, so only the closed connection ends the body. Dropping its last
    // 30 bytes leaves the text ending inside a line.
    cutWithoutLength.head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close";
    cutWithoutLength.body = good.substr(0, good.size() - 30);
    HttpAnswer silent;
    silent.silent = true;
    const std::string html =
        "<!DOCTYPE html>\n<html><head><title>503 Service Unavailable</title></head>\n"
        "<body><h1>Service Unavailable</h1></body></html>\n";

    // In these cases status 3 goes with failures seen in the HTTP exchange: an error status, a
    // body shorter than its Content-Length, the time limit, or a 304 to an unconditional request.
    // Status 4 goes with bodies that arrived whole but are not a usable catalogue.
    struct Case {
        const char* what;
        HttpAnswer answer;
        std::string options;
        int status;
        const char* says;
    } cases[] = {
        {"404", httpAnswer(404, "Not Found", "no such list\n"), "", 3, "HTTP status 404"},
        {"500", httpAnswer(500, "Internal Server Error", ""), "", 3, "HTTP status 500"},
        {"cut with length", cutWithLength, "", 3, "cut off"},
        {"cut without length", cutWithoutLength, "", 4, "cut off"},
        {"html page", httpAnswer(200, "OK", html, "text/html"), "", 4, "HTML page"},
        {"not element sets", httpAnswer(200, "OK", "GROUP NOT FOUND\r\n"), "", 4, "no element set"},
        {"empty", httpAnswer(200, "OK", ""), "", 4, "empty"},
        {"timeout", silent, "--timeout 1", 3, "time limit"},
        {"304 unasked", httpAnswer(304, "Not Modified", ""), "--force", 3, "304 Not Modified to an unconditional"},
    };
    for (const Case& c : cases) {
        // Each case gets a new server, whose handler captures the case by reference. Its
        // destructor at the end of the iteration stops it before the next case starts.
        HttpFixture server([&c](const std::string&) { return c.answer; });
        // Dating the file three hours back makes the run ask the server. Its time is then kept to
        // show that a failure touches neither the contents nor the time.
        oldFile(3.0);
        const auto before = fs::last_write_time(file());
        const auto started = std::chrono::steady_clock::now();
        const auto r = update("--url " + server.url() + " " + c.options);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        // Exactly one newline in standard error: the failure is reported as a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("active.tle is unchanged"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(readWholeFile(file()), kOldContents) << c.what;
        EXPECT_EQ(fs::last_write_time(file()), before) << c.what;
        EXPECT_EQ(directory(), std::vector<std::string>{"active.tle"}) << c.what;
        // Every case, the one-second timeout included, must finish well inside 20 seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << c.what;
    }
}

TEST_F(ElementsUpdate, NoServerAndNoFile) {
    // A server is opened only to get a free port. It is destroyed at the end of the inner block,
    // so nothing listens when the run connects.
    int port = 0;
    {
        HttpFixture closed([](const std::string&) { return HttpAnswer{}; });
        port = closed.port();
    }  // nobody listens there any more
    const auto r = update("--url http://127.0.0.1:" + std::to_string(port) + "/x");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("cannot reach the server"), std::string::npos) << r.err;
    // With no earlier file, a failed run must not create one or leave any other file behind.
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(directory().empty());
    // Addresses other than http and https are not fetched.
    const auto local = update("--url file:///etc/passwd");
    EXPECT_EQ(local.status, 3) << local.err;
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(ElementsUpdate, ProgressLineOnlyOnATerminal) {
    HttpAnswer slow = httpAnswer(200, "OK", catalogue(60));  // about 10 KB in a little over two seconds
    // The server sleeps 200 ms after each 1024-byte piece, which stretches the download long
    // enough for progress to be reported.
    slow.pauseMillisPerKilobyte = 200;
    HttpFixture server([&slow](const std::string&) { return slow; });
    const auto plain = update("--url " + server.url());
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Standard error is captured through a pipe here and must stay empty: no progress line is
    // written.
    EXPECT_EQ(plain.err, "");
    if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1) to give the program a terminal";
    // script(1) runs the program on a pseudo-terminal of its own.
    const std::string command = "cd '" + dir_.string() + "' && /usr/bin/script -qec \"'" + QUELVOR_BINARY +
                                "' elements update --force --output active.tle --url " + server.url() +
                                "\" /dev/null >terminal.txt 2>&1 </dev/null";
    // The shell command runs the program under script, whose typescript goes to /dev/null. What
    // the terminal shows, standard error included, is sent to terminal.txt, which is read and then
    // removed. --force is needed because the plain run has just written the file, so it is inside
    // the two-hour window.
    const int raw = std::system(command.c_str());
    const std::string seen = readWholeFile(dir_ / "terminal.txt");
    fs::remove(dir_ / "terminal.txt");
    // std::system returns a wait status, so the exit code is read through WIFEXITED and
    // WEXITSTATUS.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << seen;
    EXPECT_NE(seen.find("Downloading: "), std::string::npos) << seen;
    EXPECT_NE(seen.find(" MB of "), std::string::npos) << seen;
    EXPECT_EQ(readWholeFile(file()), slow.body);
}

}  // namespace
