/*
 * Tests the Propagator in several areas: its choice between the near-earth model, the deep-space
 * model and none; its refusal of decaying or invalid orbits and of out-of-range instants; its
 * deep-space resonance classes; and whether a result depends on earlier calls. Several free
 * helpers are tested as well: rotated, usableMeanEccentricity and phaseFromAnomaly. makeElements
 * fixes the angles and the epoch, so each case varies only mean motion, eccentricity, inclination
 * and drag. solveMeanMotion bisects for the mean motion at which a quantity computed at
 * construction crosses a limit, so a test can sit exactly one double on either side of it. A
 * refusal shows as status kRefused together with a semi-major axis of 6200000.
 */
#include "orbit/propagate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>

#include "orbit/element_set.h"
#include "orbit/observer_geometry.h"
#include "orbit/time_calendar.h"
#include "orbit/tracked_satellite.h"

namespace quelvor {
namespace {

// Right ascension 40, argument of perigee 120 and mean anomaly 200 stay fixed. The epoch is filled
// in every form the element set carries, so no epoch field is left at its default.
ElementSet makeElements(double meanMotion, double eccentricity, double inclination,
                        double bstar = 0.0) {
    ElementSet e;
    e.meanMotion = meanMotion;
    e.eccentricity = eccentricity;
    e.inclination = inclination;
    e.raan = 40.0;
    e.argPerigee = 120.0;
    e.meanAnomaly = 200.0;
    e.bstar = bstar;
    e.epochYear = 2026;
    e.epochDay = 344.5;
    e.epoch = 26344.5;
    e.epochJulianDate = 2461385.0;
    return e;
}

// Refused results are checked with this too, so a refusal must leave finite numbers in all six
// vector components, in the semi-major axis and in the phase.
bool finiteState(const OrbitState& s) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s.positionKm[i]) || !std::isfinite(s.velocityKmS[i])) return false;
    return std::isfinite(s.semiMajorAxis) && std::isfinite(s.phase);
}

// The mean motion at which f (decreasing in the mean motion) crosses target, found by
// bisection to the last bit.
double solveMeanMotion(const std::function<double(double)>& f, double target, double lo, double hi) {
    // The caller must pass f(lo) > target >= f(hi). The loop usually ends well before 200 rounds,
    // once lo and hi are adjacent doubles and mid rounds onto one of them.
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid == lo || mid == hi) break;
        (f(mid) > target ? lo : hi) = mid;
    }
    return lo;  // f(lo) > target >= f(hi)
}

TEST(DecayAndModelChoice, MeanMotionPreCheck) {
    // A mean motion of 16.5 rev/day is rejected at construction. The model stays kNone, and both
    // the result and the stored model state carry the 6200000 marker, while 16.3 is accepted as
    // SGP4.
    Propagator decaying(makeElements(16.5, 0.0005, 51.6));
    EXPECT_EQ(decaying.model(), OrbitModel::kNone);
    const Propagation refused = decaying.propagate(0.0);
    EXPECT_EQ(refused.status, PropagationStatus::kRefused);
    EXPECT_EQ(refused.orbit.semiMajorAxis, 6200000.0);
    EXPECT_EQ(decaying.modelState().currentSemiMajorAxis, 6200000.0);

    Propagator p(makeElements(16.3, 0.0005, 51.6));
    const Propagation r = p.propagate(0.0);
    EXPECT_EQ(r.status, PropagationStatus::kOk);
    EXPECT_EQ(p.model(), OrbitModel::kSgp4);
    EXPECT_GT(r.orbit.semiMajorAxis, 6526000.5);
    EXPECT_TRUE(finiteState(r.orbit));
}

