#pragma once
// The reference the pass engine is measured against: the program's own propagator and look
// angles stepped through the span, and the station both sides use.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"
#include "orbit/tracked_satellite.h"
#include "orbit/time_calendar.h"
#include "runs/analytical_solution.h"
#include "orbit/pass_search.h"

namespace quelvor::testing {

struct SteppedPass {
    double rise = 0.0, set = 0.0;  // Julian dates
    double maxElevation = -90.0;   // degrees
    bool upAtStart = false, upAtStop = false;
};

// Intervals at or above minElevation, sampled every stepSeconds. With skipFarBelow, steps of
// 20 seconds pass over the time the satellite is more than 4 degrees below that, which keeps
// one-second sampling of a low orbit affordable.
inline std::vector<SteppedPass> steppedPasses(const ElementSet& set, const TrackingStation& station, double start,
                                               double stop, double minElevation, double stepSeconds,
                                               bool skipFarBelow) {
    const double step = stepSeconds / 86400.0;
    const double coarse = 20.0 / 86400.0;
    TrackedSatellite satellite(set);
    CurrentTime now;
    SatelliteState& state = satellite.state();
    std::vector<SteppedPass> passes;
    SteppedPass current;
    bool up = false;
    double t = start;
    while (t < stop) {
        now = currentTimeFromJuldat(t, station.utcOffsetHours);
        satellite.propagate((t - set.epochJulianDate) * 1440.0, now.gmst);
        lookAngles(state, station, stationFrame(station, now.gmst));
        const double e = state.elevation;
        if (skipFarBelow && !up && e < minElevation - 4.0 && t + coarse < stop) {
            t += coarse;
            continue;
        }
        if (e >= minElevation) {
            if (!up) current = SteppedPass{t, 0.0, -90.0, t == start, false};
            up = true;
            current.maxElevation = std::max(current.maxElevation, e);
        } else if (up) {
            up = false;
            current.set = t;
            passes.push_back(current);
        }
        t += step;
    }
    if (up) {
        current.set = stop;
        current.upAtStop = true;
        passes.push_back(current);
    }
    return passes;
}

// A station 100 m up on UTC, as the engine's site and as the geometry's station.
inline void passTestStation(double latitude, double longitudeEast, TrackingStation& station, PassSite& site) {
    station.latitude = latitude;
    station.longitudeEast = longitudeEast;
    station.altitude = 100.0;
    station.utcOffsetHours = 0;
    setStationRadius(station);
    site.stationLatitude = latitude;
    site.stationLongitude = longitudeEast;
    site.stationAltitude = station.altitude;
    site.utcOffsetHours = 0.0;
    site.visibility = Visibility::LineOfSight;
}

// A pass of the brute force below: times as Julian dates.
struct TruePass {
    double rise = 0.0, set = 0.0;
    double highestElevation = -90.0;  // degrees
    double leastRange = 1e300;        // km
    bool upAtStart = false, upAtStop = false;
};

// Every interval at or above minElevation between start and stop, from the propagator and
// lookAngles at one-second steps (twenty seconds while the satellite is more than ten degrees
// below, which it cannot climb in twenty seconds), each crossing and the best samples of the
// elevation and the range then stepped again at ten milliseconds over the second about them.
inline std::vector<TruePass> bruteForcePasses(const ElementSet& set, const TrackingStation& station, double start,
                                              double stop, double minElevation) {
    constexpr double kStep = 1.0 / 86400.0, kFine = 0.01 / 86400.0, kCoarse = 20.0 / 86400.0;
    TrackedSatellite satellite(set);
    struct Sample {
        double elevation = -90.0, range = 1e300;
        bool ok = false;
    };
    auto sample = [&](double t) {
        const CurrentTime now = currentTimeFromJuldat(t, station.utcOffsetHours);
        Sample s;
        if (satellite.propagate((t - set.epochJulianDate) * 1440.0, now.gmst) != PropagationStatus::kOk) return s;
        SatelliteState& state = satellite.state();
        lookAngles(state, station, stationFrame(station, now.gmst));
        return Sample{state.elevation, state.range / 1000.0, true};
    };
    // The first instant after `from` (a second before `to`) at which up(sample) holds.
    auto fineCrossing = [&](double from, double to, bool wantUp, TruePass& pass) {
        for (int k = 1; k <= 100; ++k) {
            const double t = k == 100 ? to : from + k * kFine;
            const Sample s = sample(t);
            if ((s.elevation >= minElevation) == wantUp) {
                if (wantUp) pass.leastRange = std::min(pass.leastRange, s.range);
                return t;
            }
            if (!wantUp) pass.leastRange = std::min(pass.leastRange, s.range);
        }
        return to;
    };
    auto polish = [&](TruePass& pass, double bestElevationTime, double bestRangeTime) {
        for (int k = -100; k <= 100; ++k) {
            const double t = bestElevationTime + k * kFine;
            if (t >= pass.rise && t <= pass.set) pass.highestElevation = std::max(pass.highestElevation, sample(t).elevation);
        }
        for (int k = -100; k <= 100; ++k) {
            const double t = bestRangeTime + k * kFine;
            if (t >= pass.rise && t <= pass.set) pass.leastRange = std::min(pass.leastRange, sample(t).range);
        }
    };

    std::vector<TruePass> passes;
    TruePass current;
    bool up = false;
    double bestElevationTime = 0.0, bestRangeTime = 0.0, bestElevation = -90.0, bestRange = 1e300;
    double previous = start;
    for (double t = start; t < stop;) {
        const Sample s = sample(t);
        if (!up && s.elevation < minElevation - 10.0) {
            previous = t;
            t += kCoarse;
            continue;
        }
        if (s.elevation >= minElevation) {
            if (!up) {
                current = TruePass{};
                current.upAtStart = t == start;
                current.rise = t == start ? t : fineCrossing(previous, t, true, current);
                bestElevation = -90.0;
                bestRange = 1e300;
                up = true;
            }
            if (s.elevation > bestElevation) {
                bestElevation = s.elevation;
                bestElevationTime = t;
            }
            if (s.range < bestRange) {
                bestRange = s.range;
                bestRangeTime = t;
            }
            current.highestElevation = std::max(current.highestElevation, s.elevation);
            current.leastRange = std::min(current.leastRange, s.range);
        } else if (up) {
            up = false;
            current.set = fineCrossing(previous, t, false, current);
            polish(current, bestElevationTime, bestRangeTime);
            passes.push_back(current);
        }
        previous = t;
        t += kStep;
    }
    if (up) {
        current.set = stop;
        current.upAtStop = true;
        polish(current, bestElevationTime, bestRangeTime);
        passes.push_back(current);
    }
    return passes;
}

// The listed passes of one satellite (rules of the report) over the windows of a span.
inline std::vector<TruePass> listedPasses(const ElementSet& set, const PassSite& site, double start, double stop) {
    PassReport listing;
    listing.stopJulianDate = stop;
    std::vector<TruePass> listed;
    auto writer = [&](const PassEvent& e, double julianDate0, double) {
        if (!passToBeListed(listing, e, julianDate0)) return;
        const double rise = julianDate0 + e.riseTime / 24.0;
        listed.push_back(TruePass{rise, rise + e.durationHours / 24.0, e.highestElevation, e.leastRange});
    };
    satellitePasses(set, site, passWindows(start, stop), writer, {});
    return listed;
}

// The listing against the brute force, for the passes of the brute force at or above
// reportedFrom degrees: how many were missed or listed twice, listings of nothing, and the
// largest differences.
struct PassComparison {
    int compared = 0, missed = 0, twice = 0, phantom = 0;
    double riseSeconds = 0.0, setSeconds = 0.0, elevationDegrees = 0.0, rangeKm = 0.0;
    std::vector<std::string> faults;  // one line per miss, repeat, phantom or difference out of bounds

