/*
 * Tests the sky view. First come the pure helpers: the azimuth shown for each look direction, the
 * view's bounds, and the font choice. Then, in a fixture at Huntsville at J2000, it draws whole
 * skies: user stars placed at a chosen azimuth and elevation by inverting the horizon-to-equator
 * transform, key polling while stars are drawn, redraws spaced by the refresh interval of run
 * time, the satellite's path, and the panel rows compared pixel for pixel with text written
 * directly.
 */
#include "graphics/sky_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/sky_positions.h"
#include "platform/keys.h"
#include "runs/run_clock.h"

namespace quelvor {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

VectorFont modernFont() {
    VectorFont font;
    // EXPECT rather than ASSERT, so a font that fails to load is reported and an empty font is
    // returned.
    EXPECT_EQ(registerVectorFont(QUELVOR_SOURCE_DATA_DIR "/MODERN.FON", font), VectorFontRead::Read);
    return font;
}

TEST(SkyFrame, AzimuthsShownAndTheViewsBounds) {
    struct Case {
        LookDirection direction;
        double azimuth, elevation;
        double shown;
        bool inView;
    } cases[] = {
        {LookDirection::East, 90.0, 30.0, 90.0, true},
        {LookDirection::East, 90.0, -0.01, 90.0, false},  // just below the horizon
        {LookDirection::East, 0.0, 0.0, 0.0, true},       // both bounds belong to the view
        {LookDirection::East, 180.0, 89.0, 180.0, true},
        {LookDirection::East, 180.01, 10.0, 180.01, false},
        {LookDirection::North, 300.0, 10.0, -60.0, true},
        {LookDirection::North, 270.0, 10.0, -90.0, true},
        {LookDirection::North, 269.99, 10.0, 269.99, false},
        {LookDirection::North, 100.0, 10.0, 100.0, false},
        {LookDirection::North, 90.0, 10.0, 90.0, true},
        {LookDirection::South, 89.99, 10.0, 89.99, false},
        {LookDirection::South, 270.0, 10.0, 270.0, true},
        {LookDirection::West, 359.99, 10.0, 359.99, true},
        {LookDirection::West, 0.0, 10.0, 0.0, false},
    };
    // The shown azimuth, not the raw one, is passed to inSkyView. For North, 300 becomes -60 and
    // 270 becomes -90, so that view covers -90 to 90, while 269.99 is left as it is and falls
    // outside.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.direction) << " az " << c.azimuth << " el " << c.elevation);
        const double shown = skyAzimuthShown(c.direction, c.azimuth);
        EXPECT_DOUBLE_EQ(shown, c.shown);
        EXPECT_EQ(inSkyView(c.direction, shown, c.elevation), c.inView);
    }
    // The West frame extends to 370, past 360 on the right.
    EXPECT_EQ(skyFrame(LookDirection::West).right, 370.0);
    EXPECT_EQ(skyFrame(LookDirection::North).azimuthLabels[0], 300);
}

TEST(SkyFont, TheRegisteredTypefaceAtTenByTenPixels) {
    const VectorFont modern = modernFont();
    const std::optional<VectorFontSize> size = selectSkyFont(modern);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->height, 10);
    EXPECT_EQ(size->width, 10);
    EXPECT_FALSE(selectSkyFont(VectorFont{}).has_value());  // nothing registered: message 18
    // The option names the typeface by its first 6 characters: a longer name is not selected.
    VectorFont renamed = modern;
    // The typeface is matched on its first 6 characters and must also end there: "MODERNIST"
    // shares "MODERN" and is still refused.
    renamed.typeface = "MODERNIST";
    EXPECT_FALSE(selectSkyFont(renamed).has_value());
}

