/*
 * Draws a multi-satellite run on the world map. MultiTrackMap wraps a GraphicsRunScreen, which
 * enters and leaves graphics mode, reads the keys and prints. The run calls enter, then start to
 * draw the map, then show for each step to write the clock lines, the panel and every satellite's
 * track, and at last simulationOver and leave. All tracks share one framebuffer pen, so each
 * satellite keeps its own TrackPen, indexed like the entries, to start its next line.
 * drawMultiTrackPanel writes the names, azimuths and elevations below the map.
 */
#include "graphics/multi_track_map.h"


#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "graphics/graphics_run_screen.h"
#include "runs/tabular_output.h"

namespace quelvor {

namespace {

constexpr double kMapLimit = 84.0;
constexpr double kDiscHalfWidth = 1.75;
constexpr double kNumberOffset = 2.0;
constexpr int kSlotWidth = 12;

void writeAt(Framebuffer& screen, int row, int column, std::string_view text) {
    screen.setTextPosition(row, column);
    screen.outText(text);
}

// Where a track stands after a step, for the next step's line.
struct TrackPen {
    // x is the map position mapLongitude gave and wrapped its wrap flag; both go back into
    // trackStepIsLine on the next step.
    double x = 0.0, latitude = 0.0;
    bool wrapped = false;
};

class MultiTrackMap : public MultiTrackView {
public:
    MultiTrackMap(FramebufferDevice& device, const WorldMap& coastlines, MultiTrackMapOptions options)
        : screen_(device, GraphicsRunOptions{options.unattended, std::move(options.printScreen)}),
          coastlines_(coastlines),
          font_(options.font),
          unattended_(options.unattended) {
        // The disc numbers are drawn only when a font was given and selectVectorFont found a size;
        // otherwise numberSize_ stays empty.
        if (font_) numberSize_ = selectVectorFont(*font_, kMultiTrackFontOption);
    }

    RunStatus enter(RunContext& ctx) override {
        // The cursor is hidden before entering; if entering fails it is shown again with shape
        // 1..7 before NoGraphics is returned.
        ctx.console.displayCursor(false);
        if (!screen_.enter(ctx)) {
            restoreCursor(ctx);
            return RunStatus::NoGraphics;
        }
        return RunStatus::Done;
    }

    RunStatus start(RunContext&, std::span<const MultiTrackEntry>, std::span<const TrackedSatellite>) override {
        drawWorldMap(screen(), screen_.settings(), "MULTI-TRACKING   ", coastlines_);
        return RunStatus::Done;
    }

    RunStatus show(RunContext& ctx, std::span<const MultiTrackEntry> entries,
                   std::span<const TrackedSatellite> satellites, bool firstStep) override {
        Framebuffer& fb = screen();
        restoreGraphicsBackground(fb);
        const auto [utc, local] = multiTrackClockLines(ctx.now, ctx.station.utcOffsetHours);
        writeAt(fb, 2, 4, utc);
        writeAt(fb, 3, 4, local);
        drawMultiTrackPanel(fb, screen_.settings().videoAdapter, entries);
        plotTracks(entries, satellites, firstStep);
        screen_.keepPen();
        return RunStatus::Done;
    }

    bool key(RunContext& ctx, int code) override {
        return screen_.key(ctx, code);
    }

    void simulationOver(RunContext& ctx) override {
        // Unattended: the last picture is presented, with no banner and no wait.
        if (unattended_) {
            ctx.console.present();
            return;
        }
        Framebuffer& fb = screen();
        // Row 26 on VGA, else 25 (the EGA screen's last row).
        const int row = screen_.settings().videoAdapter == VideoAdapter::Vga ? 26 : 25;
        const int column = 32;
        // The text colour is saved around the banner, written in colour 30, and put back
        // afterwards.
        const int kept = fb.textColor();
        restoreGraphicsBackground(fb);
        fb.setTextColor(30);
        writeAt(fb, row, column, kSimulationOver);
        fb.setTextColor(kept);
        // Any key ends the wait; only P prints first.
        if (GraphicsRunScreen::isPrintKey(ctx.console.readKey())) screen_.print(ctx);
    }

    void leave(RunContext& ctx) override {
        screen_.leave(ctx);
        restoreCursor(ctx);
    }

private:
    Framebuffer& screen() { return screen_.screen(); }