    void add(const PassComparison& other) {
        compared += other.compared;
        missed += other.missed;
        twice += other.twice;
        phantom += other.phantom;
        riseSeconds = std::max(riseSeconds, other.riseSeconds);
        setSeconds = std::max(setSeconds, other.setSeconds);
        elevationDegrees = std::max(elevationDegrees, other.elevationDegrees);
        rangeKm = std::max(rangeKm, other.rangeKm);
        faults.insert(faults.end(), other.faults.begin(), other.faults.end());
    }
};

inline PassComparison comparePasses(const std::string& name, const std::vector<TruePass>& truth,
                                    const std::vector<TruePass>& listed, double start, double stop,
                                    double reportedFrom) {
    constexpr double kSecond = 1.0 / 86400.0;
    PassComparison c;
    auto overlaps = [&](const TruePass& a, const TruePass& b) {
        return a.rise < b.set + 120.0 * kSecond && a.set > b.rise - 120.0 * kSecond;
    };
    auto hours = [&](double t) { return std::to_string((t - start) * 24.0); };
    for (const TruePass& s : truth) {
        if (s.highestElevation < reportedFrom) continue;
        std::vector<const TruePass*> matches;
        for (const TruePass& a : listed) {
            if (overlaps(a, s)) matches.push_back(&a);
        }
        if (matches.empty()) {
            ++c.missed;
            c.faults.push_back(name + ": missed the pass rising at " + hours(s.rise) + " h, highest " +
                               std::to_string(s.highestElevation));
            continue;
        }
        // More than one listing only where a pass up for longer than a window is cut at its end.
        bool repeated = false;
        for (size_t k = 1; k < matches.size(); ++k) {
            const double windowStart = (matches[k]->rise - start);
            if (std::fabs(matches[k]->rise - matches[k - 1]->set) > 1e-6 ||
                std::fabs(windowStart - std::round(windowStart)) > 1e-6) {
                repeated = true;
            }
        }
        if (repeated) {
            ++c.twice;
            c.faults.push_back(name + ": listed twice the pass rising at " + hours(s.rise) + " h");
            continue;
        }
        ++c.compared;
        const double rise = matches.front()->rise, set = matches.back()->set;
        auto note = [&](double& largest, double difference, double bound, const char* what) {
            largest = std::max(largest, std::fabs(difference));
            if (std::fabs(difference) > bound) {
                c.faults.push_back(name + ": pass rising at " + hours(s.rise) + " h, " + what + " off by " +
                                   std::to_string(difference));
            }
        };
        if (!s.upAtStart) note(c.riseSeconds, (rise - s.rise) * 86400.0, 1.0, "rise (s)");
        if (!s.upAtStop) note(c.setSeconds, (set - s.set) * 86400.0, 1.0, "set (s)");
        // A pass cut by the span's end is compared up to the end only: not at all.
        if (!s.upAtStop) {
            double highest = -90.0, least = 1e300;
            for (const TruePass* m : matches) {
                highest = std::max(highest, m->highestElevation);
                least = std::min(least, m->leastRange);
            }
            note(c.elevationDegrees, highest - s.highestElevation, 0.05, "highest elevation (deg)");
            note(c.rangeKm, least - s.leastRange, 1.0, "least range (km)");
        }
    }
    for (const TruePass& a : listed) {
        if (a.rise >= stop) continue;
        if (std::none_of(truth.begin(), truth.end(), [&](const TruePass& s) { return overlaps(a, s); })) {
            ++c.phantom;
            c.faults.push_back(name + ": listed a pass rising at " + hours(a.rise) + " h that is not there");
        }
    }
    return c;
}

}  // namespace quelvor::testing
