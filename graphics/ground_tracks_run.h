#pragma once
#include <functional>
#include <memory>
#include <string>

#include "graphics/graphics_device.h"
#include "graphics/screen_print.h"
#include "graphics/world_map.h"
#include "platform/framebuffer.h"
#include "runs/run_dispatcher.h"

namespace quelvor {

// "P" keeps the screen as a picture: the first free name of MAP000.PNG .. MAP999.PNG
// (8.3 names, numbered like the report files) in the directory, created exclusively so
// that no earlier picture is replaced. Returns the name, or an empty text when every
// name is taken or the file could not be written.
inline constexpr const char* kScreenPicturePrefix = "MAP";
std::string saveScreenPicture(const Framebuffer& screen, const std::string& directory);

struct GroundTracksOptions {
    // Set for a run without anyone watching (the command line): when the time is used up
    // the picture of the last step is shown (the front-end keeps it), with no banner and
    // no wait for a key.
    bool unattended = false;
    // What "P" does besides saving the picture (a printer dump); may be empty.
    ScreenPrinter printScreen;
};

// The display of Ground Tracks: the world map with the growing track, the
// sensor circle, the terminator and the panel; "P" saves (and prints) the screen, any
// other key pauses, Esc ends; " Simulation Over " waits for a key at the end. It draws
// on the device with the coastlines given, which must outlive it.
std::unique_ptr<RunDisplay> makeGroundTracksDisplay(FramebufferDevice& device, const WorldMap& coastlines,
                                                    GroundTracksOptions options = {});

using GraphicsDisplays = std::function<std::unique_ptr<RunDisplay>(RunMode mode, RunContext& ctx)>;
// RunContext::graphicsDisplay of the program: Ground Tracks, on the device with the
// coastlines given (both must outlive the displays), "P" printing with the printer. The globe and the sky views are not
// offered: their runs end at once with RunStatus::UnknownMode, before anything is drawn.
GraphicsDisplays programGraphicsDisplays(FramebufferDevice& device, const WorldMap& coastlines,
                                         ScreenPrinter printer = {});
// True for the graphics run modes programGraphicsDisplays draws.
bool graphicsRunOffered(RunMode mode);

}  // namespace quelvor
