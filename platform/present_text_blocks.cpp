#include "platform/present_text_blocks.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/block_sampler.h"
#include "platform/cp437.h"
#include "platform/present_terminal.h"

namespace quelvor {

namespace {

constexpr int kCellWidth = 8;

// Quadrant characters by the blocks in the text colour: 1 upper left, 2 upper right,
// 4 lower left, 8 lower right.
constexpr std::array<const char*, 16> kQuadrants = {
    " ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
    "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588"};

// A stretch of pixel rows shown together: a text row, or the drawing between text rows.
struct Band {
    int top = 0, bottom = 0;  // pixel rows top <= y < bottom
    int textRow = 0;          // the text row (from 1), 0 for drawing
    int terminalRows = 0;
};

class RowWriter {
public:
    RowWriter(std::string& out, int row, int column) : out_(out) { out_ += fmt::format("\x1b[{};{}H", row, column); }
    ~RowWriter() { out_ += "\x1b[0m"; }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    void cell(int foreground, int background, const std::string& text) {
        if (foreground != foreground_ || background != background_) {
            out_ += fmt::format("\x1b[{};{}m", sgrForeground(foreground), sgrBackground(background));
            foreground_ = foreground;
            background_ = background;
        }
        out_ += text;
    }
    // Four blocks, upper left, upper right, lower left, lower right, in two colours: the
    // most frequent as the background and the next in front. In a tie the colour that
    // covers more of the picture is the background and the rarer one goes in front, so
    // lines and marks stay; a third colour gives way.
    void quadrants(const std::array<int, 4>& blocks, const BlockSampler& sampler) {
        std::array<int, 16> count{};
        for (int c : blocks) ++count[static_cast<size_t>(c)];
        auto behind = [&](int a, int b) {
            if (count[static_cast<size_t>(a)] != count[static_cast<size_t>(b)])
                return count[static_cast<size_t>(a)] > count[static_cast<size_t>(b)];
            return sampler.coverage(a) > sampler.coverage(b);
        };
        int back = blocks[0];
        for (int c : blocks) {
            if (behind(c, back)) back = c;
        }
        // The front: the next most frequent, in a tie the rarer in the picture.
        auto before = [&](int a, int b) {
            if (count[static_cast<size_t>(a)] != count[static_cast<size_t>(b)])
                return count[static_cast<size_t>(a)] > count[static_cast<size_t>(b)];
            return sampler.coverage(a) < sampler.coverage(b);
        };
        int front = -1;
        for (int c : blocks) {
            if (c != back && (front < 0 || before(c, front))) front = c;
        }
        if (front < 0) {
            cell(foreground_ < 0 ? back : foreground_, back, " ");
            return;
        }
        int mask = 0;
        for (size_t i = 0; i < 4; ++i) {
            if (blocks[i] == front) mask |= 1 << i;
        }
        cell(front, back, kQuadrants[static_cast<size_t>(mask)]);
    }

private:
    std::string& out_;
    int foreground_ = -1, background_ = -1;
};

// The quadrant colours of the pixels x0 <= x < x1, y0 <= y < y1.
std::array<int, 4> quadrantColours(const BlockSampler& sampler, int x0, int x1, int y0, int y1) {
    const int xm = std::max(x0 + 1, (x0 + x1) / 2), ym = std::max(y0 + 1, (y0 + y1) / 2);
    return {sampler.colourOf(x0, xm, y0, ym), sampler.colourOf(xm, std::max(xm + 1, x1), y0, ym),
            sampler.colourOf(x0, xm, ym, std::max(ym + 1, y1)),
            sampler.colourOf(xm, std::max(xm + 1, x1), ym, std::max(ym + 1, y1))};
}

bool isTextRow(const Framebuffer& screen, int row, int columns) {
    for (int c = 1; c <= columns; ++c) {
        const std::optional<TextCell> cell = screen.textAt(row, c);
        if (cell && cell->code != ' ' && cell->code != 0 && cell->code != 255) return true;
    }
    return false;
}

// The text rows and the drawing bands between them, top to bottom.
std::vector<Band> bandsOf(const Framebuffer& screen) {
    const int cellHeight = screen.cellHeight();
    const int textRows = screen.height() / cellHeight;
    const int textColumns = screen.width() / kCellWidth;
    std::vector<Band> bands;
    for (int row = 1; row <= textRows; ++row) {
        const int top = (row - 1) * cellHeight;
        if (isTextRow(screen, row, textColumns)) {
            bands.push_back({top, top + cellHeight, row, 1});
        } else if (!bands.empty() && bands.back().textRow == 0) {
            bands.back().bottom = top + cellHeight;
        } else {
            bands.push_back({top, top + cellHeight, 0, 0});
        }
    }
    // Pixel rows below the last whole text row belong to the drawing.
    const int below = textRows * cellHeight;
    if (below < screen.height()) {
        if (!bands.empty() && bands.back().textRow == 0) {
            bands.back().bottom = screen.height();
        } else {
            bands.push_back({below, screen.height(), 0, 0});
        }
    }
    return bands;
}

// Shares the rows left by the text among the drawing bands by their heights.
void shareRows(std::vector<Band>& bands, int rows) {
    int textRows = 0, drawingHeight = 0;
    for (const Band& b : bands) {
        if (b.textRow > 0) {
            ++textRows;
        } else {
            drawingHeight += b.bottom - b.top;
        }
    }
    const int left = rows - textRows;
    if (left <= 0 || drawingHeight == 0) return;
    std::vector<std::pair<double, size_t>> remainders;
    int given = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        if (bands[i].textRow > 0) continue;
        const double share = static_cast<double>(left) * (bands[i].bottom - bands[i].top) / drawingHeight;
        bands[i].terminalRows = static_cast<int>(share);
        given += bands[i].terminalRows;
        remainders.push_back({share - std::floor(share), i});
    }
    std::stable_sort(remainders.begin(), remainders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; given < left && k < remainders.size(); ++k, ++given) ++bands[remainders[k].second].terminalRows;
}

}  // namespace

