#pragma once
#include <string>

#include "platform/framebuffer.h"

namespace quelvor {

// A graphics screen in a terminal's character cells, for terminals without pictures:
// the text rows (rows where text output left characters: a header, a status panel) as
// those characters in their colours, one terminal row each, and the drawing between
// them in Unicode quadrant blocks (2x2 blocks a cell, two colours a cell) in the rows
// left, with the drawing's proportions but never narrower than the text rows, which are
// filled out to its width with blanks. Both are centred across, from row 1; a cell of a
// text row that holds no text shows as one quadrant cell. Each terminal row is placed
// by its own cursor move and ends with a reset, so rows can be sent alone.
std::string presentTextAndBlocks(const Framebuffer& screen, int columns, int rows);

}  // namespace quelvor
