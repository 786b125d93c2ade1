#pragma once
#include <cstdint>
#include <string_view>

#include "graphics/world_map.h"

namespace quelvor {

// The Ground Tracks display of one run: when to refresh the map, when to move the
// sensor circle and when to redraw the terminator, between the run's steps.
struct GroundTrackRun {
    const WorldMap* coastlines = nullptr;  // the map drawn, set by groundTrackStart
    MapDisplayState map;
    bool firstPoint = true;           // the next step starts the track (run start, refresh)
    int32_t rememberedRevolution = 0;
    double lastSensorMinutes = 0.0;   // real time: simulation time of the last sensor move
    double lastTerminatorJulianDate = 0.0;
};

// Starts a run's picture: the map of the coastlines (which must outlive the run), and a
// fresh track, circle and terminator.
void groundTrackStart(Framebuffer& screen, GroundTrackRun& run, const Settings& settings,
                      std::string_view satelliteName, const WorldMap& coastlines);

// One step of a run after the step's computation: the map refresh after the chosen
// number of revolutions (that step draws nothing else), the status panel, the track
// and sensor circle (real time: at most every 0.1 minute), and every 4 minutes of
// simulation time the terminator. minutes is the step's time since epoch. Answers true
// when a key interrupted the terminator (it is tried again at the next step; an Esc is
// left waiting for the caller). The pen ends at the sub-satellite point.
bool groundTrackStep(Framebuffer& screen, GroundTrackRun& run, SatelliteState& satellite, const CurrentTime& now,
                     const ElementSet& elements, const Settings& settings, double minutes, bool visible,
                     double dopplerHz, const KeyPeekHook& peekKey);

}  // namespace quelvor
