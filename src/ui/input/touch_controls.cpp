/*
 * Draws the two on-screen touch controls and keeps their fade and held state. The joystick stores
 * only a fade level and a last position; while a finger is down, drawing takes origin and knob
 * from the InputController. The boost button gathers its own fingers and mouse state from pointer
 * events, and is_held reports them, while set_lit drives the glow without counting as a hold. Both
 * pictures are painted back to front, so the order of the draw calls matters.
 */
#include "ui/input/touch_controls.h"

#include <cmath>

#include "platform/engine/input_event.h"
#include "ui/input/input_controller.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {

namespace {

constexpr Color NAVY = UiTheme::NAVY;

Color faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

}  // namespace

// ----- joystick ---------------------------------------------------------------

JoystickDrawing::JoystickDrawing(InputController& owner) : Control("JoyDraw"), owner_(owner) {
    set_anchors_preset(controls::LayoutPreset::FullRect);
    mouse_filter = controls::MouseFilter::Ignore;
}

void JoystickDrawing::fade_to(float target, double seconds) {
    // An earlier tween has to go first, or two would write alpha_ at once. The getter gives the
    // new one the current level, so an interrupted fade can go on from there.
    if (fade_) fade_->kill();
    fade_.reset();
    // Outside the tree no tween is made, so the level jumps straight to its target.
    if (!is_inside_tree()) {
        alpha_ = target;
        return;
    }
    fade_ = create_tween();
    fade_->tween_property<float>([this] { return alpha_; }, [this](const float& a) { alpha_ = a; },
                                 target, seconds);
}

void JoystickDrawing::appear(Vec2 at) {
    pos_ = at;
    fade_to(1.0f, 0.08);
}

void JoystickDrawing::disappear() {
    fade_to(0.0f, 0.25);
}

bool JoystickDrawing::showing() const {
    return alpha_ > 0.001f;
}

void JoystickDrawing::on_draw(Canvas& c) {
    if (!showing()) return;
    const float a = alpha_;
    const bool down = owner_.joystick_active();
    const Vec2 o = down ? owner_.joystick_origin() : pos_;
    // Remembering the origin while the finger is down lets the fade-out stay where the stick was
    // last held, with the knob back at its centre.
    pos_ = o;
    const Vec2 k = down ? owner_.joystick_knob() : o;
    const float R = static_cast<float>(InputController::JOY_RADIUS);

    c.draw_circle(o, R + 6.0f, faded(NAVY, 0.22f * a));
    c.draw_circle(o, R, Color(1, 1, 1, 0.22f * a));
    c.draw_arc(o, R, 0.0f, gfx::kTau, 6.0f, Color(1, 1, 1, 0.75f * a));
    const Vec2 d = k - o;
    // Near the centre the direction is unsteady, and at zero length there is none, so the arrow
    // needs an offset above 8. Its tip lies at R - 14 + 12 = R - 2, just inside the rim.
    if (d.length() > 8.0f) {
        const Vec2 u = d.normalized();
        const Vec2 n = u.perp();
        const Vec2 base = o + u * (R - 14.0f);
        const Vec2 tri[3] = {base + n * 14.0f, base + u * 12.0f, base - n * 14.0f};
        c.draw_polygon(tri, Color(1, 1, 1, 0.8f * a));
    }
    c.draw_circle(k + Vec2(0, 6), 50.0f, faded(NAVY, 0.3f * a));
    c.draw_circle(k, 50.0f, faded(NAVY, 0.95f * a));
    c.draw_circle(k, 43.0f, Color(1, 1, 1, 0.97f * a));
    c.draw_circle(k + Vec2(-12, -14), 14.0f, Color(0.85f, 0.93f, 1.0f, 0.9f * a));
}

// ----- boost button -----------------------------------------------------------

BoostButton::BoostButton(InputController& owner) : Control("BoostButton"), owner_(owner) {
    mouse_filter = controls::MouseFilter::Stop;
    focus_mode = controls::FocusMode::None;
    icon_ = UiAssets::item("boost");
}

void BoostButton::set_lit(bool on) {
    lit_ = on;
}

bool BoostButton::is_held() const {
    // A hidden button reports no hold even if fingers are still recorded; they stay in the set
    // until they lift or release() clears it.
    return is_visible_in_tree() && (!touches_.empty() || mouse_held_);
}

void BoostButton::release() {
    touches_.clear();
    mouse_held_ = false;
}

bool BoostButton::has_local_point(Vec2 local) const {
    const Vec2 centre = size() * 0.5f;
    return (local - centre).length() <= 0.55f * size().x;
}

void BoostButton::gui_input(InputEvent& e, Vec2 local) {
    using T = InputEvent::Type;
    if (e.type == T::TouchPress) {
        // A hold must begin inside the circle, but a lift or cancel erases the finger wherever it
        // happens, so one that slid off does not stay recorded.
        if (e.pressed && !e.canceled && has_local_point(local))
            touches_.insert(e.finger);
        else if (!e.pressed || e.canceled)
            touches_.erase(e.finger);
        if (has_local_point(local)) e.set_handled();
        return;
    }
    if (e.type == T::MouseButton && e.button == MouseButton::Left) {
        // Mouse events emulated from touch are refused because the finger itself is already
        // counted in touches_.
        mouse_held_ = e.pressed && !e.from_touch_emulation() && has_local_point(local);
        if (has_local_point(local)) e.set_handled();
    }
}

void BoostButton::on_hover_changed(bool hovered) {
    // Dragging the mouse off ends its hold, and coming back needs a new press. Fingers are not
    // affected.
    if (!hovered) mouse_held_ = false;
}

void BoostButton::process(double delta) {
    if (lit_) t_ += delta;
}

void BoostButton::on_draw(Canvas& c) {
    const bool held = is_held() || lit_;
    const float r = size().x * 0.5f - 8.0f;
    const float p = held ? 5.0f : 0.0f;
    const Vec2 centre = size() * 0.5f;
    auto at = [&](float dy) { return centre + Vec2(0, dy); };
    if (held) {
        // The pulse runs from 0 to 1, so the halo's radius swings between r + 18 and r + 22, about
        // once every 0.52 s. With a hold but no lit state t_ stands still, and so does the halo.
        const float pulse = 0.5f + 0.5f * std::sin(12.0f * static_cast<float>(t_));
        c.draw_circle(at(p), r + 18.0f + 4.0f * pulse, Color(1.0f, 0.82f, 0.2f, 0.35f));
    }
    c.draw_circle(at(9), r + 4.0f, Color(0.04f, 0.08f, 0.3f, 0.3f));
    c.draw_circle(at(7), r, NAVY);
    c.draw_circle(at(p), r, NAVY);
    // The lip sits 4 below the face in both states: 4 and 0 at rest, 9 and 5 when pressed.
    c.draw_circle(at(p + 4), r - 8.0f, UiTheme::WHITE_LIP);
    c.draw_circle(at(p), r - 8.0f, held ? Color::from_rgba8(0xff, 0xf6, 0xcf) : Color::white());
    if (icon_) {
        const float side = 1.25f * r;
        c.draw_texture_rect(*icon_, Rect2(at(p) - Vec2(side, side) * 0.5f, Vec2(side, side)));
    }
}

}  // namespace zibble::ui
