#pragma once

#include <memory>

#include "platform/controls/style_box.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// The raised, outlined look of the game's buttons, cards and slots: a soft
// drop shadow, a dark rim, a lip that shows the box's depth at the bottom,
// the face on top and a translucent gloss band over the face's upper part.
//
// The fields are read only by refresh(), which rebuilds the five layers
// (shadow, outline, lip, face, gloss) and announces the change; drawing uses
// the layers as last refreshed, so a field edit shows after refresh().
class UiChunkyBox : public controls::StyleBox {
  public:
    Color face = Color::white();
    Color lip{0.7f, 0.75f, 0.85f, 1.0f};
    Color outline = Color::from_rgba8(0x1b, 0x2a, 0x7a);
    int radius = 28;
    int outline_width = 6;
    float depth = 10.0f;
    float gloss = 0.28f;  // opacity of the gloss band; 0 draws none
    Color shadow{0.05f, 0.08f, 0.3f, 0.22f};
    float shadow_offset = 6.0f;

    UiChunkyBox() { refresh(); }

    void refresh();
    void draw(Canvas& canvas, const Rect2& rect) const override;

    // A box for another state of the same control (hover, pressed, disabled):
    // the given face, lip and depth; this box's gloss when `gloss` is
    // negative; everything else and the side margins from this box; the
    // content sinks by the depth lost, so the control keeps its size.
    std::shared_ptr<UiChunkyBox> variant(const Color& face, const Color& lip, float depth,
                                         float gloss = -1.0f) const;

    // One flat layer as last refreshed.
    struct Layer {
        Color color;
        CornerRadii radii;
    };
    const Layer& shadow_layer() const { return shadow_layer_; }
    const Layer& outline_layer() const { return outline_layer_; }
    const Layer& lip_layer() const { return lip_layer_; }
    const Layer& face_layer() const { return face_layer_; }
    const Layer& gloss_layer() const { return gloss_layer_; }

  private:
    Layer shadow_layer_, outline_layer_, lip_layer_, face_layer_, gloss_layer_;
    // The geometry the layers were built with.
    float built_outline_width_ = 6.0f;
    float built_depth_ = 10.0f;
    float built_shadow_offset_ = 6.0f;
    bool built_gloss_ = true;
};

}  // namespace zibble::ui
