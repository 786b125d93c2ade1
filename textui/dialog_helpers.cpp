#include "textui/dialog_helpers.h"

#include "platform/console.h"
#include "textui/field_editors.h"

namespace quelvor {

void DIALOG_CURSOR(const Settings& settings) {
    if (settings.monochrome == 1) {
        console().setCursorShape(0, 7);
    } else {
        console().setCursorShape(7, 7);
    }
    console().displayCursor(true);
}

namespace {
void yellowAt(int row, int column) {
    console().setTextColor(14);
    console().setBackgroundColor(BOX_COLORS().boxBackground);
    console().setTextPosition(row, column);
}
}  // namespace

int EDIT_FIELD_AT(int row, int column, std::string& field, int filterType) {
    yellowAt(row, column);
    return EDIT_TEXT_FIELD(field, filterType);
}

int EDIT_MASKED_AT(int row, int column, std::string& field) {
    yellowAt(row, column);
    return EDIT_MASKED_FIELD(field);
}

void WRITE_YELLOW(int row, int column, const std::string& text) {
    yellowAt(row, column);
    console().writeText(text);
}

int CHOOSE(int top, int left, const BoxText& text, int firstHighlighted, SavedAreaPtr& area) {
    int selection = 0;
    area = PICK_LIST(top, left, text, selection, firstHighlighted);
    return selection;
}

int CHOOSE_AND_CLOSE(int top, int left, const BoxText& text, int firstHighlighted) {
    SavedAreaPtr area;
    const int selection = CHOOSE(top, left, text, firstHighlighted, area);
    CLOSE_BOX(area);
    return selection;
}

BoxText BOX(std::initializer_list<const char*> lines) {
    BoxText text;
    text.reserve(lines.size());
    for (const char* line : lines) {
        text.push_back(CP437(line));
    }
    return text;
}

}  // namespace quelvor
