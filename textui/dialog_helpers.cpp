/*
 * Small building blocks shared by dialogs: the cursor shape, yellow text on the box background,
 * editing a field at a given place, the invalid-entry error box with its retry loop, and pick
 * lists kept open or closed at once. The field editors start at the current text position. That is
 * why editFieldAt and editMaskedAt set the colour and position first and then hand over.
 */
#include "textui/dialog_helpers.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "textui/field_editors.h"
#include "textui/screen_boxes.h"
#include "textui/text_helpers.h"

namespace quelvor {

void dialogCursor(TextUi& ui, const Settings& settings) {
    if (settings.monochrome) {
        ui.console.setCursorShape(0, 7);
    } else {
        ui.console.setCursorShape(7, 7);
    }
    ui.console.displayCursor(true);
}

namespace {
void yellowAt(TextUi& ui, int row, int column) {
    ui.console.setTextColor(14);
    ui.console.setBackgroundColor(ui.colors.boxBackground);
    // The position set here is where the field editor will draw its field.
    ui.console.setTextPosition(row, column);
}
}  // namespace

int editFieldAt(TextUi& ui, int row, int column, std::string& field, int filterType) {
    yellowAt(ui, row, column);
    return editTextField(ui, field, filterType);
}

int editMaskedAt(TextUi& ui, int row, int column, std::string& field) {
    yellowAt(ui, row, column);
    return editMaskedField(ui, field);
}

bool invalidEntryRetry(TextUi& ui, const char* what) {
    const std::string line = std::string(" Invalid ") + what + " was entered, change " + what + ".";
    // Any key but Esc at the error box counts as going back to the field.
    return showBoxAndWait(ui, 20, 35, boxText({kErrorTitle, line.c_str(), "┤ Press Any Key To Continue ├"})) != key::esc;
}

std::optional<double> editNumberAt(TextUi& ui, int row, int column, std::string& field, int filterType, NumberKind kind,
                                   bool escLeaves) {
    for (;;) {
        const int code = editFieldAt(ui, row, column, field, filterType);
        // Without escLeaves, Esc does not leave: the field is still read, and the error box
        // follows if it holds no number.
        if (code == key::esc && escLeaves) {
            return std::nullopt;
        }
        if (kind == NumberKind::Whole) {
            if (const std::optional<int32_t> value = readInteger(field)) {
                // A whole value comes back widened to double.
                return *value;
            }
        } else if (const std::optional<double> value = readNumber(field)) {
            return *value;
        }
        // Each refused entry shows the box again, and the field keeps what was typed for the next
        // edit.
        if (!invalidEntryRetry(ui, "number")) {
            return std::nullopt;
        }
    }
}

void writeYellow(TextUi& ui, int row, int column, const std::string& text) {
    yellowAt(ui, row, column);
    ui.console.writeText(text);
}

int choose(TextUi& ui, int top, int left, const BoxText& text, int firstHighlighted, SavedAreaPtr& area) {
    int selection = 0;
    // pickList writes the choice through selection and returns the saved screen under the list,
    // which the caller holds until it closes the box.
    area = pickList(ui, top, left, text, selection, firstHighlighted);
    return selection;
}

int chooseAndClose(TextUi& ui, int top, int left, const BoxText& text, int firstHighlighted) {
    SavedAreaPtr area;
    const int selection = choose(ui, top, left, text, firstHighlighted, area);
    // The list's area is restored at once, whatever the answer.
    closeBox(ui, area);
    return selection;
}

BoxText boxText(std::initializer_list<const char*> lines) {
    BoxText text;
    text.reserve(lines.size());
    for (const char* line : lines) {
        // Each UTF-8 line is converted by cp437 before it joins the box text.
        text.push_back(cp437(line));
    }
    return text;
}

}  // namespace quelvor
