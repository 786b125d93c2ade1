#pragma once
#include <memory>

#include "graphics/graphics_device.h"
#include "graphics/graphics_run_screen.h"
#include "graphics/world_map.h"
#include "runs/run_dispatcher.h"

namespace quelvor {

// The display of Orthographic View: the globe seen from above the station (a key
// stops its coastlines), the satellite's track in front of and around it, and the
// map's status panel; "P" saves (and prints) the screen, another key pauses, Esc ends.
// The coastlines must outlive it.
std::unique_ptr<RunDisplay> makeGlobeDisplay(FramebufferDevice& device, const WorldMap& coastlines,
                                             GraphicsRunOptions options = {});

}  // namespace quelvor
