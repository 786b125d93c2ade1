// Geostationary, long-period and eccentric orbits against a brute-force search that steps
// the program's own propagator and look angles every 10 seconds over two days (three for
// one): satellites up the whole time, never up, drifting across the horizon, passes lasting
// many hours, and a low pass far from the closest approach of an eccentric orbit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"
#include "orbit/time_calendar.h"
#include "runs/analytical_solution.h"
#include "runs/batch_mode.h"
#include "tests/runs/pass_test_support.h"

namespace quelvor {
namespace {

using testing::bruteForcePasses;
using testing::comparePasses;
using testing::listedPasses;
using testing::passTestStation;
using testing::steppedPasses;
using testing::PassComparison;
using testing::SteppedPass;
using testing::TruePass;

constexpr double kSecond = 1.0 / 86400.0;

ElementSet highOrbitSet(const std::string& name) {
    std::ifstream in(std::string(QUELVOR_TEST_DATA_DIR) + "/pass_high_orbits.tle");
    for (ElementSetRead read = readNextElementSet(in); read.outcome == SetRead::Found; read = readNextElementSet(in)) {
        const ElementSet& set = read.elements;
        std::string n(set.name);
        n.erase(n.find_last_not_of(' ') + 1);
        if (n == name) return set;
    }
    ADD_FAILURE() << name << " not in pass_high_orbits.tle";
    return {};
}

enum class Sky { Passes, AlwaysUp, NeverUp };

struct HighOrbitCase {
    const char* satellite;
    const char* stationName;
    double latitude, longitude;
    Sky sky;
    int days = 2;
};

void PrintTo(const HighOrbitCase& c, std::ostream* os) { *os << c.satellite << " over " << c.stationName; }

constexpr double kHuntsvilleLatitude = 34.7317, kHuntsvilleLongitude = 273.4033;
constexpr double kSydneyLatitude = -33.8688, kSydneyLongitude = 151.2093;

class HighOrbitPasses : public ::testing::TestWithParam<HighOrbitCase> {};

TEST_P(HighOrbitPasses, EveryPassOfTwoDaysOnceWithinAMinuteAndADegree) {
    const HighOrbitCase& c = GetParam();
    const ElementSet set = highOrbitSet(c.satellite);
    ASSERT_GT(set.meanMotion, 0.0);

    TrackingStation station;
    PassSite site;
    passTestStation(c.latitude, c.longitude, station, site);

    const double start = juldatFromCaldatGmt(6, 17, 2022, 0.0).value().julianDate;
    const double stop = start + c.days;
    const std::vector<PassWindowSpan> windows = passWindows(start, stop);
    ASSERT_EQ(windows.size(), static_cast<size_t>(c.days));

    const std::vector<TruePass> listed = listedPasses(set, site, start, stop);
    for (const TruePass& a : listed) EXPECT_GE(a.highestElevation, 1.0) << c.satellite << " listed below a degree";
    const std::vector<SteppedPass> stepped =
        steppedPasses(set, station, start, stop, kPassRadioMinElevation, 10.0, false);

    if (c.sky == Sky::NeverUp) {
        EXPECT_TRUE(stepped.empty());
        EXPECT_TRUE(listed.empty());
        return;
    }
    if (c.sky == Sky::AlwaysUp) {
        // Once per window, from its start to its end.
        ASSERT_EQ(stepped.size(), 1u);
        ASSERT_TRUE(stepped[0].upAtStart && stepped[0].upAtStop);
        ASSERT_EQ(listed.size(), windows.size());
        for (size_t k = 0; k < listed.size(); ++k) {
            EXPECT_NEAR(listed[k].rise, start + static_cast<double>(k), kSecond);
            EXPECT_NEAR(listed[k].set, start + static_cast<double>(k + 1), kSecond);
        }
    }

    auto overlaps = [](const TruePass& a, const SteppedPass& b) {
        return a.rise < b.set + 120.0 * kSecond && a.set > b.rise - 120.0 * kSecond;
    };
    int checked = 0;
    for (const SteppedPass& s : stepped) {
        if (s.maxElevation < 2.0) continue;
        std::vector<const TruePass*> matches;
        for (const TruePass& a : listed) {
            if (overlaps(a, s)) matches.push_back(&a);
        }
        ASSERT_FALSE(matches.empty()) << c.satellite << " missed the pass rising "
                                      << (s.rise - start) * 24.0 << " h, max " << s.maxElevation;
        // More than one listing only where a pass up for longer than a window is cut at its end.
        for (size_t k = 1; k < matches.size(); ++k) {
            EXPECT_NEAR(matches[k]->rise, matches[k - 1]->set, 1e-6) << c.satellite << " listed twice";
            const double windowStart = matches[k]->rise - start;
            EXPECT_NEAR(windowStart, std::round(windowStart), 1e-6) << c.satellite << " listed twice";
        }
        ++checked;
        const double rise = matches.front()->rise, setTime = matches.back()->set;
        if (s.upAtStart) {
            EXPECT_NEAR(rise, start, kSecond);
        } else {
            EXPECT_NEAR(rise, s.rise, 70.0 * kSecond) << c.satellite << " rise";
        }
        if (s.upAtStop) {
            EXPECT_GE(setTime, stop - kSecond) << c.satellite << " set";
        } else {
            EXPECT_NEAR(setTime, s.set, 70.0 * kSecond) << c.satellite << " set";
        }
        if (!s.upAtStop || setTime <= stop + kSecond) {
            double highest = -90.0;
            for (const TruePass* m : matches) highest = std::max(highest, m->highestElevation);
            EXPECT_NEAR(highest, s.maxElevation, 1.0) << c.satellite << " pass rising " << (s.rise - start) * 24.0;
        }
    }
    EXPECT_GT(checked, 0);
    // And within a second, 0.05 degree and a kilometre of the one-second brute force.
    const PassComparison close =
        comparePasses(std::string(c.satellite) + " over " + c.stationName,
                      bruteForcePasses(set, station, start, stop, kPassRadioMinElevation), listed, start, stop, 2.0);
    EXPECT_EQ(close.missed + close.twice + close.phantom, 0);
    for (const std::string& fault : close.faults) ADD_FAILURE() << fault;
    // Nothing listed where the satellite was not up.
    for (const TruePass& a : listed) {
        EXPECT_TRUE(std::any_of(stepped.begin(), stepped.end(), [&](const SteppedPass& s) { return overlaps(a, s); }))
            << c.satellite << " listed a pass rising " << (a.rise - start) * 24.0 << " h that is not there";
    }
}

HighOrbitCase huntsville(const char* satellite, Sky sky) {
    return {satellite, "Huntsville", kHuntsvilleLatitude, kHuntsvilleLongitude, sky};
}
HighOrbitCase sydney(const char* satellite, Sky sky, int days = 2) {
    return {satellite, "Sydney", kSydneyLatitude, kSydneyLongitude, sky, days};
}

INSTANTIATE_TEST_SUITE_P(
    TwoDays, HighOrbitPasses,
    ::testing::Values(huntsville("GORIZONT 4", Sky::AlwaysUp), sydney("GORIZONT 4", Sky::NeverUp),
                      huntsville("GORIZONT 13", Sky::NeverUp), sydney("GORIZONT 13", Sky::AlwaysUp),
                      // Three degrees up all the time, a few model errors from the horizon.
                      huntsville("EXPRESS-AM44", Sky::AlwaysUp),
                      // Inclined and drifting: it dips under the horizon for two hours a day.
                      huntsville("RADUGA 21", Sky::Passes), sydney("RADUGA 21", Sky::AlwaysUp),
                      huntsville("CXO", Sky::Passes), sydney("CXO", Sky::Passes),
                      huntsville("XMM-NEWTON", Sky::Passes), sydney("XMM-NEWTON", Sky::Passes),
                      huntsville("POLAR", Sky::Passes), sydney("POLAR", Sky::Passes),
                      huntsville("MOLNIYA 1-88", Sky::Passes), sydney("MOLNIYA 1-88", Sky::Passes),
                      huntsville("THEMIS A", Sky::Passes), sydney("THEMIS A", Sky::Passes),
                      // 9.4 revolutions a day, e 0.21: a 2.7 degree pass on the third day.
                      sydney("Milstar 3", Sky::Passes, 3)),
    [](const ::testing::TestParamInfo<HighOrbitCase>& param) {
        std::string name = std::string(param.param.satellite) + "_" + param.param.stationName;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

}  // namespace
}  // namespace quelvor
