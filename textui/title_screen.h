#pragma once
#include "platform/console.h"

namespace quelvor {

// The program name in block letters, 29 characters wide: a bar of upper half blocks
// and three rows of letters.
extern const char* const kLogoLines[4];

// The title screen of start-up: the double frame, the logo box and the blinking
// "READING DATA" box, in the colours set before it; leaves text colour 7.
void drawTitleScreen(Console& console);

}  // namespace quelvor
