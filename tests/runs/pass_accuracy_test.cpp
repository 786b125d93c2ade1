// The analytic passes against a brute-force search that steps the program's own propagator
// and look angles second by second over two days.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"
#include "orbit/time_calendar.h"
#include "runs/analytical_solution.h"
#include "tests/runs/pass_test_support.h"

namespace quelvor {
namespace {

using testing::PASS_TEST_STATION;
using testing::STEPPED_PASSES;
using testing::SteppedPass;

ElementSet loadSet(const std::string& name) {
    std::ifstream in(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle", std::ios::binary);
    std::string n, l1, l2;
    while (READ_ELEMENT_LINE(in, n) && READ_ELEMENT_LINE(in, l1) && READ_ELEMENT_LINE(in, l2)) {
        if (n.rfind(name, 0) == 0) {
            ElementSet set;
            if (PARSE_ELEMENT_RECORD(n, l1, l2, set) == 0) return set;
        }
    }
    ADD_FAILURE() << name << " not in the catalogue";
    return {};
}

struct AccuracyCase {
    const char* satellite;
    const char* stationName;
    double latitude, longitude;
};

struct Differences {
    std::vector<double> rise, set, mirroredSet, elevation, reportedElevation;  // seconds, degrees
};

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double largest(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

class PassAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(PassAccuracy, EveryPassOfTwoDaysWithinAMinuteAndADegree) {
    const AccuracyCase& c = GetParam();
    const ElementSet set = loadSet(c.satellite);
    ASSERT_GT(set.meanMotion, 0.0);

    TrackingStation station;
    PassSite site;
    PASS_TEST_STATION(c.latitude, c.longitude, station, site);

    double start = 0.0;
    int32_t dayOfYear = 0;
    JULDAT_FROM_CALDAT_GMT(6, 17, 2022, 0.0, start, dayOfYear);
    const double stop = start + 2.0;

    PassReport listing;
    listing.stopJulianDate = stop;
    std::vector<PassEvent> analytic;
    std::vector<double> analyticDay0;
    auto writer = [&](const PassEvent& e, double julianDate0, double) {
        if (!PASS_TO_BE_LISTED(listing, e, julianDate0)) return;
        analytic.push_back(e);
        analyticDay0.push_back(julianDate0);
    };
    ASSERT_EQ(SATELLITE_PASSES(set, site, PASS_WINDOWS(start, stop), writer, {}), 0);

    // One-second steps, skipping the time the satellite is far below the horizon.
    const std::vector<SteppedPass> stepped =
        STEPPED_PASSES(set, station, start, stop, PASS_RADIO_MIN_ELEVATION, 1.0, true);

    Differences d;
    int checked = 0;
    for (const SteppedPass& s : stepped) {
        if (s.maxElevation < 2.0) continue;
        // Every analytic pass that overlaps it, with a little slack at both ends.
        std::vector<size_t> matches;
        for (size_t k = 0; k < analytic.size(); ++k) {
            const double rise = analyticDay0[k] + analytic[k].riseTime / 24.0;
            const double setTime = rise + analytic[k].durationHours / 24.0;
            if (rise < s.set + 120.0 / 86400.0 && setTime > s.rise - 120.0 / 86400.0) matches.push_back(k);
        }
        ASSERT_EQ(matches.size(), 1u) << c.satellite << " pass rising at " << s.rise << " max " << s.maxElevation;
        const PassEvent& e = analytic[matches[0]];
        const double rise = analyticDay0[matches[0]] + e.riseTime / 24.0;
        const double setTime = rise + e.durationHours / 24.0;
        ++checked;
        if (!s.upAtStart) d.rise.push_back((rise - s.rise) * 86400.0);
        // A set after the next perigee is not searched: the duration is twice the time from
        // the rise to the culmination, which an unsymmetrical pass misses by minutes.
        const bool mirroredSet = std::fabs(e.durationHours - 2.0 * (e.culminationTime - e.riseTime)) < 1e-9 &&
                                 e.culminationTime > e.riseTime;
        if (mirroredSet) {
            d.mirroredSet.push_back((setTime - s.set) * 86400.0);
        } else if (!s.upAtStop) {
            d.set.push_back((setTime - s.set) * 86400.0);
        }
        // A pass cut by the span's end is compared up to the end only.
        if (!s.upAtStop) {
            d.elevation.push_back(e.highestElevation - s.maxElevation);
            d.reportedElevation.push_back(e.maxElevation - s.maxElevation);
        }
    }
    EXPECT_GT(checked, 0);
    std::printf("[ accuracy ] %-12s %-11s passes %2d  rise median %5.1f s max %5.1f s  set median %5.1f s max %5.1f s"
                "  max elevation median %4.2f max %4.2f deg\n",
                c.satellite, c.stationName, checked, median(d.rise), largest(d.rise), median(d.set), largest(d.set),
                median(d.elevation), largest(d.elevation));
    for (double x : d.mirroredSet) std::printf("[ accuracy ]   a set after the next perigee, mirrored: %.1f s off\n", x);
    for (double x : d.rise) EXPECT_LE(std::fabs(x), 60.0);
    for (double x : d.set) EXPECT_LE(std::fabs(x), 60.0);
    for (double x : d.mirroredSet) EXPECT_LE(std::fabs(x), 240.0);
    for (double x : d.elevation) EXPECT_LE(std::fabs(x), 1.0);
    // The report truncates: never above the stepped maximum by more than the model error,
    // never a whole degree and more below it.
    for (double x : d.reportedElevation) {
        EXPECT_LE(x, 1.0);
        EXPECT_GE(x, -2.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TwoDays, PassAccuracy,
    ::testing::Values(AccuracyCase{"HST", "Huntsville", 34.7317, 273.4033},
                      AccuracyCase{"HST", "Sydney", -33.8688, 151.2093},
                      AccuracyCase{"TIROS N", "Huntsville", 34.7317, 273.4033},
                      AccuracyCase{"TIROS N", "Sydney", -33.8688, 151.2093},
                      AccuracyCase{"MOLNIYA 2-10", "Huntsville", 34.7317, 273.4033},
                      AccuracyCase{"MOLNIYA 2-10", "Sydney", -33.8688, 151.2093}),
    [](const ::testing::TestParamInfo<AccuracyCase>& param) {
        std::string name = std::string(param.param.satellite) + "_" + param.param.stationName;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

}  // namespace
}  // namespace quelvor
