/*
 * Runs the tabular multi-satellite display on the headless console and checks the screen. Most
 * tests go through the fixture's run, which reaches the table through the multiSatelliteRun hook
 * set in SetUp. One test drives the view's enter, start, show and leave calls directly, in that
 * order, with hand-made entries. The screen is captured by the starvation hook the first time a
 * key wait finds the script empty, so it shows the state at that wait.
 */
#include "textui/multi_track_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "tests/runs/run_test_support.h"

namespace quelvor {
namespace {

// Multi-satellite table runs of sets of the sample catalogue on the headless console.
class MultiTrackTableTest : public testing::RunContextTest {
protected:
    void SetUp() override {
        // The element file and hooks must be set on the context before any run, since run() takes
        // them from ctx_.
        startRunContext("quelvor_multi_table");
        ctx_->elementFile = std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle";
        // Messages are recorded rather than drawn, so a test can check that no message number was
        // raised.
        ctx_->showMessage = [this](int n) { messages_.push_back(n); };
        ctx_->multiSatelliteRun = [](const RunOptions& options, RunContext& ctx) {
            const std::unique_ptr<MultiTrackView> view = makeMultiTrackTable();
            return multiTrackRun(options, ctx, *view);
        };
        // The screen as it stands when a wait for a key finds no more keys.
        frontend_->setOnStarved([this] {
            if (!waiting_) waiting_ = console_.screen();
        });
        options_.mode = RunMode::None;
        options_.multiTrack = MultiTrackDisplay::TabularOutput;
        options_.timeMode = TimeMode::DeltaTime;
        std::string("Greenwich").copy(settings_.stationName, 19);
        // std::string::copy writes no terminator, so the nine-character name is ended at index 9
        // by hand.
        settings_.stationName[9] = '\0';
        // Setup stops unless the span is Ready, so every test starts from the same 06/15/2022
        // window and clock.
        ASSERT_EQ(setDeltaSpan(6, 15, 2022, "00:00:00", "00:00:10:00", 1.0, true, settings_.utcOffsetHours, ctx_->clock,
                               now_),
                  DeltaSpan::Ready);
    }
    void names(const std::vector<std::string>& list) { testing::setMultiTrackNames(settings_, list); }
    std::vector<int> messages_;
    std::optional<TextScreen> waiting_;
};

// With three names the table draws three slots. Slot k starts at row 6 + 3k, for example row 12
// for the third. The slot holds a divider with the name, then latitude and longitude lines, all in
// the satellite's colour on blue.
TEST_F(MultiTrackTableTest, FramedScreenWithTwoLinesPerSatelliteUnderItsNameThenSimulationOver) {
    names({"ISS", "HST", "NOAA 15"});
    ASSERT_EQ(run(), RunStatus::Done);
    ASSERT_TRUE(waiting_);
    const TextScreen& s = *waiting_;
    EXPECT_EQ(s.textAt(1, 24, 31), "\xB5    QUELVOR  Version 2.80    \xC6");
    EXPECT_EQ(s.textAt(1, 1, 1), "\xC9");
    EXPECT_EQ(s.textAt(2, 26, 27), "Tabular Multi-Tracking Mode");
    EXPECT_EQ(s.textAt(3, 5, 38), "Tracking Station: Greenwich           ");
    EXPECT_EQ(s.textAt(3, 47, 30), "Input Data File: catalogue-100");
    // The last step (start + 9 minutes), then the banner on the frame's last row.
    EXPECT_EQ(s.textAt(4, 20, 34), " UTC   00:09:00.0  Date 06/15/2022");
    EXPECT_EQ(s.textAt(5, 20, 7), " Local ");
    EXPECT_EQ(s.textAt(25, 32, 17), " Simulation Over ");
    const char* const expectedNames[] = {"ISS (ZARYA) ", "HST         ", "NOAA 15     "};
    const int colours[] = {14, 3, 2};
    for (int k = 0; k < 3; ++k) {
        const int row = 6 + 3 * k;
        // The name sits in a gap of the divider, between the left part ending at column 33 and the
        // right part starting at column 48.
        EXPECT_EQ(s.textAt(row, 1, 33), "\xC7" + std::string(30, '\xC4') + "\xB4\x20") << k;
        EXPECT_EQ(s.textAt(row, 34, 12), expectedNames[k]) << k;
        EXPECT_EQ(s.attributeAt(row, 34), makeAttribute(colours[k], 1)) << k;
        EXPECT_EQ(s.textAt(row, 48, 32), std::string("\xC3") + std::string(30, '\xC4') + "\xB6") << k;
        EXPECT_EQ(s.textAt(row + 1, 10, 10), "Latitude  ") << k;
        EXPECT_EQ(s.textAt(row + 2, 10, 10), "Longitude ") << k;
        EXPECT_EQ(s.attributeAt(row + 1, 10), makeAttribute(colours[k], 1)) << k;
    }
    // Nothing for slots that hold no satellite.
    EXPECT_EQ(s.textAt(15, 2, 77), std::string(77, ' '));
    // Back to a clear text screen with the cursor.
    EXPECT_TRUE(console_.inTextMode());
    EXPECT_TRUE(console_.cursorVisible());
    EXPECT_EQ(console_.screen().rowText(3), std::string(80, ' '));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(MultiTrackTableTest, AFallenSatelliteKeepsItsNameOnTheScreenWithZerosAndNotVisible) {
    const std::unique_ptr<MultiTrackView> view = makeMultiTrackTable();
    std::vector<TrackedSatellite> none;
    std::vector<MultiTrackEntry> e(2);
    e[0].name = "DIPPER      ";
    e[0].latitude = 12.5;
    e[0].longitude = 300.0;
    e[0].visible = true;
    e[1].name = "HST         ";
    // The view is driven without a run, so the satellite list is left empty and only the entries
    // feed the screen.
    ASSERT_EQ(view->enter(*ctx_), RunStatus::Done);
    ASSERT_EQ(view->start(*ctx_, e, none), RunStatus::Done);
    ASSERT_EQ(view->show(*ctx_, e, none, true), RunStatus::Done);
    const TextScreen& s = console_.screen();
    EXPECT_EQ(s.textAt(7, 10, 19), "Latitude    12.5000");
    // A stored longitude of 300 is shown as 300 - 360 = -60.
    EXPECT_EQ(s.textAt(8, 10, 19), "Longitude  -60.0000");
    EXPECT_EQ(s.textAt(8, 54, 11), "    Visible");
    // A below-floor entry replaces the name with kBelowFloorName. The screen still shows the
    // earlier name, with zeroed position and NOT Visible.
    e[0] = MultiTrackEntry{std::string(kBelowFloorName)};
    e[0].belowFloor = true;
    ASSERT_EQ(view->show(*ctx_, e, none, false), RunStatus::Done);
    EXPECT_EQ(s.textAt(6, 34, 12), "DIPPER      ");
    EXPECT_EQ(s.textAt(7, 10, 19), "Latitude     0.0000");
    EXPECT_EQ(s.textAt(8, 10, 19), "Longitude    0.0000");
    EXPECT_EQ(s.textAt(8, 54, 11), "NOT Visible");
    view->leave(*ctx_);
    EXPECT_TRUE(console_.cursorVisible());
}

TEST_F(MultiTrackTableTest, AKeyPausesTheTableAndEscInThePauseEnds) {
    names({"ISS", "HST"});
    // Two idle polls let two steps pass, then the key pauses the table and the pause wait starves
    // the script.
    script("<idle 2>x");
    ASSERT_EQ(run(), RunStatus::Done);
    ASSERT_TRUE(waiting_);  // paused at the third step
    EXPECT_EQ(waiting_->textAt(4, 20, 34), " UTC   00:03:00.0  Date 06/15/2022");
    // While paused, the bottom frame row still holds its border characters, not the banner.
    EXPECT_EQ(waiting_->textAt(25, 32, 17), std::string(17, '\xCD'));  // no banner
    EXPECT_TRUE(console_.inTextMode());
}

}  // namespace
}  // namespace quelvor
