#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/settings.h"
#include "platform/console.h"
#include "textui/text_ui.h"

namespace quelvor {

// A saved rectangle of the text screen (inclusive corners, from 1) and its cells,
// row by row. Every pop-up returns one; its caller restores and frees it.
struct SavedArea {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    std::unique_ptr<Cell[]> cells;
};
using SavedAreaPtr = std::unique_ptr<SavedArea>;

// Copies the rectangle's cells into a new saved area (the part on the screen; a
// rectangle wholly off the screen gives an empty one).
SavedAreaPtr saveArea(Console& console, int top, int left, int bottom, int right);
// Writes the cells back where they came from; returns the number of rows.
int restoreArea(Console& console, const SavedArea& area);
// restoreArea, then releases the area (null is allowed and does nothing).
int restoreAndFree(Console& console, SavedAreaPtr& area);

// Sets the character of every cell, leaving attributes.
void fillChars(Console& console, int top, int left, int bottom, int right, uint8_t ch);
// Sets every attribute from the current text and background colours, leaving characters.
void setAttributes(Console& console, int top, int left, int bottom, int right);
// Border characters along the rectangle's edge (characters only).
void drawBorder(Console& console, int top, int left, int bottom, int right, int style);
// Blanks row by row through the text output, so they take the current colours.
void clearArea(Console& console, int top, int left, int bottom, int right);
// A double-line frame through the text output: top line at row r - 1, blank-inside
// lines from r to r2 - 1, bottom line at r2, each c2 - c + 1 wide from column c - 1.
void drawFramedScreen(Console& console, int r, int c, int r2, int c2);

// The main screen under the main menu: border, shade fill, logo box, the
// "M A I N    M E N U" box (the menu bar goes inside it at row 11, column 15) and
// the status box. satelliteNameField is the menu's copy of the satellite name.
void drawMainScreen(TextUi& ui, const Settings& settings, std::string_view satelliteNameField);
// Only the values of the "CURRENT STATUS BOX", in yellow, where they belong.
void drawStatusValues(Console& console, const Settings& settings, std::string_view satelliteNameField);

}  // namespace quelvor
