#pragma once
// Analytic pass engine: finds the passes of one satellite over the station within a
// window of about a day from a single state vector, on a two-body ellipse whose node
// and perigee drift at their secular rates, searching each revolution (perigee to
// perigee) by root finding in the eccentric anomaly.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "orbit/constants.h"
#include "orbit/event_search.h"

namespace quelvor {

inline constexpr double kPassGm = earth::kGMKm;                      // km^3/s^2
inline constexpr double kPassEarthRadius = earth::kEquatorialRadiusKm;  // km, equatorial
inline constexpr double kPassPolarRadius = 6356.75;      // km
inline constexpr double kPassEarthRate = 15.04106705;    // degrees per hour
inline constexpr double kPassJ2 = earth::kJ2;
inline constexpr double kPassK4 = 7.875e-6;
inline constexpr double kPassKeplerTolerance = 0.01;     // degrees
inline constexpr double kPassRootTolerance = static_cast<double>(0.001f);
inline constexpr double kPassApproachStep = 90.0;        // degrees of eccentric anomaly
inline constexpr double kPassHorizonStep = 5.0;
inline constexpr double kPassForwardLimit = 359.98;
inline constexpr double kPassOpticalMinElevation = 10.0;
inline constexpr double kPassRadioMinElevation = 0.5;
inline constexpr double kPassDegreesPerRadian = 57.29577951308231;
inline constexpr double kPassNotFound = -1.0;

// Cosine and sine of an angle (degrees) that stays the same through a search, worked out
// again only when the angle changes.
struct SteadyAngle {
    double degrees = std::nan("");
    double cosine = 1.0, sine = 0.0;
    const SteadyAngle& of(double angle) {
        if (angle != degrees) {
            degrees = angle;
            cosine = std::cos(angle / kPassDegreesPerRadian);
            sine = std::sin(angle / kPassDegreesPerRadian);
        }
        return *this;
    }
};

// The ellipse of one satellite and window. Times are hours from 0 h UTC of the window's date.
struct PassOrbit {
    double startHours = 0.0;     // t0
    double endHours = 0.0;
    double julianDate0 = 0.0;    // 0 h UTC of the window's date
    double gmst0 = 0.0;          // degrees, at julianDate0
    double semiMajorAxis = 0.0;  // km
    double eccentricity = 0.0;
    double inclination = 0.0;    // degrees
    double node0 = 0.0, perigee0 = 0.0;  // degrees at t0
    double trueAnomaly0 = 0.0, eccentricAnomaly0 = 0.0, meanAnomaly0 = 0.0;  // degrees at t0
    double meanMotion = 0.0;     // radians per hour
    double nodeRate = 0.0, perigeeRate = 0.0;  // degrees per day
    mutable SteadyAngle inclinationTrig;
};

struct PassStation {
    double latitude = 0.0;            // geodetic, degrees
    double longitude = 0.0;           // degrees east
    double utcOffset = 0.0;           // hours
    double altitudeKm = 0.0;
    double geocentricLatitude = 0.0;  // degrees
    double distance = 0.0;            // km from the Earth's centre
    double culminationTime = kPassNotFound;
    double riseTime = kPassNotFound;
    double setTime = kPassNotFound;
    // Eccentric anomaly (degrees) of the set of the pass just found when it lies in the same
    // revolution, where the rest of the revolution may hold another pass; -1 otherwise.
    double resumeAnomaly = kPassNotFound;
    mutable SteadyAngle geocentricTrig, geodeticTrig;
};

// One reported pass.
struct PassEvent {
    double riseTime = 0.0;       // hours from 0 h of the window's date
    double durationHours = 0.0;
    double riseAzimuth = 0.0;    // degrees 0..360
    double setAzimuth = 0.0;
    int maxElevation = 0;        // whole degrees, the highest of the pass, truncated
    int32_t minRange = 0;        // whole km, the least of the pass, truncated
    // The same untruncated, and the culmination (on the ellipse the closest approach, or for
    // a pass without one above the horizon its highest point; once refined, the highest
    // point), for callers that compare.
    double highestElevation = 0.0;  // degrees
    double leastRange = 0.0;        // km
    double culminationTime = 0.0;   // hours from 0 h of the window's date
};

struct PassLookAngles {
    double azimuth = 0.0;    // degrees 0..360
    double elevation = 0.0;  // degrees
    double range = 0.0;      // km
};

// What predictPasses needs for one window.
struct PassWindow {
    double positionKm[3] = {};
    double velocityKmS[3] = {};
    double startHours = 0.0;
    double endHours = 0.0;
    double julianDate0 = 0.0;
    double gmst0 = 0.0;              // degrees
    double brouwerMeanMotion = 0.0;  // revolutions per day
};

struct PassSite {
    double stationLatitude = 0.0;   // degrees geodetic
    double stationLongitude = 0.0;  // degrees east
    double stationAltitude = 0.0;   // metres
    double utcOffsetHours = 0.0;
    char visibility = 'L';          // 'L' line of sight (LOS and HAM), 'O' optical
    double twilightAngle = -12.0;   // degrees
};

// Receives every pass found, with the window's 0 h Julian date and the UTC offset.
using PassWriter = std::function<void(const PassEvent&, double julianDate0, double utcOffset)>;
// Polls the keyboard without waiting: 0 when no key waits, else the key, which is taken.
using KeyPoll = std::function<int()>;

inline constexpr int kPassEscapeKey = 27;

// Fills the station record: geocentric latitude and distance from the Earth's centre.
PassStation passStationFromSite(const PassSite& site);

// Osculating two-body elements from a state vector (km, km/s) into orbit (a, e, i, node0,
// perigee0 and the anomalies at t0). Returns 0, or 1 when the state is not an ellipse.
int elementsFromState(const double positionKm[3], const double velocityKmS[3], PassOrbit& orbit);

// 1 + delta: the secular rate of the mean anomaly over the mean motion, from J2.
double secularMeanMotionFactor(const PassOrbit& orbit);

// Secular node and perigee rates (degrees per day) from J2, J2 squared and J4.
void secularRates(PassOrbit& orbit);

// Inertial position (km) at t, hours from 0 h of the window's date.
void orbitPositionAtTime(const PassOrbit& orbit, double t, double positionKm[3]);

// Inertial position (km) at eccentric anomaly E (degrees), with node and perigee of time t.
void positionAtEccentricAnomaly(const PassOrbit& orbit, double eccentricAnomaly, double t,
                                   double positionKm[3]);

// Sidereal angle of the station at t, degrees 0..360.
double stationSiderealAngle(const PassOrbit& orbit, const PassStation& station, double t);

PassLookAngles passLookAngles(const PassOrbit& orbit, const PassStation& station,
                                const double positionKm[3], double t);

// range * (sin(elevation) - sin(minimum elevation)), km; the range goes to *rangeKm when given.
double elevationMargin(const PassOrbit& orbit, const PassStation& station, double minElevation,
                        double eccentricAnomaly, double t, double* rangeKm = nullptr);

// d/dE of half the squared range (km^2 per radian of E), with the node and perigee drifting
// and the station turning: negative while the satellite approaches.
double rangeSlope(const PassOrbit& orbit, const PassStation& station, double eccentricAnomaly,
                   double t);

// Hours from 0 h of the window's date at eccentric anomaly E (degrees): in the window's first
// revolution counted from t0, in later ones from the revolution's start (its perigee).
double timeAtEccentricAnomaly(const PassOrbit& orbit, double eccentricAnomaly,
                                 bool firstRevolution, double revolutionStart);

// Which sign changes a root search accepts, seen with E increasing.
enum class Crossing {
    Any,
    Rising,   // negative to positive: for rangeSlope a range minimum, for elevationMargin a rise
    Falling,  // positive to negative: for elevationMargin a set
};

struct RootSearch {
    double eccentricAnomaly = 0.0;  // the root, or where the search stopped
    bool found = false;
};

// Steps E (degrees) from start by step until f changes sign as crossing allows, then refines
// by false position until |f| <= the root tolerance. E stays within [lowerLimit, 360]; a
// forward search fails once E passes 359.98, a backward one once E reaches lowerLimit (which
// may be negative: a search back into the revolution before).
template <class Function>
RootSearch bracketAndRefine(double start, double step, Function&& f, Crossing crossing,
                              double lowerLimit = 0.0) {
    RootSearch result;
    double e = start;
    double fe = f(e);
    double oldE = e, oldF = fe;
    for (;;) {
        if ((step > 0.0 && e > kPassForwardLimit) || (step < 0.0 && e <= lowerLimit)) {
            result.eccentricAnomaly = e;
            return result;
        }
        oldE = e;
        oldF = fe;
        e = std::fmin(std::fmax(e + step, lowerLimit), 360.0);
        fe = f(e);
        if ((oldF >= 0.0) == (fe >= 0.0)) continue;
        // The sign change as seen with E increasing.
        const double lowF = step > 0.0 ? oldF : fe;
        if (crossing == Crossing::Rising && lowF >= 0.0) continue;
        if (crossing == Crossing::Falling && lowF < 0.0) continue;
        break;
    }
    result.eccentricAnomaly = refineRoot(f, oldE, oldF, e, fe, kPassRootTolerance, 1e-12);
    result.found = true;
    return result;
}

// Searches one revolution for a pass, filling the station's culmination, rise and set times
// (hours; -1 when not found). The culmination is the closest approach; for a high orbit that
// rises only after a closest approach below the horizon, it is the highest point of the pass.
// With fromAnomaly (degrees) the search takes up the rest of the revolution from there, after
// a pass that set there. Returns the start of the next revolution.
double findPassInRevolution(const PassOrbit& orbit, PassStation& station, double minElevation,
                               bool firstRevolution, double revolutionStart,
                               double fromAnomaly = kPassNotFound);

// The highest elevation between two times (hours) and when it is reached.
struct PassHighestPoint {
    double time = 0.0;
    double elevation = 0.0;  // degrees
};
PassHighestPoint highestPoint(const PassOrbit& orbit, const PassStation& station, double from, double to);

// True when the satellite at positionKm is outside the Earth's shadow; sunDirection is a unit vector.
bool sunlitTest(const double sunDirection[3], const double positionKm[3]);

// Optical visibility at t: the station dark to the twilight angle and the satellite sunlit.
bool passOpticallyVisible(const PassOrbit& orbit, const PassStation& station,
                            double twilightAngle, double t);

// The window's ellipse: elements from the state, secular rates, the propagator's mean motion.
// Returns 0, or 1 when the state gives no ellipse to search.
int passOrbitFromWindow(const PassWindow& window, PassOrbit& orbit);

// Orbits at or below this mean motion (revolutions per day; a period of 225 minutes or more),
// or at least this eccentric, are searched by the horizon scan below instead of revolution by
// revolution: a closest approach says little about a satellite that hangs over the station
// for hours or days, or whose highest point lies well away from its closest approach.
inline constexpr double kPassLongPeriodMeanMotion = 6.4;
inline constexpr double kPassScanEccentricity = 0.1;
// The shortest step of the horizon scan, hours.
inline constexpr double kPassScanMinStep = 20.0 / 3600.0;

// elevationMargin at a time t (hours), the eccentric anomaly from Kepler's equation.
double elevationMarginAtTime(const PassOrbit& orbit, const PassStation& station, double minElevation,
                                double t);

// An upper bound (km per hour) of how fast elevationMargin can change: (1 + sin of the
// minimum elevation) times the satellite's greatest speed over the turning Earth.
double marginRateBound(const PassOrbit& orbit, double minElevation);

// One interval at or above the minimum elevation; rise and set in hours.
struct PassInterval {
    double rise = kPassNotFound;
    double set = kPassNotFound;
};

// The passes of a long-period orbit found by the sign of the elevation margin in time,
// stepping no further than the margin allows by its rate bound, so no crossing is stepped
// over (bar a pass shorter than kPassScanMinStep). A pass up at the window start rises
// there; a pass rising before endHours is followed to its set up to a day past endHours,
// and one still up then sets at endHours, so the next window lists the rest of it.
std::vector<PassInterval> scanHorizon(const PassOrbit& orbit, const PassStation& station, double minElevation);

// Times a pass found on the ellipse again before it is reported, given the time (hours) of
// its highest point on the ellipse; false drops the pass.
using PassRefiner = std::function<bool(PassEvent& event, double highestPointTime)>;

// Finds and reports every pass of one window, each refined first when refine is given.
// Returns 1 when Esc stopped it, else 0.
int predictPasses(const PassWindow& window, const PassSite& site, const PassWriter& writer,
                   const KeyPoll& pollKey, const PassRefiner& refine = {});

}  // namespace quelvor
