/*
 * Maps points between world units and viewport pixels about the camera's centre, with the same
 * floored zoom in both directions so they stay inverse.
 */
#include "platform/gfx/camera.h"

namespace zibble::gfx {

namespace {
// Keeps the divisions below finite: zero, negative and NaN zooms become 1e-6.
float safe_zoom(float z) {
    return z > 1e-6f ? z : 1e-6f;
}
}  // namespace

Transform2D Camera2D::world_to_screen(Vec2 viewport) const {
    float z = safe_zoom(zoom);
    return Transform2D{{z, 0}, {0, z}, viewport * 0.5f - center() * z};
}

Vec2 Camera2D::screen_to_world(Vec2 screen, Vec2 viewport) const {
    return (screen - viewport * 0.5f) / safe_zoom(zoom) + center();
}

Vec2 Camera2D::world_to_screen_point(Vec2 world, Vec2 viewport) const {
    return (world - center()) * safe_zoom(zoom) + viewport * 0.5f;
}

Rect2 Camera2D::visible_rect(Vec2 viewport) const {
    Vec2 half = viewport * (0.5f / safe_zoom(zoom));
    return {center() - half, half * 2.0f};
}

}  // namespace zibble::gfx
