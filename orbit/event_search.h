#pragma once
// The one search core every event search is built on: a bracketed root finder and a bracketed
// extremum finder, with the walks that find a bracket from a starting point. The pass engine
// searches its ellipse with them, in eccentric anomaly and in time; the refinement searches
// the propagator with them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace quelvor {

// A sign change of f between a and b (fa, fb are f there). When none was found, b and fb
// are the last point the walk reached.
struct SignChange {
    double a = 0.0, fa = 0.0;
    double b = 0.0, fb = 0.0;
    bool found = false;
};

// Which sign changes a walk accepts, seen with x increasing.
enum class Crossing {
    Any,
    Rising,   // negative to positive
    Falling,  // positive to negative
};

// Illinois false position on [a, b], f(a) and f(b) of opposite signs (one >= 0, the other
// < 0). Stops when |f| <= valueTolerance, or when the bracket is narrower than
// argumentTolerance or the estimate moved by less than that (near the root an estimate's
// error is far below the step that reached it); after maxIterations the end nearer to zero
// is taken.
template <class Function>
double refineRoot(Function&& f, double a, double fa, double b, double fb, double valueTolerance,
                  double argumentTolerance, int maxIterations = 200) {
    int retained = 0;  // +1 when a was kept by the last step, -1 when b was
    double previous = std::fabs(fa) < std::fabs(fb) ? a : b;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        double x = (fa * b - fb * a) / (fa - fb);
        x = std::fmin(std::fmax(x, std::fmin(a, b)), std::fmax(a, b));
        const double fx = f(x);
        if (std::fabs(fx) <= valueTolerance || std::fabs(b - a) < argumentTolerance ||
            std::fabs(x - previous) < argumentTolerance) {
            return x;
        }
        previous = x;
        // The weighting halves the value of an end kept twice running, so that a curved
        // function does not hold one end of the bracket for ever.
        if ((fx >= 0.0) == (fa >= 0.0)) {
            a = x;
            fa = fx;
            if (retained == -1) fb *= 0.5;
            retained = -1;
        } else {
            b = x;
            fb = fx;
            if (retained == 1) fa *= 0.5;
            retained = 1;
        }
    }
    return std::fabs(fa) < std::fabs(fb) ? a : b;
}

// refineRoot on a bracket that a walk found.
template <class Function>
double refineRoot(Function&& f, const SignChange& bracket, double valueTolerance, double argumentTolerance,
                  int maxIterations = 200) {
    return refineRoot(f, bracket.a, bracket.fa, bracket.b, bracket.fb, valueTolerance, argumentTolerance,
                      maxIterations);
}

// Walks from x0 (f0 = f(x0)) by step, doubling it each time, until f changes sign or x
// reaches limit (which is evaluated last). The sign change lies between the last two points.
template <class Function>
SignChange walkToSignChange(Function&& f, double x0, double f0, double step, double limit) {
    SignChange change{x0, f0, x0, f0, false};
    double x = x0, fx = f0;
    const bool forward = limit > x0;
    if (limit == x0 || step == 0.0) return change;
    step = forward ? std::fabs(step) : -std::fabs(step);
    for (;;) {
        const double next = forward ? std::fmin(x + step, limit) : std::fmax(x + step, limit);
        const double fNext = f(next);
        if ((fNext >= 0.0) != (fx >= 0.0)) return {x, fx, next, fNext, true};
        if (next == limit) return {x, fx, next, fNext, false};
        x = next;
        fx = fNext;
        step *= 2.0;
    }
}

