#pragma once
// The analytic pass engine's search: finds the passes of one satellite over the station within
// a window of about a day from a single state vector, on the ellipse of orbit/pass_geometry.h,
// searching each revolution (perigee to perigee) by root finding in the eccentric anomaly, and
// long-period orbits by the sign of the elevation margin in time. Every search is built on the
// core of orbit/event_search.h.
#include <cstdint>
#include <functional>
#include <vector>

#include "orbit/event_search.h"
#include "orbit/pass_geometry.h"

namespace quelvor {

inline constexpr double kPassRootTolerance = static_cast<double>(0.001f);
inline constexpr double kPassApproachStep = 90.0;        // degrees of eccentric anomaly
inline constexpr double kPassHorizonStep = 5.0;
inline constexpr double kPassForwardLimit = 359.98;

// One reported pass.
struct PassEvent {
    double riseTime = 0.0;       // hours from 0 h of the window's date
    double durationHours = 0.0;
    double riseAzimuth = 0.0;    // degrees 0..360
    double setAzimuth = 0.0;
    int maxElevation = 0;        // whole degrees, the highest of the pass, truncated
    int32_t minRange = 0;        // whole km, the least of the pass, truncated
    // The same untruncated, and the culmination (on the ellipse the closest approach, or for
    // a pass without one above the horizon its highest point; once refined, the highest
    // point), for callers that compare.
    double highestElevation = 0.0;  // degrees
    double leastRange = 0.0;        // km
    double culminationTime = 0.0;   // hours from 0 h of the window's date
};

// Receives every pass found, with the window's 0 h Julian date and the UTC offset.
using PassWriter = std::function<void(const PassEvent&, double julianDate0, double utcOffset)>;
// Polls the keyboard without waiting: 0 when no key waits, else the key, which is taken.
using KeyPoll = std::function<int()>;

inline constexpr int kPassEscapeKey = 27;

// The result of bracketAndRefine.
struct RootSearch {
    double eccentricAnomaly = 0.0;  // the root, or where the search stopped
    bool found = false;
};

// Steps E (degrees) from start by step until f changes sign as crossing allows, then refines
// by false position until |f| <= the root tolerance. E stays within [lowerLimit, 360]; a
// forward search fails once E passes 359.98, a backward one once E reaches lowerLimit (which
// may be negative: a search back into the revolution before).
template <class Function>
RootSearch bracketAndRefine(double start, double step, Function&& f, Crossing crossing,
                              double lowerLimit = 0.0) {
    const SignChange bracket =
        stepToSignChange(f, start, f(start), step, crossing, lowerLimit, 360.0, kPassForwardLimit);
    if (!bracket.found) return {bracket.b, false};
    return {refineRoot(f, bracket, kPassRootTolerance, 1e-12), true};
}

// Searches one revolution for a pass, filling the station's culmination, rise and set times
// (hours; -1 when not found). The culmination is the closest approach; for a high orbit that
// rises only after a closest approach below the horizon, it is the highest point of the pass.
// With fromAnomaly (degrees) the search takes up the rest of the revolution from there, after
// a pass that set there. Returns the start of the next revolution.
double findPassInRevolution(const PassOrbit& orbit, PassStation& station, double minElevation,
                               bool firstRevolution, double revolutionStart,
                               double fromAnomaly = kPassNotFound);

// The highest elevation between two times (hours) and when it is reached.
struct PassHighestPoint {
    double time = 0.0;
    double elevation = 0.0;  // degrees
};
PassHighestPoint highestPoint(const PassOrbit& orbit, const PassStation& station, double from, double to);

// Orbits at or below this mean motion (revolutions per day; a period of 225 minutes or more),
// or at least this eccentric, are searched by the horizon scan below instead of revolution by
// revolution: a closest approach says little about a satellite that hangs over the station
// for hours or days, or whose highest point lies well away from its closest approach.
inline constexpr double kPassLongPeriodMeanMotion = 6.4;
inline constexpr double kPassScanEccentricity = 0.1;
// The shortest step of the horizon scan, hours.
inline constexpr double kPassScanMinStep = 20.0 / 3600.0;

// One interval at or above the minimum elevation; rise and set in hours.
struct PassInterval {
    double rise = kPassNotFound;
    double set = kPassNotFound;
};

// The passes of a long-period orbit found by the sign of the elevation margin in time,
// stepping no further than the margin allows by its rate bound, so no crossing is stepped
// over (bar a pass shorter than kPassScanMinStep). A pass up at the window start rises
// there; a pass rising before endHours is followed to its set up to a day past endHours,
// and one still up then sets at endHours, so the next window lists the rest of it.
std::vector<PassInterval> scanHorizon(const PassOrbit& orbit, const PassStation& station, double minElevation);

// Times a pass found on the ellipse again before it is reported, given the time (hours) of
// its highest point on the ellipse; false drops the pass.
using PassRefiner = std::function<bool(PassEvent& event, double highestPointTime)>;

// How a listing of passes ended: every pass reported, or stopped by Esc.
enum class PassListing { Complete, Stopped };

// Finds and reports every pass of one window, each refined first when refine is given.
PassListing predictPasses(const PassWindow& window, const PassSite& site, const PassWriter& writer,
                   const KeyPoll& pollKey, const PassRefiner& refine = {});

}  // namespace quelvor
