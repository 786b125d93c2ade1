/*
 * Tests the framebuffer graphics device as a console drives it: the screen mode follows the EGA
 * setting, console text is drawn into the framebuffer with its background as palette entry 0, and
 * pictures reach a recording terminal front-end only when they change. Each test's console owns a
 * front-end that appends whatever its TerminalPictureWriter returns to the fixture's string, so
 * tests inspect the exact bytes a terminal would receive.
 */
#include "graphics/graphics_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/font_cp437.h"
#include "platform/present_terminal.h"

namespace quelvor {
namespace {

// A terminal display of 100 x 40 cells that keeps the bytes it is sent.
class RecordingFrontend : public Frontend {
public:
    // The sink is not owned; it points at the fixture's string.
    explicit RecordingFrontend(std::string* sink) : sink_(sink) {}
    void present(const Frame&) override {}
    bool pump(Console&, int) override { return false; }
    // The writer is given a 100 x 40 cell terminal; an unchanged picture yields no bytes, as the
    // repeated present below shows.
    void showPicture(const Framebuffer& picture) override { sink_->append(pictures.update(picture, 100, 40)); }
    void endPicture() override { sink_->append(pictures.end()); }

    TerminalPictureWriter pictures;

private:
    std::string* sink_;
};

class GraphicsDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        auto frontend = std::make_unique<RecordingFrontend>(&sent_);
        // The raw pointer is kept before ownership moves into the console, so tests can switch the
        // writer's way later.
        frontend_ = frontend.get();
        console_.setFrontend(std::move(frontend));
    }
    // The console leaves its graphics mode before the device goes.
    void TearDown() override { console_.setVideoMode(VideoMode::colourText); }
    Console console_;
    std::string sent_;
    RecordingFrontend* frontend_ = nullptr;
    FramebufferDevice device_;
};

TEST_F(GraphicsDeviceTest, ModesFollowTheEgaOption) {
    struct Case {
        bool forceEga;
        VideoAdapter adapter;
        int height, textRows;
    } cases[] = {{true, VideoAdapter::Ega, 350, 25}, {false, VideoAdapter::Vga, 480, 30}};
    for (const auto& c : cases) {
        Settings settings;
        settings.forceEga = c.forceEga;
        settings.videoAdapter = VideoAdapter::Mono;
        ASSERT_TRUE(initGraphics(console_, device_, settings));
        EXPECT_EQ(settings.videoAdapter, c.adapter);
        EXPECT_EQ(device_.screen().height(), c.height);
        EXPECT_EQ(console_.videoConfig().yPixels, c.height);
        EXPECT_EQ(console_.videoConfig().textRows, c.textRows);
        EXPECT_FALSE(console_.inTextMode());
        EXPECT_TRUE(device_.active());
        // Leaving graphics deactivates the device, so the next case's initGraphics starts from
        // text mode.
        console_.setVideoMode(VideoMode::colourText);
        EXPECT_FALSE(device_.active());
    }
}

TEST_F(GraphicsDeviceTest, ConsoleTextLandsInTheFramebufferWithItsBackground) {
    Settings settings;
    ASSERT_TRUE(initGraphics(console_, device_, settings));
    Framebuffer& fb = device_.screen();
    console_.setBackgroundColor(4);  // a message box's red
    console_.setTextColor(23);       // light grey, blinking
    // Positions are 1-based on 8 x 16 cells: row 22 gives top (22 - 1) * 16 = 336 and column 2
    // gives left (2 - 1) * 8 = 8.
    console_.setTextPosition(22, 2);
    console_.writeText("A");
    EXPECT_EQ(fb.palette()[0], (Rgb{170, 0, 0}));
    const int top = 21 * 16, left = 8;
    for (int r = 0; r < 16; ++r) {
        for (int k = 0; k < 8; ++k) {
            // Set font bits take colour 23 & 15 = 7 without the blink bit; clear bits take 0,
            // whose palette entry holds the background.
            ASSERT_EQ(fb.pixelAt(left + k, top + r), (kFont8X16['A'][r] & (0x80 >> k)) ? 7 : 0);
        }
    }
    console_.setBackgroundColor(0x2A0000);  // back to the graphics blue
    console_.clearScreen();
    EXPECT_EQ(fb.palette()[0], (Rgb{0, 0, 170}));
    EXPECT_EQ(fb.pixelAt(left + 2, top + 5), 0);
}

TEST_F(GraphicsDeviceTest, PresentsOnlyChangedPicturesAndClearsOnLeaving) {
    Settings settings;
    ASSERT_TRUE(initGraphics(console_, device_, settings));
    Framebuffer& fb = device_.screen();
    console_.present();
    // Moving the cursor to row 40, column 1 reaches the last row of the 40-row terminal.
    EXPECT_NE(sent_.find("\x1b[40;1H"), std::string::npos);  // character cells by default, to the last row
    const size_t first = sent_.size();
    console_.present();
    EXPECT_EQ(sent_.size(), first);  // nothing changed, nothing sent
    fb.setColor(14);
    fb.setPixel(10, 10);
    frontend_->pictures.setWay(TerminalGraphics::SIXEL);
    console_.present();
    // The sixel output starts with the device control string introducer.
    EXPECT_NE(sent_.find("\x1bP", first), std::string::npos);
    frontend_->pictures.setWay(TerminalGraphics::KITTY);
    fb.setPixel(11, 10);
    const size_t beforeKitty = sent_.size();
    console_.present();
    EXPECT_NE(sent_.find("\x1b_Ga=T", beforeKitty), std::string::npos);
    const size_t beforeLeave = sent_.size();
    console_.setVideoMode(VideoMode::colourText);
    // Only the bytes sent on leaving are searched, so earlier kitty output cannot satisfy the
    // checks.
    const std::string leaving = sent_.substr(beforeLeave);
    EXPECT_NE(leaving.find("\x1b_Ga=d"), std::string::npos);  // kitty images removed
    EXPECT_NE(leaving.find("\x1b[2J"), std::string::npos);
}

}  // namespace
}  // namespace quelvor
