#pragma once
#include <memory>
#include <vector>

#include "graphics/graphics_device.h"
#include "graphics/graphics_run_screen.h"
#include "orbit/star_file.h"
#include "platform/vector_font.h"
#include "runs/run_dispatcher.h"

namespace quelvor {

inline constexpr int kMessageSkyFontNotSelected = 18;

// The display of Star Background: the half sky of the look direction, drawn afresh
// every refresh interval of simulation time (a key during the user stars skips the
// rest of them, Esc ends the run), the satellite's path and the sky panel; "P" saves
// (and prints) the screen, another key pauses, Esc ends. When the font cannot be
// selected the run ends at once with message 18 on the text screen (status
// NoGraphics: nothing was shown). The stars and the font must outlive it.
std::unique_ptr<RunDisplay> makeSkyDisplay(FramebufferDevice& device, const std::vector<UserStar>& userStars,
                                           const VectorFont& font, GraphicsRunOptions options = {});

}  // namespace quelvor
