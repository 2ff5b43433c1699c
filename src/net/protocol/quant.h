#pragma once

// Quantisers for positions, angles and durations, and the distance between
// two 16-bit sequence numbers. Rounding is to the nearest integer with halves
// away from zero; results are clamped to their field widths, so writers never
// fail. A NaN quantises to 0.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "net/protocol/constants.h"

namespace zibble::Protocol {

namespace detail {
// round(v) clamped to [lo, hi], in a way that never converts an out-of-range real.
inline int64_t round_clamp(double v, int64_t lo, int64_t hi) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    if (r <= static_cast<double>(lo)) return lo;
    if (r >= static_cast<double>(hi)) return hi;
    return static_cast<int64_t>(r);
}
// Wraps into [-pi, pi). An angle already inside is returned untouched: any
// arithmetic on it could move a value that lies on a rounding boundary of
// ANGLE_SCALE to the other side, and peers quantise the plain value.
inline double wrap_half_open(double a) {
    constexpr double kPi = std::numbers::pi;
    if (!std::isfinite(a)) return 0.0;
    if (a >= -kPi && a < kPi) return a;
    double w = std::fmod(a, 2.0 * kPi);  // exact, in (-2 pi, 2 pi)
    if (w >= kPi) {
        w -= 2.0 * kPi;
    } else if (w < -kPi) {
        w += 2.0 * kPi;
    }
    if (w >= kPi) w = -kPi;  // -pi - tiny can round up to pi
    return w;
}
}  // namespace detail

// World coordinate to half units, within -32767..32767 (-32768 is never written).
inline int16_t q_pos(double v) {
    return static_cast<int16_t>(detail::round_clamp(v * POS_SCALE, -32767, 32767));
}
inline double dq_pos(int i) {
    return i / POS_SCALE;
}

// Radians, wrapped into [-pi, pi) first: an angle of exactly pi is written as -32767.
inline int16_t q_angle(double a) {
    return static_cast<int16_t>(
        detail::round_clamp(detail::wrap_half_open(a) * ANGLE_SCALE, -32767, 32767));
}
inline double dq_angle(int i) {
    return i / ANGLE_SCALE;
}

// Seconds to whole tenths: 0..255 (25.5 s) and 0..65535 (6553.5 s).
inline uint8_t q_tenths(double t) {
    return static_cast<uint8_t>(detail::round_clamp(t * 10.0, 0, 255));
}
inline uint16_t q_deci16(double t) {
    return static_cast<uint16_t>(detail::round_clamp(t * 10.0, 0, 65535));
}

// Signed distance from b to a on the 16-bit circle, -32768..32767: positive
// when a is newer than b, 0 when equal.
inline int seq_diff(int64_t a, int64_t b) {
    return static_cast<int>((((a & 65535) - (b & 65535) + 32768) & 65535) - 32768);
}

}  // namespace zibble::Protocol
