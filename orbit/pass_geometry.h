#pragma once
#include <optional>
// The analytic pass engine's geometry: a two-body ellipse fitted to one state vector, whose
// node and perigee drift at their secular rates, and the station turning under it, with the
// functions the pass search (orbit/pass_search.h) finds its events as roots of.
#include <cmath>

#include "foundation/run_options.h"
#include "orbit/constants.h"

namespace quelvor {

inline constexpr double kPassGm = earth::kGMKm;                      // km^3/s^2
inline constexpr double kPassEarthRadius = earth::kEquatorialRadiusKm;  // km, equatorial
inline constexpr double kPassPolarRadius = 6356.75;      // km
inline constexpr double kPassEarthRate = 15.04106705;    // degrees per hour
inline constexpr double kPassJ2 = earth::kJ2;
inline constexpr double kPassK4 = 7.875e-6;
inline constexpr double kPassKeplerTolerance = 0.01;     // degrees
inline constexpr double kPassOpticalMinElevation = 10.0;
inline constexpr double kPassRadioMinElevation = 0.5;
// The engine's own conversion, a unit in the last place below 180/pi (kDegreesPerRadian):
// the listings were made with it, and folding it into the shared one could move a printed
// second.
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
    Visibility visibility = Visibility::LineOfSight;  // amateur radio passes are those of line of sight
    double twilightAngle = -12.0;   // degrees
};

// The least elevation of a pass (degrees): higher for an optical pass.
double passMinElevation(const PassSite& site);

// Fills the station record: geocentric latitude and distance from the Earth's centre.
PassStation passStationFromSite(const PassSite& site);

// Osculating two-body elements of a state vector (km, km/s): an orbit holding a, e, i,
// node0, perigee0 and the anomalies at t0; no value when the state is not an ellipse.
std::optional<PassOrbit> elementsFromState(const double positionKm[3], const double velocityKmS[3]);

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

// True when the satellite at positionKm is outside the Earth's shadow; sunDirection is a unit vector.
bool sunlitTest(const double sunDirection[3], const double positionKm[3]);

// Optical visibility at t: the station dark to the twilight angle and the satellite sunlit.
bool passOpticallyVisible(const PassOrbit& orbit, const PassStation& station,
                            double twilightAngle, double t);

// The window's ellipse: elements from the state, secular rates, the propagator's mean motion.
// No value when the state gives no ellipse to search.
std::optional<PassOrbit> passOrbitFromWindow(const PassWindow& window);

// elevationMargin at a time t (hours), the eccentric anomaly from Kepler's equation.
double elevationMarginAtTime(const PassOrbit& orbit, const PassStation& station, double minElevation,
                                double t);

// An upper bound (km per hour) of how fast elevationMargin can change: (1 + sin of the
// minimum elevation) times the satellite's greatest speed over the turning Earth.
double marginRateBound(const PassOrbit& orbit, double minElevation);

}  // namespace quelvor
