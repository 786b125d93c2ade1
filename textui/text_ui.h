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

// Whether a mouse driver answered; probed by the first readKey and fixed from then on.
enum class MouseProbe { NotYet, Present, Absent };

// What the key reader has learnt of the input.
struct KeyInput {
    MouseProbe mouse = MouseProbe::NotYet;
    // No input can ever come again (the key script ran out): loops that would offer
    // the menu again stop.
    bool ended = false;
};

// What the text screens, menus, dialogs and field editors work with: the program's
// console, the box colour scheme in force (change single fields of it in place) and
// the key reader's state. Built once by the program (a test builds its own) and
// passed by reference.
struct TextUi {
    explicit TextUi(Console& screen) : console(screen) {}
    Console& console;
    BoxColors colors = kMonochromeBoxColors;
    KeyInput keys;
};

}  // namespace quelvor
