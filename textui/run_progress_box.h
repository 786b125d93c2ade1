#pragma once
#include <memory>

#include "foundation/settings.h"
#include "platform/console.h"
#include "runs/run_progress.h"
#include "textui/screen_boxes.h"

namespace quelvor {

// The box the main menu opens for a run that writes a report file, showing what the run
// tells of its progress at the box's own places: "Tabulated Output" (Tabular Output to a
// file), "Batch Mode Output" and "Analytical Solution Output" (their file outputs).
class RunProgressBox : public RunProgress {
public:
    RunProgressBox(Console& console, SavedAreaPtr area) : console_(console), area_(std::move(area)) {}
    // Takes the box off the screen, giving back what it covered.
    void close();

protected:
    Console& console_;

private:
    SavedAreaPtr area_;
};

// Opens the progress box of the run the settings ask for; null for a run that shows its
// progress nowhere (a screen output, the graphics displays, multi-satellite runs).
std::unique_ptr<RunProgressBox> openRunProgressBox(TextUi& ui, const Settings& settings);

}  // namespace quelvor
