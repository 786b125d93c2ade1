/*
 * Draws the start-up screen from fixed row and column positions: a framed full screen, a logo box
 * whose wide upper panel joins a narrower lower panel, the logo lines and version inside it, and a
 * separate box below with a message in colour 30. Each box row is one boxRow string written at its
 * position.
 */
#include "textui/title_screen.h"

#include <string>

#include "platform/console.h"
#include "textui/screen_boxes.h"

namespace quelvor {

namespace {

// A double-line row: left corner, fill, right corner, with optional joints.
std::string boxRow(int width, char left, char fill, char right) {
    // width must be at least 1, as front and back of an empty string are undefined.
    std::string s(static_cast<size_t>(width), fill);
    s.front() = left;
    s.back() = right;
    return s;
}

}  // namespace

const char* const kLogoLines[4] = {
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF",
    " \xDB\xDF\xDB \xDB \xDB \xDB\xDF\xDF \xDB   \xDB \xDB \xDB\xDF\xDB \xDB\xDF\xDC ",
    " \xDB \xDB \xDB \xDB \xDB\xDF  \xDB   \xDB \xDB \xDB \xDB \xDB\xDF\xDC ",
    " \xDF\xDF\xDC \xDF\xDF\xDF \xDF\xDF\xDF \xDF\xDF\xDF  \xDF  \xDF\xDF\xDF \xDF \xDF ",
};

void drawTitleScreen(Console& con) {
    con.displayCursor(false);
    drawFramedScreen(con, 2, 2, 25, 80);

    // Logo box: a 35-column upper panel (rows 3 to 10) over a 27-column lower one
    // (rows 10 to 16) whose joints sit on row 10.
    con.writeTextAt(3, 22, boxRow(35, '\xC9', '\xCD', '\xBB'));
    std::string inner = boxRow(35, '\xBA', ' ', '\xBA');
    for (int row = 4; row <= 9; ++row) con.writeTextAt(row, 22, inner);
    std::string joint = boxRow(35, '\xC8', '\xCD', '\xBC');
    // Offsets 4 and 30 of a row starting at column 22 land on columns 26 and 52, the left and
    // right edges of the 27-column lower panel at column 26.
    joint[4] = '\xCB';
    joint[30] = '\xCB';
    con.writeTextAt(10, 22, joint);
    std::string lower = boxRow(27, '\xBA', ' ', '\xBA');
    for (int row = 11; row <= 15; ++row) con.writeTextAt(row, 26, lower);
    con.writeTextAt(16, 26, boxRow(27, '\xC8', '\xCD', '\xBC'));
    // Written after the blank inner rows, which would otherwise overwrite them.
    for (int i = 0; i < 4; ++i) con.writeTextAt(4 + i, 25, kLogoLines[i]);
    con.writeTextAt(9, 33, "Version 2.80");

    // This box starts on row 17, directly under the lower panel's bottom edge, in the same
    // columns.
    con.writeTextAt(17, 26, boxRow(27, '\xC9', '\xCD', '\xBB'));
    std::string readingInner = boxRow(27, '\xBA', ' ', '\xBA');
    for (int row = 18; row <= 20; ++row) con.writeTextAt(row, 26, readingInner);
    con.writeTextAt(21, 26, boxRow(27, '\xC8', '\xCD', '\xBC'));
    // The previous colour returned by setTextColor is not kept; colour 7 is set afterwards
    // instead.
    con.setTextColor(30);
    con.writeTextAt(19, 33, "READING DATA");
    con.setTextColor(7);
}

}  // namespace quelvor
