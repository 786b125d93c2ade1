#pragma once
#include <string>
#include <string_view>

#include "platform/framebuffer.h"

namespace quelvor {

// Ways of showing the graphics screen in a terminal.
enum class TerminalGraphics { kHalfBlocks, SIXEL, KITTY };

// SGR colour parameter of VGA colour vga (0-15) among the terminal's 16 colours:
// 30-37, or 90-97 for the bright half, as text colour; 40-47 or 100-107 as background.
int sgrForeground(int vga);
int sgrBackground(int vga);

// Sixel image of the whole framebuffer at one terminal pixel per pixel, in its
// current palette; written at the cursor.
std::string presentSixel(const Framebuffer& screen);

// Kitty graphics protocol: the PNG of the framebuffer sent as image imageId, shown
// at the cursor scaled to columns x rows cells (0 = natural size), replacing an
// earlier image of the same id; the terminal sends no reply and the cursor stays.
std::string presentKitty(const Framebuffer& screen, int imageId, int columns, int rows);

// Unicode upper half blocks in the 16 standard terminal colours, scaled to fit
// columns x rows cells with the picture's proportions and centred across, from row 1.
// One-pixel lines survive the scaling: within each cell half a line colour wins over
// the large areas (water, land, background) it crosses.
std::string presentHalfBlocks(const Framebuffer& screen, int columns, int rows);

// What the terminal said to terminalGraphicsQuery.
struct TerminalGraphicsReply {
    bool complete = false;  // the device-attributes answer arrived; every answer is in
    bool kitty = false;     // the kitty graphics query was answered OK
    bool sixel = false;     // the device attributes list sixel graphics (4)
};

// Bytes to write to the terminal: a kitty graphics support query, then a request for
// the primary device attributes, which every terminal answers (so its answer marks
// the end of the reply).
std::string terminalGraphicsQuery();

// Reads whatever has come back so far; bytes that belong to neither answer are ignored.
TerminalGraphicsReply parseTerminalGraphicsReply(std::string_view reply);

// "kitty", "sixel", "blocks" (any case) force a way; anything else (including "auto"
// or empty) returns false.
bool parseTerminalGraphicsChoice(std::string_view text, TerminalGraphics& choice);

// The best way the reply allows: kitty, then sixel, else half blocks.
TerminalGraphics chooseTerminalGraphics(const TerminalGraphicsReply& reply);

}  // namespace quelvor
