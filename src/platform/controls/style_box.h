#pragma once

#include <memory>

#include "core/signal.h"
#include "platform/gfx/canvas.h"

namespace zibble::controls {

using gfx::Canvas;
using gfx::CornerRadii;
using gfx::Rect2;
using gfx::Vec2;

// A drawable background for controls: it draws itself into a control's
// rectangle and gives the padding (content margins) between its edge and
// the control's content. Custom boxes subclass it; `changed` tells every
// control that uses the box to redraw (and to measure again).
class StyleBox {
  public:
    virtual ~StyleBox() = default;
    virtual void draw(Canvas& canvas, const Rect2& rect) const = 0;

    float margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
    void set_margins(float l, float t, float r, float b) {
        margin_left = l;
        margin_top = t;
        margin_right = r;
        margin_bottom = b;
    }
    Vec2 minimum_size() const { return {margin_left + margin_right, margin_top + margin_bottom}; }
    Rect2 content_rect(const Rect2& r) const {
        return r.shrunk(margin_left, margin_top, margin_right, margin_bottom);
    }

    Signal<> changed;
};

// Draws nothing; only its margins count.
class StyleBoxEmpty : public StyleBox {
  public:
    void draw(Canvas&, const Rect2&) const override {}
};

// A filled rounded rectangle with an optional border inside its edge.
class StyleBoxFlat : public StyleBox {
  public:
    Color bg_color{0.6f, 0.6f, 0.6f, 1.0f};
    CornerRadii corner_radius;
    float border_width = 0.0f;
    Color border_color{0.8f, 0.8f, 0.8f, 1.0f};
    bool anti_aliased = true;
    bool draw_center = true;

    void draw(Canvas& canvas, const Rect2& rect) const override;
    std::shared_ptr<StyleBoxFlat> duplicate() const;
};

}  // namespace zibble::controls
