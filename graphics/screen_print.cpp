/*
 * Carries out "P" on a graphics screen. printAndKeepScreen runs the printer hook when one is set
 * and saves the next picture. It then writes the line built by printedScreenLine at the given row
 * in colour 14 and puts back the text colour.
 */
#include "graphics/screen_print.h"

#include <fmt/format.h>

#include <algorithm>

#include "graphics/ground_tracks_run.h"
#include "graphics/world_map.h"

namespace quelvor {

namespace {
constexpr int kLineColumn = 3;
constexpr int kLineColour = 14;
constexpr int kCellWidth = 8;
}  // namespace

std::string printedScreenLine(std::string_view printed, std::string_view pictureName, int width) {
    if (printed.empty()) {
        return pictureName.empty() ? std::string(" Can not save the screen: no free MAPnnn.PNG name ")
                                   : fmt::format(" Screen saved as {:<12} ", pictureName);
    }
    const std::string picture = pictureName.empty() ? std::string("no picture: no free MAPnnn.PNG name")
                                                    : fmt::format("picture {}", pictureName);
    // The printer's word gives way to the picture's when the row is short.
    const int room = std::max(0, width - static_cast<int>(picture.size()) - 4);
    std::string_view said = printed.substr(0, static_cast<size_t>(room));
    if (said.size() < printed.size()) {
        // Cut at a word, without the punctuation that led on to what was cut.
        if (const size_t blank = said.find_last_of(' '); blank != std::string_view::npos) said = said.substr(0, blank);
        while (!said.empty() && std::string_view(",;: ").find(said.back()) != std::string_view::npos)
            said.remove_suffix(1);
    }
    std::string line = fmt::format(" {}; {} ", said, picture);
    // Blanks over what a longer earlier line left.
    if (static_cast<int>(line.size()) < width) line.resize(static_cast<size_t>(width), ' ');
    return line;
}

void printAndKeepScreen(Framebuffer& screen, const ScreenPrinter& printer, PrinterType printerType,
                        const std::string& directory, int row) {
    const std::string printed = printer ? printer(screen, printerType) : std::string();
    const std::string name = saveScreenPicture(screen, directory);
    const int kept = screen.textColor();
    restoreGraphicsBackground(screen);
    screen.setTextColor(kLineColour);
    screen.setTextPosition(row, kLineColumn);
    // The width runs from column 3 to the last 8-pixel cell, e.g. a 640-pixel screen gives 80 - 3
    // + 1 = 78.
    screen.outText(printedScreenLine(printed, name, screen.width() / kCellWidth - kLineColumn + 1));
    screen.setTextColor(kept);
}

}  // namespace quelvor
