// The search core every pass event is found with: humps anywhere in the interval, at a limit
// or just before one, and roots bracketed from a guess.
#include "orbit/event_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace quelvor {
namespace {

struct MaximumCase {
    const char* what;
    std::function<double(double)> f;
    double guess, step, lower, upper;
    double expectedX;
};

class EventSearchMaximum : public ::testing::TestWithParam<MaximumCase> {};

TEST_P(EventSearchMaximum, FindsTheHumpNearTheGuess) {
    const MaximumCase& c = GetParam();
    int calls = 0;
    auto f = [&](double x) {
        ++calls;
        return c.f(x);
    };
    const Extremum top = findMaximum(f, c.guess, c.step, c.lower, c.upper, 1e-6);
    EXPECT_NEAR(top.x, c.expectedX, 1e-4) << c.what;
    EXPECT_NEAR(top.value, c.f(c.expectedX), 1e-8) << c.what;
    EXPECT_LT(calls, 60) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventSearchMaximum,
    ::testing::Values(
        MaximumCase{"interior, guess beside it", [](double x) { return -(x - 3.3) * (x - 3.3); }, 3.0, 0.5, 0.0, 10.0,
                    3.3},
        MaximumCase{"interior, far from the guess", [](double x) { return -(x - 8.2) * (x - 8.2); }, 0.5, 0.1, 0.0,
                    10.0, 8.2},
        MaximumCase{"still climbing at the upper limit", [](double x) { return x; }, 5.0, 1.0, 0.0, 10.0, 10.0},
        MaximumCase{"falling from the lower limit", [](double x) { return -x; }, 5.0, 1.0, 0.0, 10.0, 0.0},
        // A guess on the limit with a narrow hump just inside it, narrower than the step.
        MaximumCase{"narrow hump before the upper limit", [](double x) { return -1000.0 * (x - 9.97) * (x - 9.97); },
                    10.0, 2.0, 0.0, 10.0, 9.97},
        MaximumCase{"narrow hump after the lower limit", [](double x) { return -(x - 0.02) * (x - 0.02) * 100.0; }, 0.0,
                    3.0, 0.0, 10.0, 0.02},
        MaximumCase{"a guess a rounding error below the limit", [](double x) { return -(x - 9.9) * (x - 9.9); },
                    10.0 - 1e-15, 1.0, 0.0, 10.0, 9.9}),
    [](const ::testing::TestParamInfo<MaximumCase>& param) { return "case" + std::to_string(param.index); });

TEST(EventSearchRoot, BracketsFromAGuessAndRefines) {
    auto f = [](double x) { return std::cos(x); };
    // Forward from 0.3 (f > 0) to the first sign change, then to the root.
    const SignChange forward = walkToSignChange(f, 0.3, f(0.3), 0.1, 3.0);
    ASSERT_TRUE(forward.found);
    EXPECT_NEAR(refineRoot(f, forward.a, forward.fa, forward.b, forward.fb, 0.0, 1e-9), std::numbers::pi / 2.0, 1e-8);
    // Backward from 3 (f < 0) the same root.
    const SignChange backward = walkToSignChange(f, 3.0, f(3.0), 0.1, 0.0);
    ASSERT_TRUE(backward.found);
    EXPECT_NEAR(refineRoot(f, backward.a, backward.fa, backward.b, backward.fb, 0.0, 1e-9), std::numbers::pi / 2.0,
                1e-8);
    // No sign change before the limit: none found.
    EXPECT_FALSE(walkToSignChange(f, 0.3, f(0.3), 0.1, 1.5).found);
}

}  // namespace
}  // namespace quelvor
