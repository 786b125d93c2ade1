#pragma once
#include <functional>
#include <memory>

#include "graphics/graphics_device.h"
#include "graphics/screen_print.h"
#include "graphics/world_map.h"
#include "platform/framebuffer.h"
#include "platform/vector_font.h"
#include "runs/multi_track.h"

namespace quelvor {

// The option text that selects the numbers' font (that of the sky view).
inline constexpr std::string_view kMultiTrackFontOption = "t'MODERN'h10w10v        ";

struct MultiTrackMapOptions {
    // A run without anyone watching (the command line): the last step's picture is shown
    // at the end, with no banner and no wait for a key.
    bool unattended = false;
    // What "P" does besides saving the picture (a printer dump); may be empty.
    ScreenPrinter printScreen;
    // The font of the numbers beside the start discs; without one (or when it is not the
    // MODERN typeface) the numbers are left out.
    const VectorFont* font = nullptr;
};

// The map form of a multi-satellite run: the world map headed "MULTI-TRACKING", each
// satellite's numbered start disc and track in its colour, the clock lines and the
// six-slot panel of names, azimuths and elevations. "P" saves (and prints) the screen,
// any other key pauses, Esc ends. It draws on the device with the coastlines given,
// which must outlive it.
std::unique_ptr<MultiTrackView> makeMultiTrackMap(FramebufferDevice& device, const WorldMap& coastlines,
                                                  MultiTrackMapOptions options = {});

// The panel's rows: the names on the first, "Azi " and the azimuths on the second,
// "Ele " and the elevations on the third (6 slots, kNoDataName and zeros after the
// entries), from text row 27 on VGA and 22 on the other adapters.
void drawMultiTrackPanel(Framebuffer& screen, VideoAdapter videoAdapter, std::span<const MultiTrackEntry> entries);

}  // namespace quelvor
