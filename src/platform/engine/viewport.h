#pragma once

#include "core/signal.h"

namespace zibble {

// A point or size in the interface's units, or in window points.
struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
    constexpr bool operator==(const ScreenPoint&) const = default;
};

// Maps the window (in window points) to the visible viewport rectangle in
// which the interface lays out. Without a base size the two are the same.
// With a base size the content is scaled uniformly so that the base size fits
// the window, and the visible rectangle grows along the longer side ("expand"):
// scale = min(window w / base w, window h / base h), visible = window / scale.
class Viewport {
  public:
    void set_window_size(float w, float h);
    void set_base_size(float w, float h);  // 0 × 0 turns scaling off

    ScreenPoint window_size() const { return window_; }
    ScreenPoint visible_size() const { return visible_; }
    // Interface units per window point.
    float units_per_point() const { return 1.0f / scale_; }
    ScreenPoint to_units(ScreenPoint window_point) const {
        return {window_point.x / scale_, window_point.y / scale_};
    }

    // Emitted after the visible size changed.
    Signal<> size_changed;

  private:
    void update();
    ScreenPoint window_{1280.0f, 720.0f};
    ScreenPoint base_{0.0f, 0.0f};
    ScreenPoint visible_{1280.0f, 720.0f};
    float scale_ = 1.0f;
};

}  // namespace zibble
