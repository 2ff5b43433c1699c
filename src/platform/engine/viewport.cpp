/*
 * Keeps the scale and visible size in line with the window and base sizes, signalling only real
 * changes of the visible size.
 */
#include "platform/engine/viewport.h"

#include <algorithm>

namespace zibble {

void Viewport::set_window_size(float w, float h) {
    window_ = {std::max(w, 1.0f), std::max(h, 1.0f)};
    update();
}

void Viewport::set_base_size(float w, float h) {
    base_ = {std::max(w, 0.0f), std::max(h, 0.0f)};
    update();
}

void Viewport::update() {
    float scale = 1.0f;
    if (base_.x > 0.0f && base_.y > 0.0f) {
        scale = std::min(window_.x / base_.x, window_.y / base_.y);
        if (!(scale > 0.0f)) scale = 1.0f;
    }
    ScreenPoint visible{window_.x / scale, window_.y / scale};
    // Stored before the early return: with base 1280 × 720, doubling a 1280 × 720 window changes
    // the scale to 2 but not the visible size.
    scale_ = scale;
    if (visible == visible_) return;
    visible_ = visible;
    size_changed.emit();
}

}  // namespace zibble
