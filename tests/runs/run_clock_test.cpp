#include "runs/run_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quelvor {
namespace {

ElementSet loadedSatellite() {
    ElementSet e;
    e.meanMotion = 15.5;
    e.epochJulianDate = juldatFromCaldatGmt(3, 1, 2026, 6.0).value().julianDate;  // epoch 1 March 2026, 06:00 UTC
    return e;
}

double julianDate(int32_t month, int32_t day, int32_t year, double hours) {
    return juldatFromCaldatGmt(month, day, year, hours).value().julianDate;
}

TEST(DeltaSpan, OneHourAtOneMinuteSteps) {
    const ElementSet e = loadedSatellite();
    RunClock clock;
    CurrentTime now;
    ASSERT_EQ(setDeltaSpan(3, 5, 26, "12:30:00", "00:01:00:00", 1.0, true, -5, clock, now), DeltaSpan::Ready);
    EXPECT_EQ(clock.totalRecords, 60);
    EXPECT_EQ(clock.recordNumber, 2);
    EXPECT_NEAR(clock.startJulianDate, julianDate(3, 5, 2026, 12.5), 1e-9);
    EXPECT_NEAR((clock.stopJulianDate - clock.startJulianDate) * 24.0, 1.0, 1e-7);
    // The clock stands at the start instant.
    EXPECT_NEAR(now.julianDate, clock.startJulianDate, 1e-9);
    EXPECT_NEAR(now.utHours, 12.5, 1e-6);
    EXPECT_EQ(now.year, 2026);

    // Stepping as a run does: the first instant is one step after the start, and the run
    // stops at the stop instant, having computed 59 steps while the counter went 2..60.
    std::vector<double> minutesAfterStart;
    std::vector<int32_t> shownRecords;
    clock.firstStep = 0;
    for (int guard = 0; guard < 100; ++guard) {
        advanceRunClock(clock, e, -5, now);
        clock.firstStep = 1;
        if (runClockExpired(clock, now)) break;
        minutesAfterStart.push_back((now.julianDate - clock.startJulianDate) * 1440.0);
        shownRecords.push_back(clock.recordNumber++);
    }
    ASSERT_EQ(minutesAfterStart.size(), 59u);
    EXPECT_NEAR(minutesAfterStart.front(), 1.0, 1e-6);
    EXPECT_NEAR(minutesAfterStart.back(), 59.0, 1e-6);
    EXPECT_EQ(shownRecords.front(), 2);
    EXPECT_EQ(shownRecords.back(), 60);
    EXPECT_NEAR(clock.minutesSinceEpoch, (clock.stopJulianDate - e.epochJulianDate) * 1440.0, 1e-6);
}

TEST(DeltaSpan, SteppedClockMatchesTheFullConversionAcrossMidnights) {
    // Seven-minute steps for two days from 22:00 UTC, with the station five hours west:
    // UTC and local midnights fall between steps at different instants.
    const ElementSet e = loadedSatellite();
    RunClock clock;
    CurrentTime now;
    ASSERT_EQ(setDeltaSpan(12, 31, 2025, "22:00:00", "02:00:00:00", 7.0, true, -5, clock, now), DeltaSpan::Ready);
    int steps = 0;
    for (clock.firstStep = 0;; clock.firstStep = 1, ++steps) {
        advanceRunClock(clock, e, -5, now);
        if (runClockExpired(clock, now)) break;
        const CurrentTime full = currentTimeFromJuldat(now.julianDate, -5);
        ASSERT_EQ(now.year, full.year) << steps;
        ASSERT_EQ(now.month, full.month) << steps;
        ASSERT_EQ(now.day, full.day) << steps;
        ASSERT_NEAR(now.utHours, full.utHours, 1e-9) << steps;
        ASSERT_NEAR(now.utcDayOfYear, full.utcDayOfYear, 1e-9) << steps;
        ASSERT_NEAR(now.localDayOfYear, full.localDayOfYear, 1e-9) << steps;
        ASSERT_NEAR(now.gmst, full.gmst, 1e-12) << steps;
    }
    EXPECT_EQ(steps, 2 * 1440 / 7);
}

TEST(DeltaSpan, RefusalsAndYears) {
    constexpr bool loaded = true;
    RunClock clock;
    CurrentTime now;
    // A zero length puts the start on the stop.
    EXPECT_EQ(setDeltaSpan(3, 5, 26, "00:00:00", "00:00:00:00", 1.0, loaded, 0, clock, now), DeltaSpan::StartNotBeforeStop);
    // No satellite loaded: the span is kept but the run is refused.
    EXPECT_EQ(setDeltaSpan(3, 5, 26, "00:00:00", "01:00:00:00", 1.0, !loaded, 0, clock, now), DeltaSpan::NoSatellite);
    EXPECT_EQ(clock.totalRecords, 1440);

    struct Case {
        int32_t year, expected;
    } years[] = {{26, 2026}, {0, 2000}, {56, 2056}, {57, 1957}, {99, 1999}, {2031, 2031}};
    for (const Case& c : years) {
        ASSERT_EQ(setDeltaSpan(1, 2, c.year, "00:00:00", "00:00:10:00", 1.0, loaded, 0, clock, now), DeltaSpan::Ready);
        EXPECT_EQ(now.year, c.expected) << c.year;
        EXPECT_EQ(clock.totalRecords, 10);
    }
}

TEST(DeltaSpan, DigitsAreReadAtFixedPositionsWithoutChecks) {
    RunClock clock;
    CurrentTime now;
    // 'A' is 17 past '0': "0A" reads as 17 hours; a day count and a step of 2.5 minutes.
    ASSERT_EQ(setDeltaSpan(3, 5, 26, "0A:15:30", "02:03:04:05", 2.5, true, 0, clock, now), DeltaSpan::Ready);
    EXPECT_NEAR(now.utHours, 17.0 + 15.0 / 60.0 + 30.0 / 3600.0, 1e-6);
    const double lengthMinutes = 2 * 1440.0 + 3 * 60.0 + 4.0 + 5.0 / 60.0;
    EXPECT_NEAR((clock.stopJulianDate - clock.startJulianDate) * 1440.0, lengthMinutes, 1e-5);
    EXPECT_EQ(clock.totalRecords, static_cast<int32_t>(lengthMinutes / 2.5));
    // A short text reads its missing digits as zero rather than past its end.
    ASSERT_EQ(setDeltaSpan(3, 5, 26, "06", "00:02", 1.0, true, 0, clock, now), DeltaSpan::Ready);
    EXPECT_NEAR(now.utHours, 6.0, 1e-6);
    EXPECT_EQ(clock.totalRecords, 120);
}

// Real Time Mode reads the wired clock; without one the run's instant and minutes stay as they were.
TEST(RealTimeClock, ReadsTheWiredClockOrLeavesTheRunAsItWas) {
    const ElementSet e = loadedSatellite();
    RunClock clock;
    clock.minutesSinceEpoch = 12.0;
    CurrentTime now;
    now.julianDate = 7.0;
    EXPECT_FALSE(readClockNow(ClockSource{}, clock, e, 0, now));
    EXPECT_EQ(clock.minutesSinceEpoch, 12.0);
    EXPECT_EQ(now.julianDate, 7.0);

    // 06:00 local at a station five hours behind UTC: 11:00 UTC, five hours after the epoch.
    const ClockSource wired = [](int32_t) { return LocalClockReading{2026, 3, 1, 6, 0, 0, 0}; };
    EXPECT_TRUE(readClockNow(wired, clock, e, -5, now));
    EXPECT_NEAR(now.julianDate, julianDate(3, 1, 2026, 11.0), 1e-9);
    EXPECT_NEAR(clock.minutesSinceEpoch, 5.0 * 60.0, 1e-4);
}

}  // namespace
}  // namespace quelvor
