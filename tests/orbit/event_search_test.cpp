// The search core every pass event is found with: humps anywhere in the interval, at a limit
// or just before one, roots bracketed from a guess, and the root finder on its own.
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

// The root finder all searches share, on functions with known roots: inside the bracket,
// at either end of it, and curved enough to hold plain false position at one end.
TEST(EventSearchRoot, RefinesKnownRootsInTheirBrackets) {
    struct Case {
        const char* what;
        double (*f)(double);
        double a, b, root;
    };
    const Case cases[] = {
        {"line", [](double x) { return 2.0 * x - 3.0; }, 0.0, 10.0, 1.5},
        {"falling cosine", [](double x) { return std::cos(x); }, 0.0, 3.0, std::numbers::pi / 2.0},
        {"cubic", [](double x) { return x * x * x - 2.0; }, 0.0, 2.0, std::cbrt(2.0)},
        {"steep exponential", [](double x) { return std::exp(20.0 * (x - 0.7)) - 1.0; }, 0.0, 1.0, 0.7},
        {"bracket given high end first", [](double x) { return x - 0.25; }, 1.0, 0.0, 0.25},
        {"root at the lower end", [](double x) { return 1.0 - x; }, 1.0, 4.0, 1.0},
        {"root at the upper end", [](double x) { return x - 4.0; }, 1.0, 4.0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        auto f = [&](double x) {
            ++calls;
            EXPECT_GE(x, std::fmin(c.a, c.b));
            EXPECT_LE(x, std::fmax(c.a, c.b));
            return c.f(x);
        };
        const double root = refineRoot(f, c.a, c.f(c.a), c.b, c.f(c.b), 1e-13, 1e-13);
        EXPECT_NEAR(root, c.root, 1e-9);
        EXPECT_LT(calls, 60);
    }
}

// The fixed-step walk: a sign change of the wrong way is walked past, and a walk that finds
// none says where it stopped, on either side.
TEST(EventSearchRoot, StepWalkFindsTheCrossingAskedForOrStops) {
    auto f = [](double x) { return std::sin(x * std::numbers::pi / 180.0); };  // x in degrees
    const SignChange falling = stepToSignChange(f, 10.0, f(10.0), 50.0, Crossing::Falling, 0.0, 360.0, 359.98);
    ASSERT_TRUE(falling.found);
    EXPECT_LE(falling.a, 180.0);
    EXPECT_GE(falling.b, 180.0);
    const SignChange rising = stepToSignChange(f, 10.0, f(10.0), 50.0, Crossing::Rising, 0.0, 360.0, 359.98);
    EXPECT_FALSE(rising.found);  // its rising zero is the upper end itself
    EXPECT_EQ(rising.b, 360.0);
    const SignChange back = stepToSignChange(f, 170.0, f(170.0), -50.0, Crossing::Any, 20.0, 360.0, 359.98);
    EXPECT_FALSE(back.found);
    EXPECT_EQ(back.b, 20.0);
    EXPECT_FALSE(stepToSignChange(f, 10.0, f(10.0), 0.0, Crossing::Any, 0.0, 360.0, 359.98).found);
}

}  // namespace
}  // namespace quelvor
