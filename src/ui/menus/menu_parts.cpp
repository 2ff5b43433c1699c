/*
 * Makes the widgets the menus are assembled from and the modal frame their cards sit in. The small
 * makers return an unattached widget for the caller to move into the tree, while round_icon_button
 * and modal_root attach theirs to the given parent and return plain pointers the tree owns. A card
 * is added to a modal's FitFrame, and fit() must then be called whenever the card's minimum size
 * or the area changes. Spinner advances a clock in process and draws its picture from that alone.
 */
#include "ui/menus/menu_parts.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/ui_theme.h"

namespace zibble::ui::menu {

using controls::BoxContainer;
using controls::Button;
using controls::Control;

std::unique_ptr<controls::Label> label(std::string text, const char* type, float size) {
    auto l = std::make_unique<controls::Label>(std::move(text), type);
    l->theme_type_variation = type;
    // A size of 0 or less keeps the size given by the theme type; button() follows the same rule.
    if (size > 0) l->add_font_size_override("font_size", size);
    l->mouse_filter = controls::MouseFilter::Ignore;
    return l;
}

std::unique_ptr<controls::Label> centred_label(std::string text, const char* type, float size) {
    auto l = label(std::move(text), type, size);
    l->horizontal_alignment = controls::HAlign::Center;
    return l;
}

std::unique_ptr<Button> button(std::string text, const char* type, Vec2 min, float size) {
    auto b = std::make_unique<Button>(std::move(text), type);
    b->theme_type_variation = type;
    b->custom_minimum_size = min;
    if (size > 0) b->add_font_size_override("font_size", size);
    // Buttons made here take no keyboard focus, so pressing one does not make it the target of
    // later keys.
    b->focus_mode = controls::FocusMode::None;
    return b;
}

void restyle(Button& b, const char* type) {
    b.theme_type_variation = type;
}

std::unique_ptr<controls::HBoxContainer> hbox(float separation, BoxContainer::Alignment align) {
    auto b = std::make_unique<controls::HBoxContainer>();
    b->add_constant_override("separation", separation);
    b->alignment = align;
    return b;
}

std::unique_ptr<controls::VBoxContainer> vbox(float separation, BoxContainer::Alignment align) {
    auto b = std::make_unique<controls::VBoxContainer>();
    b->add_constant_override("separation", separation);
    b->alignment = align;
    return b;
}

void sink_while_held(Button& button, Control& content, float sink) {
    // The handlers hold a NodeRef instead of the reference, so a press after the content is freed
    // does nothing.
    const NodeRef<Control> ref = content.ref_as<Control>();
    button.button_down.connect([ref, sink] {
        if (Control* c = ref.get()) c->draw_translation.y = sink;
    });
    button.button_up.connect([ref] {
        if (Control* c = ref.get()) c->draw_translation.y = 0.0f;
    });
}

namespace {

// A button that, when square, takes pointer input on its circle only.
class RoundHitButton final : public Button {
  public:
    RoundHitButton() : Button("", "RoundButton") {}
    bool has_local_point(Vec2 local) const override {
        const Vec2 s = size();
        // At 84 by 84 the limit is 84 * 84 / 4 = 1764. The middle of an edge is 42 from the
        // centre, exactly 1764 squared, and counts; a corner gives 3528 and does not.
        if (s.x != s.y) return Button::has_local_point(local);
        const Vec2 d = local - s * 0.5f;
        return d.length_squared() <= s.x * s.x * 0.25f;
    }
};

}  // namespace

IconButton round_icon_button(Control& parent, const char* type, float side, UiIcon::Kind kind,
                             float icon_size, Color color, float outline, float sink) {
    IconButton out;
    auto b = std::make_unique<RoundHitButton>();
    b->theme_type_variation = type;
    b->custom_minimum_size = {side, side};
    b->focus_mode = controls::FocusMode::None;
    out.button = parent.add_child(std::move(b));
    out.icon = UiIcon::attach_center(out.button, kind, icon_size, color, outline);
    sink_while_held(*out.button, *out.icon, sink);
    return out;
}

Modal modal_root(Control& parent, const char* name, float alpha) {
    auto root = std::make_unique<Control>(name);
    root->set_anchors_preset(controls::LayoutPreset::FullRect);
    root->mouse_filter = controls::MouseFilter::Ignore;
    Modal m;
    m.root = parent.add_child(std::move(root));
    // The veil goes in before the frame, so it lies beneath the card. Root and frame ignore the
    // pointer, so a press beside the card lands on the veil, which stops it from reaching the menu
    // behind.
    m.root->add_child(std::make_unique<Veil>(alpha));
    m.frame = m.root->add_child(std::make_unique<FitFrame>());
    return m;
}

Veil::Veil(float a, std::string name) : Control(std::move(name)), alpha(a) {
    set_anchors_preset(controls::LayoutPreset::FullRect);
    mouse_filter = controls::MouseFilter::Stop;
}

void Veil::on_draw(Canvas& canvas) {
    canvas.draw_rect(Rect2({0, 0}, size()), Color(0.04f, 0.07f, 0.3f, alpha));
}

FitFrame::FitFrame() : Control("FitFrame") {
    set_anchors_preset(controls::LayoutPreset::FullRect);
    mouse_filter = controls::MouseFilter::Ignore;
}

float FitFrame::fit_scale(Vec2 need, Vec2 area, float lo, float hi) {
    // The tighter side decides: a need of 600 by 800 in 1200 by 1000 gives the smaller of 2 and
    // 1.25. The floor of 1 prevents a division by zero for an empty card. When lo takes effect,
    // the card is larger than the area.
    const float s = std::min(area.x / std::max(need.x, 1.0f), area.y / std::max(need.y, 1.0f));
    return std::clamp(s, lo, hi);
}

float FitFrame::fit(Control& card, const Rect2& area, float lo, float hi) {
    const Vec2 need = card.combined_minimum_size();
    const float s = fit_scale(need, area.size, lo, hi);
    content_scale = s;
    const Vec2 at = area.pos + (area.size - need * s) * 0.5f;
    // The frame scales its content, so the position is divided by s to land right on screen. In
    // the example above the card is 750 wide at scale 1.25, starts at 225, and is set at 180. lo
    // must be above zero for this division.
    card.set_rect(Rect2(at / s, need));
    return s;
}

Spinner::Spinner() : Control("Spinner") {
    mouse_filter = controls::MouseFilter::Ignore;
    custom_minimum_size = {220, 110};
    // Keeps the clock running while the tree is paused.
    set_process_mode(ProcessMode::Always);
}

void Spinner::process(double delta) {
    clock += delta;
}

void Spinner::on_draw(Canvas& canvas) {
    static constexpr Color FILL[3] = {UiTheme::YELLOW, UiTheme::BLUE, UiTheme::GREEN};
    const Vec2 c = size() * 0.5f;
    for (int i = 0; i < 3; ++i) {
        // Each ball bounces between 0 and 26 units, about every 0.63 seconds, and follows its left
        // neighbour by 0.7 / 5 = 0.14 seconds.
        const float lift = std::abs(static_cast<float>(std::sin(5.0 * clock - 0.7 * i))) * 26.0f;
        const Vec2 at{c.x + (i - 1) * 64.0f, c.y + 10.0f - lift};
        canvas.draw_circle(at + Vec2{0, 4}, 24.0f, Color(0.04f, 0.07f, 0.3f, 0.3f));
        canvas.draw_circle(at, 24.0f, UiTheme::NAVY);
        canvas.draw_circle(at, 18.0f, FILL[i]);
        canvas.draw_circle(at + Vec2{-6, -6}, 6.0f, Color::white().with_alpha(0.7f));
    }
}

}  // namespace zibble::ui::menu
