#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "graphics/graphics_device.h"
#include "graphics/graphics_run_screen.h"
#include "graphics/world_map.h"
#include "orbit/star_file.h"
#include "platform/vector_font.h"
#include "runs/run_dispatcher.h"

namespace quelvor {

// What the program's graphics displays draw with; each must outlive the displays.
struct GraphicsResources {
    FramebufferDevice& device;
    const WorldMap& coastlines;
    const std::vector<UserStar>& userStars;
    const VectorFont& font;
    // What "P" does besides saving the picture (a printer dump); may be empty.
    ScreenPrinter printScreen;
};

using GraphicsDisplays = std::function<std::unique_ptr<RunDisplay>(RunMode mode, RunContext& ctx)>;
// RunContext::graphicsDisplay of the program: Ground Tracks, Orthographic View and Star
// Background. unattended as in GraphicsRunOptions.
GraphicsDisplays programGraphicsDisplays(const GraphicsResources& resources, bool unattended = false);
// True for the graphics run modes programGraphicsDisplays draws.
bool graphicsRunOffered(RunMode mode);

}  // namespace quelvor