TEST(DecayAndModelChoice, PerigeeLimitAndLowPerigeeDensity) {
    const double e = 0.01;
    // Each call builds a fresh Propagator and reads the perigee it computed at construction,
    // before any propagate call.
    auto perigee = [e](double n) { return Propagator(makeElements(n, e, 65.0)).modelState().near.perigeeKm; };
    // Perigee falls as the mean motion rises.
    const double at140 = solveMeanMotion(perigee, 140.0, 15.0, 16.4);
    // Here 100 lies above the solved mean motion, so nextafter steps one double upward, onto the
    // bisection's hi side, where the perigee is no longer above 140 km.
    const double refusedN = std::nextafter(at140, 100.0);  // perigee <= 140.0 km
    Propagator refused(makeElements(refusedN, e, 65.0));
    const Propagation r = refused.propagate(0.0);
    EXPECT_EQ(r.status, PropagationStatus::kRefused);
    EXPECT_LE(refused.modelState().near.perigeeKm, 140.0);
    // The perigee sits within 1e-9 km of 140, which shows that the refusal takes effect at exactly
    // 140 km and not only below it.
    EXPECT_NEAR(refused.modelState().near.perigeeKm, 140.0, 1e-9);
    EXPECT_EQ(r.orbit.semiMajorAxis, 6200000.0);
    EXPECT_EQ(refused.model(), OrbitModel::kNone);  // the model was not initialised

    // The lo side of this crossing has a perigee just above 140.1 km, so this orbit must be
    // accepted.
    const double at1401 = solveMeanMotion(perigee, 140.1, 15.0, 16.4);
    Propagator low(makeElements(at1401, e, 65.0));
    const Propagation lowAt0 = low.propagate(0.0);
    EXPECT_EQ(lowAt0.status, PropagationStatus::kOk);
    const NearEarthCoefficients& c = low.modelState().near;
    EXPECT_NEAR(c.perigeeKm, 140.1, 1e-9);
    EXPECT_NEAR((c.s4 - 1.0) * sgp::XKMPER, 62.1, 1e-6);  // S4 = perigee - 78 km
    // qoms24 follows from the lowered S4: 120 - 62.1 = 57.9 km, divided by XKMPER and raised to
    // the fourth power.
    EXPECT_NEAR(c.qoms24, std::pow((120.0 - 62.1) / sgp::XKMPER, 4), 1e-15);
    EXPECT_TRUE(c.simpleDrag);
    EXPECT_TRUE(finiteState(lowAt0.orbit));

    // Above 156 km the published density parameters hold.
    Propagator higher(makeElements(15.5, e, 65.0));
    EXPECT_TRUE(higher.propagate(0.0).ok());
    // Exact equality with the constants shows that no adjustment at all is applied to an orbit
    // with this perigee.
    EXPECT_DOUBLE_EQ(higher.modelState().near.s4, sgp::S);
    EXPECT_DOUBLE_EQ(higher.modelState().near.qoms24, sgp::QOMS2T);
}

TEST(DecayAndModelChoice, DeepSpaceFromAPeriodOf225Minutes) {
    const double e = 0.1, incl = 30.0;
    // The period is 1440 divided by brouwerMeanMotion, so bisecting it finds the mean motion whose
    // period is 225 minutes.
    auto periodMinutes = [&](double n) { return 1440.0 / Propagator(makeElements(n, e, incl)).brouwerMeanMotion(); };
    const double n225 = solveMeanMotion(periodMinutes, 225.0, 6.0, 7.0);
    EXPECT_NEAR(periodMinutes(n225), 225.0, 1e-9);
    Propagator p(makeElements(n225, e, incl));
    EXPECT_TRUE(p.propagate(0.0).ok());
    EXPECT_EQ(p.model(), OrbitModel::kSdp4);
    // A mean motion 1e-9 lower gives a longer period and must stay SDP4; 1e-9 higher gives a
    // shorter one and must switch to SGP4.
    EXPECT_EQ(Propagator(makeElements(n225 - 1e-9, e, incl)).model(), OrbitModel::kSdp4);
    EXPECT_EQ(Propagator(makeElements(n225 + 1e-9, e, incl)).model(), OrbitModel::kSgp4);
}

