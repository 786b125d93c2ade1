#pragma once
#include <functional>
#include <string>

#include "runs/run_dispatcher.h"

namespace quelvor {

// The picture of `quelvor run --mode map --png FILE`: the last screen of the run,
// written to FILE only when nothing of that name exists, unless overwriting was asked
// for (then replaced all at once).
class MapPicture {
public:
    MapPicture(std::string path, bool overwrite) : path_(std::move(path)), overwrite_(overwrite) {}

    // Before the run: an error text when FILE exists and may not be replaced.
    std::string refusal() const;
    // Loads the coastlines (message 5 through showMessage when they cannot be read) and
    // wires the Ground Tracks display that keeps the run's last screen.
    void wire(RunContext& ctx, const std::function<void(int)>& showMessage);
    // After the run: writes the picture; an error text when it could not.
    std::string write() const;
    bool taken() const { return !png_.empty(); }

private:
    std::string path_;
    bool overwrite_;
    std::string png_;
};

}  // namespace quelvor
