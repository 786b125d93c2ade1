#include <gtest/gtest.h>

#include <string>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "textui/menus.h"

namespace quelvor {
namespace {

class Menus : public testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        console_.setVideoMode(VideoMode::colourText);
        ui_.colors = kColourBoxColors;
        console_.setBackgroundColor(1);
        console_.clearScreen();
        for (int r = 1; r <= 25; ++r) {  // a recognisable background
            for (int c = 1; c <= 80; ++c) {
                console_.writeCell(r, c, Cell{static_cast<uint8_t>('a' + (r + c) % 26), 0x17});
            }
        }
    }
};

constexpr std::string_view kBar = "  File  System  Time  Output  Visibility  Run  Quit  ";

TEST_F(Menus, StaticBoxGeometryColoursShadowAndRestore) {
    const TextScreen before = console_.screen();
    console_.setTextPosition(3, 4);
    console_.setTextColor(12);
    SavedAreaPtr area = showBox(ui_, 5, 10, {cp437("┤ ERROR ├"), "abc", "longer line", cp437("┤ Press ├")});
    // Four texts, the longest 11 characters: rows 5-8, columns 10-24.
    EXPECT_EQ(text(5, 10, 1), "\xDA");
    EXPECT_EQ(text(5, 24, 1), "\xBF");
    EXPECT_EQ(text(8, 10, 1), "\xC0");
    EXPECT_EQ(text(8, 24, 1), "\xD9");
    EXPECT_EQ(text(5, 13, 9), cp437("┤ ERROR ├"));  // centred: 10 + (11 - 9 + 4) / 2
    EXPECT_EQ(text(6, 11, 13), " abc         ");
    EXPECT_EQ(text(7, 12, 11), "longer line");
    EXPECT_EQ(attr(6, 12), 0x12);  // body green on blue
    EXPECT_EQ(attr(5, 12), 0x17);  // title
    EXPECT_EQ(attr(6, 10), 0x17);  // border
    // Shadow: the row under from two columns in, two columns right from one row down.
    EXPECT_EQ(attr(9, 11), 0x17);
    EXPECT_EQ(attr(9, 12), 0x08);
    EXPECT_EQ(attr(9, 26), 0x08);
    EXPECT_EQ(attr(5, 25), 0x17);
    EXPECT_EQ(attr(6, 25), 0x08);
    EXPECT_EQ(attr(6, 27), 0x17);
    EXPECT_EQ(text(9, 12, 1), before.textAt(9, 12, 1));  // characters stay under the shadow
    // The caller's position and colour come back.
    EXPECT_EQ(console_.textRow(), 3);
    EXPECT_EQ(console_.textColumn(), 4);
    EXPECT_EQ(console_.textColor(), 12);
    closeBox(ui_, area);
    EXPECT_EQ(console_.screen().cells, before.cells);
    EXPECT_EQ(area, nullptr);
}

TEST_F(Menus, BoxWithoutBodyAndWithoutShadow) {
    ui_.colors.shadows = 0;
    const TextScreen before = console_.screen();
    SavedAreaPtr area = showBox(ui_, 10, 10, {"T", ""});
    EXPECT_EQ(text(10, 10, 5), "\xDA\xC4T\xC4\xBF");
    EXPECT_EQ(text(11, 10, 5), "\xC0\xC4\xC4\xC4\xD9");
    EXPECT_EQ(attr(12, 12), 0x17);
    closeBox(ui_, area);
    EXPECT_EQ(console_.screen().cells, before.cells);
}

struct PickCase {
    const char* script;
    int first;
    int expected;
};

TEST_F(Menus, PickListKeys) {
    const BoxText accept = {cp437("< Accept? >"), "No", "Yes", ""};
    const BoxText multi = {"", "Ground Tracks", "Tabular Output", "Display Names", ""};
    const PickCase acceptCases[] = {
        {"y<Enter>", 1, 2},  // a hot key selects ...
        {"Y<Esc>", 1, 0},    // ... without confirming
        {"<Enter>", 2, 2},
        {"<Down><Down><Enter>", 1, 2},  // no wrap at the end
        {"<Up><Enter>", 1, 1},
        {"<End><Enter>", 1, 2},
        {"<Home><Enter>", 2, 1},
        {"x<Enter>", 2, 2},  // a letter no item starts with
        {"<Left><F1><Enter>", 2, 2},
        {"<Enter>", 7, 2},  // the first highlighted item is kept inside the list
    };
    for (const PickCase& c : acceptCases) {
        keys(c.script);
        int selection = -1;
        SavedAreaPtr area = pickList(ui_, 12, 59, accept, selection, c.first);
        EXPECT_EQ(selection, c.expected) << c.script;
        closeBox(ui_, area);
    }
    const PickCase multiCases[] = {
        {"g<Enter>", 3, 1},  // the search wraps to the first item
        {"d<Enter>", 3, 3},  // the only match is the current item
        {"t<Enter>", 1, 2},
    };
    for (const PickCase& c : multiCases) {
        keys(c.script);
        int selection = -1;
        SavedAreaPtr area = pickList(ui_, 13, 34, multi, selection, c.first);
        EXPECT_EQ(selection, c.expected) << c.script;
        closeBox(ui_, area);
    }
}