// Walks from x0 (f0 = f(x0)) by a fixed step, each point kept within [lower, upper], until
// f changes sign the way crossing asks; sign changes of the other way are walked past. A
// forward walk gives up once x is beyond forwardEnd (at most upper, so that a walk from just
// short of upper does not take a step of nothing), a backward one once x reaches lower.
template <class Function>
SignChange stepToSignChange(Function&& f, double x0, double f0, double step, Crossing crossing, double lower,
                            double upper, double forwardEnd) {
    double x = x0, fx = f0;
    if (step == 0.0) return {x, fx, x, fx, false};
    for (;;) {
        if ((step > 0.0 && x > forwardEnd) || (step < 0.0 && x <= lower)) return {x, fx, x, fx, false};
        const double previous = x, fPrevious = fx;
        x = std::fmin(std::fmax(x + step, lower), upper);
        fx = f(x);
        if ((fPrevious >= 0.0) == (fx >= 0.0)) continue;
        const double below = step > 0.0 ? fPrevious : fx;  // f on the side of smaller x
        if (crossing == Crossing::Rising && below >= 0.0) continue;
        if (crossing == Crossing::Falling && below < 0.0) continue;
        return {previous, fPrevious, x, fx, true};
    }
}

// The largest value of f and where it is.
struct Extremum {
    double x = 0.0;
    double value = 0.0;
};

// Brent's method for the largest value of f on [a, c], from b inside it with fb = f(b) no
// smaller than f at either end, to within tolerance in x: the bracket narrowed to it, or a
// parabolic step shorter than it. With the values at the ends (fa, fc;
// NaN when not known) the first step is already the parabola's.
template <class Function>
Extremum refineMaximum(Function&& f, double a, double b, double c, double fb, double tolerance,
                       double fa = std::nan(""), double fc = std::nan("")) {
    constexpr double kGolden = 0.3819660112501051;  // (3 - sqrt 5) / 2
    // Minimises g = -f: x the best point so far, w the second best, v the previous w.
    double x = b, w = b, v = b;
    double gx = -fb, gw = gx, gv = gx;
    double d = 0.0, e = 0.0;
    if (!std::isnan(fa) && !std::isnan(fc) && a < b && b < c) {
        const bool aBetter = fa >= fc;
        w = aBetter ? a : c;
        gw = -(aBetter ? fa : fc);
        v = aBetter ? c : a;
        gv = -(aBetter ? fc : fa);
        e = c - a;
        d = e;
    }
    for (int iteration = 0; iteration < 100; ++iteration) {
        const double middle = 0.5 * (a + c);
        const double tol1 = tolerance + 1e-12 * std::fabs(x);
        const double tol2 = 2.0 * tol1;
        if (std::fabs(x - middle) <= tol2 - 0.5 * (c - a)) break;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            // A parabola through x, w and v, taken when it falls well inside the bracket and
            // moves less than half the step before last.
            const double r = (x - w) * (gx - gv);
            double q = (x - v) * (gx - gw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            const double previous = e;
            e = d;
            if (std::fabs(p) < std::fabs(0.5 * q * previous) && p > q * (a - x) && p < q * (c - x)) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || c - u < tol2) d = middle >= x ? tol1 : -tol1;
                golden = false;
            }
        }
        if (golden) {
            e = x >= middle ? a - x : c - x;
            d = kGolden * e;
        }
        const double u = std::fabs(d) >= tol1 ? x + d : x + (d >= 0.0 ? tol1 : -tol1);
        const double gu = -f(u);
        // A parabola's step this short leaves its vertex within the tolerance of the top.
        const bool settled = !golden && std::fabs(d) <= tolerance;
        if (gu <= gx) {
            if (u >= x) {
                a = x;
            } else {
                c = x;
            }
            v = w;
            gv = gw;
            w = x;
            gw = gx;
            x = u;
            gx = gu;
        } else {
            if (u < x) {
                a = u;
            } else {
                c = u;
            }
            if (gu <= gw || w == x) {
                v = w;
                gv = gw;
                w = u;
                gw = gu;
            } else if (gu <= gv || v == x || v == w) {
                v = u;
                gv = gu;
            }
        }
        if (settled) break;
    }
    return {x, -gx};
}

