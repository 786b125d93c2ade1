/*
 * Implements the text-mode multi-satellite view as a MultiTrackView. start picks a text video
 * mode, and show draws the framed screen on the first step, then rewrites the clock lines and each
 * satellite's two data lines on every step. simulationOver shows the closing banner and waits for
 * a key, and leave restores the text screen. The started_ flag, set when the screen is first
 * drawn, tells leave whether this view changed the display and must clear it.
 */
#include "textui/multi_track_table.h"

#include <string>

#include "platform/console.h"
#include "runs/tabular_output.h"
#include "textui/screen_boxes.h"

namespace quelvor {

namespace {

// Each satellite takes three rows starting at row 6: a separator carrying its name, then its two
// data lines. The satellite at k = 1 has its separator at row 9 and its data at rows 10 and 11.
constexpr int kFirstSeparatorRow = 6;
constexpr int kRowsPerSatellite = 3;

// "╟──...──┤               ├──...──╢", 79 characters; the name goes over its gap.
std::string separatorLine() {
    return "\xC7" + std::string(30, '\xC4') + "\xB4" + std::string(15, ' ') + "\xC3" + std::string(30, '\xC4') + "\xB6";
}

class MultiTrackTable : public MultiTrackView {
public:
    RunStatus enter(RunContext&) override { return RunStatus::Done; }

    RunStatus start(RunContext& ctx, std::span<const MultiTrackEntry>, std::span<const TrackedSatellite>) override {
        Console& con = ctx.console;
        // Colour text is tried first; if the console refuses it, mono text is set instead.
        if (!con.setVideoMode(VideoMode::colourText)) con.setVideoMode(VideoMode::monoText);
        con.setTextWindow(1, 1, 25, 80);
        return RunStatus::Done;
    }

    RunStatus show(RunContext& ctx, std::span<const MultiTrackEntry> entries, std::span<const TrackedSatellite>,
                   bool firstStep) override {
        Console& con = ctx.console;
        // The frame, headers and separators are drawn only on the first step; later steps
        // overwrite just the values in place.
        if (firstStep) drawScreen(ctx, entries);
        con.setTextColor(7);
        const auto [utc, local] = multiTrackClockLines(ctx.now, ctx.station.utcOffsetHours);
        con.writeTextAt(4, 20, utc);
        con.writeTextAt(5, 20, local);
        for (size_t k = 0; k < entries.size(); ++k) {
            const int row = kFirstSeparatorRow + 1 + kRowsPerSatellite * static_cast<int>(k);
            const auto [first, second] = multiTrackTableLines(entries[k]);
            // Each satellite's data lines use the same colour entry as its name on the separator,
            // chosen by its position in the list.
            con.setTextColor(kMultiTrackColours[k]);
            con.writeTextAt(row, 10, first);
            con.writeTextAt(row + 1, 10, second);
        }
        con.setTextColor(7);
        return RunStatus::Done;
    }

    void simulationOver(RunContext& ctx) override {
        Console& con = ctx.console;
        // The last row of the text screen, on the frame.
        const int kept = con.setTextColor(30);
        con.writeTextAt(25, 32, kSimulationOver);
        con.setTextColor(kept);
        // Waiting for a key keeps the final table on screen until the user has seen it.
        con.readKey();
    }

    void leave(RunContext& ctx) override {
        Console& con = ctx.console;
        // The mode is set again when the console has left text mode or this view drew its screen;
        // otherwise the current text mode is kept.
        if (!con.inTextMode() || started_) {
            if (!con.setVideoMode(ctx.settings.monochrome ? VideoMode::monoText : VideoMode::colourText))
                con.setVideoMode(VideoMode::monoText);
        }
        con.setTextWindow(1, 1, 25, 80);
        con.setWrap(false);
        con.setCursorShape(1, 7);
        con.displayCursor(true);
        // Only a screen this view drew is cleared, so a run that ended before its first step
        // leaves the screen as it was.
        if (started_) con.clearScreen();
    }

private:
    void drawScreen(RunContext& ctx, std::span<const MultiTrackEntry> entries) {
        Console& con = ctx.console;
        started_ = true;
        con.setBackgroundColor(1);
        con.setTextColor(7);
        con.clearScreen();
        con.displayCursor(false);
        drawFramedScreen(con, 2, 2, 25, 80);
        con.writeTextAt(1, 24, "\xB5    QUELVOR  Version 2.80    \xC6");
        con.writeTextAt(2, 26, "Tabular Multi-Tracking Mode");
        con.writeTextAt(3, 5, "Tracking Station: " + textField(fieldText(ctx.settings.stationName, sizeof ctx.settings.stationName), 20));
        con.writeTextAt(3, 47, "Input Data File: " + textField(fileBaseName(runElementFile(ctx)), 13));
        for (size_t k = 0; k < entries.size(); ++k) {
            const int row = kFirstSeparatorRow + kRowsPerSatellite * static_cast<int>(k);
            con.setTextColor(7);
            con.writeTextAt(row, 1, separatorLine());
            con.setTextColor(kMultiTrackColours[k]);
            // The separator's blank gap covers columns 33 to 47, so a 12-wide name written at
            // column 34 ends at column 45, inside the gap.
            con.writeTextAt(row, 34, textField(entries[k].name, 12));
        }
    }

    bool started_ = false;
};

}  // namespace

std::unique_ptr<MultiTrackView> makeMultiTrackTable() { return std::make_unique<MultiTrackTable>(); }

}  // namespace quelvor