TEST_F(Menus, PickListColoursAndBoxStaysAfterEsc) {
    keys("<Down><Esc>");
    int selection = -1;
    SavedAreaPtr area = pickList(ui_, 12, 59, {cp437("< Accept? >"), "No", "Yes", ""}, selection, 1);
    EXPECT_EQ(selection, 0);
    EXPECT_EQ(text(14, 61, 3), "Yes");  // still drawn until closed
    EXPECT_EQ(attr(14, 60), 0x1F);      // hot-key columns white on blue
    EXPECT_EQ(attr(14, 61), 0x1F);
    EXPECT_EQ(attr(14, 62), 0x7E);      // the selected item yellow on grey
    EXPECT_EQ(attr(14, 71), 0x7E);
    EXPECT_EQ(attr(13, 62), 0x12);      // the others green on blue
    closeBox(ui_, area);
    EXPECT_NE(text(14, 61, 3), "Yes");
}

TEST_F(Menus, MenuBarKeys) {
    const PickCase cases[] = {
        {"<Left><Enter>", 1, 7},   // Left on File selects Quit
        {"<Down>", 3, 3},          // Down on Time confirms it
        {"<Right><Enter>", 7, 1},  // wraps the other way too
        {"v<Enter>", 1, 5},
        {"r<Enter>", 5, 6},
        {"x<Enter>", 2, 2},
        {"<End><Enter>", 1, 7},
        {"<Home><Enter>", 6, 1},
        {"<Esc>", 4, 0},
        {"<Up>", 4, 0},
        {"<Enter>", 0, 1},  // below 1 starts at 1
    };
    for (const PickCase& c : cases) {
        keys(c.script);
        int selection = c.first;
        SavedAreaPtr area = menuBar(ui_, 11, 15, kBar, selection);
        EXPECT_EQ(selection, c.expected) << c.script;
        closeBox(ui_, area);
    }
}

TEST_F(Menus, MenuBarColoursAndCursor) {
    ui_.colors.shadows = 0;
    const TextScreen before = console_.screen();
    keys("<Right>");  // then the script runs out: Esc
    int cursorColumn = 0;
    frontend_->setOnStarved([&] { cursorColumn = console_.textColumn(); });
    int selection = 1;
    SavedAreaPtr area = menuBar(ui_, 11, 15, kBar, selection);
    EXPECT_EQ(selection, 0);
    EXPECT_EQ(text(11, 15, static_cast<int>(kBar.size())), std::string(kBar));
    EXPECT_EQ(cursorColumn, 15 + 8);  // the S of System
    // "System" with one blank either side is selected: columns 22 to 29.
    EXPECT_EQ(attr(11, 21), 0x12);
    EXPECT_EQ(attr(11, 22), 0x7E);
    EXPECT_EQ(attr(11, 23), 0x7F);  // its capital in the hot-key colour
    EXPECT_EQ(attr(11, 24), 0x7E);
    EXPECT_EQ(attr(11, 29), 0x7E);
    EXPECT_EQ(attr(11, 30), 0x12);
    EXPECT_EQ(attr(11, 17), 0x1F);  // the F of File
    closeBox(ui_, area);
    EXPECT_EQ(console_.screen().cells, before.cells);
}

TEST_F(Menus, FixedMessages) {
    struct Case {
        int number;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        {1, " Mean Altitude is Below      ", " 160 Km, Re-Entry is Imminent"},
        {23, " No User Defined Satellites  ", " Edit QUELVOR.DEF and Add    "},
        {2, " Unknown Error,              ", " Inform Zembrakolvine        "},
        {255, " Unknown Error,              ", " Inform Zembrakolvine        "},
    };
    for (const Case& c : cases) {
        std::string a, b;
        fixedMessageLines(static_cast<uint8_t>(c.number), a, b);
        EXPECT_EQ(a, c.line1);
        EXPECT_EQ(b, c.line2);
        EXPECT_EQ(a.size(), 29u);
        EXPECT_EQ(b.size(), 29u);
    }
    keys("q");
    showMessage(ui_, 5);
    EXPECT_EQ(text(22, 1, 33), cp437("╔╡ ERROR ╞══════════════════════╗"));
    EXPECT_EQ(text(23, 1, 33), cp437("║ EARTH.DAT File NOT Found,     ║"));
    EXPECT_EQ(text(24, 1, 33), cp437("║ or Damaged, NO Plotting       ║"));
    EXPECT_EQ(text(25, 1, 33), cp437("╚═╡ Press Any Key to Continue ╞═╝"));
    EXPECT_EQ(attr(23, 2), 0xC7);  // blinking light grey on red
}

TEST_F(Menus, MessageBoxKeysTypedAhead) {
    keys("x");
    console_.keyWaiting();  // typed before the box appears
    showMessage(ui_, 6);
    EXPECT_EQ(readKey(ui_), 'x');  // the box returned at once and left the key

    keys("<F1>yz");
    console_.keyWaiting();
    showMessage(ui_, 6);  // the extended key is dropped, the next key answers the box
    EXPECT_EQ(readKey(ui_), 'z');

    keys("<idle 1>w");
    showMessage(ui_, 6);  // nothing waiting: the box waits for a key and takes it
    EXPECT_FALSE(console_.keyWaiting());
}

}  // namespace
}  // namespace quelvor
