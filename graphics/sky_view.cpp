/*
 * Draws the Star Background sky for one look direction. SkyView::draw redraws the whole half sky
 * (frame, navigation stars, user stars, Sun, Moon and planets) when the refresh interval has
 * passed, then starts the satellite's path. extendPath draws on from the last point each step.
 * updateSkyPanel writes the two text rows and, in delta time, marks the satellite with a cross and
 * its time. Positions use a window whose x is the shown azimuth and whose y is the elevation, with
 * North's azimuths above 270 shifted below zero.
 */
#include "graphics/sky_view.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <vector>

#include "orbit/sky_positions.h"
#include "orbit/star_catalogue.h"
#include "orbit/constants.h"
#include "orbit/sun_moon_planets.h"
#include "platform/keys.h"

namespace quelvor {

namespace {

constexpr double kRefreshSlackMinutes = 1.0e-6;
// The window's y range reaches below the horizon for the azimuth labels at -3 and above 90 for the
// titles at 88 and 93.
constexpr double kSkyBottom = -10.0, kSkyTop = 103.0;
constexpr int kFrameColour = 7;
constexpr int kStarColour = 15;  // the highest colour index
constexpr uint32_t kBlack = 0x000000;
constexpr char kDegree = '\xF8';
constexpr std::string_view kSkyTitle = "< QUELVOR 2.80 >";
constexpr std::string_view kSkyFontSize = "h10w10v        ";  // 15 characters, as the option has always been
constexpr std::array<int, 5> kElevationMarks = {15, 30, 45, 60, 75};

// Index in skyObjects() order (Sun, Moon, Mercury .. Pluto, then the stars) of each body
// in the order the sky draws them: Mercury, Venus, the Sun, Mars .. Pluto, the Moon last.
constexpr std::array<size_t, kSkyBodyCount> kBodyDrawOrder = {2, 3, 0, 4, 5, 6, 7, 8, 9, 1};
// The stars follow the bodies in skyObjects() order.
constexpr size_t kFirstStar = kSkyBodyCount;

// North's azimuth marks 300 and 330 are drawn at -60 and -30 by skyAzimuthShown, so its frame does
// not split at north.
const std::array<SkyFrame, 4> kFrames = {{
    {"North", -90.0, 90.0, -105.0, 105.0, -5.0, -85.0, -8.0, -30.0, {300, 330, 0, 30, 60}},
    {"East", 0.0, 180.0, -15.0, 190.0, 85.0, 5.0, 82.0, 60.0, {30, 60, 90, 120, 150}},
    {"South", 90.0, 270.0, 75.0, 280.0, 175.0, 95.0, 172.0, 160.0, {120, 150, 180, 210, 240}},
    {"West", 180.0, 360.0, 165.0, 370.0, 265.0, 185.0, 262.0, 250.0, {210, 240, 270, 300, 330}},
}};

// Cuts or pads with blanks to exactly width characters, e.g. "ISS" at width 5 becomes "ISS  ".
std::string paddedTo(std::string_view text, size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

}  // namespace

// The look direction's value indexes kFrames directly, in the order North, East, South, West.
const SkyFrame& skyFrame(LookDirection direction) { return kFrames[static_cast<size_t>(direction)]; }

double skyAzimuthShown(LookDirection direction, double azimuth) {
    // Only North shifts: 300 is shown at -60, while 120 stays 120 and falls outside North's range.
    return direction == LookDirection::North && azimuth >= 270.0 ? azimuth - 360.0 : azimuth;
}

bool inSkyView(LookDirection direction, double azimuthShown, double elevation) {
    const SkyFrame& f = skyFrame(direction);
    // In view means at or above the horizon and within the frame's azimuth range.
    return azimuthShown >= f.azimuthMin && azimuthShown <= f.azimuthMax && elevation >= 0.0;
}

std::optional<VectorFontSize> selectSkyFont(const VectorFont& font) {
    if (!font.loaded()) return std::nullopt;
    // The typeface cut to 6 characters is quoted before the fixed size, e.g. "MODERN" gives
    // "t'MODERN'h10w10v        ". An unloaded font gives no size.
    return selectVectorFont(font, "t'" + font.typeface.substr(0, 6) + "'" + std::string(kSkyFontSize));
}

void SkyView::label(Framebuffer& screen, double x, double y, std::string_view text, int colour) const {
    drawVectorText(screen, font_, size_, x, y, text, colour);
}

void SkyView::drawFrame(Framebuffer& screen, const SkyScene& scene) const {
    const SkyFrame& f = skyFrame(scene.direction);
    screen.setWindow(f.left, kSkyBottom, f.right, kSkyTop);
    screen.clearScreen();
    screen.setColor(kFrameColour);
    screen.setLineStyle(0xFFFF);
    // The outline spans elevations 0 to 90 across the frame's azimuth range.
    screen.rectangle(Shape::OUTLINE, f.azimuthMin, 90.0, f.azimuthMax, 0.0);
    label(screen, f.labelX, 4.0, f.label, kFrameColour);
    label(screen, f.satelliteX, 88.0, "Satellite: " + paddedTo(scene.satelliteName, 12), kFrameColour);
    label(screen, f.stationX, 88.0, "Station: " + paddedTo(scene.stationName, 20), kFrameColour);
    label(screen, f.titleX, 93.0, kSkyTitle, kFrameColour);
    // Each azimuth mark gets a tick from -1 to 1 and a 3-character label centred below it.
    for (const int mark : f.azimuthLabels) {
        const double x = skyAzimuthShown(scene.direction, mark);
        screen.moveTo(x, -1.0);
        screen.lineTo(x, 1.0);
        label(screen, x - 3.0, -3.0, paddedTo(fmt::format("{}", mark), 3), kFrameColour);
    }
    for (const int elevation : kElevationMarks) {
        // Elevation ticks straddle the left edge of the box, with their numbers 8 units further
        // left.
        screen.moveTo(f.azimuthMin - 1.0, elevation);
        screen.lineTo(f.azimuthMin + 1.0, elevation);
        label(screen, f.azimuthMin - 8.0, elevation + 1.0, fmt::format("{}", elevation), kFrameColour);
    }
}

bool SkyView::drawDisc(Framebuffer& screen, LookDirection direction, double azimuth, double elevation, double halfSize,
                       double extraHalfWidth, std::string_view name, bool showName) const {
    const double x = skyAzimuthShown(direction, azimuth);
    // Points out of view are not drawn and give false; a name goes up and right of the disc.
    if (!inSkyView(direction, x, elevation)) return false;
    const double s = halfSize, w = extraHalfWidth;
    // extraHalfWidth widens the disc only horizontally.
    screen.ellipse(Shape::FILLED, x - s - w, elevation - s, x + s + w, elevation + s);
    if (showName) label(screen, x + s + 1.0, elevation + s + 1.0, name, screen.color());
    return true;
}

SkyRedraw SkyView::draw(Framebuffer& screen, const SkyScene& scene, double refreshMinutes, const SkyKeys& keys,
                        double satelliteAzimuth, double satelliteElevation, int satelliteColor) {
    const double julianDate = scene.now->julianDate;
    // The slack keeps a whole number of steps from falling short by the rounding of the
    // Julian dates (a microsecond in 2.4 million days).
    if (lastDrawnJulianDate_ && (julianDate - *lastDrawnJulianDate_) * 1440.0 < refreshMinutes - kRefreshSlackMinutes)
        return SkyRedraw::NotDue;
    // The date is recorded before drawing, so an escaped or cut drawing still counts as drawn
    // until the next interval.
    lastDrawnJulianDate_ = julianDate;

    screen.setBackgroundColor(kBlack);
    screen.clearScreen();
    drawFrame(screen, scene);

    const double localSidereal = localSiderealTime(*scene.station, *scene.now);
    const double latitude = scene.station->latitude * kRadiansPerDegree;
    screen.setColor(kStarColour);
    const std::vector<SkyObject> objects = skyObjects(*scene.station, *scene.now);
    // Navigation stars are drawn in colour 15, and each name comes from navigationStars() at k -
    // kFirstStar.
    for (size_t k = kFirstStar; k < objects.size(); ++k) {
        const SkyObject& star = objects[k];
        drawDisc(screen, scene.direction, star.place.azimuth, star.place.elevation, star.halfSize, 0.0,
                 navigationStars()[k - kFirstStar].name, scene.showNames);
    }

    SkyRedraw result = SkyRedraw::Drawn;
    // A waiting key is checked after each user star. Esc returns Escaped at once, leaving the key
    // waiting and skipping the bodies and the path. Any other key is taken and stops the user
    // stars, while the bodies and path are still drawn.
    for (const UserStar& star : scene.userStars) {
        const SkyPlace place = skyPlace(star.rightAscension, star.declination, localSidereal, latitude);
        drawDisc(screen, scene.direction, place.azimuth, place.elevation, starScale(star.magnitude), 0.0, {}, false);
        const int waiting = keys.peek ? keys.peek() : 0;
        if (waiting == key::esc) return SkyRedraw::Escaped;
        if (waiting != 0) {
            if (keys.take) keys.take();
            result = SkyRedraw::UserStarsCut;
            break;
        }
    }

    // Bodies are drawn in kBodyDrawOrder, so the Moon comes last and lies over any body it
    // overlaps.
    for (size_t k = 0; k < kBodyDrawOrder.size(); ++k) {
        const SkyObject& body = objects[kBodyDrawOrder[k]];
        drawDisc(screen, scene.direction, body.place.azimuth, body.place.elevation, body.halfSize, body.extraHalfWidth,
                 skyBodies()[k].label, scene.showNames);
    }
    startPath(screen, scene.direction, satelliteAzimuth, satelliteElevation, satelliteColor);
    return result;
}

void SkyView::startPath(Framebuffer& screen, LookDirection direction, double azimuth, double elevation,
                        int satelliteColor) {
    const double x = skyAzimuthShown(direction, azimuth);
    screen.setBackgroundColor(kBlack);
    screen.setColor(satelliteColor);
    screen.moveTo(x, elevation);
    // pathShown_ records whether the start point is in view, which decides if extendPath draws a
    // line from it.
    pathShown_ = inSkyView(direction, x, elevation);
}

void SkyView::extendPath(Framebuffer& screen, LookDirection direction, double azimuth, double elevation,
                         int satelliteColor) {
    const double x = skyAzimuthShown(direction, azimuth);
    // Out of view nothing is drawn, and the next in-view point begins with a move rather than a
    // line.
    if (!inSkyView(direction, x, elevation)) {
        pathShown_ = false;
        return;
    }
    screen.setColor(satelliteColor);
    if (pathShown_) {
        screen.lineTo(x, elevation);
    } else {
        screen.moveTo(x, elevation);
    }
    pathShown_ = true;
}

void updateSkyPanel(Framebuffer& screen, const SkyView& view, LookDirection direction, TimeMode timeMode,
                    const PanelData& d, int satelliteColor) {
    // Both rows go to text rows 1 and 2 at column 4, padded to 70 characters so a shorter row
    // covers the last one.
    const std::string first =
        fmt::format("   UTC   {}  Date {:02}/{:02}/{:4}  Az {:10.4f}{}  Rev# {:5}", paddedTo(d.utcTime, 11), d.utcMonth,
                    d.utcDay, d.utcYear, d.azimuth, kDegree, d.revolution);
    const std::string second =
        fmt::format("   Local {}  Date {:02}/{:02}/{:4}  El {:10.4f}{}  {}", paddedTo(d.localTime, 11), d.localMonth,
                    d.localDay, d.localYear, d.elevation, kDegree, d.visible ? "     Visible " : " NOT Visible ");
    const int keptText = screen.textColor();
    screen.setTextColor(kStarColour);
    screen.setTextPosition(1, 4);
    screen.outText(paddedTo(first, 70));
    screen.setTextPosition(2, 4);
    screen.outText(paddedTo(second, 70));
    screen.setTextColor(keptText);

    // The cross and time label are drawn only in delta time, with diagonals reaching 1 unit each
    // way from the satellite.
    if (timeMode != TimeMode::DeltaTime) return;
    const double x = skyAzimuthShown(direction, d.azimuth);
    const double y = d.elevation;
    if (!inSkyView(direction, x, y)) return;
    screen.setColor(satelliteColor);
    screen.moveTo(x + 1.0, y - 1.0);
    screen.lineTo(x - 1.0, y + 1.0);
    screen.moveTo(x + 1.0, y + 1.0);
    screen.lineTo(x - 1.0, y - 1.0);
    view.label(screen, x + 0.5, y, paddedTo(d.utcTime, 11), satelliteColor);
    // Back to the satellite, where its path goes on.
    screen.moveTo(x, y);
}

}  // namespace quelvor