TEST(DeepSpace, DaysSince1950FollowTheFourDigitYear) {
    struct Case {
        const char* year;
        const char* day;
        double ds50;
    } const cases[] = {
        {"80", "230.29629788", 11187.29629788},  // the published rule gives the same for 1980
        {"57", "001.00000000", 2558.0},
        {"99", "365.50000000", 18262.5},
        {"00", "001.00000000", 18263.0},          // not 1980, as years below 10 once were
        {"05", "100.00000000", 20189.0},
        {"26", "344.50000000", 28103.5},
    };
    for (const auto& c : cases) {
        std::string l1 = "1 99999U          80230.29629788  .01431103  00000-0  14311-1";
        // Columns 18-19 of the first line hold the two-digit year, and columns 20-31 hold the day
        // of the year.
        l1.replace(18, 2, c.year);
        l1.replace(20, 12, c.day);
        ElementSet e;
        const std::optional<ElementSet> parsed = parseElementRecord("X", l1, "2 99999  46.7916 230.4354 7318036  47.4722  10.4117  2.28537848");
        ASSERT_TRUE(parsed);
        e = *parsed;
        // For example, year 57, day 1: seven years of 365 days plus the leap days of 1952 and 1956
        // make 2557, and adding the day gives 2558. Year 00 lands after 99, at 18263.
        EXPECT_NEAR(ds50FromEpoch(e), c.ds50, 1e-8) << c.year;
        // The epoch's sidereal angle agrees with the sidereal time of the calendar routines.
        Propagator p(e);
        ASSERT_TRUE(p.propagate(0.0).ok());
        // Julian dates begin at noon, so adding 0.5 and keeping the fraction gives the time since
        // midnight, which 24 turns into hours.
        const double hours = (e.epochJulianDate + 0.5 - std::floor(e.epochJulianDate + 0.5)) * 24.0;
        const double gmst = gmstFromJuldat(e.epochJulianDate, hours);
        // remainder folds the difference into (-π, π], so angles that differ by whole turns
        // compare as equal.
        EXPECT_NEAR(std::remainder(p.modelState().deep.thgr - gmst, 2.0 * sgp::PI), 0.0, 1e-5) << c.year;
    }
}

TEST(DeepSpace, ResonanceBands) {
    struct Case {
        const char* what;
        double n, e, incl;
        Resonance resonance;
    } const cases[] = {
        {"geostationary", 1.0027, 0.0002, 0.05, Resonance::kOneDay},
        {"inclined geosynchronous", 1.0027, 0.001, 55.0, Resonance::kOneDay},
        {"twelve-hour e 0.7", 2.0056, 0.7, 63.4, Resonance::kHalfDay},
        {"twelve-hour e 0.66", 2.0056, 0.66, 63.4, Resonance::kHalfDay},
        {"twelve-hour e 0.6", 2.0056, 0.6, 63.4, Resonance::kHalfDay},
        {"twelve-hour e 0.72", 2.0056, 0.72, 63.4, Resonance::kHalfDay},
        {"twelve-hour circular", 2.0056, 0.01, 55.0, Resonance::kNone},
        {"navigation, 14 h", 1.7, 0.01, 56.0, Resonance::kNone},
        {"transfer orbit", 2.3, 0.73, 27.0, Resonance::kNone},
    };
    // Mean motions near 1 rev/day are expected in the one-day class. Near 2 rev/day, only the
    // cases with eccentricity 0.6-0.72 are expected in the half-day class; the circular
    // twelve-hour case, the 1.7 case and the 2.3 case have none.
    for (const auto& c : cases) {
        Propagator p(makeElements(c.n, c.e, c.incl));
        ASSERT_TRUE(p.propagate(0.0).ok()) << c.what;
        EXPECT_EQ(p.model(), OrbitModel::kSdp4) << c.what;
        EXPECT_EQ(p.modelState().deep.resonance, c.resonance) << c.what;
        // Ten days of stepping stays finite and bound.
        for (double t = 0.0; t <= 14400.0; t += 97.0) {
            const Propagation r = p.propagate(t);
            ASSERT_TRUE(r.ok()) << c.what << t;
            ASSERT_TRUE(finiteState(r.orbit)) << c.what << t;
        }
    }
}

