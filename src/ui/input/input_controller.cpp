/*
 * Merges keyboard, mouse and touch into one heading and one boost flag. Events only update the
 * held state (joystick finger, boost fingers, mouse boost) and the device last used; poll() then
 * reads that state together with the keys and works out the sample. Presses are taken in
 * on_unhandled_input(), while releases and drags are followed in on_input(), so both handlers
 * share the same fields. The heading persists between polls: when no device gives a direction, the
 * last one is returned again. A helper node drops everything held whenever the pause state flips.
 */
#include "ui/input/input_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/input_event.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/sys/bridges.h"
#include "platform/sys/clock.h"
#include "ui/input/touch_controls.h"
#include "ui/kit/ui_safe_area.h"
#include "view/world_view.h"

namespace zibble::ui {

using gfx::Vec2;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double MOUSE_MOTION_MIN = 1.5;
constexpr double MOUSE_HEAD_DEADZONE = 0.6;  // of the snake's radius
constexpr double MOUSE_CENTRE_DEADZONE = 12.0;

// Into [-pi, pi).
double wrap(double a) {
    // A NaN or infinite angle would otherwise spread into the heading and stay there.
    if (!std::isfinite(a)) return 0.0;
    // Takes off whole turns: 3.5 is one turn too far and becomes about -2.783.
    return a - 2.0 * PI * std::floor((a + PI) / (2.0 * PI));
}

// Lets the controller go of what is held when the game pauses or resumes:
// a paused controller sees no input at all, releases included. It runs while
// the game is paused, unlike the controller.
class PauseWatch : public Node {
  public:
    // The reference stays valid because the watch is added as a child of the controller it points
    // to.
    explicit PauseWatch(InputController& owner) : Node("PauseWatch"), owner_(owner) {
        set_process_mode(ProcessMode::Always);
    }
    void process(double) override {
        const bool paused = tree()->paused();
        // Acts on the change only, so input held during normal play is not dropped every frame.
        if (paused != was_paused_) owner_.release_held();
        was_paused_ = paused;
    }
    // Takes the current state as the start, so joining a tree that is already paused does not
    // count as a change.
    void on_enter_tree() override { was_paused_ = tree()->paused(); }

  private:
    InputController& owner_;
    bool was_paused_ = false;
};

}  // namespace

// The parts of the local snake the steering reads.
struct SnakeAim {
    double angle = 0.0;
    Vec2 head;
    // Zero stands for no snake, which sends aim_mouse() to its screen-centre fallback.
    double radius = 0.0;
};

InputController::InputController()
    : Node("InputController"), now_ms_([] { return monotonic_msec(); }) {}

InputController::~InputController() = default;

gfx::Rect2 InputController::boost_rect(const Viewport* viewport) {
    if (!viewport) return {};
    const auto vis = viewport->visible_size();
    const Insets in = UiSafeArea::insets(viewport);
    // Wide screens get the larger margin. At 1920 x 1080 without insets the button's corner is at
    // x 1704, y 864.
    const float margin = vis.x > vis.y ? 40.0f : 30.0f;
    const float size = static_cast<float>(BOOST_SIZE);
    return {vis.x - in.right - margin - size, vis.y - in.bottom - margin - size, size, size};
}

void InputController::bind(std::shared_ptr<WorldView> view, gfx::CameraNode* camera) {
    // Held weakly, so the controller does not keep a finished match alive; poll() locks it each
    // time.
    view_ = view;
    camera_ = camera ? camera->ref_as<gfx::CameraNode>() : NodeRef<gfx::CameraNode>();
    // Makes the next poll() start from the new snake's own heading instead of the last match's
    // target.
    has_angle_ = false;
    if (joy_index_ >= 0 && joy_draw_) joy_draw_->disappear();
    joy_index_ = -1;
    boost_touches_.clear();
    mouse_boost_ = false;
}

void InputController::on_enter_tree() {
    if (started_) return;
    started_ = true;
    SceneTree* t = tree();
    t->input().set_use_accumulated_input(false);
    auto layer = std::make_unique<ScreenLayer>("TouchControls", LAYER_ORDER);
    // The plain pointer has to be taken before the move below empties the unique_ptr.
    layer_ = layer.get();
    add_child(std::move(layer));
    joy_draw_ = layer_->add_child(std::make_unique<JoystickDrawing>(*this));
    button_ = layer_->add_child(std::make_unique<BoostButton>(*this));
    add_child(std::make_unique<PauseWatch>(*this));
    // A touchscreen alone is not enough at the start, so a desktop with one begins without touch
    // controls; the first touch that no control takes turns them on.
    const FeatureTags& tags = *platform_services().features;
    set_touch_ui(t->input().has_touchscreen() &&
                 (tags.has("mobile") || tags.has("web_ios") || tags.has("web_android")));
    place_button();
    resize_connection_ = t->viewport().size_changed.connect([this] { place_button(); });
}

