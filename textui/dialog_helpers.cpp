#include "textui/dialog_helpers.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "textui/field_editors.h"
#include "textui/screen_boxes.h"
#include "textui/text_helpers.h"

namespace quelvor {

void dialogCursor(const Settings& settings) {
    if (settings.monochrome) {
        console().setCursorShape(0, 7);
    } else {
        console().setCursorShape(7, 7);
    }
    console().displayCursor(true);
}

namespace {
void yellowAt(int row, int column) {
    console().setTextColor(14);
    console().setBackgroundColor(boxColorsInUse().boxBackground);
    console().setTextPosition(row, column);
}
}  // namespace

int editFieldAt(int row, int column, std::string& field, int filterType) {
    yellowAt(row, column);
    return editTextField(field, filterType);
}

int editMaskedAt(int row, int column, std::string& field) {
    yellowAt(row, column);
    return editMaskedField(field);
}

bool invalidEntryRetry(const char* what) {
    const std::string line = std::string(" Invalid ") + what + " was entered, change " + what + ".";
    return showBoxAndWait(20, 35, boxText({kErrorTitle, line.c_str(), "┤ Press Any Key To Continue ├"})) != key::esc;
}

std::optional<double> editNumberAt(int row, int column, std::string& field, int filterType, NumberKind kind,
                                   bool escLeaves) {
    for (;;) {
        const int code = editFieldAt(row, column, field, filterType);
        if (code == key::esc && escLeaves) {
            return std::nullopt;
        }
        if (kind == NumberKind::Whole) {
            if (const std::optional<int32_t> value = readInteger(field)) {
                return *value;
            }
        } else if (const std::optional<double> value = readNumber(field)) {
            return *value;
        }
        if (!invalidEntryRetry("number")) {
            return std::nullopt;
        }
    }
}

void writeYellow(int row, int column, const std::string& text) {
    yellowAt(row, column);
    console().writeText(text);
}

int choose(int top, int left, const BoxText& text, int firstHighlighted, SavedAreaPtr& area) {
    int selection = 0;
    area = pickList(top, left, text, selection, firstHighlighted);
    return selection;
}

int chooseAndClose(int top, int left, const BoxText& text, int firstHighlighted) {
    SavedAreaPtr area;
    const int selection = choose(top, left, text, firstHighlighted, area);
    closeBox(area);
    return selection;
}

BoxText boxText(std::initializer_list<const char*> lines) {
    BoxText text;
    text.reserve(lines.size());
    for (const char* line : lines) {
        text.push_back(cp437(line));
    }
    return text;
}

}  // namespace quelvor
