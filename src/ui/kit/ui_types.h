#pragma once

#include "platform/gfx/canvas.h"

namespace zibble::ui {

// The interface draws in screen units: inside zibble::ui, Vec2 and Rect2
// are the drawing's (world positions arrive as zibble::Vec2 and are
// converted with gfx::to_draw where they are read).
using gfx::Canvas;
using gfx::CornerRadii;
using gfx::Rect2;
using gfx::Vec2;

}  // namespace zibble::ui