// A sky of Huntsville at J2000 drawn with one user star set at the given place.
class SkyDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Longitude is measured east, so 273.4033 is 86.5967 degrees west; Julian date 2451545.0
        // is J2000.
        station_.latitude = 34.7317;
        station_.longitudeEast = 273.4033;
        now_ = currentTimeFromJuldat(2451545.0, 0);
    }
    // The star of that azimuth and elevation (degrees) at the station and instant.
    UserStar starAt(double azimuth, double elevation, float magnitude) const {
        const double lst = localSiderealTime(station_, now_);
        const double lat = station_.latitude * kDeg, az = azimuth * kDeg, el = elevation * kDeg;
        // This is the spherical transform from azimuth and elevation to declination. For example,
        // azimuth 90 at elevation 0 gives sinDec = 0, a star on the equator.
        const double sinDec = std::sin(el) * std::sin(lat) + std::cos(el) * std::cos(lat) * std::cos(az);
        const double hourAngle = std::atan2(-std::sin(az) * std::cos(el),
                                            std::cos(lat) * std::sin(el) - std::sin(lat) * std::cos(el) * std::cos(az));
        // Right ascension is the local sidereal time minus the hour angle, wrapped into [0, 2π).
        double ra = std::fmod(lst - hourAngle, 2.0 * std::numbers::pi);
        if (ra < 0.0) ra += 2.0 * std::numbers::pi;
        return {static_cast<float>(ra), static_cast<float>(std::asin(sinDec)), magnitude};
    }
    Framebuffer draw(LookDirection direction, const std::vector<UserStar>& stars, const SkyKeys& keys = {},
                     SkyRedraw* result = nullptr) const {
        Framebuffer fb = Framebuffer::forMode(false);
        SkyView view(font_, VectorFontSize{10, 10});
        const SkyScene scene{direction, false, "ISS", "Huntsville,AL", &station_, &now_, stars};
        // Both drawings compared in a case use the same fixed arguments, so only the user stars
        // can make pixels differ.
        const SkyRedraw r = view.draw(fb, scene, 15.0, keys, 0.0, -50.0, 10);
        if (result) *result = r;
        return fb;
    }
    // Pixels that the user stars changed, and where (the mean) in the window.
    static int changed(const Framebuffer& a, const Framebuffer& b, WindowPoint& mean) {
        int n = 0;
        double sx = 0.0, sy = 0.0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixelAt(x, y) == b.pixelAt(x, y)) continue;
                ++n;
                const WindowPoint p = a.pixelToWindow(x, y);
                sx += p.x;
                sy += p.y;
            }
        }
        // The mean is written only when some pixel changed, so callers read it only when n > 0.
        if (n) mean = {sx / n, sy / n};
        return n;
    }
    TrackingStation station_;
    CurrentTime now_;
    VectorFont font_ = modernFont();
};

TEST_F(SkyDrawingTest, UserStarsAreDrawnWhereTheyStandInTheView) {
    struct Case {
        LookDirection direction;
        double azimuth, elevation;
        float magnitude;
        int minPixels, maxPixels;  // 0, 0: not drawn
        double x;                  // where, in the window
    } cases[] = {
        {LookDirection::East, 90.0, 30.0, -1.46f, 12, 40, 90.0},   // Sirius' size: half-size 0.625
        {LookDirection::East, 90.0, -0.01, -1.46f, 0, 0, 0.0},     // below the horizon
        {LookDirection::East, 120.0, 40.0, 4.9f, 1, 1, 120.0},     // magnitude 4.9: a point
        {LookDirection::North, 300.0, 20.0, 0.0f, 4, 40, -60.0},
        {LookDirection::North, 100.0, 20.0, 0.0f, 0, 0, 0.0},
        {LookDirection::South, 200.0, 10.0, -4.5f, 40, 200, 200.0},
        {LookDirection::West, 350.0, 70.0, 1.0f, 2, 20, 350.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.direction) << " az " << c.azimuth << " el " << c.elevation);
        const Framebuffer without = draw(c.direction, {});
        const Framebuffer with = draw(c.direction, {starAt(c.azimuth, c.elevation, c.magnitude)});
        WindowPoint mean;
        const int n = changed(with, without, mean);
        EXPECT_GE(n, c.minPixels);
        EXPECT_LE(n, c.maxPixels);
        // The centre of the star's pixels should sit within half a degree of its shown azimuth and
        // its elevation.
        if (n > 0) {
            EXPECT_NEAR(mean.x, c.x, 0.5);
            EXPECT_NEAR(mean.y, c.elevation, 0.5);
        }
    }
}

