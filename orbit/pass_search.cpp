#include "orbit/pass_search.h"

#include <cmath>

namespace quelvor {

namespace {

constexpr double kDeg = kPassDegreesPerRadian;

}  // namespace

double findPassInRevolution(const PassOrbit& orbit, PassStation& station, double minElevation,
                               bool firstRevolution, double revolutionStart, double fromAnomaly) {
    station.culminationTime = kPassNotFound;
    station.riseTime = kPassNotFound;
    station.setTime = kPassNotFound;
    station.resumeAnomaly = kPassNotFound;
    const double meanMotionDeg = orbit.meanMotion * kDeg;
    const double nextStart = firstRevolution
                                 ? orbit.startHours + (360.0 - orbit.meanAnomaly0) / meanMotionDeg
                                 : revolutionStart + 360.0 / meanMotionDeg;
    const double startAnomaly = firstRevolution ? orbit.eccentricAnomaly0 : 0.0;

    auto timeAt = [&](double anomaly) {
        return timeAtEccentricAnomaly(orbit, anomaly, firstRevolution, revolutionStart);
    };
    auto slope = [&](double anomaly) { return rangeSlope(orbit, station, anomaly, timeAt(anomaly)); };
    auto margin = [&](double anomaly) {
        return elevationMargin(orbit, station, minElevation, anomaly, timeAt(anomaly));
    };
    // Every search keeps to this revolution: [startAnomaly, 360].
    auto search = [&](double from, double step, auto& f, Crossing crossing) {
        return bracketAndRefine(from, step, f, crossing, startAnomaly);
    };
    auto searchSet = [&](double from) {
        const RootSearch set = search(from, kPassHorizonStep, margin, Crossing::Any);
        if (set.found) station.setTime = timeAt(set.eccentricAnomaly);
        return set;
    };
    // A revolution of a low orbit can hold two passes, one at each end, and a high orbit's
    // long revolution more: after a pass the search goes on from its set.
    auto resumeAfter = [&](const RootSearch& set) {
        if (set.found) station.resumeAnomaly = set.eccentricAnomaly;
    };

    const double slope0 = fromAnomaly >= 0.0 ? 0.0 : slope(startAnomaly);
    const double margin0 = fromAnomaly >= 0.0 ? -1.0 : margin(startAnomaly);

    if (slope0 <= 0.0 && margin0 > 0.0) {
        // Above the horizon and approaching when the revolution starts. At the window's start
        // that is where the listing begins; at a perigee the satellite rose in the revolution
        // before, so the rise is searched back across the perigee.
        station.riseTime = timeAt(startAnomaly);
        if (!firstRevolution) {
            const RootSearch rise =
                bracketAndRefine(startAnomaly, -kPassHorizonStep, margin, Crossing::Any, startAnomaly - 360.0);
            if (rise.found) station.riseTime = timeAt(rise.eccentricAnomaly);
        }
        const RootSearch set = search(startAnomaly, kPassHorizonStep, margin, Crossing::Any);
        const RootSearch closest =
            search(set.eccentricAnomaly, -kPassHorizonStep, slope, Crossing::Rising);
        if (closest.found) {
            station.culminationTime = timeAt(closest.eccentricAnomaly);
            resumeAfter(searchSet(closest.eccentricAnomaly));
        } else if (set.found) {
            // A high orbit that sets still approaching: no closest approach in the pass.
            station.setTime = timeAt(set.eccentricAnomaly);
            station.culminationTime = highestPoint(orbit, station, station.riseTime, station.setTime).time;
            resumeAfter(set);
        }
        return nextStart;
    }

    double from = fromAnomaly >= 0.0 ? fromAnomaly : startAnomaly;
    if (slope0 > 0.0 && margin0 >= 0.0) {
        // Receding from a pass that began in the revolution before: find where it sets.
        from = searchSet(startAnomaly).eccentricAnomaly;
    }

    // Closest approach: only a range minimum will do. A revolution that starts with the range
    // growing first brackets the maximum, which is below the horizon.
    const RootSearch closest = search(from, kPassApproachStep, slope, Crossing::Rising);
    if (!closest.found || margin(closest.eccentricAnomaly) < 0.0) {
        // No closest approach above the horizon. A high eccentric orbit can still rise, after
        // a closest approach below the horizon or in a revolution whose range only grows and
        // shrinks again, climbing towards an apogee over the station and staying up for hours:
        // such a pass has no closest approach to anchor on.
        const double riseFrom = closest.found ? closest.eccentricAnomaly : from;
        const RootSearch rise = search(riseFrom, kPassHorizonStep, margin, Crossing::Rising);
        if (!rise.found) return nextStart;
        const double riseTime = timeAt(rise.eccentricAnomaly);
        double setTime = kPassNotFound;
        const RootSearch set = search(rise.eccentricAnomaly, kPassHorizonStep, margin, Crossing::Falling);
        if (set.found) {
            setTime = timeAt(set.eccentricAnomaly);
            resumeAfter(set);
        } else {
            auto nextMargin = [&](double anomaly) {
                return elevationMargin(orbit, station, minElevation, anomaly,
                                        timeAtEccentricAnomaly(orbit, anomaly, false, nextStart));
            };
            const RootSearch later =
                bracketAndRefine(0.0, kPassHorizonStep, nextMargin, Crossing::Falling, 0.0);
            if (!later.found) return nextStart;
            setTime = timeAtEccentricAnomaly(orbit, later.eccentricAnomaly, false, nextStart);
        }
        station.riseTime = riseTime;
        station.setTime = setTime;
        station.culminationTime = highestPoint(orbit, station, riseTime, setTime).time;
        return nextStart;
    }
    station.culminationTime = timeAt(closest.eccentricAnomaly);
    station.setTime = kPassNotFound;  // a set found above belongs to the earlier pass
    const RootSearch rise = search(closest.eccentricAnomaly, -kPassHorizonStep, margin, Crossing::Any);
    if (rise.found) station.riseTime = timeAt(rise.eccentricAnomaly);
    resumeAfter(searchSet(closest.eccentricAnomaly));
    return nextStart;
}

PassHighestPoint highestPoint(const PassOrbit& orbit, const PassStation& station, double from, double to) {
    auto elevation = [&](double t) {
        double p[3];
        orbitPositionAtTime(orbit, t, p);
        return passLookAngles(orbit, station, p, t).elevation;
    };
    PassHighestPoint best{from, elevation(from)};
    if (!(to > from)) return best;
    // Samples first, so that the search settles on the highest hump, then Brent's search
    // about the best sample to a quarter of a second.
    constexpr int kSamples = 16;
    const double step = (to - from) / kSamples;
    for (int k = 1; k <= kSamples; ++k) {
        const double t = k == kSamples ? to : from + step * k;
        const double e = elevation(t);
        if (e > best.elevation) best = {t, e};
    }
    const double lo = std::fmax(from, best.time - step), hi = std::fmin(to, best.time + step);
    const Extremum top = refineMaximum(elevation, lo, best.time, hi, best.elevation, 0.25 / 3600.0);
    if (top.value > best.elevation) best = {top.x, top.value};
    return best;
}

std::vector<PassInterval> scanHorizon(const PassOrbit& orbit, const PassStation& station, double minElevation) {
    std::vector<PassInterval> passes;
    const double rateBound = marginRateBound(orbit, minElevation);
    if (!(rateBound > 0.0)) return passes;
    auto margin = [&](double t) { return elevationMarginAtTime(orbit, station, minElevation, t); };
    // False position in time, to the root tolerance or a tenth of a second.
    auto refine = [&](double ta, double ga, double tb, double gb) {
        return refineRoot(margin, ta, ga, tb, gb, kPassRootTolerance, 0.1 / 3600.0, 100);
    };

    const double setLimit = orbit.endHours + 24.0;
    double t = orbit.startHours;
    double g = margin(t);
    PassInterval current;
    if (g >= 0.0) current.rise = t;
    for (;;) {
        const bool up = current.rise != kPassNotFound;
        const double limit = up ? setLimit : orbit.endHours;
        if (!(t < limit)) {
            if (up) {
                current.set = orbit.endHours;
                passes.push_back(current);
            }
            return passes;
        }
        const double next = std::fmin(limit, t + std::fmax(kPassScanMinStep, std::fabs(g) / rateBound));
        const double gNext = margin(next);
        if ((g >= 0.0) != (gNext >= 0.0)) {
            const double root = refine(t, g, next, gNext);
            if (gNext >= 0.0) {
                current.rise = root;
            } else {
                current.set = root;
                passes.push_back(current);
                current = PassInterval{};
            }
        }
        t = next;
        g = gNext;
    }
}

namespace {

// Reads a waiting key, if any: true when it was Esc.
bool escapePressed(const KeyPoll& pollKey) { return pollKey && pollKey() == kPassEscapeKey; }

// Evaluates a pass from its searched times (-1 for a missing rise or set) and hands it to
// the writer when it is to be reported. Returns 1 when Esc was pressed.
// lastSet is the set of the pass reported before in the window: a pass rising before it is
// that pass again, found from the other side of a perigee. knownTop is the highest point
// between rise and set when the caller has already searched it.
PassListing reportPass(const PassOrbit& orbit, const PassStation& station, const PassSite& site, double rise,
               double culmination, double set, const PassWriter& writer, const KeyPoll& pollKey,
               const PassRefiner& refine, double& lastSet, const PassHighestPoint* knownTop = nullptr) {
    // The caller's highest point spans the given ends; a mirrored end spans other times.
    if (rise == kPassNotFound || set == kPassNotFound) knownTop = nullptr;
    // A missing end is mirrored about the culmination, and its azimuth is taken there,
    // where it is reported.
    if (rise == kPassNotFound && set == kPassNotFound) {
        rise = culmination;
        set = culmination;
    } else if (rise == kPassNotFound) {
        rise = 2.0 * culmination - set;
    } else if (set == kPassNotFound) {
        set = 2.0 * culmination - rise;
    }
    if (rise < lastSet) return PassListing::Complete;
    lastSet = set;
    PassEvent event;
    double position[3];
    orbitPositionAtTime(orbit, rise, position);
    const PassLookAngles riseLook = passLookAngles(orbit, station, position, rise);
    event.riseAzimuth = riseLook.azimuth;
    if (escapePressed(pollKey)) return PassListing::Stopped;
    orbitPositionAtTime(orbit, set, position);
    const PassLookAngles setLook = passLookAngles(orbit, station, position, set);
    event.setAzimuth = setLook.azimuth;
    if (escapePressed(pollKey)) return PassListing::Stopped;
    event.riseTime = rise;
    event.durationHours = set - rise;
    // The highest elevation of the pass, and its least range: for a low orbit both are at
    // the closest approach; a high one can climb long after it, or never pass one.
    orbitPositionAtTime(orbit, culmination, position);
    const double culminationRange = passLookAngles(orbit, station, position, culmination).range;
    // A refinement searches the highest point itself, from the closest approach.
    const PassHighestPoint top = knownTop != nullptr ? *knownTop
                                 : refine         ? PassHighestPoint{culmination, 0.0}
                                                  : highestPoint(orbit, station, rise, set);
    event.culminationTime = culmination;
    event.highestElevation = top.elevation;
    event.leastRange = std::fmin(culminationRange, std::fmin(riseLook.range, setLook.range));
    event.maxElevation = static_cast<int>(std::trunc(top.elevation));
    event.minRange = static_cast<int32_t>(std::trunc(event.leastRange));
    if (refine && !refine(event, top.time)) return PassListing::Complete;
    const bool visible =
        site.visibility != Visibility::Optical || passOpticallyVisible(orbit, station, site.twilightAngle, event.culminationTime);
    if (visible && event.maxElevation > 0 && writer) writer(event, orbit.julianDate0, site.utcOffsetHours);
    return PassListing::Complete;
}

// The set of a pass that is receding when the window starts, searched in the window's first
// revolution and, past its perigee, in the next one; -1 when not found there.
double setOfPassInProgress(const PassOrbit& orbit, const PassStation& station, double minElevation) {
    const double secondStart = orbit.startHours + (360.0 - orbit.meanAnomaly0) / (orbit.meanMotion * kDeg);
    for (const bool first : {true, false}) {
        auto margin = [&](double anomaly) {
            return elevationMargin(orbit, station, minElevation, anomaly,
                                    timeAtEccentricAnomaly(orbit, anomaly, first, secondStart));
        };
        const double start = first ? orbit.eccentricAnomaly0 : 0.0;
        const RootSearch set = bracketAndRefine(start, kPassHorizonStep, margin, Crossing::Falling, start);
        if (set.found) return timeAtEccentricAnomaly(orbit, set.eccentricAnomaly, first, secondStart);
    }
    return kPassNotFound;
}

}  // namespace

PassListing predictPasses(const PassWindow& window, const PassSite& site, const PassWriter& writer,
                   const KeyPoll& pollKey, const PassRefiner& refine) {
    PassStation station = passStationFromSite(site);
    const double minElevation = passMinElevation(site);

    const std::optional<PassOrbit> ellipse = passOrbitFromWindow(window);
    if (!ellipse) return PassListing::Complete;
    const PassOrbit& orbit = *ellipse;

    if (window.brouwerMeanMotion <= kPassLongPeriodMeanMotion || orbit.eccentricity >= kPassScanEccentricity) {
        double lastSet = -1.0e30;
        for (const PassInterval& pass : scanHorizon(orbit, station, minElevation)) {
            const PassHighestPoint top = highestPoint(orbit, station, pass.rise, pass.set);
            if (reportPass(orbit, station, site, pass.rise, top.time, pass.set, writer, pollKey, refine, lastSet, &top) == PassListing::Stopped) {
                return PassListing::Stopped;
            }
        }
        return escapePressed(pollKey) ? PassListing::Stopped : PassListing::Complete;
    }

    // A pass receding when the window starts had its closest approach before it, where the
    // revolution search does not look: the window start stands for its rise and culmination.
    // (Only the first window of a run can list it; the window before lists it otherwise.)
    double lastSet = -1.0e30;
    const double startSlope = rangeSlope(orbit, station, orbit.eccentricAnomaly0, orbit.startHours);
    const double startMargin =
        elevationMargin(orbit, station, minElevation, orbit.eccentricAnomaly0, orbit.startHours);
    if (startSlope > 0.0 && startMargin >= 0.0) {
        const double set = setOfPassInProgress(orbit, station, minElevation);
        if (set != kPassNotFound &&
            reportPass(orbit, station, site, orbit.startHours, orbit.startHours, set, writer, pollKey, refine, lastSet) == PassListing::Stopped) {
            return PassListing::Stopped;
        }
    }

    bool first = true;
    double revolutionStart = orbit.startHours;
    for (;;) {
        double next = revolutionStart;
        double from = kPassNotFound;
        for (int pass = 0; pass < 16; ++pass) {
            next = findPassInRevolution(orbit, station, minElevation, first, revolutionStart, from);
            if (station.culminationTime != kPassNotFound &&
                reportPass(orbit, station, site, station.riseTime, station.culminationTime, station.setTime,
                           writer, pollKey, refine, lastSet) == PassListing::Stopped) {
                return PassListing::Stopped;
            }
            if (!(station.resumeAnomaly > from) || station.resumeAnomaly > kPassForwardLimit) break;
            from = station.resumeAnomaly;
        }
        if (!(orbit.endHours > revolutionStart)) break;
        if (escapePressed(pollKey)) return PassListing::Stopped;
        revolutionStart = next;
        first = false;
    }
    return PassListing::Complete;
}

}  // namespace quelvor