void InputController::on_exit_tree() {
    // The handler captures this, so it must not stay connected once the node has left the tree.
    if (resize_connection_) tree()->viewport().size_changed.disconnect(resize_connection_);
    resize_connection_ = 0;
    started_ = false;
}

void InputController::place_button() {
    if (!button_ || !tree()) return;
    button_->set_rect(boost_rect(&tree()->viewport()));
}

void InputController::set_touch_ui(bool on) {
    touch_ui_ = on;
    touch_ui_on = on;
    if (!button_) return;
    button_->set_visible(on);
    // poll() counts a held button as boost, so hiding it without letting go could leave the boost
    // on.
    if (!on) button_->release();
}

bool InputController::mouse_blocked(const InputEvent& e) const {
    // Touches can also arrive as mouse events. After a touch at 5000 ms, mouse input at 5600 is
    // ignored and at 5900 it counts again. The far negative starting time lets the mouse work from
    // the first moment.
    return e.from_touch_emulation() || now() - last_touch_ms_ < MOUSE_AFTER_TOUCH_MS;
}

void InputController::release_finger(int finger) {
    if (finger == joy_index_) {
        joy_index_ = -1;
        if (joy_draw_) joy_draw_->disappear();
    }
    // Erasing a finger that is not in the set does nothing, so this is fine for a joystick finger
    // too.
    boost_touches_.erase(finger);
}

// The heading is kept on purpose of the fields left alone here: angle_ and has_angle_ stay, so the
// snake goes on straight after a pause.
void InputController::release_held() {
    if (joy_index_ >= 0 && joy_draw_) joy_draw_->disappear();
    joy_index_ = -1;
    boost_touches_.clear();
    mouse_boost_ = false;
    if (button_) button_->release();
}

void InputController::on_input(InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::MouseButton:
            // Not filtered by mouse_blocked(), so a release shortly after a touch still ends the
            // boost.
            if (e.button == MouseButton::Left && !e.pressed) mouse_boost_ = false;
            break;
        case T::MouseMotion: {
            if (mouse_blocked(e)) break;
            const double moved = std::hypot(e.relative.x, e.relative.y);
            // Jitter of up to 1.5 does not take control away from touch or keys.
            if (moved > MOUSE_MOTION_MIN) {
                device_ = Device::MOUSE;
                set_touch_ui(false);
            }
            break;
        }
        case T::TouchPress:
            last_touch_ms_ = now();
            if (!e.pressed || e.canceled) release_finger(e.finger);
            break;
        case T::TouchDrag:
            last_touch_ms_ = now();
            if (e.finger == joy_index_) {
                joy_pos_ = {e.position.x, e.position.y};
                const float leash = static_cast<float>(JOY_RADIUS * JOY_LEASH);
                const Vec2 d = joy_pos_ - joy_origin_;
                // The origin is dragged along so the finger is at most 47.25 (105 x 0.45) away. At
                // a distance of 60 it moves 12.75 towards the finger, which keeps a change of
                // direction short.
                if (d.length() > leash) joy_origin_ = joy_pos_ - d.normalized() * leash;
            }
            break;
        default:
            break;
    }
}

void InputController::on_unhandled_input(InputEvent& e) {
    using T = InputEvent::Type;
    if (e.type == T::TouchPress) {
        last_touch_ms_ = now();
        // on_input() has already dealt with the release.
        if (!e.pressed || e.canceled) return;
        device_ = Device::TOUCH;
        set_touch_ui(true);
        const Vec2 at{e.position.x, e.position.y};
        const float width = tree()->viewport().visible_size().x;
        if (at.x < static_cast<float>(BOOST_SPLIT) * width) {
            if (joy_index_ >= 0) boost_touches_.erase(joy_index_);
            // A later finger on the left half takes the joystick over; drags of the earlier one no
            // longer match the index and are ignored.
            joy_index_ = e.finger;
            joy_origin_ = joy_pos_ = at;
            if (joy_draw_) joy_draw_->appear(at);
        } else {
            boost_touches_.insert(e.finger);
        }
        e.set_handled();
        return;
    }
    if (e.type == T::MouseButton && e.button == MouseButton::Left && e.pressed &&
        !mouse_blocked(e)) {
        device_ = Device::MOUSE;
        set_touch_ui(false);
        mouse_boost_ = true;
    }
}

