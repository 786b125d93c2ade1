#pragma once

namespace quelvor {

// How a run ended; the main menu and the command line each say it their own way.
enum class RunStatus {
    Done,           // time used up, Esc, or an error already reported inside the run
    NoGraphics,     // graphics mode could not be entered (message 6 shown)
    NoSatellite,    // no element set loaded
    BadInputFile,   // the element file has no usable record
    Reentry,        // the satellite decayed (message 1 shown, satellite unloaded)
    DiskFull,       // the output disk is nearly full
    OutputRefused,  // no numbered output file could be opened; the program was told to stop
    UnknownMode,    // a run mode this program does not offer
};

}  // namespace quelvor
