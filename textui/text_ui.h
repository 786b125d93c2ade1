#pragma once
#include "platform/console.h"

namespace quelvor {

// What the text screens, menus, dialogs and field editors work with: the program's
// console. Built once by the program (a test builds its own) and passed by reference.
struct TextUi {
    explicit TextUi(Console& console) : console(console) {}
    Console& console;
};

}  // namespace quelvor
