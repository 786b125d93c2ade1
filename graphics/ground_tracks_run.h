#pragma once
#include <functional>
#include <memory>
#include <string>

#include "graphics/graphics_device.h"
#include "graphics/graphics_run_screen.h"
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

// The map is told what the globe and the sky are.
using GroundTracksOptions = GraphicsRunOptions;

// The display of Ground Tracks: the world map with the growing track, the
// sensor circle, the terminator and the panel; "P" saves (and prints) the screen, any
// other key pauses, Esc ends; " Simulation Over " waits for a key at the end. It draws
// on the device with the coastlines given, which must outlive it.
std::unique_ptr<RunDisplay> makeGroundTracksDisplay(FramebufferDevice& device, const WorldMap& coastlines,
                                                    GroundTracksOptions options = {});

}  // namespace quelvor
