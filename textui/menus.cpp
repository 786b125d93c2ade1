/*
 * Draws the text-mode widgets straight into console cells: static boxes, pick lists, the
 * horizontal menu bar and the fixed two-line messages. Each box widget first saves the screen area
 * it will cover, shadow included when shadows are on, and hands that area back so the caller can
 * restore it later with closeBox. KeepTextState puts back the caller's cursor and colours when a
 * widget returns. pickList and menuBar loop, redrawing their highlight and reading one key each
 * turn, until a confirming or cancelling key ends them.
 */
#include "textui/menus.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "textui/field_editors.h"

namespace quelvor {

namespace {

// Text position and colours of the caller, put back when a widget is done.
class KeepTextState {
public:
    explicit KeepTextState(Console& console)
        : console_(console),
          row_(console.textRow()),
          column_(console.textColumn()),
          color_(console.textColor()),
          background_(console.backgroundColor()) {}
    // Restoring in the destructor means every return path of a widget, early returns included,
    // leaves the caller's cursor position and colours as they were.
    ~KeepTextState() {
        console_.setTextColor(color_);
        console_.setBackgroundColor(background_);
        console_.setTextPosition(row_, column_);
    }
    KeepTextState(const KeepTextState&) = delete;
    KeepTextState& operator=(const KeepTextState&) = delete;

private:
    Console& console_;
    int row_, column_, color_;
    long background_;
};

// Writes the bytes with one attribute directly into cells, without moving the cursor or using the
// current colours, so the text must already be in the PC character set.
void putText(Console& con, int row, int column, std::string_view text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
        con.writeCell(row, column + static_cast<int>(i), Cell{static_cast<uint8_t>(text[i]), attribute});
    }
}

// Changes only the attributes of columns left to right inclusive and keeps the characters, which
// is how shadows and highlights are laid over text already drawn.
void recolour(Console& con, int row, int left, int right, uint8_t attribute) {
    for (int c = left; c <= right; ++c) {
        Cell cell = con.readCell(row, c);
        cell.attr = attribute;
        con.writeCell(row, c, cell);
    }
}

uint8_t attributeOf(int color, int background) { return makeAttribute(color, background); }

// Gives 0 for an empty text, so an empty box is still four columns wide.
int widest(const BoxText& text) {
    size_t w = 0;
    for (const std::string& line : text) {
        w = std::max(w, line.size());
    }
    return static_cast<int>(w);
}

// The box with title, body and label; the caller has saved the area.
void drawBox(TextUi& ui, int top, int left, const BoxText& text) {
    const BoxColors& colors = ui.colors;
    const int n = static_cast<int>(text.size());
    const int w = widest(text);
    // One row per text line and four columns more than the widest line: for 3 lines with widest 10
    // at (5, 10), the box covers rows 5 to 7 and columns 10 to 23.
    const int bottom = top + n - 1;
    const int right = left + w + 3;

    ui.console.setTextColor(colors.borderColor);
    ui.console.setBackgroundColor(colors.boxBackground);
    fillChars(ui.console, top, left, bottom, right, ' ');
    setAttributes(ui.console, top, left, bottom, right);
    drawBorder(ui.console, top, left, bottom, right, colors.borderStyle);

    // The shadow is the row below, shifted two columns right, plus the two columns right of every
    // row except the top one.
    if (colors.shadows == 1) {
        recolour(ui.console, bottom + 1, left + 2, right + 2, kShadowAttribute);
        for (int r = top + 1; r <= bottom; ++r) {
            recolour(ui.console, r, right + 1, right + 2, kShadowAttribute);
        }
    }
    if (n == 0) {
        return;
    }
    // Centres a line between the borders: with w 10, a 4-character title and left 10, it starts at
    // 10 + (10 - 4 + 4) / 2 = 15.
    const auto centred = [&](const std::string& line) { return left + (w - static_cast<int>(line.size()) + 4) / 2; };
    putText(ui.console, top, centred(text.front()), text.front(), attributeOf(colors.titleColor, colors.boxBackground));
    // Body lines are text[1] to text[n-2], two columns in from the left border; a two-line text
    // has only a title and a label.
    for (int i = 1; i < n - 1; ++i) {
        putText(ui.console, top + i, left + 2, text[static_cast<size_t>(i)], attributeOf(colors.bodyColor, colors.boxBackground));
    }
    if (n > 1) {
        putText(ui.console, bottom, centred(text.back()), text.back(), attributeOf(colors.labelColor, colors.boxBackground));
    }
}

SavedAreaPtr saveBoxArea(TextUi& ui, int top, int left, const BoxText& text) {
    // At least one row is saved even for an empty text; the extra row and two columns match the
    // shadow drawBox lays down.
    const int bottom = top + std::max(static_cast<int>(text.size()), 1) - 1;
    const int right = left + widest(text) + 3;
    const int extra = ui.colors.shadows == 1 ? 1 : 0;
    return saveArea(ui.console, top, left, bottom + extra, right + 2 * extra);
}

// Only ASCII letters are folded to upper case; other codes pass through unchanged.
int upper(int code) { return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code; }

bool isLetter(int code) { return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z'); }

struct BarItem {
    int start = 0;   // index in the bar text
    int length = 0;
    int hotKey = -1;  // index of its capital letter
};

// A single blank stays inside an item: "File  Run Now  Quit" gives File (start 0, length 4), Run
// Now (start 6, length 7) and Quit (start 15, length 4), with hot keys at 0, 6 and 15.
std::vector<BarItem> barItems(std::string_view bar) {
    std::vector<BarItem> items;
    size_t i = 0;
    while (i < bar.size()) {
        while (i < bar.size() && bar[i] == ' ') {
            ++i;
        }
        if (i >= bar.size()) {
            break;
        }
        BarItem item;
        item.start = static_cast<int>(i);
        // An item ends at two blanks in a row or at the end of the bar.
        while (i < bar.size() && !(bar[i] == ' ' && (i + 1 >= bar.size() || bar[i + 1] == ' '))) {
            if (item.hotKey < 0 && bar[i] >= 'A' && bar[i] <= 'Z') {
                item.hotKey = static_cast<int>(i);
            }
            ++i;
        }
        item.length = static_cast<int>(i) - item.start;
        // An item with no capital letter uses its first character as its hot key position.
        if (item.hotKey < 0) {
            item.hotKey = item.start;
        }
        items.push_back(item);
    }
    return items;
}

const char* const kMessages[][2] = {
    {" Unknown Error,              ", " Inform Zembrakolvine        "},
    {" Mean Altitude is Below      ", " 160 Km, Re-Entry is Imminent"},
    {" EARTH.DAT File NOT Found,   ", " or Damaged, NO Plotting     "},
    {" Your Hardware does NOT      ", " Support Graphics            "},
    {" Reading Error Occurred,     ", " Please Try Again            "},
    {" Multi-Tracking Requires     ", " More Than One Satellite     "},
    {" MODERN.FON Was Not Found,   ", " No Star Background Option   "},
    {" More Free RAM Required To   ", " Use Star Background Option  "},
    {" No User Defined Satellites  ", " Edit QUELVOR.DEF and Add    "},
    {" Not Enough Free RAM to      ", " Load Font File              "},
};

// Numbers not listed, 0 included, select row 0 of kMessages; for example 12 selects row 4.
int messageIndex(uint8_t number) {
    switch (number) {
        case 1: return 1;
        case 5: return 2;
        case 6: return 3;
        case 12: return 4;
        case 15: return 5;
        case 17: return 6;
        case 18: return 7;
        case 23: return 8;
        case 24: return 9;
        default: return 0;
    }
}

}  // namespace

std::string cp437(std::string_view utf8) { return utf8ToCp437Text(utf8); }

// The box stays on screen after return; the returned area is what closeBox later restores.
SavedAreaPtr showBox(TextUi& ui, int top, int left, const BoxText& text) {
    KeepTextState keep(ui.console);
    SavedAreaPtr area = saveBoxArea(ui, top, left, text);
    drawBox(ui, top, left, text);
    return area;
}

SavedAreaPtr pickList(TextUi& ui, int top, int left, const BoxText& text, int& selection, int firstHighlighted) {
    KeepTextState keep(ui.console);
    SavedAreaPtr area = saveBoxArea(ui, top, left, text);
    drawBox(ui, top, left, text);
    // Title and label cannot be picked, so selection n means text[n]; with fewer than three lines
    // the list returns selection 0 at once without reading a key.
    const int items = std::max(static_cast<int>(text.size()) - 2, 0);
    if (items == 0) {
        selection = 0;
        return area;
    }
    const int w = widest(text);
    const BoxColors& colors = ui.colors;
    // An out-of-range start is pulled into range: 0 becomes 1, and 9 with 4 items becomes 4.
    selection = std::clamp(firstHighlighted, 1, items);
    for (;;) {
        for (int i = 1; i <= items; ++i) {
            const int row = top + i;
            // Column left + 2 holds each item's first character, so that character gets the hot
            // key colour and the rest of the line up to the right margin shows the selection.
            recolour(ui.console, row, left + 1, left + 2, attributeOf(colors.hotKeyColor, colors.boxBackground));
            recolour(ui.console, row, left + 3, left + w + 2,
                     i == selection ? attributeOf(colors.selectedColor, colors.selectedBackground)
                                    : attributeOf(colors.bodyColor, colors.boxBackground));
        }
        ui.console.setTextPosition(top + selection, left + 2);
        const int code = readKey(ui);
        if (code == key::enter) {
            return area;
        }
        if (code == key::esc) {
            selection = 0;
            return area;
        }
        // Home, End, Up and Down stop at the ends of the list instead of wrapping.
        if (code == key::home) {
            selection = 1;
        } else if (code == key::end) {
            selection = items;
        } else if (code == key::up) {
            selection = std::max(selection - 1, 1);
        } else if (code == key::down) {
            selection = std::min(selection + 1, items);
        } else if (isLetter(code)) {
            const int letter = upper(code);
            // The search starts at the item after the current one and wraps, testing the current
            // item last, so repeated presses of one letter cycle through matching items: with 4
            // items and selection 4, step 1 tests item (3 + 1) % 4 + 1 = 1.
            for (int step = 1; step <= items; ++step) {
                const int candidate = (selection - 1 + step) % items + 1;
                const std::string& item = text[static_cast<size_t>(candidate)];
                if (!item.empty() && static_cast<unsigned char>(item[0]) == letter) {
                    selection = candidate;
                    break;
                }
            }
        }
    }
}

SavedAreaPtr menuBar(TextUi& ui, int row, int column, std::string_view barText, int& selection) {
    KeepTextState keep(ui.console);
    const BoxColors& colors = ui.colors;
    const int length = static_cast<int>(barText.size());
    const int extra = colors.shadows == 1 ? 1 : 0;
    // The saved area covers the bar and, with shadows on, one row below it and two extra columns
    // to the right.
    SavedAreaPtr area = saveArea(ui.console, row, column, row + extra, column + length - 1 + 2 * extra);
    putText(ui.console, row, column, barText, attributeOf(colors.bodyColor, colors.boxBackground));
    if (extra == 1) {
        recolour(ui.console, row + 1, column + 2, column + length + 1, kShadowAttribute);
    }
    const std::vector<BarItem> items = barItems(barText);
    const int n = static_cast<int>(items.size());
    if (n == 0) {
        selection = 0;
        return area;
    }
    selection = std::clamp(selection, 1, n);
    for (;;) {
        const BarItem& chosen = items[static_cast<size_t>(selection - 1)];
        for (int i = 0; i < length; ++i) {
            // The highlight runs one column before and after the item: an item at start 6 with
            // length 7 highlights bar columns 5 to 13.
            const bool inChosen = i >= chosen.start - 1 && i <= chosen.start + chosen.length;
            const int background = inChosen ? colors.selectedBackground : colors.boxBackground;
            int color = inChosen ? colors.selectedColor : colors.bodyColor;
            // Every capital letter in the bar gets the hot key colour, whether or not its item is
            // highlighted.
            if (barText[static_cast<size_t>(i)] >= 'A' && barText[static_cast<size_t>(i)] <= 'Z') {
                color = colors.hotKeyColor;
            }
            recolour(ui.console, row, column + i, column + i, attributeOf(color, background));
        }
        ui.console.setTextPosition(row, column + chosen.hotKey);
        const int code = readKey(ui);
        if (code == key::enter || code == key::down) {
            return area;
        }
        if (code == key::esc || code == key::up) {
            selection = 0;
            return area;
        }
        if (code == key::left) {
            // Left and Right wrap around, unlike the pick list.
            selection = selection == 1 ? n : selection - 1;
        } else if (code == key::right) {
            selection = selection == n ? 1 : selection + 1;
        } else if (code == key::home) {
            selection = 1;
        } else if (code == key::end) {
            selection = n;
        } else if (isLetter(code)) {
            const char letter = static_cast<char>(upper(code));
            // Scans the bar text from the character after the current hot key, wrapping over its
            // length, for the first place holding the letter, then selects the item containing it;
            // any capital in an item matches, not only its hot key.
            for (int step = 1; step <= length; ++step) {
                const int at = (chosen.hotKey + step) % length;
                if (barText[static_cast<size_t>(at)] != letter) {
                    continue;
                }
                for (int i = 0; i < n; ++i) {
                    const BarItem& item = items[static_cast<size_t>(i)];
                    if (at >= item.start && at < item.start + item.length) {
                        selection = i + 1;
                    }
                }
                break;
            }
        }
    }
}

void closeBox(TextUi& ui, SavedAreaPtr& area) { restoreAndFree(ui.console, area); }

// Both lines are copied from the row messageIndex picks, so any number yields two lines.
void fixedMessageLines(uint8_t number, std::string& line1, std::string& line2) {
    const int index = messageIndex(number);
    line1 = kMessages[index][0];
    line2 = kMessages[index][1];
}

void showMessage(TextUi& ui, uint8_t number) {
    Console& con = ui.console;
    con.setBackgroundColor(4);
    con.setTextColor(23);
    // The box is 33 columns wide, 31 blanks between the borders, drawn at rows 22 to 25 from
    // column 1 in fixed colours rather than ui.colors, and no area is saved under it.
    const std::string blankLine = cp437("║") + std::string(31, ' ') + cp437("║");
    const std::string lines[] = {
        cp437("╔╡ ERROR ╞══════════════════════╗"),
        blankLine,
        blankLine,
        cp437("╚═╡ Press Any Key to Continue ╞═╝"),
    };
    for (int i = 0; i < 4; ++i) {
        con.setTextPosition(22 + i, 1);
        con.writeText(lines[i]);
    }
    std::string line1, line2;
    fixedMessageLines(number, line1, line2);
    con.setTextPosition(23, 2);
    con.writeText(line1);
    con.setTextPosition(24, 2);
    con.writeText(line2);

    // A waiting ordinary key ends the message without being read; a waiting extended key is
    // discarded and the message then waits for a new key.
    if (con.keyWaiting()) {
        if (!key::isExtended(con.peekKey())) {
            return;
        }
        con.readKey();
    }
    con.readKey();
}

// The area is restored before the key is returned, so the caller sees the screen as it was.
int showBoxAndWait(TextUi& ui, int top, int left, const BoxText& text) {
    SavedAreaPtr area = showBox(ui, top, left, text);
    const int code = readKey(ui);
    closeBox(ui, area);
    return code;
}

}  // namespace quelvor