gfx::Vec2 InputController::joystick_knob() const {
    const Vec2 d = joy_pos_ - joy_origin_;
    const float len = d.length();
    // Avoids dividing by a zero length when the finger has not moved.
    if (len < 0.001f) return joy_origin_;
    const float reach = static_cast<float>(std::max(JOY_RADIUS * JOY_LEASH, 1.0));
    const float f = std::clamp(len / reach, 0.0f, 1.0f);
    // Stretches the short finger travel over the drawn ring: 23.625 of 47.25 is half, so the knob
    // sits 41.5 out, and at full reach 83.
    return joy_origin_ + d / len * (f * static_cast<float>(JOY_RADIUS - 22.0));
}

void InputController::aim_mouse(const SnakeAim& snake) {
    const SceneTree* t = tree();
    if (!t) return;
    const auto vis = t->viewport().visible_size();
    const auto m = t->input().mouse_position();
    const Vec2 mouse{m.x, m.y};
    gfx::CameraNode* cam = camera_.get();
    Vec2 v;
    if (cam && cam->is_inside_tree() && snake.radius > 0.0) {
        v = cam->camera().screen_to_world(mouse, {vis.x, vis.y}) - snake.head;
        // Close to the head a tiny movement would swing the angle widely, so the last heading
        // stays. For a radius of 20 that zone is 12 world units.
        if (v.length() < MOUSE_HEAD_DEADZONE * snake.radius) return;
    } else {
        // Without a usable camera or snake, the direction is taken from the middle of the screen
        // in screen units.
        v = mouse - Vec2{vis.x, vis.y} * 0.5f;
        if (v.length() < MOUSE_CENTRE_DEADZONE) return;
    }
    angle_ = std::atan2(static_cast<double>(v.y), static_cast<double>(v.x));
    has_angle_ = true;
}

InputSample InputController::poll(double delta) {
    std::shared_ptr<const SnakeView> snake;
    auto view = view_.lock();
    if (view && view->local_id >= 0) snake = view->get_snake(view->local_id);
    SnakeAim aim;
    if (snake) aim = {snake->angle, gfx::to_draw(snake->head), snake->radius};
    // Until a device has given a direction, the target is the snake's own heading, so it does not
    // swerve at the start.
    if (!has_angle_ && snake) {
        angle_ = snake->angle;
        has_angle_ = true;
    }
    const Input* in = tree() ? &tree()->input() : nullptr;
    auto held = [in](PhysicalKey p, Key k) {
        return in && (in->is_physical_key_pressed(p) || in->is_key_pressed(k));
    };
    // Both directions held cancel out to 0, which counts as no key turn.
    int turn = 0;
    if (held(PhysicalKey::A, Key::Left)) turn -= 1;
    if (held(PhysicalKey::D, Key::Right)) turn += 1;

    if (turn != 0) {
        if (device_ != Device::KEYS) {
            device_ = Device::KEYS;
            // On the switch to keys, turning starts from where the snake points now, not from an
            // old mouse or joystick target.
            if (snake) angle_ = snake->angle;
        }
        // Scaled by the frame time: at 60 frames a second one frame turns about 0.117 radians.
        angle_ += turn * KEY_TURN_RATE * delta;
        if (snake) {
            // The target may lead the snake by at most 0.9 radians, so it cannot run past half a
            // turn and make the snake turn the other way. The difference is wrapped first: with
            // the snake at 3.0 and the target at -2.5, the raw -5.5 becomes about 0.78 and is
            // kept, where clamping it unwrapped would reverse the turn.
            const double lead = wrap(angle_ - snake->angle);
            angle_ = snake->angle + std::clamp(lead, -KEY_MAX_LEAD, KEY_MAX_LEAD);
        }
        angle_ = wrap(angle_);
        has_angle_ = true;
    } else if (device_ == Device::MOUSE) {
        aim_mouse(snake ? aim : SnakeAim{});
    } else if (device_ == Device::TOUCH && joy_index_ >= 0) {
        const Vec2 d = joy_pos_ - joy_origin_;
        // Below 5 units of travel the heading stays, so resting a finger does not steer.
        if (d.length() > JOY_DEADZONE) {
            angle_ = std::atan2(static_cast<double>(d.y), static_cast<double>(d.x));
            has_angle_ = true;
        }
    }

    // Any one source is enough, and letting go of one does not end a boost that another still
    // holds.
    const bool boost = held(PhysicalKey::W, Key::Up) || (in && in->is_key_pressed(Key::Space)) ||
                       mouse_boost_ || !boost_touches_.empty() || (button_ && button_->is_held());
    // Lit by the combined result, so the button also shows a boost from keys or mouse.
    if (button_) button_->set_lit(boost);
    return {angle_, boost};
}

}  // namespace zibble::ui
