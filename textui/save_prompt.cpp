/*
 * Builds the quit-time screen that sets the defaults in the file above the current ones and reads
 * a yes or no. askToSaveDefaults draws both blocks with the same helpers, adds the multi-track
 * lists only when they differ, then reads a line of input. showDefaultsSaved reports the outcome
 * on row 24 after a yes.
 */
#include "textui/save_prompt.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "textui/screen_boxes.h"

namespace quelvor {

namespace {

// A code the program does not know is shown as the mode it reads as.
const char* visibilityText(int code) {
    switch (visibilityFromFileCode(code).value_or(Visibility::LineOfSight)) {
        case Visibility::LineOfSight: return "LOS    ";
        // Each label is padded to seven characters, so a short one fully covers a longer one
        // written before it.
        case Visibility::Optical: return "OPTICAL";
        case Visibility::AmateurRadio: return "HAM    ";
    }
    return "LOS    ";
}

void showDataBlock(Console& con, int firstRow, const Settings& s, const DefaultsFileCodes& codes) {
    con.writeTextAt(firstRow, 23, "Tracking Station:  " + fieldText(s.stationName, sizeof s.stationName));
    con.writeTextAt(firstRow + 1, 23, "Default Data File: " + fieldText(s.satelliteFileName, 12));
    con.writeTextAt(firstRow + 2, 23, fmt::format("UTC Offset: {:3d}    Printer Type: {:3d}", s.utcOffsetHours, codes.printer));
    con.writeTextAt(firstRow + 3, 23, fmt::format("Satellite Plotting Color: {:3d}", codes.satelliteColor));
    con.writeTextAt(firstRow + 4, 23, std::string("Visibility Flag:  ") + visibilityText(codes.visibility));
}

// The multi-track names, three to a row after "Multi-Track: "; a blank one as "-".
void showMultiTrackBlock(Console& con, int firstRow, const Settings& s) {
    // The second row starts with thirteen blanks, the width of "Multi-Track: ", so its names line
    // up under those of the first row.
    std::string rows[2] = {"Multi-Track: ", std::string(13, ' ')};
    const int count = std::min<int>(s.multiTrackCount, 6);
    if (count == 0) rows[0] += "(none)";
    for (int i = 0; i < count; ++i) {
        std::string name = multiTrackName(s, i);
        // Names 0 to 2 go on the first row and 3 to 5 on the second, joined by commas within a
        // row; with five names, the second row holds the fourth and fifth.
        std::string& row = rows[i / 3];
        if (i % 3 != 0) row += ", ";
        row += name.empty() ? "-" : name;
    }
    con.writeTextAt(firstRow, 23, rows[0]);
    if (count > 3) con.writeTextAt(firstRow + 1, 23, rows[1]);
}

}  // namespace

bool askToSaveDefaults(Console& con, const Settings& inFile, const DefaultsFileCodes& inFileCodes, const Settings& current,
                       const DefaultsFileCodes& currentCodes) {
    con.setBackgroundColor(1);
    con.setTextColor(14);
    con.clearScreen();
    drawFramedScreen(con, 2, 2, 25, 80);
    con.writeTextAt(4, 28, "Current Default Data");
    showDataBlock(con, 5, inFile, inFileCodes);
    // Only an edited list is shown, below each block (the question keeps its row).
    const bool listEdited = !sameMultiTrackList(inFile, current);
    // The file's list goes at row 10 and the current list at row 20; with more than three names
    // each also uses the next row, 11 or 21.
    if (listEdited) showMultiTrackBlock(con, 10, inFile);
    con.writeTextAt(12, 27, "New Default Data");
    // An EGA adapter or a monochrome setting uses the other pair of colours for the new block and
    // for the question.
    const bool plain = current.videoAdapter == VideoAdapter::Ega || current.monochrome;
    con.setTextColor(plain ? 0 : 7);
    showDataBlock(con, 13, current, currentCodes);
    if (listEdited) showMultiTrackBlock(con, 20, current);
    con.setCursorShape(0, 7);
    con.displayCursor(true);
    con.setTextColor(plain ? 16 : 30);
    con.writeTextAt(18, 23, "Save The Current Data (Y/N) [N]");
    // The prompt spans columns 23 to 53, so typing starts over the N of "[N]" at column 52.
    con.setTextPosition(18, 52);
    const std::string answer = con.readLine(20);
    // Any other answer, including an empty line, counts as no, matching the [N] shown.
    return !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y');
}

void showDefaultsSaved(Console& con, bool saved) {
    con.writeTextAt(24, 29, saved ? "NEW DEFAULT DATA SAVED" : "DEFAULT DATA NOT SAVED");
    con.present();
}

}  // namespace quelvor
