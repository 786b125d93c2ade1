#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framebuffer.h"

namespace quelvor {

// Ways of showing the graphics screen in a terminal: in its character cells (the text
// rows as text, the drawing in quadrant blocks), as a sixel image or a kitty image.
enum class TerminalGraphics { kBlocks, SIXEL, KITTY };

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

// What a terminal is sent to show graphics screens one after another: the whole picture
// after a change of mode, display size or way, else only what changed (in character
// cells, only the rows that changed).
class TerminalPictureWriter {
public:
    void setWay(TerminalGraphics way) { way_ = way; }
    TerminalGraphics way() const { return way_; }
    // The bytes that bring the display to the picture, scaled to columns x rows cells;
    // empty when nothing changed. They are taken as shown.
    std::string update(const Framebuffer& picture, int columns, int rows);
    // The display lost what it showed (a new mode, a resize): the next update sends all.
    void invalidate() { shown_ = false; }
    // The bytes that take the picture away (kitty's images too) and clear the display.
    std::string end();

private:
    TerminalGraphics way_ = TerminalGraphics::kBlocks;
    bool shown_ = false;
    TerminalGraphics shownWay_ = TerminalGraphics::kBlocks;
    uint64_t shownRevision_ = 0;
    int shownColumns_ = 0, shownRows_ = 0;
    // The rows of cells on the display, so that a change sends only the rows it touches.
    std::vector<std::string> shownLines_;
};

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

// The best way the reply allows: kitty, then sixel, else character cells.
TerminalGraphics chooseTerminalGraphics(const TerminalGraphicsReply& reply);

// Writes a query to the terminal and returns what came back within the time.
using TerminalAsk = std::function<std::string(std::string_view query, int timeoutMs)>;

// How long the terminal is given to answer at start-up.
inline constexpr int kTerminalGraphicsTimeoutMs = 200;

// How graphics screens are shown in the terminal. A choice forced by the option, else by
// the environment variable's value ("kitty", "sixel" or "blocks", any case), wins and
// nothing is asked; otherwise the terminal is asked (kitty, then sixel when it says it
// can) and character cells are used when it does not answer.
TerminalGraphics decideTerminalGraphics(std::string_view option, const char* environment, const TerminalAsk& ask);

}  // namespace quelvor
