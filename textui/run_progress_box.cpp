/*
 * Provides the progress boxes the main menu shows while a run writes a report file.
 * openRunProgressBox picks one of three RunProgressBox subclasses from the run mode and
 * destination. It draws the empty box through showBox and hands the saved area to the object. Each
 * subclass overrides only the RunProgress callbacks it needs and writes values at fixed screen
 * places inside its own box. close puts back what the box covered.
 */
#include "textui/run_progress_box.h"

#include <fmt/format.h>

#include <string>

#include "foundation/numbered_output.h"
#include "runs/run_dispatcher.h"
#include "runs/tabular_output.h"
#include "textui/dialog_helpers.h"

namespace quelvor {

namespace {

// Writes its banner in blinking yellow (colour 30) and keeps the colour it found.
void writeBlinking(Console& console, int row, int column, std::string_view text) {
    const int kept = console.setTextColor(30);
    console.writeTextAt(row, column, text);
    console.setTextColor(kept);
}

// "Tabulated Output": the file, the total and the record being written, in yellow.
class TableProgressBox : public RunProgressBox {
public:
    using RunProgressBox::RunProgressBox;
    void started(std::string_view outputName, std::optional<int32_t> totalRecords) override {
        console_.setTextColor(14);
        console_.setBackgroundColor(1);
        console_.writeTextAt(13, 26, paddedOutputName(outputName) + std::string(6, ' '));
        // Without a known total the row reads UNKNOWN, with a leading blank that starts it one
        // column right of where a number would begin.
        console_.writeTextAt(14, 33, totalRecords ? fmt::format("{}", *totalRecords) : std::string(" UNKNOWN"));
        console_.writeTextAt(14, 44, "Record #");
    }
    void record(int32_t number) override { console_.writeTextAt(14, 53, fmt::format("{}", number)); }
    void finished(std::optional<double>) override { writeBlinking(console_, 13, 37, kSimulationOver); }
};

// "Batch Mode Output": the satellite being processed, the total and its record number.
// The first name goes up in the colours of the menu, the rest in yellow.
class BatchProgressBox : public RunProgressBox {
public:
    using RunProgressBox::RunProgressBox;
    // Only the name is shown; the record and total arguments are not used in this box.
    void satellite(int32_t, int32_t, std::string_view name) override { console_.writeTextAt(13, 36, name); }
    void started(std::string_view, std::optional<int32_t> totalRecords) override {
        console_.displayCursor(false);
        console_.setTextColor(14);
        console_.setBackgroundColor(1);
        // An unknown total shows as 0 in the same five-wide field later used for the record
        // number.
        console_.writeTextAt(14, 38, integerField(totalRecords.value_or(0), 5));
    }
    void record(int32_t number) override { console_.writeTextAt(14, 55, integerField(number, 5)); }
    void finished(std::optional<double>) override { writeBlinking(console_, 13, 46, kSimulationOver); }
};

// "Analytical Solution Output": the satellite's place in the list and its name, at the
// end the time the run took.
class PassProgressBox : public RunProgressBox {
public:
    using RunProgressBox::RunProgressBox;
    void satellite(int32_t record, int32_t total, std::string_view name) override {
        // The record and the total each take a five-wide field, for example record 3 of 40 after
        // "Record# ".
        console_.writeTextAt(13, 22, "Record# " + integerField(record, 5) + " of " + integerField(total, 5) + " ");
        console_.writeTextAt(14, 22, "Processing: " + std::string(name));
    }
    void finished(std::optional<double> elapsedSeconds) override {
        // A missing elapsed time shows as 0, and the cast drops the fraction, so 12.9 seconds
        // shows as 12.
        const auto seconds = static_cast<int64_t>(elapsedSeconds.value_or(0.0));
        // "Total Time: " from column 22 plus five digits and " Sec" ends at column 42; the five
        // blanks from column 43 are then covered by the banner written at that column.
        console_.writeTextAt(14, 22, "Total Time: " + integerField(seconds, 5) + " Sec" + std::string(5, ' '));
        writeBlinking(console_, 14, 43, " Simulation is over  ");
    }
};

}  // namespace

void RunProgressBox::close() { restoreAndFree(console_, area_); }

std::unique_ptr<RunProgressBox> openRunProgressBox(TextUi& ui, const Settings& s) {
    Console& console = ui.console;
    const RunOptions& run = s.run;
    // A multi-satellite run never gets a box, whatever its mode.
    if (run.multiTrack != MultiTrackDisplay::Off) return nullptr;
    // Batch and Tabular Output both test tableDestination, while Analytical Solution tests
    // passDestination; any other mode, or output to the screen, falls through to null.
    if (run.mode == RunMode::BatchMode && run.tableDestination == OutputDestination::File) {
        return std::make_unique<BatchProgressBox>(
            console, showBox(ui, 12, 20,
                             boxText({"┤ Batch Mode Output ├", "  Processing:",
                                      "  Total Records:        Record#         ", ""})));
    }
    if (run.mode == RunMode::AnalyticalSolution && run.passDestination == OutputDestination::File) {
        BoxText text = boxText({"┤ Analytical Solution Output ├", ""});
        // The 41-blank row gives the box its width, so it fits the longer Record# and Processing
        // lines written later.
        text.push_back(std::string(41, ' '));
        text.push_back("");
        return std::make_unique<PassProgressBox>(console, showBox(ui, 12, 20, text));
    }
    if (run.mode == RunMode::TabularOutput && run.tableDestination == OutputDestination::File) {
        BoxText text = boxText({"┤ Tabulated Output ├", "  File:"});
        text.push_back("  Total Records:" + std::string(30, ' '));
        text.push_back("");
        return std::make_unique<TableProgressBox>(console, showBox(ui, 12, 15, text));
    }
    return nullptr;
}

}  // namespace quelvor
