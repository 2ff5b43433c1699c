#pragma once

#include "platform/gfx/camera.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/math2d.h"

namespace zibble {

class ScreenLayer;

// What the scene tree hands to every node's draw hooks during a frame.
// `group_view` maps the current group's model space to target pixels: the
// camera's view for the world, the interface scale for a screen layer.
struct DrawContext {
    explicit DrawContext(gfx::Canvas& c) : canvas(c) {}

    gfx::Canvas& canvas;
    const ScreenLayer* layer = nullptr;  // null while the world is drawn
    gfx::Camera2D camera;                // the world camera of this frame
    gfx::Vec2 visible_size;              // the viewport in interface units
    gfx::Vec2 target_size;               // the target in pixels
    gfx::Transform2D group_view;
    double time = 0.0;  // the tree's clock
};

}  // namespace zibble
