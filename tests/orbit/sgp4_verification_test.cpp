// The public verification set of the revised model (sgp4-VER.TLE) against an independent
// implementation of it with the same constants (tests/data/sgp4_verification.txt, made by
// tools/make_sgp4_verification.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/propagate.h"

namespace quelvor {
namespace {

struct Instant {
    double minutes = 0.0;
    int code = 0;  // the reference's refusal code, 0 when it gives a state
    double r[3] = {}, v[3] = {};
    double meanSemiMajorAxisKm = 0.0;
};

struct VerificationSet {
    std::string line1, line2;
    double perigeeKm = 0.0;
    std::vector<Instant> instants;
};

std::vector<VerificationSet> readVerificationSets() {
    std::ifstream in(std::string(QUELVOR_TEST_DATA_DIR) + "/sgp4_verification.txt");
    std::vector<VerificationSet> sets;
    std::string line;
    while (readElementLine(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("1 ", 0) == 0) {
            sets.emplace_back();
            sets.back().line1 = line;
        } else if (line.rfind("2 ", 0) == 0) {
            sets.back().line2 = line;
        } else if (line.rfind("perigee ", 0) == 0) {
            sets.back().perigeeKm = std::stod(line.substr(8));
        } else {
            std::istringstream fields(line);
            Instant row;
            fields >> row.minutes >> row.code;
            if (row.code == 0)
                fields >> row.r[0] >> row.r[1] >> row.r[2] >> row.v[0] >> row.v[1] >> row.v[2] >>
                    row.meanSemiMajorAxisKm;
            EXPECT_FALSE(fields.fail()) << line;
            sets.back().instants.push_back(row);
        }
    }
    return sets;
}

// What the program must do at an instant: the reference's refusals, and on top the
// program's own re-entry limits (perigee at or below 140 km at the epoch, mean semi-major
// axis at or below 6526000.5 m), judged on the reference's mean elements. Within a metre
// of a limit either answer is right.
enum class Expect { kState, kRefusal, kEither };

Expect expectation(const VerificationSet& set, const Instant& row) {
    if (row.code != 0) return Expect::kRefusal;
    const double perigeeMargin = set.perigeeKm - sgp::kPerigeeLimitKm;
    const double axisMargin = row.meanSemiMajorAxisKm * 1000.0 - sgp::kDecaySemiMajorAxisM;
    if (std::fabs(perigeeMargin) < 1e-3 || std::fabs(axisMargin) < 1.0) return Expect::kEither;
    return perigeeMargin < 0.0 || axisMargin < 0.0 ? Expect::kRefusal : Expect::kState;
}

TEST(VerificationSet, EveryInstantMatchesTheRevisedModelOrIsRefused) {
    const auto sets = readVerificationSets();
    ASSERT_EQ(sets.size(), 33u);
    size_t rows = 0, compared = 0, refused = 0;
    double worstMetres = 0.0, worstMmPerS = 0.0;
    for (const VerificationSet& set : sets) {
        ElementSet elements;
        const std::optional<ElementSet> parsed = parseElementRecord("VER", set.line1, set.line2);
        ASSERT_TRUE(parsed) << set.line1;
        elements = *parsed;
        // One propagator through the instants in file order, as a run steps.
        Propagator p(elements);
        double setMetres = 0.0, setMmPerS = 0.0;
        size_t setRefused = 0;
        for (const Instant& row : set.instants) {
            ++rows;
            const Propagation propagation = p.propagate(row.minutes);
            const OrbitState& state = propagation.orbit;
            const int result = propagation.ok() ? 0 : 1;
            const Expect expect = expectation(set, row);
            if (result != 0) ++setRefused;
            if (expect == Expect::kRefusal) {
                EXPECT_EQ(result, 1) << set.line1 << " at " << row.minutes << " (code " << row.code << ")";
                continue;
            }
            if (expect == Expect::kState) {
                EXPECT_EQ(result, 0) << set.line1 << " at " << row.minutes;
            }
            if (result != 0) continue;
            ++compared;
            double dr = 0.0, dv = 0.0;
            for (int i = 0; i < 3; ++i) {
                dr += (state.positionKm[i] - row.r[i]) * (state.positionKm[i] - row.r[i]);
                dv += (state.velocityKmS[i] - row.v[i]) * (state.velocityKmS[i] - row.v[i]);
            }
            const double metres = std::sqrt(dr) * 1000.0, mmPerS = std::sqrt(dv) * 1.0e6;
            EXPECT_LT(metres, 10.0) << set.line1 << " at " << row.minutes;
            EXPECT_LT(mmPerS, 10.0) << set.line1 << " at " << row.minutes;
            setMetres = std::max(setMetres, metres);
            setMmPerS = std::max(setMmPerS, mmPerS);
        }
        refused += setRefused;
        worstMetres = std::max(worstMetres, setMetres);
        worstMmPerS = std::max(worstMmPerS, setMmPerS);
        std::printf("%s: %zu instants, %zu refused, largest difference %.4f m %.4f mm/s\n",
                    set.line1.substr(2, 5).c_str(), set.instants.size(), setRefused, setMetres,
                    setMmPerS);
    }
    std::printf("%zu instants, %zu compared, %zu refused; largest %.4f m, %.4f mm/s\n", rows,
                compared, refused, worstMetres, worstMmPerS);
    EXPECT_EQ(rows, 2349u);
}

}  // namespace
}  // namespace quelvor
