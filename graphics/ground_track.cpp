/*
 * Draws the Ground Tracks map one run step at a time. groundTrackStart resets a GroundTrackRun and
 * draws the coastline map. groundTrackStep is then called once per step with that same record,
 * which carries the state between steps. Each step either redraws the map after enough
 * revolutions, or updates the status panel, plots the track segment and sensor circle, and redraws
 * the sun terminator when it is due. The pen is left at the sub-satellite point so the next step's
 * line joins on.
 */
#include "graphics/ground_track.h"

#include <cmath>
#include <cstdlib>

namespace quelvor {

namespace {

// East longitudes above 180 become negative before the pen moves in longitude/latitude
// coordinates, e.g. 270 becomes -90.
void penToSubPoint(Framebuffer& screen, const SatelliteState& satellite) {
    double longitude = satellite.subLongitudeEast;
    if (longitude > 180.0) longitude -= 360.0;
    screen.moveTo(longitude, satellite.subLatitude);
}

}  // namespace

void groundTrackStart(Framebuffer& screen, GroundTrackRun& run, const Settings& settings,
                      std::string_view satelliteName, const WorldMap& coastlines) {
    // Resetting the whole record sets firstPoint and clears the remembered times, so a reused
    // record starts a fresh track.
    run = GroundTrackRun{};
    run.coastlines = &coastlines;
    drawWorldMap(screen, settings, satelliteName, coastlines);
}

bool groundTrackStep(Framebuffer& screen, GroundTrackRun& run, SatelliteState& satellite, const CurrentTime& now,
                     const ElementSet& elements, const Settings& settings, double minutes, bool visible,
                     double dopplerHz, const KeyPeekHook& peekKey) {
    const MapOptions& map = settings.run.map;
    // The first point only records its revolution. Later steps compare against it: with
    // refreshRevolutions 3, the map is redrawn once the revolution differs by 3 in either
    // direction. A setting of 0 turns the refresh off.
    if (run.firstPoint) {
        run.rememberedRevolution = satellite.revolution;
    } else if (map.refreshRevolutions != 0 &&
               std::abs(satellite.revolution - run.rememberedRevolution) >= map.refreshRevolutions) {
        // The simulation time goes on; the track, circle and terminator start again.
        run.map = MapDisplayState{};
        run.firstPoint = true;
        // Zero makes the terminator due again on the next step, since any real Julian date exceeds
        // 0 + 1/360.
        run.lastTerminatorJulianDate = 0.0;
        drawWorldMap(screen, settings, std::string_view(elements.reportName), *run.coastlines);
        penToSubPoint(screen, satellite);
        return false;
    }

    const bool realTime = settings.run.timeMode == TimeMode::RealTime;
    updateStatusPanel(screen, run.map, settings.run.timeMode, StatusPanelKind::MapAndGlobe, run.firstPoint,
                      makePanelData(satellite, now, settings, visible, dopplerHz));
    bool redrawSensor = true;
    // In real time the sensor circle moves only after at least 0.1 minute of simulation time since
    // its last move; the first point always draws it.
    if (realTime && !run.firstPoint) {
        redrawSensor = std::fabs(minutes - run.lastSensorMinutes) >= 0.1;
    }
    if (redrawSensor) run.lastSensorMinutes = minutes;
    plotTrackStep(screen, run.map, satellite, elements, settings.satelliteColor, map.minSensorElevationDeg,
                    map.showSensor, redrawSensor, run.firstPoint);
    run.firstPoint = false;

    bool interrupted = false;
    // 1/360 of a day is 4 minutes. The date advances only when the drawing was not interrupted, so
    // an interrupted terminator is tried again next step.
    if (map.showSunTerminator && now.julianDate >= run.lastTerminatorJulianDate + 1.0 / 360.0) {
        interrupted = drawSunTerminator(screen, run.map, now, settings.stationLongitudeEast, true, peekKey);
        if (!interrupted) run.lastTerminatorJulianDate = now.julianDate;
        // Back to the track, so that the next step's line starts at the satellite.
        penToSubPoint(screen, satellite);
    }
    return interrupted;
}

}  // namespace quelvor
