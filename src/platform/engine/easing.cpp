/*
 * Computes tween curves from their In shapes. ease() settles both ends first, so every curve
 * starts at exactly 0 and finishes at exactly 1, then picks the In, mirrored Out or joined InOut
 * form.
 */
#include "platform/engine/easing.h"

#include <algorithm>
#include <cmath>

namespace zibble {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;

double ease_in(Trans trans, double t) {
    switch (trans) {
        case Trans::Linear:
            return t;
        case Trans::Sine:
            return 1.0 - std::cos(t * kPi / 2.0);
        case Trans::Quad:
            return t * t;
        case Trans::Back:
            // Dips below zero before rising: t = 0.5 gives 0.3377 - 0.4254, about -0.088.
            return (kBack + 1.0) * t * t * t - kBack * t * t;
        case Trans::Elastic:
            // The formula misses 0 slightly at the start, by about 0.0005, so the ends are pinned.
            // ease_out() can get here with exactly 1, because 1 - t rounds to 1 for a tiny t.
            if (t <= 0.0) return 0.0;
            if (t >= 1.0) return 1.0;
            return -std::pow(2.0, 10.0 * t - 10.0) *
                   std::sin((t * 10.0 - 10.75) * (2.0 * kPi / 3.0));
    }
    return t;
}

// Out curves are the In curves mirrored: out(t) = 1 − in(1 − t).
double ease_out(Trans trans, double t) {
    return 1.0 - ease_in(trans, 1.0 - t);
}

}  // namespace

double ease(Trans trans, Ease e, double t) {
    if (!(t > 0.0)) return 0.0;  // also NaN
    if (t >= 1.0) return 1.0;
    switch (e) {
        case Ease::In:
            return ease_in(trans, t);
        case Ease::Out:
            return ease_out(trans, t);
        case Ease::InOut:
            // Back and elastic use their conventional in-out shapes, which are
            // not the two halves of their in and out curves.
            if (trans == Trans::Back) {
                constexpr double s = kBack * 1.525;
                const double u = 2.0 * t;
                // Both halves meet at 0.5 when u = 1. At t = 0.25, u is 0.5 and the result is
                // about -0.1.
                if (u < 1.0) return 0.5 * (u * u * ((s + 1.0) * u - s));
                const double v = u - 2.0;
                return 0.5 * (v * v * ((s + 1.0) * v + s) + 2.0);
            }
            if (trans == Trans::Elastic) {
                constexpr double c5 = 2.0 * kPi / 4.5;
                // Both branches give 0.5 at t = 0.5, so the curve has no jump.
                if (t < 0.5) {
                    return -0.5 * std::pow(2.0, 20.0 * t - 10.0) *
                           std::sin((20.0 * t - 11.125) * c5);
                }
                return 0.5 * std::pow(2.0, -20.0 * t + 10.0) * std::sin((20.0 * t - 11.125) * c5) +
                       1.0;
            }
            // Each half runs at double speed over half the height: Quad gives 0.125 at t = 0.25
            // and 0.875 at t = 0.75.
            if (t < 0.5) return 0.5 * ease_in(trans, 2.0 * t);
            return 0.5 + 0.5 * ease_out(trans, 2.0 * t - 1.0);
    }
    return t;
}

}  // namespace zibble