    static void restoreCursor(RunContext& ctx) {
        ctx.console.setCursorShape(1, 7);
        ctx.console.displayCursor(true);
    }

    void plotTracks(std::span<const MultiTrackEntry> entries, std::span<const TrackedSatellite> satellites,
                    bool firstStep) {
        Framebuffer& fb = screen();
        restoreGraphicsBackground(fb);
        // Keeps one pen per entry, so index i matches entries[i] and satellites[i].
        pens_.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            // One that came down has no place to mark: its zeros are not a point of its track.
            if (entries[i].belowFloor) continue;
            const MapLongitude at = mapLongitude(entries[i].longitude);
            // Latitudes are clamped to ±84 before plotting, e.g. 88.5 is plotted at 84.
            const double latitude = std::clamp(entries[i].latitude, -kMapLimit, kMapLimit);
            const int colour = kMultiTrackColours[i];
            fb.setColor(colour);
            TrackPen& pen = pens_[i];
            // First step: a filled disc of half width 1.75 around the point, with the number i + 1
            // offset 2 up and right. The pen goes back to the point after the number.
            if (firstStep) {
                fb.moveTo(at.x, latitude);
                fb.ellipse(Shape::FILLED, at.x - kDiscHalfWidth, latitude - kDiscHalfWidth, at.x + kDiscHalfWidth,
                           latitude + kDiscHalfWidth);
                if (numberSize_) {
                    drawVectorText(fb, *font_, *numberSize_, at.x + kNumberOffset, latitude + kNumberOffset,
                                   std::to_string(i + 1), colour);
                    fb.moveTo(at.x, latitude);
                }
            } else {
                const ElementSet& elements = satellites[i].elements();
                // The tracks share the pen: each line starts from its own previous point.
                if (trackStepIsLine(elements.meanMotion, elements.inclination, pen.x, pen.wrapped ? 1 : 0, at.x,
                                    at.wrapped ? 1 : 0)) {
                    fb.moveTo(pen.x, pen.latitude);
                    fb.lineTo(at.x, latitude);
                } else {
                    fb.moveTo(at.x, latitude);
                }
            }
            // Stored even after a move without a line, so the next line starts here. Entries below
            // the floor skip this and keep their last real point.
            pen = TrackPen{at.x, latitude, at.wrapped};
        }
    }

    GraphicsRunScreen screen_;
    const WorldMap& coastlines_;
    const VectorFont* font_;
    bool unattended_;
    std::optional<VectorFontSize> numberSize_;  // nothing: the numbers are left out
    std::vector<TrackPen> pens_;
};

}  // namespace

void drawMultiTrackPanel(Framebuffer& screen, VideoAdapter videoAdapter, std::span<const MultiTrackEntry> entries) {
    // The panel starts at text row 27 on VGA and 22 otherwise, with names on the base row and
    // azimuths and elevations on the two rows below it.
    const int base = videoAdapter == VideoAdapter::Vga ? 27 : 22;
    restoreGraphicsBackground(screen);
    screen.setTextColor(7);
    writeAt(screen, base + 1, 2, "Azi ");
    writeAt(screen, base + 2, 2, "Ele ");
    // Slots past the entries show kNoDataName with the default azimuth and elevation.
    for (int k = 0; k < kMultiTrackMax; ++k) {
        const bool filled = k < static_cast<int>(entries.size());
        const MultiTrackEntry empty{std::string(kNoDataName)};
        const MultiTrackEntry& e = filled ? entries[static_cast<size_t>(k)] : empty;
        screen.setTextColor(kMultiTrackColours[static_cast<size_t>(k)]);
        // Slot k starts at column 6 + 12k for the name and 5 + 12k for the 9-wide numbers, e.g.
        // slot 2 uses columns 30 and 29.
        writeAt(screen, base, 6 + kSlotWidth * k, textField(e.name, kSlotWidth));
        writeAt(screen, base + 1, 5 + kSlotWidth * k, fixedField(e.azimuth, 9, 4));
        writeAt(screen, base + 2, 5 + kSlotWidth * k, fixedField(e.elevation, 9, 4));
    }
    restoreGraphicsBackground(screen);
}

std::unique_ptr<MultiTrackView> makeMultiTrackMap(FramebufferDevice& device, const WorldMap& coastlines,
                                                  MultiTrackMapOptions options) {
    return std::make_unique<MultiTrackMap>(device, coastlines, std::move(options));
}

}  // namespace quelvor