TEST(DeepSpace, StateDoesNotDependOnEarlierInstants) {
    const ElementSet sets[] = {
        makeElements(1.0027, 0.0002, 0.05),    // one-day resonance, low inclination
        makeElements(2.0056, 0.7, 63.4),       // half-day resonance
        makeElements(2.28537848, 0.7318036, 46.7916, 0.014311),
        makeElements(15.5, 0.001, 51.6, 1e-4),  // near earth
    };
    for (const auto& e : sets) {
        for (double target : {100.0, -100.0, 5000.0}) {
            // direct goes straight to the target. stepped first visits 1000, -3000 and 20000
            // minutes, then ten minutes before the target. The results must match bit for bit,
            // with EXPECT_EQ rather than a tolerance, for all four sets, near-earth included.
            Propagator direct(e), stepped(e);
            const Propagation pa = direct.propagate(target);
            ASSERT_TRUE(pa.ok());
            ASSERT_TRUE(stepped.propagate(1000.0).ok());
            ASSERT_TRUE(stepped.propagate(-3000.0).ok());
            ASSERT_TRUE(stepped.propagate(20000.0).ok());
            // Ten minutes before: nothing of that instant (periodics, resonance rates) is reused.
            ASSERT_TRUE(stepped.propagate(target - 10.0).ok());
            const Propagation pb = stepped.propagate(target);
            ASSERT_TRUE(pb.ok());
            const OrbitState &a = pa.orbit, &b = pb.orbit;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(a.positionKm[i], b.positionKm[i]) << e.meanMotion << " " << target;
                EXPECT_EQ(a.velocityKmS[i], b.velocityKmS[i]) << e.meanMotion << " " << target;
            }
        }
    }
}

TEST(Propagation, APropagatorMadeAgainGivesTheSameStatesAndKeepsTheElements) {
    ElementSet e = makeElements(2.0056, 0.7, 63.4, 1e-4);
    const ElementSet before = e;
    // e is a named copy checked against before at the end, so constructing and propagating must
    // leave the element set passed in unchanged.
    Propagator p(e);
    Propagation first[3], second[3];
    const double instants[] = {0.0, 700.0, 1500.0};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE((first[i] = p.propagate(instants[i])).ok());
    // Assigning a new Propagator over a used one must drop the old one's state, so the same three
    // instants reproduce exactly.
    p = Propagator(e);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE((second[i] = p.propagate(instants[i])).ok());
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(first[i].orbit.positionKm[k], second[i].orbit.positionKm[k]);
    EXPECT_EQ(before, e);

    // One made for a new satellite follows the new one.
    p = Propagator(makeElements(15.2, 0.001, 98.0));
    const Propagation other = p.propagate(0.0);
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(p.model(), OrbitModel::kSgp4);
    // At 15.2 rev/day and eccentricity 0.001, the distance from the centre must lie within 120 km
    // of 6378.135 + 580 km.
    EXPECT_NEAR(std::hypot(other.orbit.positionKm[0], other.orbit.positionKm[1], other.orbit.positionKm[2]),
                6378.135 + 580.0, 120.0);
}

TEST(Propagation, PhaseCountsTwoHundredFiftySixPerRevolution) {
    for (const auto& e : {makeElements(15.0, 0.001, 51.6), makeElements(1.0027, 0.0002, 0.05)}) {
        Propagator p(e);
        Propagation r = p.propagate(0.0);
        ASSERT_TRUE(r.ok());
        const OrbitState& s = r.orbit;
        // 360 degrees map to 256 phase units, so a mean anomaly of 200 degrees gives 200 * 256 /
        // 360 ≈ 142.2.
        EXPECT_NEAR(s.phase, e.meanAnomaly * 256.0 / 360.0, 1e-3);
        const double minutesPerRev = 1440.0 / p.brouwerMeanMotion();
        int wraps = 0;
        float last = s.phase;
        // s refers to r.orbit, so each assignment to r updates s. With 200 steps per revolution,
        // each step must add 256 / 200 = 1.28 within 0.05. A drop marks one wrap from 256 to 0,
        // and three revolutions from about 142 must wrap exactly three times.
        for (double t = minutesPerRev / 200.0; t <= 3.0 * minutesPerRev; t += minutesPerRev / 200.0) {
            ASSERT_TRUE((r = p.propagate(t)).ok());
            ASSERT_GE(s.phase, 0.0f);
            ASSERT_LT(s.phase, 256.0f);
            if (s.phase < last) ++wraps;
            else EXPECT_NEAR(s.phase - last, 256.0 / 200.0, 0.05) << t;
            last = s.phase;
        }
        EXPECT_EQ(wraps, 3);
    }
}

