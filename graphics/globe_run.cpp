/*
 * Builds the orthographic-view RunDisplay on top of a GraphicsRunScreen. begin enters graphics and
 * sizes the window from the satellite's mean motion. It then draws the frame, the titles and the
 * globe once, and keeps the surface projection. show relies on that projection, so it may run only
 * after a successful begin. Each show projects the sub-satellite point at the satellite's current
 * altitude, extends or restarts the track, updates the status panel and returns the pen to the
 * track's end.
 */
#include "graphics/globe_run.h"

#include <fmt/format.h>

#include <optional>

#include "graphics/globe_drawing.h"
#include "graphics/globe_projection.h"
#include "orbit/constants.h"

namespace quelvor {

namespace {

constexpr int kFrameColour = 7;
// Degrees to radians as the track has always been projected.
constexpr double kTrackRadiansPerDegree = 0.0174533;

void writeAt(Framebuffer& screen, int row, int column, std::string_view text) {
    screen.setTextPosition(row, column);
    screen.outText(text);
}

class GlobeDisplay : public ScreenRunDisplay {
public:
    GlobeDisplay(FramebufferDevice& device, const WorldMap& coastlines, GraphicsRunOptions options)
        : ScreenRunDisplay(GraphicsRunScreen(device, std::move(options))), coastlines_(coastlines) {}

    RunStatus begin(RunContext& ctx) override {
        // enter has already shown the no-graphics message when it fails.
        if (!screen_.enter(ctx)) return RunStatus::NoGraphics;
        Framebuffer& fb = screen_.screen();
        const Settings& s = screen_.settings();
        const GlobeWindow window = globeWindow(ctx.satellite().elements().meanMotion);
        restoreGraphicsBackground(fb);
        fb.clearScreen();
        fb.setWindow(window.left, window.bottom, window.right, window.top);
        fb.setColor(kFrameColour);
        fb.rectangle(Shape::OUTLINE, window.left, window.bottom, window.right, window.top);
        writeAt(fb, 1, 25, "\xDD    QUELVOR   Version 2.80    \xDE");
        writeAt(fb, 2, 40, fmt::format("Satellite Name:   {:<17.17}", std::string_view(ctx.satellite().elements().reportName)));
        writeAt(fb, 3, 40, fmt::format("Tracking Station: {:<20.20}", fieldText(s.stationName, sizeof s.stationName)));

        // Settings hold degrees, while the projection takes radians. This surface view is kept for
        // show to derive each altitude's view from.
        surface_.emplace(window.halfHeight, s.stationLatitude * kRadiansPerDegree,
                         s.stationLongitudeEast * kRadiansPerDegree);
        // A waiting key is read here, so it is used up by stopping the coastlines. begin carries
        // on whatever drawGlobe returns.
        drawGlobe(fb, *surface_, s.stationLatitude, s.stationLongitudeEast, coastlines_, [&ctx] {
            if (!ctx.console.keyWaiting()) return false;
            ctx.console.readKey();
            return true;
        });
        fb.setColor(s.satelliteColor);
        screen_.keepPen();
        return RunStatus::Done;
    }

    RunStatus show(RunContext& ctx) override {
        Framebuffer& fb = screen_.screen();
        const Settings& s = screen_.settings();
        SatelliteState& state = ctx.satellite().state();
        // A new view is made for every point, so the visibility limit follows the satellite's
        // current altitude.
        const GlobeProjection atSatellite = surface_->atAltitude(static_cast<float>(state.altitudeKm));
        const auto point = atSatellite.project(static_cast<float>(state.subLongitudeEast * kTrackRadiansPerDegree),
                                               static_cast<float>(state.subLatitude * kTrackRadiansPerDegree));
        if (point) {
            fb.setColor(s.satelliteColor);
            // As on the globe's curves, a line joins only consecutive visible points. A hidden
            // point leaves previousVisible_ false, so the track restarts with a move.
            if (previousVisible_) {
                fb.lineTo(point->x, point->y);
            } else {
                fb.moveTo(point->x, point->y);
            }
        }
        previousVisible_ = point.has_value();
        // The pen is saved before the panel update and moved back afterwards, so the next lineTo
        // continues from this track point whatever the panel drawing did.
        const WindowPoint pen = fb.currentPosition();
        updateStatusPanel(fb, panel_, s.run.timeMode, StatusPanelKind::MapAndGlobe, firstPoint_,
                          makePanelData(state, ctx.now, s, state.visible, state.dopplerShiftHz));
        // The panel is told it is the first point only on the first call.
        firstPoint_ = false;
        fb.moveTo(pen.x, pen.y);
        screen_.keepPen();
        return RunStatus::Done;
    }


private:
    const WorldMap& coastlines_;
    std::optional<GlobeProjection> surface_;
    MapDisplayState panel_;
    bool firstPoint_ = true;
    bool previousVisible_ = false;
};

}  // namespace

std::unique_ptr<RunDisplay> makeGlobeDisplay(FramebufferDevice& device, const WorldMap& coastlines,
                                             GraphicsRunOptions options) {
    return std::make_unique<GlobeDisplay>(device, coastlines, std::move(options));
}

}  // namespace quelvor
