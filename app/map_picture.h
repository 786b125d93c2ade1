#pragma once
#include <functional>
#include <string>
#include <vector>

#include "graphics/graphics_device.h"
#include "graphics/world_map.h"
#include "orbit/star_file.h"
#include "platform/vector_font.h"
#include "platform/headless.h"
#include "runs/run_dispatcher.h"

namespace quelvor {

// The picture of `quelvor run --mode map|globe|sky|multi-map --png FILE`: the last screen of the run,
// written to FILE only when nothing of that name exists, unless overwriting was asked
// for (then replaced all at once).
class MapPicture {
public:
    MapPicture(std::string path, bool overwrite) : path_(std::move(path)), overwrite_(overwrite) {}

    // Before the run: an error text when FILE exists and may not be replaced.
    std::string refusal() const;
    // Loads what the mode draws: the coastlines (message 5 through showMessage when they
    // cannot be read), or the font and the user stars of starFile (none when it is empty);
    // and wires the graphics displays and the multi-satellite map that show the run's last
    // screen unattended; the picture keeps the device, coastlines, font and stars for the run.
    void wire(RunContext& ctx, RunMode mode, const std::function<void(int)>& showMessage,
              const std::string& starFile = {});
    // After the run: writes the last picture the display kept; an error text when it could not.
    std::string write(const HeadlessFrontend& display) const;

private:
    std::string path_;
    bool overwrite_;
    FramebufferDevice device_;
    WorldMap coastlines_;
    VectorFont font_;
    std::vector<UserStar> userStars_;
};

}  // namespace quelvor
