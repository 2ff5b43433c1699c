#pragma once

#include <cstdint>

namespace zibble {

// Easing curves of tweens.
enum class Trans : uint8_t { Linear, Sine, Quad, Back, Elastic };
enum class Ease : uint8_t { In, Out, InOut };

// The curve's value at progress t in [0, 1] (clamped); 0 at the start and 1 at
// the end. Back overshoots (Out: 1 + 2.70158 (t−1)³ + 1.70158 (t−1)²), Elastic
// oscillates around the target with a decaying amplitude.
double ease(Trans trans, Ease ease, double t);

}  // namespace zibble
