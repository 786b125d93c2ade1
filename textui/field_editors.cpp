/*
 * Reads keys, turning an optional mouse's motion and buttons into arrow, Enter and Esc keys, and
 * edits fixed-width fields in place. editTextField and editMaskedField both record the text
 * position when called and redraw the whole field after every key. They return the key that ended
 * the edit (Enter, Esc, Up or Down) with the text position put back at the field's start. The
 * field's length never changes while editing: every erase is followed by a blank at the end and
 * every insert by dropping the last character, so `last` stays the final index. The masked editor
 * takes digits only and steps over positions 2, 5 and 8.
 */
#include "textui/field_editors.h"

#include "platform/console.h"
#include "platform/keys.h"

namespace quelvor {

namespace {

// Mouse motion is summed until it passes 30 units left or right or 20 up or down; horizontal
// motion is tested first.
constexpr int kHorizontalThreshold = 30;
constexpr int kVerticalThreshold = 20;

// Cursor shapes: scan lines 0 to 7 fill the cell, 7 alone is the underline.
void blockCursor(Console& con) { con.setCursorShape(0, 7); }
void underlineCursor(Console& con) { con.setCursorShape(7, 7); }

void drawField(Console& con, const std::string& field, int row, int column) {
    con.setTextPosition(row, column);
    con.writeText(field);
}

bool isBlank(const std::string& field, size_t i) { return field[i] == ' '; }

// The position End moves to: one past the last non-blank, clamped to the final index, or 0 for an
// all-blank field. "ab  " gives 2 and "abcd" gives 3.
size_t endPosition(const std::string& field) {
    size_t last = field.size();
    while (last > 0 && isBlank(field, last - 1)) {
        --last;
    }
    if (last == 0) {
        return 0;
    }
    return last < field.size() ? last : field.size() - 1;
}

size_t previousWordStart(const std::string& field, size_t pos) {
    size_t p = pos;
    while (p > 0 && isBlank(field, p - 1)) {
        --p;
    }
    if (p == 0) {
        // Reaching 0 means pos was 0 or everything before it is blank; a blank first character
        // then leaves the cursor where it was.
        return isBlank(field, 0) ? pos : 0;
    }
    // "ab cd" at 4 goes to 3, the start of the current word; at 3 it goes to 0.
    while (p > 0 && !isBlank(field, p - 1)) {
        --p;
    }
    return p;
}

size_t nextWordStart(const std::string& field, size_t pos) {
    size_t p = pos;
    while (p < field.size() && !isBlank(field, p)) {
        ++p;
    }
    while (p < field.size() && isBlank(field, p)) {
        ++p;
    }
    if (p < field.size()) {
        return p;
    }
    // No word follows: the start of the last word, if there is one.
    size_t last = field.size();
    while (last > 0 && isBlank(field, last - 1)) {
        --last;
    }
    if (last == 0) {
        return pos;
    }
    // `last` is one past the last non-blank; stepping back while the character before is part of
    // the word finds its start. "ab cd  " gives 3 and "abc" gives 0.
    while (last > 1 && !isBlank(field, last - 2)) {
        --last;
    }
    return last - 1;
}

// The separator indices of two-digit groups such as "12:34:56" and "01:12:34:56".
bool isSeparatorPosition(size_t pos) { return pos == 2 || pos == 5 || pos == 8; }

// Where a field editor works: the text position when it is called. Keys typed
// before the field appeared are dropped.
struct FieldPlace {
    int row;
    int column;
};

FieldPlace startField(Console& con, std::string& field) {
    con.flushKeys();
    if (field.empty()) {
        // An empty field gets one blank, so size() - 1, the final index, cannot wrap around.
        field.push_back(' ');
    }
    return {con.textRow(), con.textColumn()};
}

}  // namespace

int readKey(TextUi& ui) {
    Console& con = ui.console;
    // Presses made before the call are not answers to what is now on the screen.
    con.mousePresses(0);
    con.mousePresses(1);
    // The mouse is probed once per TextUi, and the answer is kept in ui.keys.mouse.
    if (ui.keys.mouse == MouseProbe::NotYet) {
        ui.keys.mouse = con.mouseReset() ? MouseProbe::Present : MouseProbe::Absent;
    }
    // The motion sums start at zero on each call.
    int sumX = 0;
    int sumY = 0;
    for (;;) {
        if (ui.keys.mouse == MouseProbe::Present) {
            int dx = 0;
            int dy = 0;
            con.readMouseMotion(dx, dy);
            sumX += dx;
            sumY += dy;
            if (sumX < -kHorizontalThreshold) {
                return key::left;
            }
            if (sumX > kHorizontalThreshold) {
                return key::right;
            }
            if (sumY < -kVerticalThreshold) {
                return key::up;
            }
            if (sumY > kVerticalThreshold) {
                return key::down;
            }
            // After the motion tests come the button counts: the first button acts as Enter and
            // the second as Esc.
            if (con.mousePresses(0) > 0) {
                return key::enter;
            }
            if (con.mousePresses(1) > 0) {
                return key::esc;
            }
        }
        // The keyboard is checked on every pass, so it works alongside the mouse.
        if (con.keyWaiting()) {
            return con.readKey();
        }
        // When waiting fails, input has ended; the flag records it and the key read next is
        // returned.
        if (!con.waitForInput(-1)) {
            ui.keys.ended = true;
            return con.readKey();
        }
    }
}

bool fieldAccepts(int filterType, int code) {
    // Only codes 1 to 255 can be stored as a field character.
    if (code < 1 || code > 255) {
        return false;
    }
    const bool digit = code >= '0' && code <= '9';
    switch (filterType) {
        case kFilterNumber:
        case kFilterDecimal:
            return digit || code == '.' || code == '/';
        case kFilterSigned:
            return digit || code == '.' || code == '/' || code == '-';
        case kFilterAny:
            // Every code from 32 up to 255.
            return code >= 32;
        default:
            // File names: today's downloads carry "-" (catalogue-2022-06.tle).
            return (code >= '0' && code <= 'z') || code == '.' || code == '/' || code == '-';
    }
}

int editTextField(TextUi& ui, std::string& field, int filterType) {
    Console& con = ui.console;
    const auto [row, column] = startField(con, field);
    const size_t last = field.size() - 1;
    size_t pos = 0;
    // Editing starts in overwrite mode at position 0; the block cursor marks overwrite and the
    // underline marks insert.
    bool insert = false;
    for (;;) {
        drawField(con, field, row, column);
        if (insert) {
            underlineCursor(con);
        } else {
            blockCursor(con);
        }
        con.setTextPosition(row, column + static_cast<int>(pos));
        const int code = readKey(ui);
        switch (code) {
            case key::enter:
            case key::esc:
            case key::up:
            case key::down:
                // Leaving restores the underline cursor and puts the text position at the field's
                // start.
                underlineCursor(con);
                con.setTextPosition(row, column);
                return code;
            case key::backspace:
                if (pos > 0) {
                    --pos;
                    // The character before the cursor goes and a blank pads the end, keeping the
                    // width.
                    field.erase(pos, 1);
                    field.push_back(' ');
                }
                break;
            case key::del:
                field.erase(pos, 1);
                field.push_back(' ');
                break;
            case key::home:
                pos = 0;
                break;
            case key::end:
                pos = endPosition(field);
                break;
            case key::left:
                if (pos > 0) {
                    --pos;
                }
                break;
            case key::right:
                // The cursor stops at the final index and never goes one past the field.
                if (pos < last) {
                    ++pos;
                }
                break;
            case key::ins:
                insert = !insert;
                break;
            case key::ctrlLeft:
                pos = previousWordStart(field, pos);
                break;
            case key::ctrlRight:
                pos = nextWordStart(field, pos);
                break;
            case key::ctrlEnd:
                // Ctrl+End blanks from the cursor to the end, the cursor's own character included.
                for (size_t i = pos; i <= last; ++i) {
                    field[i] = ' ';
                }
                break;
            default:
                if (!fieldAccepts(filterType, code)) {
                    break;
                }
                if (insert) {
                    // Insert shifts the rest right and drops the last character; typing X at 1 in
                    // "abc" gives "aXb".
                    field.insert(pos, 1, static_cast<char>(code));
                    field.pop_back();
                } else {
                    field[pos] = static_cast<char>(code);
                }
                // Typing at the final index keeps the cursor there, so the next character
                // overwrites it.
                if (pos < last) {
                    ++pos;
                }
                break;
        }
    }
}

int editMaskedField(TextUi& ui, std::string& field) {
    Console& con = ui.console;
    const auto [row, column] = startField(con, field);
    const size_t last = field.size() - 1;
    size_t pos = 0;
    underlineCursor(con);
    // Moves right one place, and over a separator too unless that separator is the final index.
    auto moveRight = [&] {
        if (pos < last) {
            ++pos;
            if (isSeparatorPosition(pos) && pos < last) {
                ++pos;
            }
        }
    };
    for (;;) {
        drawField(con, field, row, column);
        con.setTextPosition(row, column + static_cast<int>(pos));
        const int code = readKey(ui);
        switch (code) {
            case key::enter:
            case key::esc:
            case key::up:
            case key::down:
                con.setTextPosition(row, column);
                return code;
            case key::right:
                moveRight();
                break;
            case key::left:
                if (pos > 0) {
                    --pos;
                    // Moving left onto a separator steps once more, to the digit before it.
                    if (isSeparatorPosition(pos) && pos > 0) {
                        --pos;
                    }
                }
                break;
            case key::home:
                pos = 0;
                break;
            default:
                // Keys other than digits and the cases above are ignored.
                if (code >= '0' && code <= '9') {
                    // A digit typed on a separator goes into the next place instead.
                    if (isSeparatorPosition(pos) && pos < last) {
                        ++pos;
                    }
                    field[pos] = static_cast<char>(code);
                    moveRight();
                }
                break;
        }
    }
}

}  // namespace quelvor
