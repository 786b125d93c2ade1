/*
 * Checks the progress box that file-writing runs show: which runs get one, what each call writes,
 * and the colours. open sets the run mode and both destinations, then asks openRunProgressBox for
 * a box; a null result means no box. Boxes are fed in the order satellite, started, record and
 * finished. close must restore the screen saved in SetUp.
 */
#include "textui/run_progress_box.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/textui/headless_fixture.h"
#include "textui/menus.h"

namespace quelvor {
namespace {

class RunProgressBoxTest : public testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        console_.setVideoMode(VideoMode::colourText);
        console_.setTextColor(7);
        console_.setBackgroundColor(1);
        // Captured after the colours are set, so close() can be compared with the exact screen
        // under the box.
        before_ = console_.screen();
    }
    std::unique_ptr<RunProgressBox> open(RunMode mode, OutputDestination destination) {
        settings_.run.mode = mode;
        settings_.run.tableDestination = destination;
        // Both table and pass destinations are set, so the chosen destination holds whichever one
        // the mode reads.
        settings_.run.passDestination = destination;
        return openRunProgressBox(ui_, settings_);
    }
    Settings settings_;
    TextScreen before_;
};

TEST_F(RunProgressBoxTest, OnlyRunsWritingAFileHaveABox) {
    constexpr auto kFile = OutputDestination::File;
    constexpr auto kScreen = OutputDestination::Screen;
    struct Case {
        RunMode mode;
        OutputDestination destination;
        bool box;
    } cases[] = {{RunMode::AnalyticalSolution, kFile, true}, {RunMode::TabularOutput, kFile, true},
                 {RunMode::BatchMode, kFile, true},           {RunMode::AnalyticalSolution, kScreen, false},
                 {RunMode::TabularOutput, kScreen, false},    {RunMode::BatchMode, kScreen, false},
                 {RunMode::GroundTracks, kFile, false},       {RunMode::OrthographicView, kFile, false},
                 {RunMode::StarBackground, kFile, false}};
    for (const Case& c : cases) {
        // Only analytical, tabular and batch runs writing a file get a box; screen output and
        // graphic modes get none.
        EXPECT_EQ(open(c.mode, c.destination) != nullptr, c.box)
            << static_cast<int>(c.mode) << "/" << static_cast<int>(c.destination);
    }
    // A multi-track tabular setting takes the tabular file run out of the box path, so the result
    // is null.
    settings_.run.multiTrack = MultiTrackDisplay::TabularOutput;
    EXPECT_EQ(open(RunMode::TabularOutput, kFile), nullptr);
}

TEST_F(RunProgressBoxTest, TabulatedOutputFileTotalRecordAndBanner) {
    auto box = open(RunMode::TabularOutput, OutputDestination::File);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(text(13, 17, 7), "  File:");
    box->started("SAT.004     ", 1440);
    box->record(2);
    box->record(17);
    box->finished(std::nullopt);
    EXPECT_EQ(text(13, 26, 11), "SAT.004    ");  // the banner covers the rest
    EXPECT_EQ(attr(13, 26), 0x1E);  // yellow on blue
    EXPECT_EQ(text(14, 33, 4), "1440");
    EXPECT_EQ(text(14, 44, 8), "Record #");
    // Only the latest record number stays; 17 overwrites 2.
    EXPECT_EQ(text(14, 53, 2), "17");
    EXPECT_EQ(text(13, 37, 17), " Simulation Over ");
    EXPECT_EQ(attr(13, 37), 0x9E);  // blinking yellow
    // After finishing, the text colour is left at yellow (14), unlike the analytical box.
    EXPECT_EQ(console_.textColor(), 14);
    box->started("SAT.005", std::nullopt);
    // A missing total prints UNKNOWN in the total field.
    EXPECT_EQ(text(14, 33, 8), " UNKNOWN");
    // Closing gives back the screen under the box.
    box->close();
    EXPECT_EQ(console_.screen().dump(), before_.dump());
}

TEST_F(RunProgressBoxTest, BatchModeNameTotalAndRecord) {
    auto box = open(RunMode::BatchMode, OutputDestination::File);
    ASSERT_NE(box, nullptr);
    box->satellite(1, 6, "ATLAS CENTAU");
    EXPECT_EQ(attr(13, 36), 0x17);  // the first name in the colours the box found
    box->started("QUELVOR.000 ", 6);
    box->record(1);
    box->satellite(2, 6, "HST");
    box->record(2);
    box->finished(std::nullopt);
    // A shorter name overwrites only its own width: HST over ATLAS CENTAU leaves HSTAS CENT.
    EXPECT_EQ(text(13, 36, 10), "HSTAS CENT");  // a name is written over the last one
    EXPECT_EQ(attr(13, 36), 0x1E);
    // Totals and record numbers are right-aligned in five columns.
    EXPECT_EQ(text(14, 38, 5), "    6");
    EXPECT_EQ(text(14, 55, 5), "    2");
    EXPECT_EQ(text(13, 46, 17), " Simulation Over ");
    EXPECT_FALSE(console_.cursorVisible());
}

TEST_F(RunProgressBoxTest, AnalyticalSolutionRecordNameAndTotalTime) {
    auto box = open(RunMode::AnalyticalSolution, OutputDestination::File);
    ASSERT_NE(box, nullptr);
    box->satellite(3, 120, "NOAA 10     ");
    EXPECT_EQ(text(13, 22, 23), "Record#     3 of   120 ");
    EXPECT_EQ(text(14, 22, 24), "Processing: NOAA 10     ");
    box->finished(75.9);
    // The elapsed 75.9 seconds is shown as 75, with the fraction dropped.
    EXPECT_EQ(text(14, 22, 21), "Total Time:    75 Sec");
    EXPECT_EQ(text(14, 43, 21), " Simulation is over  ");
    EXPECT_EQ(attr(14, 43), 0x9E);
    // Here the text colour goes back to the caller's 7.
    EXPECT_EQ(console_.textColor(), 7);
}

}  // namespace
}  // namespace quelvor