TEST(Propagation, SmallStepsRotateTheSineAndCosineToAFewUlp) {
    for (double angle : {0.0, 0.3, 1.7, -2.9, 6.2}) {
        // The error stays under 1.5e-15 for deltas from 0 up to 2.5 rad, of either sign, and for
        // base angles on both sides of zero.
        const SinCos base{std::sin(angle), std::cos(angle)};
        for (double delta : {0.0, 1e-12, -3e-7, 1e-4, -0.01, 0.05, 0.1, -0.125, 0.126, -0.5, 2.5}) {
            const SinCos r = rotated(base, delta);
            EXPECT_NEAR(r.sin, std::sin(angle + delta), 1.5e-15) << angle << " " << delta;
            EXPECT_NEAR(r.cos, std::cos(angle + delta), 1.5e-15) << angle << " " << delta;
        }
    }
}

TEST(Propagation, MeanEccentricityLimits) {
    struct Case {
        double e;
        std::optional<double> usable;
    } const cases[] = {
        {0.5, 0.5},        {0.999999, 0.999999}, {1.0, std::nullopt}, {1.2, std::nullopt},
        {2e-6, 2e-6},      {5e-7, 1e-6},         {0.0, 1e-6},         {-0.0009, 1e-6},
        {-0.001, 1e-6},    {-0.0011, std::nullopt}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    // 1e-6 is the floor: 5e-7, 0 and negatives down to -0.001 become 1e-6. By contrast, -0.0011, 1
    // and above, and NaN are unusable.
    for (const auto& c : cases) EXPECT_EQ(usableMeanEccentricity(c.e), c.usable) << c.e;
}

TEST(Propagation, PhaseJustBelowAFullTurnWrapsToZero) {
    // Anomalies just below 2π, and a tiny negative one, must give 0 rather than 256, so the phase
    // stays in [0, 256). -π/2 wraps to three quarters of 256, which is 192.
    EXPECT_EQ(phaseFromAnomaly(2.0 * sgp::PI - 1e-9), 0.0f);
    EXPECT_EQ(phaseFromAnomaly(-1e-12), 0.0f);
    EXPECT_NEAR(phaseFromAnomaly(sgp::PI), 128.0f, 1e-4f);
    EXPECT_NEAR(phaseFromAnomaly(-sgp::PI / 2.0), 192.0f, 1e-4f);
}

TEST(Propagation, DragBringsTheSatelliteDownToTheDecayLimit) {
    // At 16 rev/day with a drag term of 0.01, the loop steps 60 minutes at a time until the first
    // refusal. Each accepted step must stay above the 6526000.5 bound.
    Propagator p(makeElements(16.0, 0.0005, 51.6, 0.01));
    Propagation r;
    double decayedAt = -1.0;
    for (double t = 0.0; t < 100000.0; t += 60.0) {
        r = p.propagate(t);
        if (!r.ok()) {
            decayedAt = t;
            break;
        }
        EXPECT_GT(r.orbit.semiMajorAxis, 6526000.5);
    }
    ASSERT_GT(decayedAt, 0.0);
    EXPECT_EQ(r.orbit.semiMajorAxis, 6200000.0);
    EXPECT_EQ(r.status, PropagationStatus::kRefused);
    // Every later instant is refused too, also far beyond, where the squared drag factor
    // would grow again; the epoch itself still propagates.
    for (double t = decayedAt; t < 1.0e6; t *= 1.7) EXPECT_FALSE(p.propagate(t).ok()) << t;
    EXPECT_TRUE(p.propagate(0.0).ok());
    // The same for a deep-space orbit with an absurd drag term.
    Propagator q(makeElements(2.0, 0.7, 63.4, 5.0e4));
    EXPECT_TRUE(q.propagate(0.0).ok());
    // Only accepted results are checked, and each must stay within 1e6 km of the centre; refused
    // instants pass the loop silently.
    for (double t = 1.0e4; t < 1.0e8; t *= 3.0) {
        if (const Propagation d = q.propagate(t); d.ok()) {
            const double* x = d.orbit.positionKm;
            EXPECT_LT(std::hypot(x[0], x[1], x[2]), 1.0e6) << t;
        }
    }
}

TEST(Propagation, BadElementsAndInstantsAreRefusedWithoutNaN) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        ElementSet e;
    };
    auto with = [](std::function<void(ElementSet&)> change) {
        ElementSet e = makeElements(15.0, 0.001, 51.6, 1e-4);
        change(e);
        return e;
    };
    // Each case starts from the valid near-earth set and spoils a single field; the last case also
    // moves it to 2 rev/day, into deep space.
    const Case cases[] = {
        {"eccentricity 1", with([](ElementSet& e) { e.eccentricity = 1.0; })},
        {"eccentricity 1.5", with([](ElementSet& e) { e.eccentricity = 1.5; })},
        {"negative eccentricity", with([](ElementSet& e) { e.eccentricity = -0.1; })},
        {"zero mean motion", with([](ElementSet& e) { e.meanMotion = 0.0; })},
        {"negative mean motion", with([](ElementSet& e) { e.meanMotion = -15.0; })},
        {"NaN mean motion", with([](ElementSet& e) { e.meanMotion = nan; })},
        {"infinite drag", with([](ElementSet& e) { e.bstar = inf; })},
        {"NaN inclination", with([](ElementSet& e) { e.inclination = nan; })},
        {"deep-space eccentricity 1", with([](ElementSet& e) { e.meanMotion = 2.0; e.eccentricity = 1.0; })},
    };
    for (const auto& c : cases) {
        const Propagation r = Propagator(c.e).propagate(10.0);
        EXPECT_EQ(r.status, PropagationStatus::kRefused) << c.what;
        EXPECT_TRUE(finiteState(r.orbit)) << c.what;
        EXPECT_EQ(r.orbit.semiMajorAxis, 6200000.0) << c.what;
    }
    Propagator p(makeElements(2.0056, 0.7, 63.4));
    // A valid deep-space set still refuses NaN, infinite instants, 1e12 and -2e8 minutes, then
    // accepts 1e6, so these refusals leave the Propagator usable.
    for (double t : {nan, inf, -inf, 1.0e12, -2.0e8}) {
        const Propagation r = p.propagate(t);
        EXPECT_EQ(r.status, PropagationStatus::kRefused) << t;
        EXPECT_TRUE(finiteState(r.orbit));
    }
    EXPECT_TRUE(p.propagate(1.0e6).ok());
}

