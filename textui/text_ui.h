#pragma once
#include "platform/console.h"

namespace quelvor {

// Border styles of drawBorder; any other value blanks the edge without corners.
inline constexpr int kBorderSingle = 1;
inline constexpr int kBorderDouble = 2;

// Colours shared by every box, list and bar; the initial values are the
// monochrome scheme, kColourBoxColors the one of the colour text mode.
struct BoxColors {
    int borderColor = 0;
    int boxBackground = 7;
    int titleColor = 0;
    int bodyColor = 0;
    int labelColor = 0;
    int hotKeyColor = 15;
    int selectedColor = 7;
    int selectedBackground = 0;
    int borderStyle = kBorderSingle;
    int shadows = 0;  // 1: shade under and right of boxes
};

inline constexpr BoxColors kMonochromeBoxColors{};
// Background 9 shows as blue: text backgrounds are taken modulo 8.
inline constexpr BoxColors kColourBoxColors{7, 9, 7, 2, 7, 15, 14, 7, kBorderSingle, 1};

// What the text screens, menus, dialogs and field editors work with: the program's
// console and the box colour scheme in force (change single fields of it in place).
// Built once by the program (a test builds its own) and passed by reference.
struct TextUi {
    explicit TextUi(Console& console) : console(console) {}
    Console& console;
    BoxColors colors = kMonochromeBoxColors;
};

}  // namespace quelvor
