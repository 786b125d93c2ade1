/*
 * Loads a binary coastline file into a WorldMap and draws it, with grid, titles and station cross,
 * on a window of longitude -180..180 by -111..111 whose map band is cut at ±84 degrees latitude.
 * Per step, makePanelData turns satellite and time state into PanelData, updateStatusPanel prints
 * it, and plotTrackStep extends the ground track, asking trackStepIsLine whether to join or jump.
 * MapDisplayState carries what must survive between steps: the previous longitude and hemisphere,
 * the dates shown, and the pixel colours under the sensor ring, terminator and subsolar cross,
 * which a later call repaints before drawing anew.
 */
#include "graphics/world_map.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include "orbit/constants.h"

namespace quelvor {

namespace {

// Stored units to degrees: a stored 15708 becomes about 90.0, and the int16 limit 32767 about
// 187.7, so a latitude above 90 can be stored as the marker loadWorldMap reads.
constexpr double kDegreesPerUnit = 0.0057295779;
constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;
constexpr double kMapLimit = 84.0;
constexpr int ESC = 27;
constexpr char DEGREE = '\xF8';

// A number right-aligned in its columns, or asterisks when it does not fit.
std::string fixed(double value, int width, int decimals) {
    // For example fixed(123.456, 7, 2) gives " 123.46", while 12345.6 needs "12345.60", eight
    // characters, and turns into "*******".
    std::string s = fmt::format("{:{}.{}f}", value, width, decimals);
    return static_cast<int>(s.size()) > width ? std::string(static_cast<size_t>(width), '*') : s;
}

std::string integer(long value, int width) {
    // Same width rule as fixed: integer(123456, 5) gives "*****".
    std::string s = fmt::format("{:{}d}", value, width);
    return static_cast<int>(s.size()) > width ? std::string(static_cast<size_t>(width), '*') : s;
}

std::string zeroPadded(long value, int width) {
    // Zero-filled to width, so month 3 shows as "03".
    std::string s = fmt::format("{:0{}d}", value, width);
    return static_cast<int>(s.size()) > width ? std::string(static_cast<size_t>(width), '*') : s;
}

std::string padded(std::string_view text, size_t width) {
    // Cut to width, then padded with spaces, so the result is exactly width characters.
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}


// " mm/dd/yyyy"
std::string dateText(int32_t month, int32_t day, int32_t year) {
    // Eleven characters when every field fits: a space, two-digit month and day, four-digit year.
    return " " + zeroPadded(month, 2) + "/" + zeroPadded(day, 2) + "/" + integer(year, 4);
}

double wrapLongitude(double longitude) {
    // A NaN or infinity is passed through as it stands.
    if (!std::isfinite(longitude)) return longitude;
    // fmod keeps the sign of its input, so the value lies in -360..360 before the two folds below;
    // 370 becomes 10 and -190 becomes 170, while exactly 180 and -180 stay.
    longitude = std::fmod(longitude, 360.0);
    if (longitude > 180.0) longitude -= 360.0;
    if (longitude < -180.0) longitude += 360.0;
    return longitude;
}

void writeAt(Framebuffer& screen, int row, int column, std::string_view text) {
    // Text is placed by screen row and column, not by window coordinates.
    screen.setTextPosition(row, column);
    screen.outText(text);
}

// The water seeds of the land fill: the Pacific, then the Aral Sea, Mediterranean, Red
// Sea, Baltic, Persian Gulf, Lake Victoria, Caspian Sea, Black Sea and the three upper
// Great Lakes.
constexpr double kWaterSeeds[13][2] = {{-143, 3}, {-133, 3}, {60, 45},  {18, 34},  {37, 23},
                                       {20, 61},  {52, 26},  {33, -1},  {50, 42},  {35, 43},
                                       {-87, 44}, {-87, 48}, {-82, 44.5}};

}  // namespace

// Each record is four bytes, a longitude and a latitude as little-endian signed 16-bit values. A
// record whose latitude exceeds 90 marks a move: the point takes that record's longitude and the
// next record's latitude, with pen 3, while ordinary points get pen 2 and are joined by a line.
// Reading stops at kWorldMapCapacity points, ignoring the rest; a cut record or read error reports
// message 5 through the hook, when set, and returns false.
bool loadWorldMap(const std::string& path, const MessageHook& showMessage, WorldMap& map) {
    auto fail = [&] {
        if (showMessage) showMessage(5);
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail();
    // Reads one record: 1 read, 0 at the end of the file, -1 for a cut record or an error.
    auto readRecord = [&in](double& longitude, double& latitude) {
        unsigned char bytes[4];
        in.read(reinterpret_cast<char*>(bytes), 4);
        const std::streamsize got = in.gcount();
        // A clean end is a read that got nothing at end of file; one to three bytes means a cut
        // record.
        if (got == 0 && in.eof()) return 0;
        if (got != 4) return -1;
        // Low byte first; the cast to int16_t makes values with the top bit set negative, giving
        // western longitudes and southern latitudes.
        const auto lon = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
        const auto lat = static_cast<int16_t>(bytes[2] | bytes[3] << 8);
        longitude = lon * kDegreesPerUnit;
        latitude = lat * kDegreesPerUnit;
        return 1;
    };
    // Filled aside so that a damaged file leaves the map as it was.
    auto next = std::make_unique<WorldMap>();
    int count = 0;
    while (count < kWorldMapCapacity) {
        double longitude = 0.0, latitude = 0.0;
        int r = readRecord(longitude, latitude);
        if (r == 0) break;
        if (r < 0) return fail();
        uint8_t pen = 2;
        if (latitude > 90.0) {
            double unused = 0.0;
            r = readRecord(unused, latitude);
            // A file ending right after a marker record drops that marker and keeps the points
            // read so far.
            if (r == 0) break;
            if (r < 0) return fail();
            pen = 3;
        }
        next->mapLongitude[static_cast<size_t>(count)] = static_cast<float>(longitude);
        // Latitudes are clamped to the ±84 band the map draws, so points beyond it lie on its
        // edge.
        next->mapLatitude[static_cast<size_t>(count)] = static_cast<float>(std::clamp(latitude, -kMapLimit, kMapLimit));
        next->mapPen[static_cast<size_t>(count)] = pen;
        ++count;
    }
    next->mapPointCount = count;
    // Only a complete read replaces the caller's map; mapPointCount tells how many slots are
    // valid.
    map = *next;
    return true;
}

void restoreGraphicsBackground(Framebuffer& screen) {
    // The text colour is the last palette index, colors - 1.
    screen.setBackgroundColor(0x2A0000);
    screen.setTextColor(screen.videoConfig().colors - 1);
}

void drawWorldMap(Framebuffer& screen, const Settings& settings, std::string_view satelliteName,
                    const WorldMap& map) {
    // Monochrome settings switch the land fill off whatever the map option says.
    const bool fill = !settings.monochrome && settings.run.map.fillLand;
    restoreGraphicsBackground(screen);
    // The window is 222 units high against the 168 of the map band; the frame at ±111 surrounds
    // it.
    screen.setWindow(-180.0, -111.0, 180.0, 111.0);
    screen.clearScreen();
    if (fill) {
        // The whole band is first painted in colour 4; the water seeds below turn the seas to
        // colour 1, leaving land in 4.
        screen.setColor(4);
        screen.rectangle(Shape::FILLED, -180.0, kMapLimit, 180.0, -kMapLimit);
    }

    screen.setColor(7);
    screen.rectangle(Shape::OUTLINE, -180.0, 111.0, 180.0, -111.0);
    // The solid lines at ±84 close the band at top and bottom.
    for (double latitude : {kMapLimit, -kMapLimit}) {
        screen.moveTo(-180.0, latitude);
        screen.lineTo(180.0, latitude);
    }
    // The caller's line style is kept here and put back after the dashed equator and dotted grid.
    const uint16_t pattern = screen.lineStyle();
    screen.setLineStyle(0xF0F0);
    screen.moveTo(-180.0, 0.0);
    screen.lineTo(180.0, 0.0);
    screen.setLineStyle(0x8080);
    for (double latitude : {60.0, 30.0, -30.0, -60.0}) {
        screen.moveTo(-180.0, latitude);
        screen.lineTo(180.0, latitude);
    }
    // Meridians every 30 degrees from -150 to 150; -180 and 180 are the frame's sides.
    for (int longitude = -150; longitude <= 150; longitude += 30) {
        screen.moveTo(longitude, -kMapLimit);
        screen.lineTo(longitude, kMapLimit);
    }
    screen.setLineStyle(pattern);

    writeAt(screen, 1, 25, "\xDD    QUELVOR   Version 2.80    \xDE");
    writeAt(screen, 2, 40, "Satellite Name:   " + padded(satelliteName, 17));
    writeAt(screen, 3, 40, "Tracking Station: " + padded(fieldText(settings.stationName, sizeof settings.stationName), 20));

    restoreGraphicsBackground(screen);
    // min guards against a count above the arrays' capacity; pen 2 draws a line from the previous
    // point, pen 3 only moves there.
    for (int i = 0; i < std::min(map.mapPointCount, kWorldMapCapacity); ++i) {
        const auto k = static_cast<size_t>(i);
        if (map.mapPen[k] == 2) {
            screen.lineTo(map.mapLongitude[k], map.mapLatitude[k]);
        } else {
            screen.moveTo(map.mapLongitude[k], map.mapLatitude[k]);
        }
    }
    if (fill) {
        screen.setColor(1);
        for (const auto& seed : kWaterSeeds) {
            // Each fill spreads colour 1 from its seed until it meets colour 7, the colour set for
            // the grid and still current for the coastlines, so a seed must lie in water enclosed
            // by those lines.
            screen.floodFill(seed[0], seed[1], 7);
        }
    }

    screen.setColor(7);
    const double latitude = settings.stationLatitude;
    double longitude = settings.stationLongitudeEast;
    // An east longitude above 180 becomes its negative western form, e.g. 280 becomes -80.
    if (longitude > 180.0) longitude -= 360.0;
    // The station cross is drawn only strictly inside the band; its arms reach 2 degrees each way
    // in colour 11, then the previous colour is restored and the pen parked at the origin.
    if (std::fabs(latitude) < kMapLimit) {
        restoreGraphicsBackground(screen);
        const int previous = screen.color();
        screen.setColor(11);
        screen.moveTo(longitude - 2.0, latitude);
        screen.lineTo(longitude + 2.0, latitude);
        screen.moveTo(longitude, latitude - 2.0);
        screen.lineTo(longitude, latitude + 2.0);
        screen.setColor(previous);
        screen.moveTo(0.0, 0.0);
    }
}

PanelData makePanelData(const SatelliteState& satellite, const CurrentTime& now, const Settings& settings,
                        bool visible, double dopplerHz) {
    PanelData d;
    // Seconds keep their fraction as tenths by truncation: 12.37 seconds shows 12 and tenth 3.
    const auto [h, m, s] = hoursToHms(now.utHours);
    const auto whole = static_cast<int32_t>(s);
    d.utcTime = timeString(h, m, whole, static_cast<int32_t>((s - whole) * 10.0));
    const LocalDisplay local = localDateTime(now, settings.utcOffsetHours);
    const auto localWhole = static_cast<int32_t>(local.s);
    d.localTime = timeString(local.h, local.m, localWhole, static_cast<int32_t>((local.s - localWhole) * 10.0));
    d.utcMonth = now.month;
    d.utcDay = now.day;
    d.utcYear = now.year;
    d.localMonth = local.month;
    d.localDay = local.day;
    d.localYear = local.year;
    d.latitude = satellite.subLatitude;
    // A sub-point east longitude above 180 becomes negative west, as on the map.
    d.longitude = satellite.subLongitudeEast > 180.0 ? satellite.subLongitudeEast - 360.0 : satellite.subLongitudeEast;
    d.azimuth = satellite.azimuth;
    d.elevation = satellite.elevation;
    // range is in metres and is shown in km.
    d.rangeKm = satellite.range / 1000.0;
    d.altitudeKm = satellite.altitudeKm;
    d.revolution = satellite.revolution;
    d.phase = static_cast<int32_t>(satellite.phase);
    d.visible = visible;
    d.dopplerHz = dopplerHz;
    d.visibility = settings.visibility;
    d.videoAdapter = settings.videoAdapter;
    return d;
}

void updateStatusPanel(Framebuffer& screen, MapDisplayState& state, TimeMode /*timeMode*/, StatusPanelKind kind,
                       bool firstPoint, const PanelData& d) {
    if (kind != StatusPanelKind::MapAndGlobe) {
        return;  // the sky variant belongs to the sky view
    }
    restoreGraphicsBackground(screen);
    const std::array<int32_t, 3> utcDate{d.utcMonth, d.utcDay, d.utcYear};
    const std::array<int32_t, 3> localDate{d.localMonth, d.localDay, d.localYear};
    if (firstPoint) {
        writeAt(screen, 2, 4, " UTC   " + padded(d.utcTime, 11) + "  Date" + dateText(d.utcMonth, d.utcDay, d.utcYear));
        writeAt(screen, 3, 4, " Local " + padded(d.localTime, 11) + "  Date" + dateText(d.localMonth, d.localDay, d.localYear));
        state.utcDateShown = utcDate;
        state.localDateShown = localDate;
    } else {
        writeAt(screen, 2, 11, padded(d.utcTime, 11));
        writeAt(screen, 3, 11, padded(d.localTime, 11));
        if (utcDate != state.utcDateShown) {
            // dateText's 11 characters padded to 12 overwrite the previous date in place.
            writeAt(screen, 2, 28, padded(dateText(d.utcMonth, d.utcDay, d.utcYear), 12));
            state.utcDateShown = utcDate;
        }
        if (localDate != state.localDateShown) {
            writeAt(screen, 3, 28, padded(dateText(d.localMonth, d.localDay, d.localYear), 12));
            state.localDateShown = localDate;
        }
    }

    std::string first, second;
    // The amateur radio rows show two decimals, whole km, phase, revolution and Doppler; the other
    // layout shows four decimals, range in tenths of km and the visibility flag.
    if (d.visibility == Visibility::AmateurRadio) {
        first = fmt::format(" Lat   {}{} Azm {}{} Range {} Km  Phase   {}", fixed(d.latitude, 7, 2), DEGREE,
                            fixed(d.azimuth, 7, 2), DEGREE, integer(static_cast<long>(d.rangeKm), 5),
                            integer(d.phase, 3));
        second = fmt::format(" Long {}{} Ele {}{} Alt   {} Km  Rev # {} Doppler {} Hz", fixed(d.longitude, 8, 2),
                             DEGREE, fixed(d.elevation, 7, 2), DEGREE, integer(static_cast<long>(d.altitudeKm), 5),
                             integer(d.revolution, 5), integer(static_cast<long>(d.dopplerHz), 6));
    } else {
        first = fmt::format(" Lat   {}{}  Azimuth   {}{}  Range {} Km", fixed(d.latitude, 9, 4), DEGREE,
                            fixed(d.azimuth, 9, 4), DEGREE, fixed(d.rangeKm, 7, 1));
        second = fmt::format(" Long {}{}  Elevation {}{}  Rev # {}  {}", fixed(d.longitude, 10, 4), DEGREE,
                             fixed(d.elevation, 9, 4), DEGREE, integer(d.revolution, 5),
                             d.visible ? "     Visible " : " NOT Visible ");
    }
    // VGA puts the rows at 28 and 29, other adapters at 23 and 24; padding to 77 wipes the tail of
    // a longer earlier line.
    const int row = d.videoAdapter == VideoAdapter::Vga ? 28 : 23;
    writeAt(screen, row, 3, padded(first, 77));
    writeAt(screen, row + 1, 3, padded(second, 77));
}

// Returns the Earth central angle in degrees from the sub-point to where the satellite stands at
// minElevationDeg: the nadir angle eta has sin eta = (Re / r) cos e, and the answer is 90 - e -
// eta. For e = 0 and r twice the equatorial radius, eta is 30 and the radius 60 degrees.
double coverageRadius(double minElevationDeg, double radiusM) {
    const double e = minElevationDeg;
    // A radius inside the Earth (a decayed or bad state) sees nothing beyond the sub-point.
    const double ratio = radiusM > 0.0 ? std::min(1.0, earth::kEquatorialRadiusM / radiusM * std::cos(e * DEG)) : 1.0;
    const double eta = std::asin(ratio) / DEG;
    return std::max(0.0, 90.0 - e - eta);
}

namespace {

// Plots the coverage circle of angular radius lambda around the sub-point as single pixels, saving
// the colour under each so the next call can repaint them. Small rings get fewer points: up to 10
// degrees 18 points every 20 degrees, up to 20 120 every 3, up to 40 180 every 2, else 360 every
// 1, so the ring arrays must hold 360. Without firstPoint the ring's stored count must describe
// the previous ring.
void drawSensorRing(Framebuffer& screen, MapDisplayState::SensorRing& ring, double latitude, double longitude,
                    double lambda, bool firstPoint) {
    const int colour = screen.color();
    // The radius is truncated for this choice, so 10.9 counts as 10.
    const int r = static_cast<int>(lambda);
    int count = 360;
    double step = 1.0;
    if (r <= 10) {
        count = 18, step = 20.0;
    } else if (r <= 20) {
        count = 120, step = 3.0;
    } else if (r <= 40) {
        count = 180, step = 2.0;
    }
    if (!firstPoint) {
        // Last drawn first: where two points share a pixel, the earlier one holds the
        // colour from before the ring.
        for (int k = ring.count - 1; k >= 0; --k) {
            const auto i = static_cast<size_t>(k);
            if (ring.saved[i] >= 0) {
                screen.setColor(ring.saved[i]);
                screen.setPixel(ring.longitude[i], ring.latitude[i]);
            }
        }
        screen.setColor(colour);
    }
    for (int k = 1; k <= count; ++k) {
        const double theta = k * step * DEG;
        double lat = lambda * std::sin(theta) + latitude;
        if (std::fabs(lat) <= 0.001) lat = 0.01;
        // Longitude offsets are divided by cos(latitude), widening the ring east-west away from
        // the equator on this flat map.
        double lon = longitude + lambda * std::cos(theta) / std::cos(lat * DEG);
        int16_t saved = 7;
        bool draw = true;
        // A point reaching the band edge is clamped to it, shifted 180 degrees in longitude and
        // not drawn; its saved 7 is the colour the ±84 lines are drawn in.
        if (lat >= kMapLimit || lat <= -kMapLimit) {
            lat = lat > 0 ? kMapLimit : -kMapLimit;
            lon += 180.0;
            draw = false;
        }
        lon = wrapLongitude(lon);
        if (draw) {
            saved = static_cast<int16_t>(screen.getPixel(lon, lat));
            screen.setPixel(lon, lat);
        }
        const auto i = static_cast<size_t>(k - 1);
        ring.longitude[i] = static_cast<float>(lon);
        ring.latitude[i] = static_cast<float>(lat);
        ring.saved[i] = saved;
    }
    screen.setColor(colour);
    // The count is stored so the next call restores exactly these points.
    ring.count = count;
}

}  // namespace

// Decides whether the ground track joins the previous point with a line or jumps to the new one;
// longitudes are -180..180 and hemisphere is 1 when the east longitude was above 180. Orbits of at
// most 1.5 revolutions a day always join. Up to 3 a day, a step from negative to positive
// longitude joins unless it is the wrap from below -175 to above 175, and other steps join only
// within one hemisphere. Faster orbits join while longitude rises, or falls at inclination 89 or
// more, so 179 to -178 on a rising track jumps.
bool trackStepIsLine(double meanMotion, double inclination, double previousLongitude, int previousHemisphere,
                     double longitude, int hemisphere) {
    if (meanMotion <= 1.5) return true;
    if (meanMotion <= 3.0) {
        if (previousLongitude < 0.0 && longitude > 0.0) return !(previousLongitude < -175.0 && longitude > 175.0);
        return hemisphere == previousHemisphere;
    }
    if (inclination >= 89.0) return longitude < previousLongitude;
    return longitude >= previousLongitude;
}

// Draws one step of the ground track in the satellite colour and, when asked, redraws the sensor
// ring. It clamps the satellite's own subLatitude to the band, changing the caller's state. The
// first point draws a filled dot of half size 1.45 degrees, and each call leaves the longitude and
// hemisphere for the next step.
void plotTrackStep(Framebuffer& screen, MapDisplayState& state, SatelliteState& satellite,
                     const ElementSet& elements, int32_t satelliteColor, int minSensorElevationDeg,
                   bool showSensor, bool redrawSensor, bool firstPoint) {
    restoreGraphicsBackground(screen);
    screen.setColor(satelliteColor);
    double longitude = satellite.subLongitudeEast;
    int hemisphere = 0;
    if (longitude > 180.0) {
        longitude -= 360.0;
        hemisphere = 1;
    }
    satellite.subLatitude = std::clamp(satellite.subLatitude, -kMapLimit, kMapLimit);
    const double latitude = satellite.subLatitude;

    if (firstPoint) {
        state.previousHemisphere = hemisphere;
        screen.moveTo(longitude, latitude);
        screen.ellipse(Shape::FILLED, longitude - 1.45, latitude - 1.45, longitude + 1.45, latitude + 1.45);
    } else {
        if (trackStepIsLine(elements.meanMotion, elements.inclination, state.previousLongitude,
                            state.previousHemisphere, longitude, hemisphere)) {
            screen.lineTo(longitude, latitude);
        } else {
            screen.moveTo(longitude, latitude);
        }
    }

    if (showSensor && redrawSensor) {
        // positionKm is turned into metres to match the Earth radius coverageRadius uses.
        const double radius = std::sqrt(satellite.positionKm[0] * satellite.positionKm[0] +
                                        satellite.positionKm[1] * satellite.positionKm[1] +
                                        satellite.positionKm[2] * satellite.positionKm[2]) * 1000.0;
        // The pen is saved and restored so the next track segment starts at the satellite, not at
        // the last ring pixel.
        const WindowPoint pen = screen.currentPosition();
        drawSensorRing(screen, state.sensorRing, latitude, longitude, coverageRadius(minSensorElevationDeg, radius),
                       firstPoint);
        screen.moveTo(pen.x, pen.y);
    }
    state.previousLongitude = longitude;
    state.previousHemisphere = hemisphere;
}

// Draws the day-night terminator and a cross on the subsolar point, saving the colours under both
// so a later call with erasePrevious can repaint them, newest first. Returns whether any key was
// seen; an Esc seen once the pixels are saved returns before anything new is drawn.
bool drawSunTerminator(Framebuffer& screen, MapDisplayState& state, const CurrentTime& now,
                       double stationLongitudeEast, bool erasePrevious, const KeyPeekHook& peekKey) {
    bool keyPressed = false;
    auto& curve = state.terminatorCurve;
    auto& cross = state.subsolarCross;
    const GeoPoint subsolar = subsolarPoint(now);
    const double subLatitude = subsolar.latitude, subLongitude = subsolar.longitude;

    // A waiting key is noted after every point; Esc stops the trace, and the points it did
    // not reach keep those of the trace before.
    const SunTerminatorCurve traced = traceSunTerminator(now, stationLongitudeEast, [&] {
        const int key = peekKey ? peekKey() : 0;
        if (key == 0) return true;
        keyPressed = true;
        return key != ESC;
    });
    // Only the points traced are copied; the arrays hold 360 points.
    const auto written = static_cast<size_t>(traced.written);
    std::copy_n(traced.longitude.begin(), written, curve.longitude.begin());
    std::copy_n(traced.latitude.begin(), written, curve.latitude.begin());

    screen.moveTo(curve.longitude[0], curve.latitude[0]);
    restoreGraphicsBackground(screen);
    screen.setColor(12);
    if (erasePrevious && curve.shown) {
        for (int k = 359; k >= 0; --k) {
            const auto i = static_cast<size_t>(k);
            if (curve.saved[i] < 0) continue;
            screen.setColor(curve.saved[i]);
            screen.setPixel(curve.shownLongitude[i], curve.shownLatitude[i]);
        }
        screen.setColor(12);
    }
    for (size_t i = 0; i < 360; ++i) {
        double lon = curve.longitude[i];
        // One fold each way brings traced longitudes into -180..180 when they lie within
        // -540..540.
        if (lon < -180.0) lon += 360.0;
        if (lon > 180.0) lon -= 360.0;
        curve.shownLongitude[i] = static_cast<float>(lon);
        curve.shownLatitude[i] = curve.latitude[i];
        // Saved before drawing, and shown is set even if Esc stops below, so the next erase
        // repaints these unchanged colours.
        curve.saved[i] = static_cast<int16_t>(screen.getPixel(lon, curve.latitude[i]));
    }
    curve.shown = true;
    const int key = peekKey ? peekKey() : 0;
    if (key != 0) {
        keyPressed = true;
        if (key == ESC) return keyPressed;
    }
    for (size_t i = 0; i < 360; ++i) {
        screen.setPixel(curve.shownLongitude[i], curve.shownLatitude[i]);
    }

    if (erasePrevious && cross.shown) {
        for (int k = 23; k >= 0; --k) {
            if (cross.saved[static_cast<size_t>(k)] < 0) continue;
            // Indices 0..11 are the horizontal arm from horizontalStart in 0.5-degree steps,
            // 12..23 the vertical arm from verticalStart; erasing recomputes the positions from
            // the stored starts.
            const double lon = k < 12 ? cross.horizontalStart + 0.5 * k : cross.longitude;
            const double lat = k < 12 ? cross.latitude : cross.verticalStart + 0.5 * (k - 12);
            screen.setColor(cross.saved[static_cast<size_t>(k)]);
            screen.setPixel(lon, lat);
        }
        screen.setColor(12);
    }
    // The arms start 3 degrees before the subsolar point and end 2.5 degrees past it.
    cross.horizontalStart = subLongitude - 3.0;
    cross.verticalStart = subLatitude - 3.0;
    cross.latitude = subLatitude;
    cross.longitude = subLongitude;
    for (int k = 0; k < 24; ++k) {
        const double lon = k < 12 ? cross.horizontalStart + 0.5 * k : cross.longitude;
        const double lat = k < 12 ? cross.latitude : cross.verticalStart + 0.5 * (k - 12);
        cross.saved[static_cast<size_t>(k)] = static_cast<int16_t>(screen.getPixel(lon, lat));
        screen.setPixel(lon, lat);
    }
    cross.shown = true;
    return keyPressed;
}

}  // namespace quelvor