TEST(Propagation, RandomElementSetsNeverGiveNaN) {
    // The fixed seed makes the 3000 sets the same on every run.
    std::mt19937_64 random(20261210);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int produced = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        // Mean motion spans 0.01-19.01 rev/day. Drag spans ±0.5 on every third set and ±5e-4
        // otherwise. Every seventh set becomes nearly circular, and every eleventh is set to an
        // inclination of exactly 0 (odd i) or 180 (even i).
        ElementSet e = makeElements(0.01 + 19.0 * unit(random), unit(random), 180.0 * unit(random),
                                    (unit(random) - 0.5) * (i % 3 == 0 ? 1.0 : 1e-3));
        e.raan = 360.0 * unit(random);
        e.argPerigee = 360.0 * unit(random);
        e.meanAnomaly = 360.0 * unit(random);
        if (i % 7 == 0) e.eccentricity = unit(random) * 1e-5;
        if (i % 11 == 0) e.inclination = (i % 2) ? 0.0 : 180.0;
        Propagator p(e);
        // The instants are the epoch, a random one within ±10 days, and a random one up to 1e5
        // minutes. Out of 9000 results, both outcomes must occur often: more than 1000 produced
        // and more than 100 refused.
        for (double t : {0.0, 1440.0 * (unit(random) - 0.5) * 20.0, 1.0e5 * unit(random)}) {
            const Propagation r = p.propagate(t);
            ASSERT_TRUE(finiteState(r.orbit)) << i;
            (r.ok() ? produced : refused)++;
        }
    }
    EXPECT_GT(produced, 1000);
    EXPECT_GT(refused, 100);
}