std::string presentTextAndBlocks(const Framebuffer& screen, int columns, int rows) {
    if (columns < 1 || rows < 1) return {};
    const int width = screen.width();
    const int textColumns = std::min(columns, width / kCellWidth);
    std::vector<Band> bands = bandsOf(screen);
    shareRows(bands, rows);
    int drawingRows = 0, drawingHeight = 0;
    for (const Band& b : bands) {
        if (b.textRow == 0 && b.terminalRows > 0) {
            drawingRows += b.terminalRows;
            drawingHeight += b.bottom - b.top;
        }
    }
    // A cell is half as wide as it is high: two blocks across for two down keep the shape.
    // The drawing is never narrower than the text rows, so that frames and panels meet.
    const int drawingColumns =
        drawingHeight == 0
            ? 0
            : std::clamp(std::max(textColumns, static_cast<int>(std::lround(2.0 * drawingRows * width / drawingHeight))),
                         1, columns);
    const int textLeft = 1 + (columns - textColumns) / 2;
    const int drawingLeft = 1 + (columns - drawingColumns) / 2;

    const BlockSampler sampler(screen);
    const int background = sampler.terminalColour(0);
    std::string out;
    int row = 1;
    for (const Band& band : bands) {
        if (band.textRow > 0) {
            if (row > rows) break;
            // Blanks in the background colour out to the drawing's edges.
            const int before = std::max(0, textLeft - drawingLeft);
            const int after = std::max(0, drawingLeft + drawingColumns - textLeft - textColumns);
            RowWriter line(out, row++, textLeft - before);
            for (int c = 0; c < before; ++c) line.cell(background, background, " ");
            for (int c = 1; c <= textColumns; ++c) {
                if (const std::optional<TextCell> text = screen.textAt(band.textRow, c)) {
                    line.cell(sampler.terminalColour(text->colour), background, cp437ToUtf8(text->code));
                } else {
                    const int x0 = (c - 1) * kCellWidth;
                    line.quadrants(quadrantColours(sampler, x0, x0 + kCellWidth, band.top, band.bottom), sampler);
                }
            }
            for (int c = 0; c < after; ++c) line.cell(background, background, " ");
            continue;
        }
        const int height = band.bottom - band.top;
        for (int r = 0; r < band.terminalRows && row <= rows; ++r) {
            RowWriter line(out, row++, drawingLeft);
            const int y0 = band.top + r * height / band.terminalRows;
            const int y1 = std::max(y0 + 1, band.top + (r + 1) * height / band.terminalRows);
            for (int c = 0; c < drawingColumns; ++c) {
                const int x0 = c * width / drawingColumns;
                const int x1 = std::max(x0 + 1, (c + 1) * width / drawingColumns);
                line.quadrants(quadrantColours(sampler, x0, x1, y0, y1), sampler);
            }
        }
    }
    return out;
}

}  // namespace quelvor
