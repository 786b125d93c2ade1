#pragma once
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/run_options.h"
#include "graphics/world_map.h"
#include "orbit/observer_geometry.h"
#include "orbit/star_file.h"
#include "orbit/time_calendar.h"
#include "platform/framebuffer.h"
#include "platform/vector_font.h"

namespace quelvor {

// The half sky of one look direction: x is the azimuth (North shows 270..360 as -90..0
// so that its view runs on through 0), y the elevation, both in degrees.
struct SkyFrame {
    std::string_view label;  // "North" ...
    double azimuthMin = 0.0, azimuthMax = 0.0;
    double left = 0.0, right = 0.0;   // window x; the window y runs from -10 to 103
    double labelX = 0.0;              // the direction label, at elevation 4
    double satelliteX = 0.0, stationX = 0.0, titleX = 0.0;  // at elevations 88, 88 and 93
    std::array<int, 5> azimuthLabels{};
};

const SkyFrame& skyFrame(LookDirection direction);

// The window x of an azimuth (degrees, 0..360) in that view.
double skyAzimuthShown(LookDirection direction, double azimuth);
// Whether a place, its azimuth already as skyAzimuthShown gives it, lies in the view:
// within the direction's azimuths, bounds included, and not below the horizon.
bool inSkyView(LookDirection direction, double azimuthShown, double elevation);

// The label size: the typeface of the registered font file (its first 6 characters) at
// 10 x 10 pixels. Nothing when no font is loaded or the option is refused.
std::optional<VectorFontSize> selectSkyFont(const VectorFont& font);

// Hooks of the redraw: the code of a waiting key without taking it (0 none), and taking it.
struct SkyKeys {
    std::function<int()> peek;
    std::function<void()> take;
};

// What the sky shows at a step.
struct SkyScene {
    LookDirection direction = LookDirection::North;
    bool showNames = true;
    std::string_view satelliteName;  // its first 12 characters are shown
    std::string_view stationName;    // shown with 20 characters
    const TrackingStation* station = nullptr;
    const CurrentTime* now = nullptr;
    std::span<const UserStar> userStars;
};

enum class SkyRedraw {
    NotDue,      // only the satellite's path goes on
    Drawn,
    UserStarsCut,  // a key (taken) skipped the remaining user stars
    Escaped,     // Esc (left waiting) ended the drawing
};

// The sky view of one run: when it was last drawn, and where its satellite path is.

class SkyView {
public:
    // font must outlive the view.
    SkyView(const VectorFont& font, VectorFontSize size) : font_(font), size_(size) {}

    // The whole sky when refreshMinutes of simulation time have passed since the last
    // drawing (the first call always draws): frame, stars, user stars (cut short by a
    // key), the Sun, planets and Moon; then a new satellite path starts there.
    SkyRedraw draw(Framebuffer& screen, const SkyScene& scene, double refreshMinutes, const SkyKeys& keys,
                   double satelliteAzimuth, double satelliteElevation, int satelliteColor);

    // Extends the satellite's path to its place (azimuth 0..360, elevation, degrees):
    // a line from the last shown point, a move after a point out of view; out of view
    // draws nothing.
    void extendPath(Framebuffer& screen, LookDirection direction, double azimuth, double elevation, int satelliteColor);

    // Frame and scales of the direction, with the names and the title.
    void drawFrame(Framebuffer& screen, const SkyScene& scene) const;

    // A text in the view's font; x, y the window point of its top-left corner.
    void label(Framebuffer& screen, double x, double y, std::string_view text, int colour) const;

    const VectorFont& font() const { return font_; }
    VectorFontSize size() const { return size_; }

private:
    void startPath(Framebuffer& screen, LookDirection direction, double azimuth, double elevation, int satelliteColor);
    bool drawDisc(Framebuffer& screen, LookDirection direction, double azimuth, double elevation, double halfSize,
                  double extraHalfWidth, std::string_view name, bool showName) const;

    const VectorFont& font_;
    VectorFontSize size_;
    std::optional<double> lastDrawnJulianDate_;
    bool pathShown_ = false;
};

// The sky's two panel rows at the top (row 1 UTC, row 2 local, from column 4); in Delta
// Time Mode the satellite in view is marked with an X and its UTC time.
void updateSkyPanel(Framebuffer& screen, const SkyView& view, LookDirection direction, TimeMode timeMode,
                    const PanelData& data, int satelliteColor);

}  // namespace quelvor
