/*
 * Star Background display. SkyDisplay is a ScreenRunDisplay on a black-background screen. begin
 * enters graphics mode, hides the cursor and selects the sky font, building the SkyView only once
 * the size is known. Each show then draws one step through that view: the sky when a redraw is
 * due, the satellite's path point and the panel. The screen object handles keys, the end banner
 * and the teardown.
 */
#include "graphics/sky_run.h"

#include <optional>
#include <string>

#include "graphics/sky_view.h"
#include "graphics/world_map.h"

namespace quelvor {

namespace {

class SkyDisplay : public ScreenRunDisplay {
public:
    SkyDisplay(FramebufferDevice& device, const std::vector<UserStar>& userStars, const VectorFont& font,
               GraphicsRunOptions options)
        : ScreenRunDisplay(GraphicsRunScreen(device, std::move(options), true)), userStars_(userStars), font_(font) {}

    RunStatus begin(RunContext& ctx) override {
        if (!screen_.enter(ctx)) return RunStatus::NoGraphics;
        ctx.console.displayCursor(false);
        const std::optional<VectorFontSize> size = selectSkyFont(font_);
        // Without a font size the graphics screen is left at once and message 18 is shown;
        // NoGraphics tells the run nothing was shown.
        if (!size) {
            screen_.leave(ctx);
            ctx.message(kMessageSkyFontNotSelected);
            return RunStatus::NoGraphics;
        }
        view_.emplace(font_, *size);
        return RunStatus::Done;
    }

    RunStatus show(RunContext& ctx) override {
        Framebuffer& fb = screen_.screen();
        const Settings& s = screen_.settings();
        const SkyOptions& sky = s.run.sky;
        SatelliteState& state = ctx.satellite().state();
        // The station name is a fixed-size character field, read with its size.
        const std::string stationName = fieldText(s.stationName, sizeof s.stationName);
        const SkyScene scene{sky.lookDirection,
                             sky.showStarNames,
                             std::string_view(ctx.satellite().elements().reportName),
                             stationName,
                             &ctx.station,
                             &ctx.now,
                             userStars_};
        // peek looks at a waiting key, and take reads one and drops it; draw uses take when a key
        // cuts the user stars short.
        const SkyKeys keys{[&ctx] { return ctx.console.peekKey(); }, [&ctx] { ctx.console.readKey(); }};
        // Esc is left waiting: the run ends when it is polled after this step.
        view_->draw(fb, scene, sky.refreshMinutes, keys, state.azimuth, state.elevation, s.satelliteColor);
        view_->extendPath(fb, sky.lookDirection, state.azimuth, state.elevation, s.satelliteColor);
        updateSkyPanel(fb, *view_, sky.lookDirection, s.run.timeMode,
                       makePanelData(state, ctx.now, s, state.visible, state.dopplerShiftHz), s.satelliteColor);
        screen_.keepPen();
        return RunStatus::Done;
    }

    bool visibilityAfterShow() const override { return true; }

private:
    const std::vector<UserStar>& userStars_;
    const VectorFont& font_;
    std::optional<SkyView> view_;
};

}  // namespace

std::unique_ptr<RunDisplay> makeSkyDisplay(FramebufferDevice& device, const std::vector<UserStar>& userStars,
                                           const VectorFont& font, GraphicsRunOptions options) {
    return std::make_unique<SkyDisplay>(device, userStars, font, std::move(options));
}

}  // namespace quelvor
