#pragma once
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/framebuffer.h"

namespace quelvor {

// One step of a key script.
struct ScriptEvent {
    enum class Kind { key, motion, press, idle };
    Kind kind = Kind::key;
    int a = 0;  // key code, dx, button or poll count
    int b = 0;  // dy
    bool operator==(const ScriptEvent&) const = default;
};

// Parses a key script: plain characters are typed as they are (UTF-8 letters of the
// PC character set become their cp437 codes); names in angle brackets, in any case,
// are special keys and events:
//   <Enter> <Esc> <Tab> <Backspace> <Up> <Down> <Left> <Right> <Home> <End> <PgUp>
//   <PgDn> <Ins> <Del> <Ctrl+Left> <Ctrl+Right> <Ctrl+End> <Ctrl+Home> <F1>..<F12>
//   <lt> (a '<'), <0x4800> or <27> (any key code), <mouse DX DY> (motion in mickeys),
//   <click left> <click right>, <idle N> (the next N polls that do not wait see no key;
//   a waiting read skips it).
// The events, or the message naming the bad token.
struct KeyScript {
    std::vector<ScriptEvent> events;
    std::string error;  // empty when the whole script was read
};
KeyScript parseKeyScript(std::string_view script);

// Scripted keys in, screens out: the front-end of tests and of --headless runs.
// A scripted key is there for any read or poll, as if typed ahead.
class HeadlessFrontend : public Frontend {
public:
    HeadlessFrontend() = default;
    bool addScript(std::string_view script, std::string& error);
    void setMouse(bool present) { mouse_ = present; }
    // Called when a waiting read finds the script used up. Without one the read gets Esc.
    void setOnStarved(std::function<void()> handler) { onStarved_ = std::move(handler); }
    // Appends every presented frame (TextScreen::dump with a header line) to the file.
    bool openFrameLog(const std::string& path);

    const TextScreen& lastFrame() const { return last_; }
    // The last graphics screen shown, kept after its mode ended; null before the first.
    const Framebuffer* lastPicture() const { return picture_ ? &*picture_ : nullptr; }
    int framesPresented() const { return frames_; }
    size_t scriptLeft() const { return script_.size() - next_; }

    void present(const Frame& frame) override;
    bool pump(Console& console, int timeoutMs) override;
    bool hasMouse() const override { return mouse_; }
    // Keeps a copy of the picture as shown.
    void showPicture(const Framebuffer& picture) override;

private:
    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
    bool mouse_ = false;
    std::function<void()> onStarved_;
    std::ofstream log_;
    TextScreen last_;
    int frames_ = 0;
    std::optional<Framebuffer> picture_;
};

}  // namespace quelvor
