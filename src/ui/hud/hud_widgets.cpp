/*
 * Supplies the small building blocks that HUD panels are made of: veils, modal cards, a tilting
 * image, and helpers that add styled labels, buttons and images to a parent. The add_ helpers hand
 * ownership to the parent node and return a plain pointer for further set-up. A modal gets its
 * card through set_card(), and fit_card() then scales and centres it through the holder. The
 * setters at the end compare before they write, so they can be called repeatedly without needless
 * changes.
 */
#include "ui/hud/hud_widgets.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_icon.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {

using controls::Control;
using controls::MouseFilter;

HudRect::HudRect(std::string name, Color c, bool takes_input) : Control(std::move(name)), color(c) {
    mouse_filter = takes_input ? MouseFilter::Stop : MouseFilter::Ignore;
    set_anchors_preset(controls::LayoutPreset::FullRect);
}

void HudRect::on_draw(Canvas& canvas) {
    canvas.draw_rect(Rect2({0, 0}, size()), color);
}

HudModal::HudModal(std::string name, float opacity)
    : HudRect(std::move(name), Color(0.04f, 0.07f, 0.3f, opacity), true) {
    auto holder = std::make_unique<Control>("Holder");
    holder->mouse_filter = MouseFilter::Ignore;
    // Scaling from the top-left corner is what fit_card() counts on when it works out the
    // position.
    holder->pivot = Vec2{0, 0};
    holder_ = add_child(std::move(holder));
    // Starts hidden; a visible veil would take the pointer input of the whole screen.
    set_visible(false);
}

void HudModal::set_card(std::unique_ptr<Control> card) {
    card_ = holder_->add_child(std::move(card));
}

HudTiltImage::HudTiltImage(std::string name) : TextureRect(nullptr, std::move(name)) {
    expand = true;
    stretch_mode = Stretch::KeepAspectCentered;
    mouse_filter = MouseFilter::Ignore;
}

void HudTiltImage::on_draw(Canvas& canvas) {
    Rect2 dst, src;
    // Nothing is drawn when no placement is found.
    if (placement(dst, src))
        canvas.draw_sprite(*texture, dst.center(), dst.size, tilt, Color::white(), src);
}

controls::PanelContainer* add_ribbon(Node& parent) {
    auto* ribbon = parent.add_child(std::make_unique<controls::PanelContainer>("Ribbon"));
    auto box = UiTheme::chunky(Color::rgb(0xffcf33), Color::rgb(0xe09a00), 18, 6.0f, 5);
    box->set_margins(22, 4, 22, 12);
    box->refresh();
    ribbon->add_stylebox_override("panel", box);
    ribbon->size_flags_horizontal = controls::kSizeShrinkCenter;
    auto* text = add_label(*ribbon, "NEW BEST!", "", 34);
    text->horizontal_alignment = controls::HAlign::Center;
    UiFx::ignore_input(ribbon);
    ribbon->set_visible(false);
    return ribbon;
}

controls::Button* add_button(Node& parent, const std::string& text, const std::string& style,
                             Vec2 size, float hover, bool click_sound) {
    auto* b = parent.add_child(std::make_unique<controls::Button>(text));
    b->theme_type_variation = style;
    b->custom_minimum_size = size;
    UiFx::juice(b, hover, click_sound);
    return b;
}

controls::Button* add_share_button(Node& parent, float width) {
    auto* b = add_button(parent, "      SHARE", "PurpleButton", {width, 88}, 1.05f);
    b->size_flags_horizontal = controls::kSizeExpandFill;
    // The icon's offset runs from the centre: at width 300 it is -106, which is 44 in from the
    // left edge. The leading spaces in the text make room for it.
    UiIcon::attach_center(b, UiIcon::Kind::SHARE, 38, Color::white(), 6, {-width / 2 + 44, -5});
    return b;
}

void fit_card(HudModal& modal, const Rect2& area, float max_scale) {
    Control* card = modal.card();
    Control* holder = modal.holder();
    // A modal has no card until set_card() was called.
    if (!card) return;
    const Vec2 need = card->combined_minimum_size();
    // The tighter side decides. A 500 x 800 card in a 600 x 400 area gets min(1.2, 0.5) = 0.5 and
    // sits 175 from the left. The floor of 1 avoids dividing by an empty size.
    float scale =
        std::min(area.size.x / std::max(need.x, 1.0f), area.size.y / std::max(need.y, 1.0f));
    // max_scale must be at least 0.4 for the clamp to be valid. A card that would need less than
    // 0.4 stays at 0.4 and overhangs the area equally on both sides.
    scale = std::clamp(scale, 0.4f, max_scale);
    const Vec2 at = area.pos + (area.size - need * scale) * 0.5f;
    // The holder keeps the unscaled size, as content_scale does the shrinking or growing.
    holder->set_rect(Rect2(at, need));
    holder->content_scale = scale;
    card->set_rect(Rect2({0, 0}, need));
}

controls::Label* add_label(Node& parent, const std::string& text, const std::string& style,
                           float font_size) {
    auto* l = parent.add_child(std::make_unique<controls::Label>(text));
    l->theme_type_variation = style;
    // Zero or less leaves the size to the theme style.
    if (font_size > 0.0f) l->add_font_size_override("font_size", font_size);
    return l;
}

controls::TextureRect* add_image(Node& parent, std::shared_ptr<gfx::Texture> texture, Vec2 size) {
    auto* img = parent.add_child(std::make_unique<controls::TextureRect>(std::move(texture)));
    img->expand = true;
    img->stretch_mode = controls::TextureRect::Stretch::KeepAspectCentered;
    img->custom_minimum_size = size;
    img->mouse_filter = MouseFilter::Ignore;
    return img;
}

void set_text(controls::Label& label, const std::string& text) {
    if (label.text() != text) label.set_text(text);
}

void set_font_size(Control& c, float size) {
    // Compares with the size in effect, so a value equal to the theme's own adds no override.
    if (c.get_theme_font_size("font_size") != size) c.add_font_size_override("font_size", size);
}

void set_font_color(Control& c, const Color& color) {
    if (c.get_theme_color("font_color") != color) c.add_color_override("font_color", color);
}

int64_t round_whole(double v) {
    // NaN and the infinities become 0, since casting them to an integer is undefined.
    if (!std::isfinite(v)) return 0;
    // The limit lies just under 2^53, up to which a double holds whole numbers exactly, and well
    // inside int64_t. 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int64_t>(std::round(std::clamp(v, -9.0e15, 9.0e15)));
}

}  // namespace zibble::ui