TEST_F(SkyDrawingTest, AKeyDuringTheUserStarsCutsThemShortAndEscEndsTheDrawing) {
    // 1800 copies of one star give 1800 polls when no key comes; the key appears on the 100th
    // poll.
    const std::vector<UserStar> stars(1800, starAt(100.0, 45.0, 2.0f));
    struct Case {
        int keyCode;
        SkyRedraw result;
        int taken;
    } cases[] = {{'x', SkyRedraw::UserStarsCut, 1}, {key::esc, SkyRedraw::Escaped, 0}, {0, SkyRedraw::Drawn, 0}};
    for (const Case& c : cases) {
        int peeks = 0, taken = 0;
        // The first function peeks at the key and the second takes it. A plain key is taken once
        // and cuts the stars short; Esc is left untaken and ends the drawing.
        const SkyKeys keys{[&] { return ++peeks == 100 ? c.keyCode : 0; }, [&] { ++taken; }};
        SkyRedraw result = SkyRedraw::NotDue;
        const Framebuffer fb = draw(LookDirection::East, stars, keys, &result);
        EXPECT_EQ(result, c.result) << c.keyCode;
        EXPECT_EQ(peeks, c.keyCode ? 100 : 1800) << c.keyCode;  // one poll after each star drawn
        EXPECT_EQ(taken, c.taken) << c.keyCode;
    }
}

