// The listed passes (the analytic engine's, refined with the propagator) against a brute-force
// search that steps the program's own propagator and look angles second by second over two days.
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
#include "runs/tabular_output.h"
#include "tests/runs/pass_test_support.h"

namespace quelvor {
namespace {

using testing::bruteForcePasses;
using testing::comparePasses;
using testing::listedPasses;
using testing::passTestStation;
using testing::PassComparison;
using testing::TruePass;

ElementSet loadSet(const std::string& name) {
    std::ifstream in(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle", std::ios::binary);
    std::string n, l1, l2;
    while (readElementLine(in, n) && readElementLine(in, l1) && readElementLine(in, l2)) {
        if (n.rfind(name, 0) == 0) {
            if (std::optional<ElementSet> set = parseElementRecord(n, l1, l2)) return *set;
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

double june17() {
    const double start = juldatFromCaldatGmt(6, 17, 2022, 0.0).value().julianDate;
    return start;
}

// The passes of one satellite over one station for two days against the brute force.
PassComparison twoDays(const ElementSet& set, const char* stationName, double latitude, double longitude) {
    TrackingStation station;
    PassSite site;
    passTestStation(latitude, longitude, station, site);
    const double start = june17(), stop = start + 2.0;
    const std::string name = textField(set.name, 12) + " over " + stationName;
    return comparePasses(name, bruteForcePasses(set, station, start, stop, kPassRadioMinElevation),
                         listedPasses(set, site, start, stop), start, stop, 2.0);
}

void print(const char* what, const PassComparison& c) {
    std::printf("[ accuracy ] %-28s passes %4d missed %d twice %d phantom %d  largest: rise %.3f s  set %.3f s"
                "  highest elevation %.4f deg  least range %.3f km\n",
                what, c.compared, c.missed, c.twice, c.phantom, c.riseSeconds, c.setSeconds, c.elevationDegrees,
                c.rangeKm);
}

void expectWithinBounds(const PassComparison& c) {
    EXPECT_GT(c.compared, 0);
    EXPECT_EQ(c.missed, 0);
    EXPECT_EQ(c.twice, 0);
    EXPECT_EQ(c.phantom, 0);
    for (const std::string& fault : c.faults) ADD_FAILURE() << fault;
}

class PassAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

// Every pass of 2 degrees and more once, rise and set within a second, the highest elevation
// within 0.05 degree and the least range within a kilometre.
TEST_P(PassAccuracy, EveryPassOfTwoDaysWithinASecondAndAKilometre) {
    const AccuracyCase& c = GetParam();
    const ElementSet set = loadSet(c.satellite);
    ASSERT_GT(set.meanMotion, 0.0);
    const PassComparison comparison = twoDays(set, c.stationName, c.latitude, c.longitude);
    print((std::string(c.satellite) + " " + c.stationName).c_str(), comparison);
    expectWithinBounds(comparison);
}

std::vector<ElementSet> catalogue() {
    std::ifstream in(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle", std::ios::binary);
    std::vector<ElementSet> sets;
    std::string n, l1, l2;
    while (readElementLine(in, n) && readElementLine(in, l1) && readElementLine(in, l2)) {
        if (std::optional<ElementSet> set = parseElementRecord(n, l1, l2)) sets.push_back(*set);
    }
    return sets;
}

// Every stride-th set of the catalogue over Huntsville and Sydney for two days.
PassComparison catalogueComparison(size_t stride) {
    const std::vector<ElementSet> sets = catalogue();
    EXPECT_EQ(sets.size(), 1000u);
    PassComparison all;
    for (size_t k = 0; k < sets.size(); k += stride) {
        if (sets[k].epochJulianDate > june17()) continue;
        all.add(twoDays(sets[k], "Huntsville", 34.7317, 273.4033));
        all.add(twoDays(sets[k], "Sydney", -33.8688, 151.2093));
    }
    return all;
}

TEST(PassCatalogueAccuracy, EveryTwentiethSetOverTwoStations) {
    const PassComparison c = catalogueComparison(20);
    print("every 20th set, 2 stations", c);
    expectWithinBounds(c);
}

// The whole of the first 1000 sets: minutes of brute force, run by hand with
// --gtest_also_run_disabled_tests --gtest_filter='*WholeCatalogue*'.
TEST(PassCatalogueAccuracy, DISABLED_WholeCatalogueOverTwoStations) {
    const PassComparison c = catalogueComparison(1);
    print("1000 sets, 2 stations", c);
    expectWithinBounds(c);
}

// MOLNIYA 1-53 over Albuquerque: the ellipse the engine searches puts the least range of its
// passes thousands of kilometres from the track's; the refined passes keep to the brute force.
TEST(PassEccentricOrbit, MolniyaLeastRangeOverAlbuquerque) {
    const ElementSet set = loadSet("MOLNIYA 1-53");
    ASSERT_GT(set.meanMotion, 0.0);
    TrackingStation station;
    PassSite site;
    passTestStation(35.08, 360.0 - 106.65, station, site);
    station.altitude = site.stationAltitude = 1600.0;
    setStationRadius(station);
    const double start = june17(), stop = start + 2.0;
    const std::vector<TruePass> truth = bruteForcePasses(set, station, start, stop, kPassRadioMinElevation);
    const std::vector<TruePass> listed = listedPasses(set, site, start, stop);
    const PassComparison c = comparePasses("MOLNIYA 1-53 over Albuquerque", truth, listed, start, stop, 2.0);
    print("MOLNIYA 1-53 Albuquerque", c);
    expectWithinBounds(c);
    // The ellipse alone, for the record of what the refinement mends.
    PassReport listing;
    listing.stopJulianDate = stop;
    double worst = 0.0;
    auto writer = [&](const PassEvent& e, double julianDate0, double) {
        if (!passToBeListed(listing, e, julianDate0)) return;
        const double rise = julianDate0 + e.riseTime / 24.0;
        for (const TruePass& s : truth) {
            if (rise < s.set && rise + e.durationHours / 24.0 > s.rise) {
                worst = std::max(worst, std::fabs(e.leastRange - s.leastRange));
            }
        }
    };
    satellitePasses(set, site, passWindows(start, stop), writer, {}, PassTiming::EllipseOnly);
    EXPECT_GT(worst, 100.0);
    std::printf("[ accuracy ] MOLNIYA 1-53 Albuquerque, ellipse alone: least range off by up to %.0f km\n", worst);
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
