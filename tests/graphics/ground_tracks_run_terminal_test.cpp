// The map in a terminal: what a terminal front-end sends for the pictures the graphics
// device shows while a run draws, checked through a terminal emulator (libvterm).
#include <gtest/gtest.h>
#include <vterm.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "graphics/graphics_device.h"
#include "graphics/world_map.h"
#include "platform/present_terminal.h"

namespace quelvor {
namespace {

constexpr int kColumns = 100, kRows = 40;

// A terminal that keeps what it is sent.
class Tty : public Frontend {
public:
    explicit Tty(std::string* sink) : sink_(sink) {}
    void present(const Frame&) override {}
    bool pump(Console&, int) override { return true; }
    void showPicture(const Framebuffer& picture) override {
        sink_->append(pictures.update(picture, kColumns, kRows));
    }
    void endPicture() override { sink_->append(pictures.end()); }

    TerminalPictureWriter pictures;

private:
    std::string* sink_;
};

class Emulator {
public:
    Emulator() : vt_(vterm_new(kRows, kColumns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;
    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    // Character, foreground and background index of a cell, as one comparable text.
    std::string cell(int row, int col) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        const int fg = VTERM_COLOR_IS_INDEXED(&c.fg) ? c.fg.indexed.idx : -1;
        const int bg = VTERM_COLOR_IS_INDEXED(&c.bg) ? c.bg.indexed.idx : -1;
        return std::to_string(c.chars[0]) + "/" + std::to_string(fg) + "/" + std::to_string(bg);
    }

private:
    VTerm* vt_;
    VTermScreen* screen_;
};

int differentCells(const Emulator& a, const Emulator& b) {
    int n = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) n += a.cell(r, c) != b.cell(r, c);
    return n;
}

class MapInTerminalTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadWorldMap(QUELVOR_SOURCE_DATA_DIR "/EARTH.DAT", {}, *coastlines_));
        auto tty = std::make_unique<Tty>(&sent_);
        tty_ = tty.get();
        console_.setFrontend(std::move(tty));
        Settings settings;
        ASSERT_TRUE(initGraphics(console_, device_, settings));
        drawWorldMap(device_.screen(), settings, "ISS (ZARYA)", *coastlines_);
    }
    // The console leaves its graphics mode before the device goes.
    void TearDown() override { console_.setVideoMode(VideoMode::colourText); }
    // What the next present sends.
    std::string presented() {
        sent_.clear();
        console_.present();
        return sent_;
    }
    Console console_;
    std::string sent_;
    Tty* tty_ = nullptr;
    FramebufferDevice device_;
    std::unique_ptr<WorldMap> coastlines_ = std::make_unique<WorldMap>();
};

TEST_F(MapInTerminalTest, ATrackStepSendsOnlyItsRowsAndTheTerminalEndsUpWithTheWholePicture) {
    Framebuffer& fb = device_.screen();
    Emulator updated;
    const std::string whole = presented();
    updated.feed(whole);
    EXPECT_NE(whole.find("\x1b[2J"), std::string::npos);

    // A short piece of track in the satellite colour, as one step draws it.
    fb.setColor(14);
    fb.moveTo(10.0, 10.0);
    fb.lineTo(13.0, 11.0);
    const std::string step = presented();
    updated.feed(step);
    EXPECT_FALSE(step.empty());
    EXPECT_LT(step.size() * 10, whole.size());
    EXPECT_EQ(step.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(presented(), "");  // nothing new, nothing sent

    // The same picture sent whole from scratch shows the same cells.
    tty_->pictures.invalidate();
    Emulator fresh;
    const std::string again = presented();
    fresh.feed(again);
    EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(differentCells(updated, fresh), 0);
    // And the track shows: some cell differs from the map without it.
    Emulator mapOnly;
    mapOnly.feed(whole);
    EXPECT_GT(differentCells(updated, mapOnly), 0);
}

TEST_F(MapInTerminalTest, PollsBetweenStepsShowThePictureWithoutAnExplicitPresent) {
    console_.present();
    device_.screen().setColor(14);
    device_.screen().setPixel(-143.0, 15.0);  // a track point in the open Pacific
    sent_.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    console_.keyWaiting();
    EXPECT_NE(sent_.find("\u2580"), std::string::npos);
    const size_t after = sent_.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    console_.keyWaiting();
    EXPECT_EQ(sent_.size(), after);  // unchanged picture: nothing more
}

TEST_F(MapInTerminalTest, LeavingTheMapClearsItAndTheTextScreenIsDrawnAgainWhole) {
    console_.present();
    tty_->pictures.setWay(TerminalGraphics::KITTY);
    const std::string kitty = presented();
    EXPECT_NE(kitty.find("\x1b_Ga=T"), std::string::npos);
    EXPECT_NE(kitty.find("\x1b[2J"), std::string::npos);  // a new way starts from a clear screen
    sent_.clear();
    console_.setVideoMode(VideoMode::colourText);
    EXPECT_NE(sent_.find("\x1b_Ga=d"), std::string::npos);
    EXPECT_NE(sent_.find("\x1b[2J"), std::string::npos);
    EXPECT_FALSE(device_.active());
}

TEST(TerminalGraphicsChoice, OptionThenEnvironmentThenTheTerminalsAnswer) {
    struct Case {
        const char* option;
        const char* environment;
        const char* answer;  // null: the terminal is not to be asked
        TerminalGraphics way;
    } cases[] = {
        {"kitty", "sixel", nullptr, TerminalGraphics::KITTY},
        {"blocks", nullptr, nullptr, TerminalGraphics::kBlocks},
        {"auto", "SIXEL", nullptr, TerminalGraphics::SIXEL},
        {"", "blocks", nullptr, TerminalGraphics::kBlocks},
        {"", nullptr, "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", TerminalGraphics::KITTY},
        {"auto", "auto", "\x1b[?62;4;22c", TerminalGraphics::SIXEL},
        {"", "", "\x1b[?1;2c", TerminalGraphics::kBlocks},
        {"", nullptr, "", TerminalGraphics::kBlocks},  // no answer in time
    };
    for (const Case& c : cases) {
        int asked = 0;
        const TerminalGraphics way =
            decideTerminalGraphics(c.option, c.environment, [&](std::string_view query, int timeoutMs) {
                ++asked;
                EXPECT_EQ(query, terminalGraphicsQuery());
                EXPECT_LE(timeoutMs, 500);
                return std::string(c.answer ? c.answer : "");
            });
        EXPECT_EQ(way, c.way) << c.option << " / " << (c.environment ? c.environment : "(unset)");
        EXPECT_EQ(asked, c.answer ? 1 : 0) << c.option;
    }
}

}  // namespace
}  // namespace quelvor
