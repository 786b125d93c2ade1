#include "orbit/pass_refinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "orbit/time_calendar.h"
#include "orbit/event_search.h"

namespace quelvor {

namespace {

constexpr double kSecond = 1.0 / 3600.0;  // hours
// Rises and sets to a hundredth of a second; the highest point and the least range to a
// twentieth, which keeps even an overhead pass's top within a hundredth of a degree.
constexpr double kRootTolerance = 0.01 * kSecond;
constexpr double kExtremumTolerance = 0.05 * kSecond;
// The engine's ellipse is seconds off a low orbit's track and a minute or two off a high
// one's: the first steps of the walks from its times.
constexpr double kEdgeStep = 10.0 * kSecond;
constexpr double kTopStep = 10.0 * kSecond;
// A pass longer than this is sampled for its highest point and least range first: over
// hours the elevation and the range can have more than one hump, and the least range of an
// eccentric orbit lies far from the highest point.
// The samples follow the orbit: humps come no closer than a fraction of a revolution.
constexpr double kLongPass = 0.5;
constexpr double kSamplesPerRevolution = 24.0;
constexpr double kLeastSpacing = 5.0 / 60.0, kMostSpacing = 1.0;
constexpr int kMostSamples = 64;
constexpr double kRefusedRangeKm = 1.0e12;

bool sameTime(double a, double b) { return std::fabs(a - b) < 1e-9; }

double sampleSpacing(double from, double to, double periodHours) {
    const double wanted = std::clamp(periodHours / kSamplesPerRevolution, kLeastSpacing, kMostSpacing);
    return (to - from) / std::clamp(static_cast<int>(std::ceil((to - from) / wanted)), 1, kMostSamples);
}

// The best of evenly spaced samples of f over [from, to], ends included.
template <class Function>
Extremum bestSample(Function&& f, double from, double to, double spacing) {
    const int intervals = std::max(1, static_cast<int>(std::lround((to - from) / spacing)));
    Extremum best{from, f(from)};
    for (int k = 1; k <= intervals; ++k) {
        const double x = k == intervals ? to : from + spacing * k;
        const double value = f(x);
        if (value > best.value) best = {x, value};
    }
    return best;
}

}  // namespace

PassSky::PassSky(const ElementSet& elements, Propagator& propagator, const PassSite& site)
    : elements_(elements), propagator_(propagator) {
    station_.latitude = site.stationLatitude;
    station_.longitudeEast = site.stationLongitude;
    station_.altitude = site.stationAltitude;
    station_.utcOffsetHours = static_cast<int16_t>(site.utcOffsetHours);
    setStationRadius(station_);
}

PassSky::Look PassSky::at(double julianDate) {
    // The instant as the runs form it (currentTimeFromJuldat), less the calendar fields
    // the geometry does not read.
    CurrentTime now;
    now.julianDate = julianDate;
    double utHours = (julianDate - std::floor(julianDate) - 0.5) * 24.0;
    if (utHours < 0.0) utHours += 24.0;
    now.utHours = utHours;
    now.gmst = gmstFromJuldat(julianDate, utHours);
    Look look;
    // lookAngles reads the position alone: no sub-satellite point needed.
    const Propagation p = propagator_.propagate((julianDate - elements_.epochJulianDate) * 1440.0);
    if (!p.ok()) {
        look.rangeKm = kRefusedRangeKm;
        return look;
    }
    setOrbitState(state_, p.orbit);
    lookAngles(state_, station_, geometry_.stationFrame(station_, now.gmst));
    look.elevation = state_.elevation;
    look.azimuth = state_.azimuth;
    look.rangeKm = state_.range / 1000.0;
    look.ok = true;
    return look;
}

bool refinePassEvent(PassSky& sky, const PassRefineLimits& limits, PassEvent& event, double highestPointTime) {
    // The searches meet at the same instants (a root is where the next search starts, the
    // highest point where the least range is looked for): the last few looks are kept.
    struct Seen {
        double t = 0.0;
        PassSky::Look look;
    };
    std::array<Seen, 4> seen{};
    size_t seenCount = 0, seenNext = 0;
    auto look = [&](double t) {
        for (size_t k = 0; k < seenCount; ++k) {
            if (seen[k].t == t) return seen[k].look;
        }
        const PassSky::Look l = sky.at(limits.julianDate0 + t / 24.0);
        seen[seenNext] = {t, l};
        seenNext = (seenNext + 1) % seen.size();
        seenCount = std::min(seenCount + 1, seen.size());
        return l;
    };
    auto margin = [&](double t) { return look(t).elevation - limits.minElevation; };
    auto elevation = [&](double t) { return look(t).elevation; };
    auto nearness = [&](double t) { return -look(t).rangeKm; };

    const double rise0 = event.riseTime;
    const double set0 = event.riseTime + event.durationHours;
    const double duration0 = std::fmax(0.0, event.durationHours);

    // Ends the engine put on the window's edges stay there while the satellite is up.
    const bool riseAtStart = sameTime(rise0, limits.startHours) && margin(limits.startHours) >= 0.0;
    const bool setAtEnd = sameTime(set0, limits.endHours) && margin(limits.endHours) >= 0.0;

    // The highest point, searched a little beyond the engine's ends.
    const double slack = std::fmax(60.0 * kSecond, 0.25 * duration0);
    const double lower = riseAtStart ? limits.startHours : std::fmax(limits.startHours, rise0 - slack);
    const double upper = setAtEnd ? limits.endHours : set0 + slack;
    double topGuess = std::fmin(std::fmax(highestPointTime, lower), upper);
    double topStep = kTopStep;
    if (upper - lower > kLongPass) {
        topStep = sampleSpacing(lower, upper, limits.periodHours);
        topGuess = bestSample(elevation, lower, upper, topStep).x;
    }
    const Extremum top = findMaximum(elevation, topGuess, topStep, lower, upper, kExtremumTolerance);
    if (top.value < limits.minElevation) return false;

    // Rise: a root of the margin between the window's start (or the engine's rise) and the top.
    double rise = limits.startHours;
    if (!riseAtStart) {
        const double guess = std::fmin(std::fmax(rise0, limits.startHours), top.x);
        const double g = margin(guess);
        // Up at the guess: the rise lies before it; down: between it and the top.
        const SignChange change =
            walkToSignChange(margin, guess, g, kEdgeStep, g >= 0.0 ? limits.startHours : top.x);
        if (change.found) {
            rise = refineRoot(margin, change, 0.0, kRootTolerance);
        } else {
            rise = g >= 0.0 ? limits.startHours : top.x;
        }
    }

    // Set: the same after the top, up to the day the engine follows a pass past its window.
    double set = limits.endHours;
    if (!setAtEnd) {
        const double ceiling = std::fmax(set0 + 1.0, limits.endHours + 24.0);
        const double guess = std::fmin(std::fmax(set0, top.x), ceiling);
        const double g = margin(guess);
        const SignChange change = walkToSignChange(margin, guess, g, kEdgeStep, g >= 0.0 ? ceiling : top.x);
        if (change.found) {
            set = refineRoot(margin, change, 0.0, kRootTolerance);
        } else {
            // Up for a day past the window: cut at its end, where the next window goes on.
            set = g >= 0.0 ? std::fmax(limits.endHours, top.x) : top.x;
        }
    }

    // The least range: a minimum inside the pass, or one of its ends.
    const PassSky::Look riseLook = look(rise);
    const PassSky::Look setLook = look(set);
    double rangeGuess = std::fmin(std::fmax(top.x, rise), set);
    double rangeStep = kTopStep;
    if (set - rise > kLongPass) {
        rangeStep = sampleSpacing(rise, set, limits.periodHours);
        const Extremum best = bestSample(nearness, rise, set, rangeStep);
        if (best.value > nearness(rangeGuess)) rangeGuess = best.x;
    }
    const Extremum nearest = findMaximum(nearness, rangeGuess, rangeStep, rise, set, kExtremumTolerance);
    const double leastRange = std::fmin(-nearest.value, std::fmin(riseLook.rangeKm, setLook.rangeKm));

    event.riseTime = rise;
    event.durationHours = set - rise;
    event.riseAzimuth = riseLook.azimuth;
    event.setAzimuth = setLook.azimuth;
    event.culminationTime = top.x;
    event.highestElevation = top.value;
    event.leastRange = leastRange;
    event.maxElevation = static_cast<int>(std::trunc(top.value));
    event.minRange = static_cast<int32_t>(std::trunc(leastRange));
    return true;
}

}  // namespace quelvor
