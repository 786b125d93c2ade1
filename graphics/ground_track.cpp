#include "graphics/ground_track.h"

#include <cmath>
#include <cstdlib>

namespace quelvor {

namespace {

void penToSubPoint(Framebuffer& screen, const SatelliteState& satellite) {
    double longitude = satellite.subLongitudeEast;
    if (longitude > 180.0) longitude -= 360.0;
    screen.moveTo(longitude, satellite.subLatitude);
}

}  // namespace

void groundTrackStart(Framebuffer& screen, GroundTrackRun& run, const Settings& settings,
                      std::string_view satelliteName, const WorldMap& coastlines) {
    run = GroundTrackRun{};
    run.coastlines = &coastlines;
    drawWorldMap(screen, settings, satelliteName, coastlines);
}

int groundTrackStep(Framebuffer& screen, GroundTrackRun& run, SatelliteState& satellite,
                      const CurrentTime& now, const ElementSet& elements, const Settings& settings,
                      double minutes, int16_t visible, double dopplerHz, const KeyPeekHook& peekKey) {
    const MapOptions& map = settings.run.map;
    if (run.firstPoint) {
        run.rememberedRevolution = satellite.revolution;
    } else if (map.refreshRevolutions != 0 &&
               std::abs(satellite.revolution - run.rememberedRevolution) >= map.refreshRevolutions) {
        // The simulation time goes on; the track, circle and terminator start again.
        run.map = MapDisplayState{};
        run.firstPoint = 1;
        run.lastTerminatorJulianDate = 0.0;
        drawWorldMap(screen, settings, std::string_view(elements.reportName), *run.coastlines);
        penToSubPoint(screen, satellite);
        return 0;
    }

    const bool realTime = settings.run.timeMode == TimeMode::RealTime;
    updateStatusPanel(screen, run.map, settings.run.timeMode, 0, run.firstPoint,
                        makePanelData(satellite, now, settings, visible, dopplerHz));
    int redrawSensor = 1;
    if (realTime && !run.firstPoint) {
        redrawSensor = std::fabs(minutes - run.lastSensorMinutes) >= 0.1 ? 1 : 0;
    }
    if (redrawSensor) run.lastSensorMinutes = minutes;
    plotTrackStep(screen, run.map, satellite, elements, settings.satelliteColor, map.minSensorElevationDeg,
                    map.showSensor, redrawSensor, run.firstPoint);
    run.firstPoint = 0;

    int interrupted = 0;
    if (map.showSunTerminator && now.julianDate >= run.lastTerminatorJulianDate + 1.0 / 360.0) {
        int16_t keyPressed = 0;
        drawSunTerminator(screen, run.map, now, settings.stationLongitudeEast, keyPressed, 1, peekKey);
        if (keyPressed != 1) {
            run.lastTerminatorJulianDate = now.julianDate;
        } else {
            interrupted = 1;
        }
        // Back to the track, so that the next step's line starts at the satellite.
        penToSubPoint(screen, satellite);
    }
    return interrupted;
}

}  // namespace quelvor
