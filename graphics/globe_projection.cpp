/*
 * Projects the globe view in perspective from a point above the station. globeWindow turns mean
 * motion into a semi-major axis by Kepler's third law and sizes the window around it. The
 * constructor puts the viewpoint beyond that and fixes the surface limb angle c0_. atAltitude
 * copies the surface view with a larger sphere radius and its own visibility limit cMax_, but
 * keeps the scale taken from c0_, so a satellite track lines up with the coastlines. project finds
 * a point's angular distance c and its azimuth from the view centre and turns them into window x
 * and y.
 */
#include "graphics/globe_projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orbit/constants.h"

namespace quelvor {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Within this of the centre or the opposite meridian the azimuth is taken as straight
// up or down, where the general formula would divide by sin c = 0.
constexpr float kMeridianTolerance = 0.00015f;
constexpr float kLatitudeLimit = 1.553f;
constexpr float kEquatorLatitude = 0.1f;  // a view centred on the equator is tilted a little
constexpr float kLimbRatioLimit = 0.99f;

// The room around the globe grows with the orbit's size class.
double roomAroundOrbit(double km) {
    const double whole = std::trunc(km);
    if (whole <= 9999.0) return 0.0;
    if (whole <= 14999.0) return 10000.0;
    return 18000.0;
}

// Rounding can carry a cosine just past +-1, where acos has no value.
float clampedAcos(float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)); }

}  // namespace

GlobeWindow globeWindow(double meanMotionRevPerDay) {
    if (meanMotionRevPerDay == 0.0) return {20000.0, -23000.0, -20000.0, 23000.0, 20000.0};
    // This reduces to 86400 / meanMotion; for example, 15 rev/day gives a period of 5760 s.
    const double periodSeconds = 360.0 / (meanMotionRevPerDay * 360.0 / 86400.0);
    const double gm = static_cast<float>(earth::kGM);
    const double semiMajorAxisKm =
        std::cbrt(periodSeconds * periodSeconds * gm / (4.0 * std::numbers::pi * std::numbers::pi)) / 1000.0;
    // An axis of 6900 km gets 2500 km instead of roomAroundOrbit's 0, so h = 9400 and the window
    // spans 23500 x 18800 km.
    const double extra = std::trunc(semiMajorAxisKm) <= 9999.0 ? 2500.0 : roomAroundOrbit(semiMajorAxisKm);
    const double h = semiMajorAxisKm + extra;
    return {h, -1.25 * h, -h, 1.25 * h, h};
}

GlobeProjection::GlobeProjection(double halfHeight, double stationLatitude, double stationLongitudeEast) {
    r_ = earth::kGlobeRadiusKm;
    d_ = static_cast<float>(halfHeight + roomAroundOrbit(halfHeight)) + earth::kGlobeRadiusKm;
    phi0_ = std::clamp(static_cast<float>(stationLatitude), -kLatitudeLimit, kLatitudeLimit);
    if (phi0_ == 0.0f) phi0_ = kEquatorLatitude;
    lambda0_ = static_cast<float>(stationLongitudeEast);
    // Longitudes in 0..2pi are moved to -pi..pi, the range the dLambda wrap in project expects.
    if (lambda0_ > kPi) lambda0_ -= kTwoPi;
    sinPhi0_ = std::sin(phi0_);
    cosPhi0_ = std::cos(phi0_);
    // Seen from distance d, the limb of a sphere of radius r lies acos(r/d) from the centre; the
    // cap keeps c0_ at no less than acos(0.99).
    const float q = std::min(r_ / d_, kLimbRatioLimit);
    c0_ = std::acos(q);
    cMax_ = c0_;
    setScale(c0_);
}

GlobeProjection GlobeProjection::atAltitude(float altitudeKm) const {
    if (altitudeKm == 0.0f) return *this;
    GlobeProjection p = *this;
    p.r_ = earth::kGlobeRadiusKm + altitudeKm;
    // The first band uses the limb of the larger sphere plus t. The other two bands give a limit
    // above pi, and c never exceeds pi, so cMax_ hides no point there.
    const float t = std::atan(p.r_ / p.d_);
    const float whole = std::trunc(altitudeKm);
    // Far enough out, a satellite is in view all round the globe.
    if (whole <= 7999.0f) {
        p.cMax_ = clampedAcos(p.r_ / p.d_) + t;
    } else if (whole <= 13999.0f) {
        p.cMax_ = kTwoPi - 2.0f * t;
    } else {
        p.cMax_ = kTwoPi + 2.0f * t;
    }
    p.setScale(c0_);
    return p;
}

void GlobeProjection::setScale(float limbAngle) {
    // Scaling is chosen so the surface limb maps to radius r. At c = c0 the rho in project is k3
    // sin c0 k1 / (d - r cos c0) = r.
    k1_ = 1.0f / std::sin(limbAngle);
    k3_ = (d_ - r_ * std::cos(limbAngle)) * r_;
}

std::optional<WindowPoint> GlobeProjection::project(float longitude, float latitude) const {
    float dLambda = longitude - lambda0_;
    if (dLambda > kPi) dLambda -= kTwoPi;
    if (dLambda < -kPi) dLambda += kTwoPi;
    float c = 0.0f, azimuth = 0.0f;
    if (std::fabs(dLambda) <= kMeridianTolerance) {
        c = std::fabs(phi0_ - latitude);
        azimuth = latitude >= phi0_ ? 0.0f : kPi;
    } else if (std::fabs(std::fabs(dLambda) - kPi) <= kMeridianTolerance) {
        // Across the opposite meridian the path runs over the pole. With phi0 = 0.6 and latitude
        // 0.5, c = 2.04 and the azimuth stays 0 (north); c above pi occurs only going south, and
        // is folded with azimuth pi.
        c = kPi - latitude - phi0_;
        if (c > kPi) {
            c = kTwoPi - c;
            azimuth = kPi;
        }
    } else {
        c = clampedAcos(std::cos(dLambda) * std::cos(latitude) * cosPhi0_ + sinPhi0_ * std::sin(latitude));
        if (c > cMax_) return std::nullopt;
        const float cosAzimuth = (std::sin(latitude) - sinPhi0_ * std::cos(c)) / (cosPhi0_ * std::sin(c));
        // The negated test also rejects NaN, which comparisons never pass.
        if (!(cosAzimuth >= -1.0f && cosAzimuth <= 1.0f)) return std::nullopt;
        azimuth = std::acos(cosAzimuth);
        if (dLambda < 0.0f) azimuth = kTwoPi - azimuth;
    }
    if (c > cMax_) return std::nullopt;
    // Azimuth is clockwise from north, alpha is counterclockwise from the x axis: north (0) maps
    // to pi/2, straight up, and east (pi/2) maps to 0, to the right.
    float alpha = kPi / 2.0f - azimuth;
    if (alpha < -kPi) alpha += kTwoPi;
    const float rho = k3_ * std::sin(c) * k1_ / (d_ - r_ * std::cos(c));
    return WindowPoint{rho * std::cos(alpha), rho * std::sin(alpha)};
}

}  // namespace quelvor
