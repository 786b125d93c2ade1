#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"

namespace quelvor {
namespace {

struct Row {
    double minutes;
    double r[3], v[3];
};
struct Case {
    std::string line1, line2;
    std::vector<Row> rows;
};

// The published test sets with the report's state vectors, in file order (sgp4, then sdp4).
std::vector<Case> readCases() {
    std::ifstream in(std::string(QUELVOR_TEST_DATA_DIR) + "/str3.txt");
    std::vector<Case> cases;
    std::string line;
    while (readElementLine(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '1') {
            cases.emplace_back();
            cases.back().line1 = line;
        } else if (line[0] == '2') {
            cases.back().line2 = line;
        } else {
            std::istringstream fields(line);
            Row row{};
            fields >> row.minutes >> row.r[0] >> row.r[1] >> row.r[2] >> row.v[0] >> row.v[1] >> row.v[2];
            cases.back().rows.push_back(row);
        }
    }
    return cases;
}

// Largest position (m) and velocity (mm/s) differences from the report over one case.
void compare(const Case& c, OrbitModel expectedModel, double& maxMetres, double& maxMmPerS) {
    ElementSet elements;
    const std::optional<ElementSet> parsed = parseElementRecord("STR3", c.line1, c.line2);
    ASSERT_TRUE(parsed);
    elements = *parsed;
    Propagator p(elements);
    EXPECT_EQ(p.model(), expectedModel);
    maxMetres = maxMmPerS = 0.0;
    for (const Row& row : c.rows) {
        const Propagation propagation = p.propagate(row.minutes);
        ASSERT_TRUE(propagation.ok()) << row.minutes;
        const OrbitState& state = propagation.orbit;
        double dr = 0.0, dv = 0.0;
        for (int i = 0; i < 3; ++i) {
            dr += (state.positionKm[i] - row.r[i]) * (state.positionKm[i] - row.r[i]);
            dv += (state.velocityKmS[i] - row.v[i]) * (state.velocityKmS[i] - row.v[i]);
        }
        maxMetres = std::max(maxMetres, std::sqrt(dr) * 1000.0);
        maxMmPerS = std::max(maxMmPerS, std::sqrt(dv) * 1.0e6);
    }
}

TEST(SpacetrackReport3, PublishedStatesReproduced) {
    const auto cases = readCases();
    ASSERT_EQ(cases.size(), 2u);
    ASSERT_EQ(cases[0].rows.size(), 5u);
    ASSERT_EQ(cases[1].rows.size(), 5u);
    double metres = 0.0, mmPerS = 0.0;
    compare(cases[0], OrbitModel::kSgp4, metres, mmPerS);
    std::printf("SGP4 88888: largest difference %.3f m, %.3f mm/s\n", metres, mmPerS);
    // The report's figures carry its single-precision time update, whose rounding grows
    // along the track to metres by 1440 minutes.
    EXPECT_LT(metres, 15.0);
    EXPECT_LT(mmPerS, 15.0);
    compare(cases[1], OrbitModel::kSdp4, metres, mmPerS);
    std::printf("SDP4 11801: largest difference %.3f m, %.3f mm/s\n", metres, mmPerS);
    // The revised deep-space periodics (evaluated at each instant, with the perturbed
    // inclination) move this set by up to about 30 m from the 1980 figures.
    EXPECT_LT(metres, 30.0);
    EXPECT_LT(mmPerS, 5.0);
}

}  // namespace
}  // namespace quelvor
