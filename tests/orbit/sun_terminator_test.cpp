/*
 * Checks the day-night boundary that traceSunTerminator draws for an instant and a station
 * longitude. Instants are built from UTC calendar dates through a Julian date at zero offset, and
 * the subsolar point serves as the reference. A second test drives the trace through its per-point
 * check callback, showing that a trace stopped early is a prefix of the full curve.
 */
#include "orbit/sun_terminator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quelvor {
namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// optional::value throws if the date is refused, which fails the calling test.
CurrentTime timeAt(int year, int month, int day, double hours) {
    return currentTimeFromJuldat(juldatFromCaldatGmt(month, day, year, hours).value().julianDate, 0);
}

TEST(SunTerminator, BoundaryLiesAQuarterCircleFromTheSubsolarPoint) {
    for (double stationLon : {273.4033, 10.0}) {
        SCOPED_TRACE(stationLon);
        const CurrentTime now = timeAt(2022, 6, 21, 15.0);
        const GeoPoint sun = subsolarPoint(now);
        EXPECT_NEAR(sun.latitude, 23.44, 0.05);
        EXPECT_NEAR(sun.longitude, -45.0, 1.0);  // 15 h UTC: noon at 45 W
        const SunTerminatorCurve curve = traceSunTerminator(now, stationLon);
        ASSERT_EQ(curve.written, kTerminatorPoints);
        for (size_t i = 1; i < 360; ++i) {
            if (std::fabs(curve.latitude[i]) > 83) continue;
            const double lat = curve.latitude[i] * kRad;
            const double lon = curve.longitude[i] * kRad;
            // Cosine of the angle between a curve point and the subsolar point. A boundary point
            // should be 90 degrees away, within 2.5 degrees.
            const double c = std::sin(lat) * std::sin(sun.latitude * kRad) +
                             std::cos(lat) * std::cos(sun.latitude * kRad) * std::cos(lon - sun.longitude * kRad);
            EXPECT_NEAR(std::acos(c) / kRad, 90.0, 2.5) << i;
        }
    }
}

// A stopped trace is the whole trace cut short, so that a map can keep its earlier curve
// beyond it: each point more changes one position, or two where the curve starts again at
// the map's edge, and the check is asked once per point.
TEST(SunTerminator, AStoppedTraceIsTheWholeTraceCutShort) {
    const CurrentTime now = timeAt(2022, 9, 23, 0.0);
    const SunTerminatorCurve whole = traceSunTerminator(now, 0.0);
    ASSERT_EQ(whole.written, kTerminatorPoints);
    int total = 0;
    // An always-true check counts how many times a trace left to finish asks it.
    traceSunTerminator(now, 0.0, [&] { return ++total > 0; });
    auto stoppedAfter = [&](int stop) {
        int points = 0;
        // Returning false on the stop-th call ends the trace; points == stop shows that no call
        // follows the refusal.
        const SunTerminatorCurve curve = traceSunTerminator(now, 0.0, [&] { return ++points < stop; });
        EXPECT_EQ(points, stop);
        return curve;
    };
    SunTerminatorCurve before = stoppedAfter(1);
    EXPECT_EQ(before.written, 1);
    int restarts = 0;
    for (int stop = 2; stop <= total; ++stop) {
        SCOPED_TRACE(stop);
        const SunTerminatorCurve after = stoppedAfter(stop);
        int changed = 0;
        for (size_t k = 0; k < kTerminatorPoints; ++k) {
            changed += after.longitude[k] != before.longitude[k] || after.latitude[k] != before.latitude[k];
        }
        EXPECT_LE(changed, 2);
        EXPECT_TRUE(after.written == before.written || after.written == before.written + 1);
        // Two changed positions mark a restart, which the test expects at longitude plus or minus
        // 180 in the first slot.
        if (changed == 2) {
            ++restarts;
            EXPECT_EQ(std::fabs(after.longitude[0]), 180.0f);
        }
        before = after;
    }
    EXPECT_GT(restarts, 0);
    EXPECT_EQ(before.written, kTerminatorPoints);
    // After the last stop, the curve matches the unstopped trace element for element.
    EXPECT_EQ(before.longitude, whole.longitude);
    EXPECT_EQ(before.latitude, whole.latitude);
}

}  // namespace
}  // namespace quelvor
