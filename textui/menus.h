#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textui/screen_boxes.h"

namespace quelvor {

// Attribute of a box shadow: dark grey on black over the characters already there.
inline constexpr uint8_t kShadowAttribute = 0x08;

// A box text: the title (drawn on the top border), the body lines (the items of a
// pick list) and the label (drawn on the bottom border), in the PC character set.
// Title or label may be empty.
using BoxText = std::vector<std::string>;

// A program text written in UTF-8 ("┤ ERROR ├", "-12°") in the PC character set.
std::string cp437(std::string_view utf8);

// Shows a static box at (top, left) and returns the saved area under it; reads no key.
SavedAreaPtr showBox(TextUi& ui, int top, int left, const BoxText& text);

// Shows a pick list of the body lines and lets the user choose: letters jump to the
// next item starting with them (without confirming), Up, Down, Home and End move,
// Enter confirms, Esc gives selection 0. The box stays until closeBox.
SavedAreaPtr pickList(TextUi& ui, int top, int left, const BoxText& text, int& selection, int firstHighlighted);

// The horizontal menu bar: items separated by two blanks, each with one capital
// letter as its hot key. Left and Right wrap, a letter selects, Enter or Down
// confirms, Esc or Up give selection 0. selection is in/out.
SavedAreaPtr menuBar(TextUi& ui, int row, int column, std::string_view barText, int& selection);

// Restores and frees a saved area.
void closeBox(TextUi& ui, SavedAreaPtr& area);

// The numbered two-line fixed message in a box at the bottom-left corner, on text
// and graphics screens; returns after a key. An ordinary key typed ahead ends it at
// once and stays waiting for the next read.
void showMessage(TextUi& ui, uint8_t number);

// The two 29-character lines of a fixed message (any unknown number gives the
// "Unknown Error," message).
void fixedMessageLines(uint8_t number, std::string& line1, std::string& line2);

// The usual warning and error pattern: show the box, read one key, close the box.
// Returns the key.
int showBoxAndWait(TextUi& ui, int top, int left, const BoxText& text);

}  // namespace quelvor
