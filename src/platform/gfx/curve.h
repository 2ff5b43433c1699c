#pragma once

#include <utility>
#include <vector>

#include "core/color.h"

namespace zibble::gfx {

// A function of t in 0..1 through points (t, value), kept sorted by t.
// Smooth curves use monotone cubic interpolation (no overshoot between
// points); linear ones join the points with straight lines. Outside the
// points the end values hold.
class Curve {
  public:
    Curve() = default;
    Curve(std::initializer_list<std::pair<float, float>> points, bool smooth = true);
    void add_point(float t, float value);
    float sample(float t) const;
    bool empty() const { return points_.empty(); }
    void set_smooth(bool smooth) { smooth_ = smooth; }

  private:
    void update_tangents();
    std::vector<std::pair<float, float>> points_;
    std::vector<float> tangents_;
    bool smooth_ = true;
};

// Colours at offsets in 0..1. Linear gradients blend between stops; constant
// ones hold each stop's colour from its offset to the next stop.
class Gradient {
  public:
    Gradient() = default;
    Gradient(std::initializer_list<std::pair<float, Color>> stops, bool constant = false);
    void add_stop(float offset, const Color& c);
    Color sample(float t) const;
    bool empty() const { return stops_.empty(); }
    void set_constant(bool constant) { constant_ = constant; }

  private:
    std::vector<std::pair<float, Color>> stops_;
    bool constant_ = false;
};

}  // namespace zibble::gfx
