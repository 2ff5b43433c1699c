#pragma once

#include <memory>
#include <string>

#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/texture_rect.h"
#include "platform/gfx/texture.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// A rectangle of one colour over the control: the flash, and the veil behind
// a card (which, taking pointer input, keeps everything behind it untouched).
class HudRect : public controls::Control {
  public:
    explicit HudRect(std::string name, Color color, bool takes_input);
    Color color;
    void on_draw(Canvas& canvas) override;
};

// A card on its veil: the veil covers the screen; the holder is fitted into
// the card area (its content scale shrinks or grows the card, input alike);
// the card inside it pops in and out on its own drawing transform.
class HudModal : public HudRect {
  public:
    HudModal(std::string name, float opacity);
    controls::Control* holder() const { return holder_; }
    // What is fitted: the card itself, or a column standing for it.
    controls::Control* card() const { return card_; }

  protected:
    void set_card(std::unique_ptr<controls::Control> card);

  private:
    controls::Control* holder_ = nullptr;
    controls::Control* card_ = nullptr;
};

// An image that can be tilted about its centre (a wobbling head).
class HudTiltImage : public controls::TextureRect {
  public:
    explicit HudTiltImage(std::string name = "Image");
    float tilt = 0.0f;  // radians, clockwise
    void on_draw(Canvas& canvas) override;
};

// The gold "NEW BEST!" ribbon of the death card and the podium; hidden at first.
controls::PanelContainer* add_ribbon(Node& parent);
// The purple SHARE button, `width` wide, with its icon.
controls::Button* add_share_button(Node& parent, float width);
// A juiced button of a theme style with a text and a least size.
controls::Button* add_button(Node& parent, const std::string& text, const std::string& style,
                             Vec2 size, float hover, bool click_sound = true);

// Places a card of its content size inside `area`, scaled uniformly (0.4 up
// to `max_scale`) about its top-left corner and centred.
void fit_card(HudModal& modal, const Rect2& area, float max_scale);

// Labels and images in the theme's styles.
controls::Label* add_label(Node& parent, const std::string& text, const std::string& style,
                           float font_size);
controls::TextureRect* add_image(Node& parent, std::shared_ptr<gfx::Texture> texture, Vec2 size);
// A column or row with its spacing.
template <typename Box>
Box* add_box(Node& parent, float separation, std::string name = "Box") {
    auto* b = parent.add_child(std::make_unique<Box>(std::move(name)));
    b->add_constant_override("separation", separation);
    return b;
}

// A text in a control, its font size or colour written only when they change.
void set_text(controls::Label& label, const std::string& text);
void set_font_size(controls::Control& c, float size);
void set_font_color(controls::Control& c, const Color& color);

// Rounds halves away from zero.
int64_t round_whole(double v);

}  // namespace zibble::ui
