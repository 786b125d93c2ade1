/*
 * Turns key-script text into a queue of events and plays it into a Console from pump, one key per
 * call. parseKeyScript gathers plain text and converts it to cp437 in runs, and hands each
 * bracketed token to parseToken, which tries named keys, function keys, numeric codes and then the
 * space-separated mouse, click and idle forms. HeadlessFrontend appends parsed events to script_
 * and walks them with next_. It also keeps the presented text frames and shown pictures for tests
 * to read back.
 */
#include "platform/headless.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace quelvor {

namespace {

struct NamedKey {
    std::string_view name;
    int code;
};

// Tokens are lowered before matching, so names are stored in lower case.
constexpr NamedKey kNamedKeys[] = {
    {"enter", key::enter},       {"esc", key::esc},           {"tab", key::tab},
    {"backspace", key::backspace}, {"up", key::up},          {"down", key::down},
    {"left", key::left},         {"right", key::right},       {"home", key::home},
    {"end", key::end},           {"pgup", key::pageUp},       {"pgdn", key::pageDown},
    {"ins", key::ins},           {"del", key::del},           {"ctrl+left", key::ctrlLeft},
    {"ctrl+right", key::ctrlRight}, {"ctrl+end", key::ctrlEnd}, {"ctrl+home", key::ctrlHome},
    {"lt", '<'},
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool parseInt(std::string_view s, int& value) {
    int base = 10;
    // The 0x prefix is taken before the sign, so a sign must follow it; e.g. "0x4800" gives 18432
    // and "-27" gives -27.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    // Trailing characters fail the parse, so "12a" is rejected rather than read as 12.
    if (ec != std::errc() || ptr != s.data() + s.size()) return false;
    if (negative) value = -value;
    return true;
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        // Only the space character separates, and runs of spaces make no empty words.
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

bool parseToken(std::string_view token, ScriptEvent& event) {
    std::string name = lower(token);
    for (const auto& k : kNamedKeys) {
        if (name == k.name) {
            event = {ScriptEvent::Kind::key, k.code, 0};
            return true;
        }
    }
    // Function keys "f1" to "f12"; "f0" or "f13" fall through and then fail as a number.
    if (name.size() >= 2 && name[0] == 'f') {
        int n = 0;
        if (parseInt(std::string_view(name).substr(1), n) && n >= 1 && n <= 12) {
            event = {ScriptEvent::Kind::key, key::function(n), 0};
            return true;
        }
    }
    auto w = words(name);
    if (w.size() == 1) {
        int code = 0;
        // Code 0 is refused, the same value that flushPlain drops.
        if (parseInt(w[0], code) && code > 0 && code <= 0xFFFF) {
            event = {ScriptEvent::Kind::key, code, 0};
            return true;
        }
        return false;
    }
    if (w.size() == 3 && w[0] == "mouse") {
        int dx = 0, dy = 0;
        if (!parseInt(w[1], dx) || !parseInt(w[2], dy)) return false;
        event = {ScriptEvent::Kind::motion, dx, dy};
        return true;
    }
    if (w.size() == 2 && w[0] == "click" && (w[1] == "left" || w[1] == "right")) {
        // Button 0 is left and 1 is right.
        event = {ScriptEvent::Kind::press, w[1] == "left" ? 0 : 1, 0};
        return true;
    }
    if (w.size() == 2 && w[0] == "idle") {
        int n = 0;
        if (!parseInt(w[1], n) || n < 1) return false;
        event = {ScriptEvent::Kind::idle, n, 0};
        return true;
    }
    return false;
}

}  // namespace

KeyScript parseKeyScript(std::string_view script) {
    std::vector<ScriptEvent> events;
    std::string plain;
    // Plain text is converted as one run so a UTF-8 sequence is never split; bytes that come out
    // as 0 are not queued.
    auto flushPlain = [&] {
        for (char c : utf8ToCp437Text(plain)) {
            auto code = static_cast<uint8_t>(c);
            if (code != 0) events.push_back({ScriptEvent::Kind::key, code, 0});
        }
        plain.clear();
    };
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '<') {
            plain.push_back(script[i]);
            continue;
        }
        size_t close = script.find('>', i);
        if (close == std::string_view::npos) {
            // Any error discards the events read so far; the offset is the byte index of the '<'.
            return {{}, "unclosed '<' at offset " + std::to_string(i)};
        }
        flushPlain();
        std::string_view token = script.substr(i + 1, close - i - 1);
        ScriptEvent event;
        if (!parseToken(token, event)) {
            return {{}, "unknown key name <" + std::string(token) + ">"};
        }
        events.push_back(event);
        // Skips to the '>'; the loop's increment then moves past it.
        i = close;
    }
    flushPlain();
    return {std::move(events), {}};
}

bool HeadlessFrontend::addScript(std::string_view script, std::string& error) {
    KeyScript parsed = parseKeyScript(script);
    // On error nothing is appended to the script.
    if (!parsed.error.empty()) {
        error = std::move(parsed.error);
        return false;
    }
    for (const auto& e : parsed.events) {
        // A script that uses the mouse turns mouse presence on; only setMouse turns it off.
        if (e.kind == ScriptEvent::Kind::motion || e.kind == ScriptEvent::Kind::press) mouse_ = true;
        script_.push_back(e);
    }
    return true;
}

bool HeadlessFrontend::openFrameLog(const std::string& path) {
    log_.open(path, std::ios::binary | std::ios::trunc);
    return log_.good();
}

void HeadlessFrontend::present(const Frame& frame) {
    last_ = *frame.screen;
    // Frames are numbered from 1 in the log header.
    ++frames_;
    if (log_.is_open()) {
        log_ << "=== frame " << frames_ << " cursor " << frame.cursorRow << ',' << frame.cursorCol
             << (frame.cursorVisible ? " shown" : " hidden") << '\n'
             << last_.dump();
        log_.flush();
    }
}

void HeadlessFrontend::showPicture(const Framebuffer& picture) { picture_ = picture; }

bool HeadlessFrontend::pump(Console& console, int timeoutMs) {
    // Delivers the mouse events up to the next key, and that key: what a person
    // would have done before the program looked again.
    bool waiting = timeoutMs < 0;
    bool delivered = false;
    while (next_ < script_.size()) {
        ScriptEvent& e = script_[next_];
        if (e.kind == ScriptEvent::Kind::idle) {
            // Mouse events already delivered end this poll; the idle step waits for the next one.
            if (delivered) return true;
            if (waiting) {
                // A waiting read skips idle steps entirely.
                ++next_;
                continue;
            }
            // A poll that does not wait uses one count: <idle 2> makes two such polls return true
            // with no key, then the script moves on.
            if (--e.a <= 0) ++next_;
            return true;
        }
        // Advancing before delivering gives each event exactly once.
        ++next_;
        delivered = true;
        if (e.kind == ScriptEvent::Kind::key) {
            // One key per pump, even when more keys follow.
            console.pushKey(e.a);
            return true;
        }
        if (e.kind == ScriptEvent::Kind::motion) {
            console.addMouseMotion(e.a, e.b);
        } else {
            console.addMousePress(e.a);
        }
    }
    // True with nothing new is an ordinary empty poll; only a waiting read with the script used up
    // returns false, after the starvation handler runs.
    if (delivered || !waiting) return true;
    if (onStarved_) onStarved_();
    return false;
}

}  // namespace quelvor