// The larger of f at a limit (fLimit) and the best of the hump, if any, between inner and
// the limit: a function still climbing at the limit may have turned just before it. Samples
// evenly spread and closing in on the limit by halves find the hump, narrow as it may be
// there; Brent's method takes it from the best of them.
template <class Function>
Extremum maximumTowardsLimit(Function&& f, double inner, double limit, double fLimit, double tolerance) {
    constexpr int kEven = 8, kHalvings = 10;
    std::array<double, kEven + kHalvings + 1> xs{};
    size_t n = 0;
    const double span = limit - inner;
    for (int k = 1; k < kEven; ++k) xs[n++] = inner + span * k / kEven;
    for (int k = 1; k <= kHalvings; ++k) xs[n++] = limit - span / (kEven << k);
    xs[n++] = limit;
    // From the inner end to the limit.
    std::sort(xs.begin(), xs.begin() + static_cast<long>(n),
              [&](double a, double b) { return std::fabs(a - inner) < std::fabs(b - inner); });
    std::array<double, kEven + kHalvings + 1> values{};
    for (size_t k = 0; k < n; ++k) values[k] = xs[k] == limit ? fLimit : f(xs[k]);
    size_t best = n - 1;
    for (size_t k = 0; k < n; ++k) {
        if (values[k] > values[best]) best = k;
    }
    if (xs[best] == limit) return {limit, fLimit};
    const double before = best == 0 ? inner : xs[best - 1];
    const double fBefore = best == 0 ? std::nan("") : values[best - 1];
    const double after = xs[best + 1], fAfter = values[best + 1];
    const Extremum hump =
        span > 0.0 ? refineMaximum(f, before, xs[best], after, values[best], tolerance, fBefore, fAfter)
                   : refineMaximum(f, after, xs[best], before, values[best], tolerance, fAfter, fBefore);
    return hump.value > values[best] ? hump : Extremum{xs[best], values[best]};
}

// The largest value of f on [lower, upper] near guess: walks uphill from the guess by step,
// doubling it, until f falls again or a limit is reached, then refines the hump found.
template <class Function>
Extremum findMaximum(Function&& f, double guess, double step, double lower, double upper, double tolerance) {
    // A guess a rounding error from a limit is the limit: a step from it would compare two
    // values of the same point.
    const double snap = 1e-9 * (upper - lower);
    guess = guess - lower <= snap ? lower : upper - guess <= snap ? upper : guess;
    step = std::fabs(step);
    const double fGuess = f(guess);
    if (!(upper > lower)) return {guess, fGuess};
    // Which way is uphill.
    const double ahead = std::fmin(guess + step, upper);
    const double behind = std::fmax(guess - step, lower);
    const double fAhead = ahead == guess ? fGuess : f(ahead);
    const double fBehind = behind == guess ? fGuess : f(behind);
    if (fGuess >= fAhead && fGuess >= fBehind) {
        if (ahead != guess && behind != guess) {
            return refineMaximum(f, behind, guess, ahead, fGuess, tolerance, fBehind, fAhead);
        }
        // The guess is a limit and nothing beside it is higher.
        const double other = ahead == guess ? behind : ahead;
        return other == guess ? Extremum{guess, fGuess} : maximumTowardsLimit(f, other, guess, fGuess, tolerance);
    }
    const bool forward = fAhead > fBehind;
    double previous = guess, fPrevious = fGuess;
    double x = forward ? ahead : behind;
    double fx = forward ? fAhead : fBehind;
    const double limit = forward ? upper : lower;
    for (;;) {
        if (x == limit) return maximumTowardsLimit(f, previous, x, fx, tolerance);
        step *= 2.0;
        const double next = forward ? std::fmin(x + step, limit) : std::fmax(x - step, limit);
        const double fNext = f(next);
        if (fNext < fx) {
            return forward ? refineMaximum(f, previous, x, next, fx, tolerance, fPrevious, fNext)
                           : refineMaximum(f, next, x, previous, fx, tolerance, fNext, fPrevious);
        }
        previous = x;
        fPrevious = fx;
        x = next;
        fx = fNext;
    }
}

}  // namespace quelvor
