/*
 * Shows the multi-track satellite box and fills each name row from the settings. It then either
 * waits for a key or lets the user step through the six name fields and writes them back. Names
 * are read from the settings' fixed-size buffers, padded to a common width for editing, then
 * upper-cased, right-trimmed and stored again. The stored count becomes the position just after
 * the last non-blank name, and the edited flag is raised only when the list changed.
 */
#include "textui/multi_track_names.h"

#include <algorithm>
#include <string>

#include "foundation/defaults_file.h"
#include "platform/keys.h"
#include "textui/dialog_helpers.h"
#include "textui/field_editors.h"
#include "textui/text_helpers.h"

namespace quelvor {

namespace {

constexpr size_t kNameWidth = 12;
constexpr int kFirstRow = 15;
constexpr int kColumn = 40;

}  // namespace

void showMultiTrackNames(TextUi& ui, Settings& settings, bool edit) {
    SavedAreaPtr box = showBox(ui, 13, 24,
                               boxText({"┤ Current Multi-Track Satellites ├", "", "Satellite #1: ", "Satellite #2: ",
                                        "Satellite #3: ", "Satellite #4: ", "Satellite #5: ", "Satellite #6: ", "",
                                        edit ? "┤ Enter: next name  Esc: done ├" : kPressAnyKey}));
    std::string fields[kMultiTrackMax];
    // The stored count is clamped, so a value larger than the array cannot index past the six
    // fields.
    const int count = std::min<int>(settings.multiTrackCount, kMultiTrackMax);
    for (int i = 0; i < count; ++i) {
        fields[i] = padField(fieldText(settings.multiTrackNames[i], sizeof settings.multiTrackNames[i]), kNameWidth);
        writeYellow(ui, kFirstRow + i, kColumn, fields[i]);
    }
    if (!edit) {
        readKey(ui);
        closeBox(ui, box);
        return;
    }
    // Rows beyond the stored count start as blanks of full width, so the editor has room in them;
    // in view mode they stay empty and are never drawn.
    for (int i = count; i < kMultiTrackMax; ++i) fields[i] = std::string(kNameWidth, ' ');
    dialogCursor(ui, settings);
    for (int i = 0; i < kMultiTrackMax;) {
        const int code = editFieldAt(ui, kFirstRow + i, kColumn, fields[i], kFilterAny);
        if (code == key::esc) break;
        // Up stops at the first field, and every other key that is not Esc moves on, so leaving
        // the last field ends the loop. For example, Up at i = 0 stays at 0, and Enter at i = 5
        // gives 6 and exits.
        i = code == key::up ? std::max(0, i - 1) : i + 1;
    }
    // The copy is taken before the names are written back, so sameMultiTrackList can compare the
    // old list with the new one.
    const Settings before = settings;
    int last = 0;
    for (int i = 0; i < kMultiTrackMax; ++i) {
        upperCaseText(fields[i]);
        trimRight(fields[i]);
        storeText(settings.multiTrackNames[i], sizeof settings.multiTrackNames[i], fields[i]);
        // A blank in the middle does not shorten the list: names at 0 and 2 with 1 blank give a
        // count of 3.
        if (!fields[i].empty()) last = i + 1;
    }
    settings.multiTrackCount = static_cast<uint8_t>(last);
    // The flag is only ever set here, never cleared, so an earlier change stays marked even if
    // this edit puts the list back.
    if (!sameMultiTrackList(before, settings)) settings.multiTrackEdited = true;
    closeBox(ui, box);
}

}  // namespace quelvor