// Double-precision reference states of the revised model for a few verification sets, one
// of each resonance kind (the whole set is in sgp4_verification_test.cpp). The program's
// own sidereal time at the epoch moves the resonant sets by under a metre.
TEST(Propagation, AgreesWithTheRevisedModelWhereItShould) {
    struct Case {
        const char *l1, *l2;
        double t, r[3];
        double toleranceKm;
        Resonance resonance;
    } const cases[] = {
        {"1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985",
         "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774", 120.0,
         {-3935.69800083, 409.10980837, 5471.33577327}, 0.01, Resonance::kNone},
        {"1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
         "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656", 120.0,
         {15223.91713658, -17852.95881713, 25280.39558224}, 0.01, Resonance::kHalfDay},
        {"1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
         "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119", 120.0,
         {-14289.19940414, 39469.05530051, 1428.62838591}, 0.01, Resonance::kOneDay},
        {"1 26900U 01039A   06106.74503247  .00000045  00000-0  10000-3 0  8290",
         "2 26900   0.0164 266.5378 0003319  86.1794 182.2590  1.00273847 16981", 9300.0,
         {40968.68133298, -9905.99156086, 11.84946837}, 0.01, Resonance::kOneDay},
    };
    for (const auto& c : cases) {
        ElementSet e;
        const std::optional<ElementSet> parsed = parseElementRecord("REF", c.l1, c.l2);
        ASSERT_TRUE(parsed);
        e = *parsed;
        Propagator p(e);
        // Three sets are checked at 120 minutes and the geostationary one at 9300. Each must be
        // within 0.01 km (10 m) of the reference and fall in the stated resonance class.
        const Propagation r = p.propagate(c.t);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(p.modelState().deep.resonance, c.resonance) << c.l1;
        const OrbitState& s = r.orbit;
        const double d = std::hypot(s.positionKm[0] - c.r[0], s.positionKm[1] - c.r[1],
                                    s.positionKm[2] - c.r[2]);
        EXPECT_LT(d, c.toleranceKm) << c.l1;
    }
}

TEST(TrackedSatellite, AStepAddsTheSubSatellitePoint) {
    TrackedSatellite satellite(makeElements(15.0, 0.001, 51.6));
    // The same argument, 1.234, goes to subSatellitePoint on a copy of the state, and latitude and
    // longitude must match it exactly. At 15 rev/day the altitude must lie between 400 and 800 km.
    ASSERT_EQ(satellite.propagate(30.0, 1.234), PropagationStatus::kOk);
    const SatelliteState& s = satellite.state();
    SatelliteState expected = s;
    subSatellitePoint(expected, 1.234);
    EXPECT_EQ(s.subLatitude, expected.subLatitude);
    EXPECT_EQ(s.subLongitude, expected.subLongitude);
    EXPECT_GT(s.altitudeKm, 400.0);
    EXPECT_LT(s.altitudeKm, 800.0);

    TrackedSatellite decayed(makeElements(16.6, 0.001, 51.6));
    // state() gives a writable reference. The preset latitude must survive a refused step, while
    // the semi-major axis still takes the 6200000 marker.
    decayed.state().subLatitude = 12.5;
    EXPECT_EQ(decayed.propagate(0.0, 1.0), PropagationStatus::kRefused);
    EXPECT_EQ(decayed.state().subLatitude, 12.5);
    EXPECT_EQ(decayed.state().semiMajorAxis, 6200000.0);
}

}  // namespace
}  // namespace quelvor
