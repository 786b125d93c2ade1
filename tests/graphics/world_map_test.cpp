/*
 * Tests loading coastline data, drawing the map, plotting satellite tracks, the status panel and
 * the sun terminator, all against a framebuffer. Loader tests write small binary files of
 * little-endian 16-bit longitude/latitude pairs to the test temp directory, then check the points
 * and pen codes that result. Drawing tests render the real data file, loaded once through earth(),
 * and probe pixels by window coordinates (longitude, latitude) for palette indices such as 1 for
 * water, 4 for land and 7 for grey lines. Track and terminator tests draw on a fresh map and carry
 * state between calls in a MapDisplayState; in the geostationary and low-orbit tests only the
 * first plotTrackStep call passes true as its last argument. Text checks compare pixels with a
 * second framebuffer written by the same text calls.
 */
#include "graphics/world_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/present_png.h"

namespace quelvor {
namespace {

// Path of the full coastline file, built by joining string literals with the source data directory
// macro.
const std::string kEarthDat = QUELVOR_SOURCE_DATA_DIR "/EARTH.DAT";

// Writes each record as four bytes, longitude then latitude, each 16-bit value low byte first; for
// example units(10) = 1745 = 0x06D1 becomes D1 06. The optional tail is appended raw, which the
// damaged-file test uses to end the file partway through a record.
void writeRecords(const std::string& path, const std::vector<std::pair<int16_t, int16_t>>& records,
                  const std::string& tail = "") {
    std::ofstream out(path, std::ios::binary);
    for (auto [lon, lat] : records) {
        const char bytes[4] = {static_cast<char>(lon & 0xFF), static_cast<char>((lon >> 8) & 0xFF),
                               static_cast<char>(lat & 0xFF), static_cast<char>((lat >> 8) & 0xFF)};
        out.write(bytes, 4);
    }
    out << tail;
}

// Converts degrees to file units of 0.0057295779 degrees each, rounding to the nearest unit: 10
// degrees gives 1745.33, stored as 1745.
int16_t units(double degrees) {
    return static_cast<int16_t>(std::lround(degrees / 0.0057295779));
}

// Loads the real file once, on first use, into a function-local static that every drawing test
// shares; the loader gets an empty callback and its result is not checked here.
const WorldMap& earth() {
    static const WorldMap map = [] {
        WorldMap m;
        loadWorldMap(kEarthDat, {}, m);
        return m;
    }();
    return map;
}

// A clean load reports no message. Every point must lie within ±84 latitude and ±180 longitude and
// carry pen 3 (start a line) or pen 2 (continue it), and the first point must be a move. More than
// 100 moves means the data splits into many separate coastlines.
TEST(WorldMapLoadTest, EarthDatLoadsWithinCapacityAndMapLimits) {
    WorldMap map;
    int messages = 0;
    EXPECT_TRUE(loadWorldMap(kEarthDat, [&](int) { ++messages; }, map));
    EXPECT_EQ(messages, 0);
    EXPECT_GT(map.mapPointCount, 7000);
    EXPECT_LE(map.mapPointCount, kWorldMapCapacity);
    EXPECT_EQ(map.mapPen[0], 3);
    int moves = 0;
    for (int i = 0; i < map.mapPointCount; ++i) {
        const auto k = static_cast<size_t>(i);
        ASSERT_LE(std::fabs(map.mapLatitude[k]), 84.0f) << i;
        ASSERT_LE(std::fabs(map.mapLongitude[k]), 180.0f) << i;
        ASSERT_TRUE(map.mapPen[k] == 2 || map.mapPen[k] == 3) << i;
        moves += map.mapPen[k] == 3;
    }
    EXPECT_GT(moves, 100);
}

// Trace: the first record's latitude 32767 marks a separator, so its longitude 10 pairs with the
// next record's latitude 20 to give (10, 20) with pen 3, and that record's own longitude 99 is
// dropped. Latitude 20000 acts the same way and yields (-30, -5), dropping longitude 45. The
// latitude 88 is clamped to 84, and the trailing separator adds nothing, which leaves five points.
TEST(WorldMapLoadTest, SeparatorStartsALineWithItsLongitudeAndTheNextLatitude) {
    const std::string path = testing::TempDir() + "earth_separator.dat";
    // A separator as the last record ends the file without another point.
    writeRecords(path, {{units(10), 32767},
                        {units(99), units(20)},
                        {units(11), units(21)},
                        {units(12), units(88)},  // beyond the map: clamped to 84
                        {units(-30), 20000},
                        {units(45), units(-5)},
                        {units(46), units(-6)},
                        {units(50), 32767}});
    WorldMap map;
    EXPECT_TRUE(loadWorldMap(path, {}, map));
    ASSERT_EQ(map.mapPointCount, 5);
    struct Point {
        double lon, lat;
        int pen;
    } expected[] = {{10, 20, 3}, {11, 21, 2}, {12, 84, 2}, {-30, -5, 3}, {46, -6, 2}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(map.mapLongitude[i], expected[i].lon, 0.01) << i;
        EXPECT_NEAR(map.mapLatitude[i], expected[i].lat, 0.01) << i;
        EXPECT_EQ(map.mapPen[i], expected[i].pen) << i;
    }
    std::remove(path.c_str());
}

// Nine thousand records with latitudes of at most 999 units, about 5.72 degrees, so none is a
// separator. Only the first 8122 are kept, with no message, and entry 8121 then has longitude 8121
// × 0.0057295779 ≈ 46.53 degrees.
TEST(WorldMapLoadTest, OverLongFileKeepsTheFirst8122Entries) {
    const std::string path = testing::TempDir() + "earth_long.dat";
    std::vector<std::pair<int16_t, int16_t>> records;
    for (int i = 0; i < 9000; ++i) records.push_back({static_cast<int16_t>(i), static_cast<int16_t>(i % 1000)});
    writeRecords(path, records);
    WorldMap map;
    int messages = 0;
    EXPECT_TRUE(loadWorldMap(path, [&](int) { ++messages; }, map));
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(map.mapPointCount, 8122);
    EXPECT_NEAR(map.mapLongitude[8121], 8121 * 0.0057295779, 1e-3);
    std::remove(path.c_str());
}

// Three failures: a missing file, a file ending two bytes into a record after a separator and a
// full point, and a file ending three bytes after a lone separator. Each must return false, report
// message 5 exactly once and leave the point count at the 0 set before the call.
TEST(WorldMapLoadTest, MissingOrDamagedFileShowsMessage5AndKeepsThePreviousMap) {
    const std::string cut = testing::TempDir() + "earth_cut.dat";
    writeRecords(cut, {{units(10), 32767}, {0, units(20)}, {units(11), units(21)}}, std::string("\x01\x02", 2));
    const std::string cutAfterSeparator = testing::TempDir() + "earth_cut_separator.dat";
    writeRecords(cutAfterSeparator, {{units(10), 32767}}, std::string("\x01\x02\x03", 3));
    for (const std::string& path : {testing::TempDir() + "no-such-earth.dat", cut, cutAfterSeparator}) {
        WorldMap map;
        map.mapPointCount = 0;
        std::vector<int> shown;
        EXPECT_FALSE(loadWorldMap(path, [&](int m) { shown.push_back(m); }, map)) << path;
        EXPECT_EQ(shown, std::vector<int>{5}) << path;
        EXPECT_EQ(map.mapPointCount, 0) << path;
    }
    std::remove(cut.c_str());
    std::remove(cutAfterSeparator.c_str());
}

struct Place {
    const char* name;
    double lon, lat;
};

// The water seeds of the fill, and a point well inland on each continent.
const Place SEEDS[] = {{"Pacific", -143, 3},      {"Pacific 2", -133, 3},  {"Aral Sea", 60, 45},
                       {"Mediterranean", 18, 34}, {"Red Sea", 37, 23},     {"Baltic", 20, 61},
                       {"Persian Gulf", 52, 26},  {"Lake Victoria", 33, -1}, {"Caspian", 50, 42},
                       {"Black Sea", 35, 43},     {"Lake Michigan", -87, 44}, {"Lake Superior", -87, 48},
                       {"Lake Huron", -82, 44.5}};
const Place OCEANS[] = {{"Atlantic", -35, 10}, {"Indian", 75, -20}, {"Arctic", 10, 80}, {"Southern", 10, -65},
                        {"Gulf of Mexico", -90, 25}, {"Hudson Bay", -85, 60}};
const Place INLAND[] = {{"Africa", 20, 10},         {"Europe", 10, 50},      {"Asia", 100, 50},
                        {"North America", -100, 40}, {"South America", -55, -12}, {"Australia", 135, -25},
                        {"Antarctica", 0, -80},     {"Greenland", -40, 72},  {"India", 78, 22}};

// Draws a fresh framebuffer for the chosen mode, using default settings and the shared real map
// unless others are given. The satellite name is passed with trailing spaces, and the header test
// expects it printed exactly as given.
Framebuffer drawnMap(bool ega, const Settings& settings = Settings{}, const WorldMap& map = earth()) {
    Framebuffer fb = Framebuffer::forMode(ega);
    drawWorldMap(fb, settings, "ISS (ZARYA)      ", map);
    return fb;
}

// In both modes, every seed and ocean point must end up colour 1 and every inland point colour 4.
// This shows the fill neither leaks through coastlines nor misses enclosed water such as the
// seeded lakes.
TEST(WorldMapDrawTest, FillLeavesWaterBlueAndLandRedInBothModes) {
    for (bool ega : {false, true}) {
        const Framebuffer fb = drawnMap(ega);
        for (const Place& p : SEEDS) EXPECT_EQ(fb.getPixel(p.lon, p.lat), 1) << p.name << (ega ? " EGA" : " VGA");
        for (const Place& p : OCEANS) EXPECT_EQ(fb.getPixel(p.lon, p.lat), 1) << p.name << (ega ? " EGA" : " VGA");
        for (const Place& p : INLAND) EXPECT_EQ(fb.getPixel(p.lon, p.lat), 4) << p.name << (ega ? " EGA" : " VGA");
        EXPECT_EQ(fb.palette()[0], (Rgb{0, 0, 170}));
        // Frame and the solid lines at +-84 in grey; the header band keeps the background.
        EXPECT_EQ(fb.getPixel(-180, 111), 7);
        EXPECT_EQ(fb.getPixel(-100, 84), 7);
        EXPECT_EQ(fb.getPixel(100, -84), 7);
        EXPECT_EQ(fb.getPixel(-100, 100), 0);
        EXPECT_EQ(fb.getPixel(-100, -100), 0);
    }
    // Saves the VGA map as a PNG in the temp directory; no assertion reads the file.
    writePngFile(drawnMap(false), testing::TempDir() + "quelvor_map_vga.png");
}

// The column for longitude -150 comes from windowToPixel, whose value() throws if the point is off
// screen. Over pixel rows 100 to 299, more than 15 grey and more than 150 blue pixels show the
// fill did not paint over the dotted grid line.
TEST(WorldMapDrawTest, GridLinesStayVisibleThroughTheFill) {
    const Framebuffer fb = drawnMap(false);
    // A dotted meridian over the Pacific: some pixels grey (dots), most blue (gaps).
    int grey = 0, blue = 0;
    const int px = fb.windowToPixel(-150, 0).value().x;
    for (int y = 100; y < 300; ++y) {
        grey += fb.pixelAt(px, y) == 7;
        blue += fb.pixelAt(px, y) == 1;
    }
    EXPECT_GT(grey, 15);
    EXPECT_GT(blue, 150);
}

// With monochrome set, or with fillLand false, no pixel anywhere may be colour 1 or 4, and the
// background 0 must show at (20, 10) inside Africa.
TEST(WorldMapDrawTest, NoFillWhenMonochromeOrOutlineOnly) {
    Settings mono;
    mono.monochrome = true;
    Settings outline;
    outline.run.map.fillLand = false;
    for (const Settings& s : {mono, outline}) {
        const Framebuffer fb = drawnMap(false, s);
        for (uint8_t p : fb.pixels()) ASSERT_TRUE(p != 1 && p != 4) << int(p);
        EXPECT_EQ(fb.getPixel(20, 10), 0);
    }
}

// With no coastline points nothing stops the flood, so every inland probe turns blue.
TEST(WorldMapDrawTest, WithoutCoastlinesTheFillFloodsTheWholeMap) {
    const WorldMap empty;
    const Framebuffer fb = drawnMap(false, Settings{}, empty);
    for (const Place& p : INLAND) EXPECT_EQ(fb.getPixel(p.lon, p.lat), 1) << p.name;
    EXPECT_EQ(fb.getPixel(0, 0.0), 7);  // the equator's first dash
}

// The default station lies at longitude 273.4033 east, which the map draws at 273.4033 - 360 =
// -86.5967. The mark covers that point and the points 2 degrees west and 2 degrees north of it.
// The point 1.5 degrees off in both axes stays land colour 4.
TEST(WorldMapDrawTest, StationMarkIsLightCyanAtTheStation) {
    Settings s;  // Huntsville, 34.7317 N, 273.4033 E
    const Framebuffer fb = drawnMap(false, s);
    const double lon = s.stationLongitudeEast - 360.0;
    EXPECT_EQ(fb.getPixel(lon, s.stationLatitude), 11);
    EXPECT_EQ(fb.getPixel(lon - 2, s.stationLatitude), 11);
    EXPECT_EQ(fb.getPixel(lon, s.stationLatitude + 2), 11);
    EXPECT_EQ(fb.getPixel(lon + 1.5, s.stationLatitude + 1.5), 4);

    Settings polar;
    // A station at latitude 85, beyond the ±84 map limit, draws no mark at all.
    polar.stationLatitude = 85.0;
    polar.stationLongitudeEast = 10.0;
    const Framebuffer fbPolar = drawnMap(false, polar);
    for (uint8_t p : fbPolar.pixels()) ASSERT_NE(p, 11);
}

// Rebuilds the header in white at column 40 of text rows 2 and 3 on a blank framebuffer. It then
// compares pixel rows 16 to 47 from x = 312 up to 8 pixels short of the right edge, so the station
// name must come from the default settings.
TEST(WorldMapDrawTest, HeaderTextRows) {
    const Framebuffer fb = drawnMap(false);
    Framebuffer expected = Framebuffer::forMode(false);
    expected.setTextColor(15);
    expected.setTextPosition(2, 40);
    expected.outText("Satellite Name:   ISS (ZARYA)      ");
    expected.setTextPosition(3, 40);
    expected.outText("Tracking Station: Huntsville,AL       ");
    for (int y = 16; y < 48; ++y) {
        for (int x = 39 * 8; x < 640 - 8; ++x) ASSERT_EQ(fb.pixelAt(x, y), expected.pixelAt(x, y)) << x << "," << y;
    }
}

// Pixels of one colour: are they all joined (8-neighbours)?
int components(const Framebuffer& fb, int colour) {
    // Counts 8-connected regions of one colour using an explicit stack; seen marks each pixel when
    // it is pushed, so each pixel is visited once. A single track line gives 1, and a line broken
    // at the map edge gives 2.
    std::vector<int> seen(fb.pixels().size(), 0);
    int count = 0;
    for (int y = 0; y < fb.height(); ++y) {
        for (int x = 0; x < fb.width(); ++x) {
            if (fb.pixelAt(x, y) != colour || seen[static_cast<size_t>(y * fb.width() + x)]) continue;
            ++count;
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[static_cast<size_t>(y * fb.width() + x)] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (fb.pixelAt(nx, ny) != colour || seen[static_cast<size_t>(ny * fb.width() + nx)]) continue;
                        seen[static_cast<size_t>(ny * fb.width() + nx)] = 1;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
        }
    }
    return count;
}

// Builds a state with only the sub-satellite point and the first position component set, so the
// position vector's length is radiusKm, 6778 km by default.
SatelliteState at(double lat, double lonEast, double radiusKm = 6778.0) {
    SatelliteState s;
    s.subLatitude = lat;
    s.subLongitudeEast = lonEast;
    s.positionKm[0] = radiusKm;
    return s;
}

// Latitude follows 5 sin t while longitude runs from 170 to 189.2 east, with a 2-degree wobble,
// over 97 steps. The path therefore crosses longitude 180, where the map wraps.
TEST(WorldMapTrackTest, GeostationaryTrackIsOneConnectedLine) {
    Framebuffer fb = drawnMap(false);
    MapDisplayState state;
    ElementSet geo;
    geo.meanMotion = 1.0027;
    geo.inclination = 5.0;
    for (int k = 0; k <= 96; ++k) {
        // A small figure of eight drifting east across the date line.
        const double t = k / 48.0 * M_PI;
        SatelliteState s = at(5.0 * std::sin(t), 170.0 + k * 0.2 + 2.0 * std::sin(2 * t), 42164.0);
        plotTrackStep(fb, state, s, geo, 10, 0, false, false, k == 0);
    }
    // n <= 1.5 is always a line, so even the wrap joins up.
    EXPECT_EQ(components(fb, 10), 1);
}

// A mean motion of 15.5 counts as low orbit. At 51.6 degrees, longitude goes 150, 152, … 230 east;
// at 98 degrees, fmod(-150 - 2k + 360, 360) falls from 210 to 130; latitude climbs from -20 to 20.
// Both paths cross 180, where no segment may be drawn across the map.
TEST(WorldMapTrackTest, LowOrbitBreaksAtTheMapEdge) {
    for (double inclination : {51.6, 98.0}) {
        Framebuffer fb = drawnMap(false);
        MapDisplayState state;
        ElementSet leo;
        leo.meanMotion = 15.5;
        leo.inclination = inclination;
        const double direction = inclination < 89 ? 1.0 : -1.0;  // prograde east, retrograde west
        for (int k = 0; k <= 40; ++k) {
            double lon = std::fmod(150.0 * direction + direction * k * 2.0 + 360.0, 360.0);
            SatelliteState s = at(-20.0 + k, lon);
            plotTrackStep(fb, state, s, leo, 14, 0, false, false, k == 0);
        }
        // No segment crosses the map: nothing yellow in the middle; two pieces, one per side.
        const int px = fb.windowToPixel(0, 0).value().x;
        for (int y = 0; y < fb.height(); ++y) ASSERT_NE(fb.pixelAt(px, y), 14) << inclination;
        EXPECT_EQ(components(fb, 14), 2) << inclination;
    }
}

TEST(WorldMapTrackTest, LatitudeIsClampedForTheOtherDisplays) {
    Framebuffer fb = drawnMap(false);
    MapDisplayState state;
    ElementSet e;
    e.meanMotion = 15.0;
    SatelliteState s = at(86.5, 20.0);
    plotTrackStep(fb, state, s, e, 14, 0, false, false, true);
    EXPECT_DOUBLE_EQ(s.subLatitude, 84.0);
}

// coverageRadius takes the minimum elevation in degrees and the orbit radius in metres. At 6778135
// m and 0 degrees it equals 90 - asin(6378135 / 6778135) in degrees, and 42164000 m gives about
// 81.30. Ring point counts grow with coverage, from 18 points at 50 degrees and 6778 km up to 360
// points at 42164 km.
TEST(WorldMapTrackTest, CoverageRadiusAndRingSize) {
    EXPECT_NEAR(coverageRadius(0, 6778135.0), 90.0 - std::asin(6378135.0 / 6778135.0) * 180 / M_PI, 1e-9);
    EXPECT_NEAR(coverageRadius(0, 42164000.0), 81.30, 0.01);
    EXPECT_DOUBLE_EQ(coverageRadius(10, 6000000.0), 0.0);  // inside the Earth: nothing
    struct Case {
        int minElevationDeg;
        double radiusKm;
        int count;
    } cases[] = {{50, 6778, 18}, {0, 6778, 120}, {0, 8000, 180}, {0, 42164, 360}};
    for (const auto& c : cases) {
        Framebuffer fb = drawnMap(false);
        MapDisplayState state;
        ElementSet e;
        e.meanMotion = 15.0;
        SatelliteState s = at(10, 30, c.radiusKm);
        plotTrackStep(fb, state, s, e, 14, c.minElevationDeg, true, true, true);
        EXPECT_EQ(state.sensorRing.count, c.count) << c.minElevationDeg << " " << c.radiusKm;
    }
}

// The reference map gets the same two track steps with the sensor circle off. After the second
// step, only the new circle's pixels may differ: each must be colour 14 and within 25 degrees of
// (100, -20). A leftover pixel of the first 360-point ring, or a gap in the grey ±84 lines that
// ring crossed, fails one of the two assertions.
TEST(WorldMapTrackTest, SensorCircleEraseRestoresTheMapIncludingThe84Lines) {
    ElementSet e;
    e.meanMotion = 15.5;
    e.inclination = 51.6;
    // The reference has the same track without any sensor circle.
    Framebuffer reference = drawnMap(false);
    Framebuffer fb = drawnMap(false);
    MapDisplayState refState, state;
    SatelliteState first = at(60.0, 300.0, 42164.0);  // a huge ring crossing latitude 84
    SatelliteState firstCopy = first;
    plotTrackStep(reference, refState, firstCopy, e, 14, 0, false, true, true);
    plotTrackStep(fb, state, first, e, 14, 0, true, true, true);
    EXPECT_EQ(state.sensorRing.count, 360);
    EXPECT_NE(fb.pixels(), reference.pixels());
    // The next step moves (longitude went back), so only the circle differs.
    SatelliteState second = at(-20.0, 100.0);
    SatelliteState secondCopy = second;
    plotTrackStep(reference, refState, secondCopy, e, 14, 0, false, true, false);
    plotTrackStep(fb, state, second, e, 14, 0, true, true, false);
    int differing = 0;
    for (int y = 0; y < fb.height(); ++y) {
        for (int x = 0; x < fb.width(); ++x) {
            if (fb.pixelAt(x, y) == reference.pixelAt(x, y)) continue;
            ++differing;
            const WindowPoint w = fb.pixelToWindow(x, y);
            ASSERT_EQ(fb.pixelAt(x, y), 14) << x << "," << y;
            ASSERT_LT(std::hypot(w.x - 100.0, w.y + 20.0), 25.0) << "left over from the first circle at " << x << "," << y;
        }
    }
    // More than 60 differing pixels show the second circle was drawn; there can be at most one per
    // ring point.
    EXPECT_GT(differing, 60);
    EXPECT_LE(differing, state.sensorRing.count);
}

// Fills every panel field and checks that the data rows land on text row 28 in VGA and row 23 in
// EGA, from column 3, while the time rows stay on rows 2 and 3. The formats show -123.25 as
// -123.2500, 1234.56 km as 1234.6 Km, and visible = 1 as Visible.
TEST(WorldMapPanelTest, DataRowsFollowTheAdapter) {
    PanelData d;
    d.utcTime = " 12:34:56.7";
    d.localTime = " 07:34:56.7";
    d.utcMonth = 6, d.utcDay = 5, d.utcYear = 2022;
    d.localMonth = 6, d.localDay = 5, d.localYear = 2022;
    d.latitude = 51.6;
    d.longitude = -123.25;
    d.azimuth = 123.456;
    d.elevation = -5.5;
    d.rangeKm = 1234.56;
    d.revolution = 34567;
    d.visible = 1;
    struct Case {
        bool ega;
        VideoAdapter adapter;
        int row;
    } cases[] = {{false, VideoAdapter::Vga, 28}, {true, VideoAdapter::Ega, 23}};
    for (const auto& c : cases) {
        Framebuffer fb = drawnMap(c.ega);
        MapDisplayState state;
        d.videoAdapter = c.adapter;
        updateStatusPanel(fb, state, TimeMode::DeltaTime, StatusPanelKind::MapAndGlobe, 1, d);
        Framebuffer expected = Framebuffer::forMode(c.ega);
        expected.setTextColor(15);
        expected.setTextPosition(c.row, 3);
        expected.outText(std::string(" Lat     51.6000\xF8  Azimuth    123.4560\xF8  Range  1234.6 Km") + std::string(20, ' '));
        expected.setTextPosition(c.row + 1, 3);
        expected.outText(std::string(" Long  -123.2500\xF8  Elevation   -5.5000\xF8  Rev # 34567       Visible ") +
                         std::string(10, ' '));
        expected.setTextPosition(2, 4);
        expected.outText(" UTC    12:34:56.7  Date 06/05/2022");
        expected.setTextPosition(3, 4);
        expected.outText(" Local  07:34:56.7  Date 06/05/2022");
        // Rows 2 and 3 are compared from x = 16 to x = 304 and the data rows from x = 16 to x =
        // 632, using the mode's own cell height.
        const int cell = fb.cellHeight();
        for (int row : {2, 3, c.row, c.row + 1}) {
            for (int y = (row - 1) * cell; y < row * cell; ++y) {
                for (int x = 16; x < (row < 4 ? 38 * 8 : 79 * 8); ++x) {
                    ASSERT_EQ(fb.pixelAt(x, y), expected.pixelAt(x, y)) << "row " << row << " " << x << "," << y;
                }
            }
        }
        // Nothing spills into the map: the lowest map line is above the first data row.
        const std::optional<PixelPoint> lowest = fb.windowToPixel(0, -84);
        ASSERT_TRUE(lowest);
        EXPECT_LT(lowest->y, (c.row - 1) * cell);
    }
}

// The amateur radio layout rounds some values and truncates others: azimuth 359.999 shows as
// 360.00, while range 2345.9, altitude 421.9 and Doppler -3456.7 show as 2345, 421 and -3456.
TEST(WorldMapPanelTest, AmateurRadioRowsAndDatesRewrittenOnlyWhenChanged) {
    PanelData d;
    d.utcTime = " 23:59:59.9";
    d.localTime = " 18:59:59.9";
    d.utcMonth = 12, d.utcDay = 31, d.utcYear = 2021;
    d.localMonth = 12, d.localDay = 31, d.localYear = 2021;
    d.visibility = Visibility::AmateurRadio;
    d.latitude = -12.3456;
    d.longitude = 179.99;
    d.azimuth = 359.999;
    d.rangeKm = 2345.9;
    d.phase = 201;
    d.altitudeKm = 421.9;
    d.revolution = 12;
    d.dopplerHz = -3456.7;
    d.elevation = 45.0;
    Framebuffer fb = drawnMap(false);
    MapDisplayState state;
    updateStatusPanel(fb, state, TimeMode::DeltaTime, StatusPanelKind::MapAndGlobe, 1, d);
    Framebuffer expected = Framebuffer::forMode(false);
    expected.setTextColor(15);
    expected.setTextPosition(28, 3);
    expected.outText(" Lat    -12.35\xF8 Azm  360.00\xF8 Range  2345 Km  Phase   201");
    expected.setTextPosition(29, 3);
    expected.outText(" Long   179.99\xF8 Ele   45.00\xF8 Alt     421 Km  Rev #    12 Doppler  -3456 Hz");
    for (int y = 27 * 16; y < 29 * 16; ++y) {
        for (int x = 16; x < 78 * 8; ++x) ASSERT_EQ(fb.pixelAt(x, y), expected.pixelAt(x, y)) << x << "," << y;
    }

    // Paint over the dates; an unchanged date is not written again, a new one is.
    fb.setWindow(0, fb.height() - 1, fb.width() - 1, 0);
    // The window set just before maps window coordinates onto pixels, so the filled rectangle
    // covers columns 216 to 311 on pixel rows 16 to 47, the date fields of both time rows.
    fb.setColor(5);
    fb.rectangle(Shape::FILLED, 27 * 8, 16, 39 * 8 - 1, 47);
    // Same dates and 0 as the fifth argument: both dates stay painted over, so neither was
    // redrawn.
    updateStatusPanel(fb, state, TimeMode::DeltaTime, StatusPanelKind::MapAndGlobe, 0, d);
    EXPECT_EQ(fb.pixelAt(30 * 8 + 3, 16 + 8), 5);
    EXPECT_EQ(fb.pixelAt(30 * 8 + 3, 32 + 8), 5);
    // Only the UTC date changes, so its row at y = 24 loses every painted pixel, while the local
    // row keeps all 96, which is twelve 8-pixel cells.
    d.utcMonth = 1, d.utcDay = 1, d.utcYear = 2022;
    updateStatusPanel(fb, state, TimeMode::DeltaTime, StatusPanelKind::MapAndGlobe, 0, d);
    int utcRow5 = 0, localRow5 = 0;
    for (int x = 27 * 8; x < 39 * 8; ++x) {
        utcRow5 += fb.pixelAt(x, 16 + 8) == 5;
        localRow5 += fb.pixelAt(x, 32 + 8) == 5;
    }
    EXPECT_EQ(utcRow5, 0);
    EXPECT_EQ(localRow5, 12 * 8);
}

// Converts a GMT calendar date and hour to a CurrentTime with offset 0; value() throws if the date
// is rejected.
CurrentTime timeAt(int year, int month, int day, double hours) {
    return currentTimeFromJuldat(juldatFromCaldatGmt(month, day, year, hours).value().julianDate, 0);
}

// Where the curve and the cross lie is tested with their computation (orbit/sun_terminator);
// here, that the map draws them there.
TEST(WorldMapTerminatorTest, DrawsTheTracedCurveAndTheCrossOnTheSubsolarPoint) {
    // For two station longitudes, draws the terminator with a key callback returning 0, and the
    // call reports no key. The colour-12 cross covers the subsolar point and points 3 degrees west
    // and 2.5 degrees north of it. The shown curve must match traceSunTerminator's latitudes,
    // match its longitudes up to a multiple of 360, and be drawn in colour 12 at each point.
    for (double stationLon : {273.4033, 10.0}) {
        const CurrentTime now = timeAt(2022, 6, 21, 15.0);
        const GeoPoint sun = subsolarPoint(now);
        Framebuffer fb = drawnMap(false);
        MapDisplayState state;
        const bool key = drawSunTerminator(fb, state, now, stationLon, true, [] { return 0; });
        EXPECT_FALSE(key);
        EXPECT_EQ(fb.getPixel(sun.longitude, sun.latitude), 12);
        EXPECT_EQ(fb.getPixel(sun.longitude - 3, sun.latitude), 12);
        EXPECT_EQ(fb.getPixel(sun.longitude, sun.latitude + 2.5), 12);
        const SunTerminatorCurve traced = traceSunTerminator(now, stationLon);
        ASSERT_EQ(traced.written, kTerminatorPoints);
        for (size_t i = 0; i < 360; ++i) {
            EXPECT_EQ(state.terminatorCurve.shownLatitude[i], traced.latitude[i]) << i;
            EXPECT_EQ(std::remainder(state.terminatorCurve.shownLongitude[i] - traced.longitude[i], 360.0), 0.0) << i;
            EXPECT_EQ(fb.getPixel(state.terminatorCurve.shownLongitude[i], state.terminatorCurve.shownLatitude[i]), 12)
                << i;
        }
    }
}

// Drawing 09:00 after 06:00 must leave exactly the pixels of drawing 09:00 alone, so the second
// call erases the first curve and cross and restores the map beneath them; an empty callback is
// accepted.
TEST(WorldMapTerminatorTest, RedrawErasesThePreviousCurveAndCross) {
    const CurrentTime earlier = timeAt(2022, 3, 1, 6.0);
    const CurrentTime later = timeAt(2022, 3, 1, 9.0);
    Framebuffer fb = drawnMap(false);
    MapDisplayState state;
    drawSunTerminator(fb, state, earlier, 273.4033, true, {});
    drawSunTerminator(fb, state, later, 273.4033, true, {});
    Framebuffer fresh = drawnMap(false);
    MapDisplayState freshState;
    drawSunTerminator(fresh, freshState, later, 273.4033, true, {});
    EXPECT_EQ(fb.pixels(), fresh.pixels());
}

// A callback returning 27 stops the drawing with the map unchanged. One returning 'x' lets the
// drawing finish, and the call still returns true.
TEST(WorldMapTerminatorTest, KeysInterruptTheDrawing) {
    const CurrentTime now = timeAt(2022, 9, 23, 0.0);
    const Framebuffer before = drawnMap(false);
    {
        Framebuffer fb = before;
        MapDisplayState state;
        const bool key = drawSunTerminator(fb, state, now, 0.0, true, [] { return 27; });
        EXPECT_TRUE(key);
        EXPECT_EQ(fb.pixels(), before.pixels());  // Esc: nothing drawn
    }
    {
        Framebuffer fb = before;
        MapDisplayState state;
        const bool key = drawSunTerminator(fb, state, now, 0.0, true, [] { return 'x'; });
        EXPECT_TRUE(key);
        EXPECT_NE(fb.pixels(), before.pixels());  // another key: drawn, and reported
    }
}

}  // namespace
}  // namespace quelvor
