#pragma once

#include <memory>

#include "platform/controls/control.h"
#include "platform/gfx/texture.h"

namespace zibble::controls {

// An image in the control's rectangle. Without `expand` the control needs at
// least the image's size; with it, any size will do and the image follows
// the stretch mode. Pointer input passes on to whatever lies behind.
class TextureRect : public Control {
  public:
    enum class Stretch {
        Scale,               // fills the rectangle, proportions lost
        Keep,                // natural size at the top left
        KeepCentered,        // natural size, centred
        KeepAspect,          // as large as fits, proportions kept, at the top left
        KeepAspectCentered,  // as large as fits, proportions kept, centred
        KeepAspectCovered,   // covers the rectangle, proportions kept, the excess cut
    };
    explicit TextureRect(std::shared_ptr<gfx::Texture> tex = nullptr,
                         std::string name = "TextureRect");
    const char* type_name() const override { return "TextureRect"; }

    std::shared_ptr<gfx::Texture> texture;
    bool expand = false;
    Stretch stretch_mode = Stretch::Scale;

    Vec2 get_minimum_size() const override;
    void on_draw(Canvas& canvas) override;
    // Where the image lands in the control's coordinates, and which texels
    // of it show (all but for a covering stretch); false without an image.
    bool placement(Rect2& dst, Rect2& src) const;
};

}  // namespace zibble::controls
