#pragma once
#include <string>

#include "graphics/graphics_device.h"
#include <vector>

#include "graphics/world_map.h"
#include "orbit/star_file.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/vector_font.h"
#include "textui/text_ui.h"

namespace quelvor {

// What the interactive program has once: built by runInteractive and handed by reference
// to whatever needs it, so that nothing of it is global.
struct Program {
    Console console;
    TextUi ui{console};
    Clock clock;
    FramebufferDevice graphics;
    WorldMap worldMap;
    std::string printerDestination;  // where "P" sends its dumps (empty: numbered files)
    // Start-up registers MODERN.FON into it; the sky view selects its sizes.
    VectorFont vectorFont;
    std::vector<UserStar> userStars;  // read by the menu's Read User Star Database
};

}  // namespace quelvor
