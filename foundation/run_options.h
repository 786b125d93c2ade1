#pragma once
// The choices a run is made of. Each is its own type: the menu positions that choose
// them are turned into these in the dialogs, the codes of the defaults file in its reader
// and writer, and the command line's words in the command line.

namespace quelvor {

enum class RunMode {
    None,  // a multi-satellite run was chosen instead
    AnalyticalSolution,
    GroundTracks,
    OrthographicView,
    TabularOutput,
    StarBackground,
    BatchMode,
};

enum class TimeMode {
    RealTime,   // the computer's clock, until Esc
    DeltaTime,  // from the start to the stop by a fixed step
};

enum class Visibility {
    LineOfSight,
    Optical,       // sunlit under a dark sky
    AmateurRadio,  // line of sight, with the Doppler shift
};

enum class PassFilter { VisiblePasses, AllPasses };

enum class OutputDestination { Screen, File };

enum class TableCoordinates { RaDec, LatitudeLongitude };

enum class SatelliteSelection { All, UserDefined };

enum class LookDirection { North, East, South, West };

enum class MultiTrackDisplay {
    Off,  // a single-satellite run
    GroundTracks,
    TabularOutput,
    NamesShown,  // "Display Names" was chosen last
};

// Ground Tracks.
struct MapOptions {
    bool showSunTerminator = true;
    bool showSensor = true;
    int minSensorElevationDeg = 0;  // 0 to 50 in steps of 5
    int refreshRevolutions = 0;     // the map is drawn afresh after this many revolutions; 0 never
    bool fillLand = true;
};

// Star Background.
struct SkyOptions {
    LookDirection lookDirection = LookDirection::North;
    bool showStarNames = true;
    int refreshMinutes = 15;  // 5 to 33, odd
    bool userStarsLoaded = false;
};

// What the main menu hands to a run, besides the station and visibility settings.
struct RunOptions {
    // A satellite, file or mode choice changed since the last run: the propagator starts afresh.
    bool settingsChanged = true;
    RunMode mode = RunMode::GroundTracks;
    TimeMode timeMode = TimeMode::RealTime;
    PassFilter passFilter = PassFilter::VisiblePasses;
    OutputDestination tableDestination = OutputDestination::Screen;  // Tabular Output and Batch Mode
    TableCoordinates tableCoordinates = TableCoordinates::LatitudeLongitude;
    SatelliteSelection satelliteSelection = SatelliteSelection::All;  // Analytical Solution and Batch Mode
    OutputDestination passDestination = OutputDestination::Screen;   // Analytical Solution
    MultiTrackDisplay multiTrack = MultiTrackDisplay::Off;
    MapOptions map;
    SkyOptions sky;
};

}  // namespace quelvor