TEST_F(SkyDrawingTest, TheSkyIsDrawnAfreshEveryRefreshIntervalOfRunTime) {
    ElementSet elements;
    // The epoch lies 4.75 days before the first instant of the run.
    elements.epochJulianDate = 2451540.25;
    struct Case {
        double refreshMinutes, stepMinutes;
        std::vector<int> drawnAt;  // steps of the run, from 1
    } cases[] = {
        {5.0, 1.0, {1, 6, 11, 16}},  // every fifth step
        {15.0, 1.0, {1, 16}},
        {5.0, 2.0, {1, 4, 7, 10, 13, 16, 19}},
        {33.0, 10.0, {1, 5, 9, 13, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refreshMinutes << " min every " << c.stepMinutes << " min");
        RunClock clock;
        CurrentTime now;
        ASSERT_EQ(setDeltaSpan(1, 1, 2000, "11:00:00", "02:00:00:00", c.stepMinutes, true, 0, clock, now),
                  DeltaSpan::Ready);
        Framebuffer fb = Framebuffer::forMode(false);
        SkyView view(font_, VectorFontSize{10, 10});
        std::vector<int> drawnAt;
        for (int step = 1; step <= 20; ++step) {
            advanceRunClock(clock, elements, 0, now);
            clock.firstStep = 1;
            const SkyScene scene{LookDirection::West, true, "ISS", "Huntsville,AL", &station_, &now, {}};
            // Any result other than NotDue counts as a drawing at that step.
            if (view.draw(fb, scene, c.refreshMinutes, {}, 250.0, 10.0, 10) != SkyRedraw::NotDue) drawnAt.push_back(step);
        }
        EXPECT_EQ(drawnAt, c.drawnAt);
    }
}

TEST_F(SkyDrawingTest, ThePathJoinsShownPointsAndBreaksOutOfView) {
    Framebuffer fb = Framebuffer::forMode(false);
    SkyView view(font_, VectorFontSize{10, 10});
    const SkyScene scene{LookDirection::East, false, "ISS", "Huntsville,AL", &station_, &now_, {}};
    // The sky is drawn with the satellite at (20, 30), and the path then starts from that same
    // point.
    view.draw(fb, scene, 15.0, {}, 20.0, 30.0, 10);
    view.extendPath(fb, LookDirection::East, 20.0, 30.0, 10);
    view.extendPath(fb, LookDirection::East, 60.0, 30.0, 10);   // a line
    view.extendPath(fb, LookDirection::East, 90.0, -5.0, 10);   // below the horizon: nothing
    view.extendPath(fb, LookDirection::East, 120.0, 30.0, 10);  // a move after it
    view.extendPath(fb, LookDirection::East, 160.0, 50.0, 10);  // a line
    // (40, 30) is the midpoint of the line from 20 to 60, and (140, 40) the midpoint of the line
    // from (120, 30) to (160, 50).
    EXPECT_EQ(fb.getPixel(40.0, 30.0), 10);
    EXPECT_EQ(fb.getPixel(140.0, 40.0), 10);
    EXPECT_NE(fb.getPixel(90.0, 30.0), 10);   // no line across the gap
    // (105, 12.5) is the midpoint between the below-horizon point (90, -5) and (120, 30), so no
    // line was drawn there.
    EXPECT_NE(fb.getPixel(105.0, 12.5), 10);  // nor down to the horizon
}

TEST_F(SkyDrawingTest, PanelRowsAndTheTimeMarkOfDeltaTimeMode) {
    PanelData d;
    d.utcTime = " 12:34:56.7";
    d.localTime = " 07:34:56.7";
    d.utcMonth = 1, d.utcDay = 2, d.utcYear = 2000;
    d.localMonth = 1, d.localDay = 2, d.localYear = 2000;
    d.azimuth = 123.45678;
    d.elevation = 45.5;
    d.revolution = 42;
    d.visible = true;
    const SkyView view(font_, VectorFontSize{10, 10});
    for (const TimeMode mode : {TimeMode::RealTime, TimeMode::DeltaTime}) {
        Framebuffer fb = Framebuffer::forMode(false);
        // The window spans the East frame across and -10 to 103 in elevation, so panel rows and
        // the sky are drawn at the same scale as in a full sky drawing.
        fb.setWindow(skyFrame(LookDirection::East).left, -10.0, skyFrame(LookDirection::East).right, 103.0);
        updateSkyPanel(fb, view, LookDirection::East, mode, d, 12);
        Framebuffer expected = Framebuffer::forMode(false);
        expected.setTextColor(15);
        expected.setTextPosition(1, 4);
        // The azimuth 123.45678 appears rounded to four decimals, 123.4568, and the revolution
        // number is padded to width.
        expected.outText("   UTC    12:34:56.7  Date 01/02/2000  Az   123.4568\xF8  Rev#    42     ");
        expected.setTextPosition(2, 4);
        expected.outText("   Local  07:34:56.7  Date 01/02/2000  El    45.5000\xF8       Visible   ");
        // Only the top two text rows, the panel, must match the reference exactly.
        for (int y = 0; y < 2 * fb.cellHeight(); ++y)
            for (int x = 0; x < fb.width(); ++x) ASSERT_EQ(fb.pixelAt(x, y), expected.pixelAt(x, y)) << x << "," << y;
        int marked = 0;
        // Below the panel, pixels of colour 12, the colour passed to updateSkyPanel, count the
        // time mark.
        for (int y = 2 * fb.cellHeight(); y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) marked += fb.pixelAt(x, y) == 12;
        // Delta Time Mode: the X and the UTC time beside the satellite; the pen back on it.
        if (mode == TimeMode::DeltaTime) {
            EXPECT_GT(marked, 60);
            const std::optional<PixelPoint> pixel = fb.windowToPixel(123.45678, 45.5);
            ASSERT_TRUE(pixel);
            const int px = pixel->x, py = pixel->y;
            int atCentre = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) atCentre += fb.pixelAt(px + dx, py + dy) == 12;
            // At least 2 of the 9 pixels around the satellite's point are marked, and the drawing
            // position is left on that point.
            EXPECT_GE(atCentre, 2);
            EXPECT_NEAR(fb.currentPosition().x, 123.45678, 1e-9);
            EXPECT_NEAR(fb.currentPosition().y, 45.5, 1e-9);
        } else {
            EXPECT_EQ(marked, 0);
        }
    }
}

}  // namespace
}  // namespace quelvor
