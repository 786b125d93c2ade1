/*
 * Drives the field editors and the key reader of the text interface with scripted keys on the
 * headless console. It checks the edited text, the ending key, what is drawn and the cursor shape.
 * Each case queues a key script, sets the console's text position where the field should appear
 * and then calls the editor, which edits the string in place. Text fields keep their length and
 * filter typed characters by type; masked fields take digits only and step over separators. Once a
 * script is spent the reader returns Esc, which also ends an editor left waiting.
 */
#include <gtest/gtest.h>

#include <string>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "textui/field_editors.h"

namespace quelvor {
namespace {

using testing::HeadlessTest;

class FieldEditors : public HeadlessTest {};

struct EditCase {
    const char* name;
    const char* start;
    const char* script;
    const char* expected;
};

TEST_F(FieldEditors, TextFieldEditingKeys) {
    // Fields start in overwrite mode. End goes just past the last non-blank character, or to the
    // last position when the field is full. Insert mode shifts the rest right and drops the last
    // character, so the length never changes.
    const EditCase cases[] = {
        {"overwrite from the first position", "MIR         ", "NOAA<Enter>", "NOAA        "},
        {"End after three letters and nine blanks", "ABC         ", "<End>X<Enter>", "ABCX        "},
        {"End after one letter", "A           ", "<End>X<Enter>", "AX          "},
        {"End on a blank field", "            ", "<End>X<Enter>", "X           "},
        {"End on a full field is the last position", "ABCDEFGHIJKL", "<End>X<Enter>", "ABCDEFGHIJKX"},
        {"insert mode drops the last character", "ABCDEFGHIJKL", "<Ins>X<Enter>", "XABCDEFGHIJK"},
        {"insert in the middle", "NOAA10      ", "<Right><Right><Right><Right><Ins> <Enter>", "NOAA 10     "},
        {"Backspace at the first position does nothing", "ABC ", "<Backspace><Enter>", "ABC "},
        {"Backspace deletes left of the cursor", "ABCD", "<Right><Right><Backspace><Enter>", "ACD "},
        {"Del shifts the rest left", "ABCD", "<Right><Del><Enter>", "ACD "},
        {"Ctrl+End blanks to the end", "HELLO WORLD ", "<Right><Right><Ctrl+End><Enter>", "HE          "},
        {"Right stops on the last position", "AB", "<Right><Right><Right>X<Enter>", "AX"},
        {"typing on the last position stays there", "AB", "<End>XYZ<Enter>", "AZ"},
        {"Left stops on the first position", "AB", "<Left><Left>X<Enter>", "XB"},
        {"Home", "ABCD", "<End><Home>X<Enter>", "XBCD"},
        {"Ctrl+Right to the next word", "ONE TWO  SIX", "<Ctrl+Right>X<Enter>", "ONE XWO  SIX"},
        {"Ctrl+Right over several blanks", "ONE TWO  SIX", "<Ctrl+Right><Ctrl+Right>X<Enter>", "ONE TWO  XIX"},
        {"Ctrl+Right at the end goes to the last word", "ONE TWO     ", "<Ctrl+Right><Ctrl+Right>X<Enter>", "ONE XWO     "},
        {"Ctrl+Left to the start of the word", "ONE TWO SIX ", "<End><Ctrl+Left>X<Enter>", "ONE TWO XIX "},
        {"Ctrl+Left twice", "ONE TWO SIX ", "<End><Ctrl+Left><Ctrl+Left>X<Enter>", "ONE XWO SIX "},
        {"Esc keeps the changes", "ABCD", "XY<Esc>", "XYCD"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string field = c.start;
        keys(c.script);
        // The editor draws at the current text position, so it is set before each call.
        console_.setTextPosition(5, 10);
        editTextField(ui_, field, kFilterAny);
        EXPECT_EQ(field, c.expected);
    }
}

TEST_F(FieldEditors, TextFieldReturnsEndingKeyAndShowsFieldInPlace) {
    const std::pair<const char*, int> endings[] = {
        {"<Enter>", key::enter}, {"<Esc>", key::esc}, {"<Up>", key::up}, {"<Down>", key::down}};
    for (const auto& [script, code] : endings) {
        std::string field = "NASA819.TXT ";
        keys(std::string("sat") + script);
        console_.setTextColor(14);
        console_.setBackgroundColor(1);
        console_.setTextPosition(14, 18);
        EXPECT_EQ(editTextField(ui_, field, kFilterName), code);
        // Typed letters overwrite from the first position and keep their case under kFilterName.
        EXPECT_EQ(field, "satA819.TXT ");
        EXPECT_EQ(text(14, 18, 12), "satA819.TXT ");
        // The field is drawn in the current colours: background 1 in the high nibble and text
        // colour 14 in the low one give 0x1E.
        EXPECT_EQ(attr(14, 18), 0x1E);  // yellow on blue
    }
    EXPECT_EQ(console_.cursorShape().startLine, 7);  // the underline again after editing
}

// The cursor shape while the editor waits, seen when the key script runs out.
CursorShape cursorWhileWaiting(TextUi& ui, HeadlessFrontend& frontend, const std::string& script) {
    std::string error;
    frontend.addScript(script, error);
    // -1 marks a shape that was never recorded.
    CursorShape shape{-1, -1};
    frontend.setOnStarved([&] { shape = ui.console.cursorShape(); });
    std::string field = "ABCD";
    ui.console.setTextPosition(1, 1);
    editTextField(ui, field, kFilterAny);
    return shape;
}

TEST_F(FieldEditors, CursorIsBlockInOverwriteMode) {
    EXPECT_EQ(cursorWhileWaiting(ui_, *frontend_, "A"), (CursorShape{0, 7}));
}

TEST_F(FieldEditors, CursorIsUnderlineInInsertMode) {
    EXPECT_EQ(cursorWhileWaiting(ui_, *frontend_, "<Ins>A"), (CursorShape{7, 7}));
}

TEST_F(FieldEditors, FiltersByType) {
    struct FilterCase {
        int type;
        const char* accepted;
        const char* refused;
    };
    // Number and Decimal accept the same digits, dot and slash; Signed adds the minus; Name adds
    // letters and _ [ - but no blank; Any takes every byte, high ones too. No filter accepts the
    // extended key F1.
    const FilterCase cases[] = {
        {kFilterNumber, "0123456789./", "-aZ +"},
        {kFilterDecimal, "09./", "-e "},
        {kFilterSigned, "-09./", "+e a"},
        {kFilterAny, " a~-'\x80\xff", ""},
        {kFilterName, "09azAZ./_[-", " +'{~"},
    };
    for (const FilterCase& c : cases) {
        for (const char* p = c.accepted; *p; ++p) {
            EXPECT_TRUE(fieldAccepts(c.type, static_cast<unsigned char>(*p))) << c.type << " '" << *p << "'";
        }
        for (const char* p = c.refused; *p; ++p) {
            EXPECT_FALSE(fieldAccepts(c.type, static_cast<unsigned char>(*p))) << c.type << " '" << *p << "'";
        }
        EXPECT_FALSE(fieldAccepts(c.type, key::f1));
    }
    std::string field = "      ";
    // Refused keys are dropped without moving the cursor: '-' and ' ' are skipped, leaving 12.5
    // followed by the old blanks.
    keys("-1 2.5<Enter>");
    console_.setTextPosition(1, 1);
    editTextField(ui_, field, kFilterDecimal);
    EXPECT_EQ(field, "12.5  ");
}

TEST_F(FieldEditors, MaskedFieldSkipsSeparators) {
    // Only digits are taken. When a digit, Left or Right lands on a separator, the cursor skips on
    // in the same direction. Home goes to the first position; End, Del and letters do nothing. On
    // the last position the cursor stays: 1234567890 in 00:00:00 fills 12:34:56, then 7, 8, 9 and
    // 0 overwrite the last digit, leaving 50.
    const EditCase cases[] = {
        {"digits flow over the separators", "01/01/90", "063026<Enter>", "06/30/26"},
        {"a digit ending a group moves past the separator", "01/01/90", "<Right>57<Enter>", "05/71/90"},
        {"Right onto a separator skips it", "01/01/90", "<Right><Right>7<Enter>", "01/71/90"},
        {"Left onto a separator skips it", "01/01/90", "<Right><Right><Left>7<Enter>", "07/01/90"},
        {"letters and other keys are ignored", "12:00:00", "a<Del><End>-3<Enter>", "32:00:00"},
        {"the last position keeps the cursor", "00:00:00", "<Home>1234567890<Enter>", "12:34:50"},
        {"Home", "01:00:00:00", "<Right><Right><Home>9<Enter>", "91:00:00:00"},
        {"length field", "01:00:00:00", "03123045<Enter>", "03:12:30:45"},
        {"typing past the last group", "01:00:00:00", "00000000009<Enter>", "00:00:00:09"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string field = c.start;
        keys(c.script);
        console_.setTextPosition(15, 37);
        EXPECT_EQ(editMaskedField(ui_, field), key::enter);
        EXPECT_EQ(field, c.expected);
        // The edited text is also redrawn at the same position.
        EXPECT_EQ(text(15, 37, static_cast<int>(field.size())), c.expected);
    }
    std::string field = "00:00:00";
    // Down ends the masked edit and is returned, and the digit typed before it is kept.
    keys("1<Down>");
    console_.setTextPosition(15, 37);
    EXPECT_EQ(editMaskedField(ui_, field), key::down);
    EXPECT_EQ(field, "10:00:00");
}

TEST_F(FieldEditors, MouseBecomesKeys) {
    struct MouseCase {
        const char* script;
        int expected;
    };
    // A motion of 25 passes the vertical threshold but not the horizontal one, which 31 passes;
    // when both pass, the horizontal direction wins. Motions within one read add up: 30 then 1
    // gives 31. A left click is Enter, a right click is Esc, and a small motion lets the next key
    // through.
    const MouseCase cases[] = {
        {"<mouse 25 25>", key::down},  // only the vertical threshold is passed
        {"<mouse 31 25>", key::right},
        {"<mouse -31 -40>", key::left},  // horizontal first
        {"<mouse 0 -21>", key::up},
        {"<mouse 30 20><mouse 1 0>", key::right},  // summed within one read
        {"<click left>", key::enter},
        {"<click right>", key::esc},
        {"<mouse 10 10>x", 'x'},
    };
    frontend_->setMouse(true);
    for (const MouseCase& c : cases) {
        keys(c.script);
        EXPECT_EQ(readKey(ui_), c.expected) << c.script;
        // Reading with the mouse on marks the probe Present.
        EXPECT_EQ(ui_.keys.mouse, MouseProbe::Present);
    }
    // A press made before the call does not answer it.
    console_.addMousePress(0);
    keys("q");
    EXPECT_EQ(readKey(ui_), 'q');
}

TEST_F(FieldEditors, WithoutMouseMotionIsIgnored) {
    keys("<mouse 100 100><click left>z");
    // With the mouse off, both motion and click are skipped and the probe is marked Absent.
    frontend_->setMouse(false);
    EXPECT_EQ(readKey(ui_), 'z');
    EXPECT_EQ(ui_.keys.mouse, MouseProbe::Absent);
}

TEST_F(FieldEditors, ExtendedAndEndOfInput) {
    keys("<F1><Ctrl+Right>");
    EXPECT_EQ(readKey(ui_), key::f1);
    EXPECT_EQ(readKey(ui_), key::ctrlRight);
    EXPECT_FALSE(ui_.keys.ended);
    // Once the script is spent the reader reports Esc and sets ended.
    EXPECT_EQ(readKey(ui_), key::esc);
    EXPECT_TRUE(ui_.keys.ended);
}

}  // namespace
}  // namespace quelvor
