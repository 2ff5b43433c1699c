/*
 * Animates a control's scale, opacity and sideways shift with tweens bound to that control. Hover,
 * press and release share one tween slot and bump has another, both kept on a child node of the
 * control; starting an effect in a slot kills the one running there. Pop-in and shake use tweens
 * of their own. Effects that animate do nothing for a control outside the scene tree.
 */
#include "ui/kit/ui_fx.h"

#include <memory>

#include "platform/engine/tween.h"
#include "ui/kit/haptics.h"
#include "ui/kit/sfx.h"

namespace zibble::ui {

using controls::Button;
using controls::Control;

namespace {

// The control's two animation slots, kept on the control as a child node so
// they go with it.
class FxSlots : public Node {
  public:
    static constexpr const char* NAME = "_UiFxSlots";
    FxSlots() : Node(NAME) {}
    std::shared_ptr<Tween> scale;
    std::shared_ptr<Tween> bump;

    static FxSlots& of(Control& c) {
        // The slots are found by node name and added on first use, so a control without effects
        // carries no extra child.
        if (auto* s = dynamic_cast<FxSlots*>(c.find_child(NAME))) return *s;
        return *c.add_child(std::make_unique<FxSlots>());
    }
};

// A tween of the control that runs while the game is paused and dies with it.
std::shared_ptr<Tween> tween_of(Control& c) {
    auto t = c.create_tween();
    t->set_process(TweenProcess::Always);
    return t;
}

void tween_scale(std::shared_ptr<Tween>& t, Control& c, float to, double time, Trans trans,
                 Ease ease) {
    // The start value is read from x alone and written to both axes, so the scale comes out
    // uniform. Capturing the control by reference relies on the tween ending with it.
    t->tween_property<float>([&c] { return c.draw_scale.x; },
                             [&c](const float& s) {
                                 c.draw_scale = {s, s};
                             },
                             to, time)
        .set_trans(trans)
        .set_ease(ease);
}

void scale_to(const NodeRef<Control>& ref, float to, double time, Trans trans, Ease ease) {
    Control* c = ref.get();
    if (!c || !c->is_inside_tree()) return;
    FxSlots& slots = FxSlots::of(*c);
    // Without this, a quick release would leave the press and release tweens both writing
    // draw_scale.
    if (slots.scale) slots.scale->kill();
    slots.scale = tween_of(*c);
    tween_scale(slots.scale, *c, to, time, trans, ease);
}

}  // namespace

// Meant to be called once per button: a second call connects the handlers again, and the click
// would play twice.
void UiFx::juice(Button* button, float hover, bool click_sound) {
    if (!button) return;
    button->focus_mode = controls::FocusMode::None;
    const NodeRef<Control> ref = button->ref_as<Control>();
    button->mouse_entered.connect([ref, hover] {
        auto* b = dynamic_cast<Button*>(ref.get());
        // A held button keeps its squash when the pointer comes back over it.
        if (!b || b->disabled || b->is_held() || b->button_pressed()) return;
        scale_to(ref, hover, 0.14, Trans::Back, Ease::Out);
    });
    button->mouse_exited.connect([ref] { scale_to(ref, 1.0f, 0.16, Trans::Quad, Ease::Out); });
    button->button_down.connect([ref] {
        scale_to(ref, 0.9f, 0.07, Trans::Quad, Ease::Out);
        Haptics::tap();
    });
    button->button_up.connect([ref] { scale_to(ref, 1.0f, 0.45, Trans::Elastic, Ease::Out); });
    if (click_sound) button->pressed.connect([] { Sfx::play("click"); });
}

void UiFx::pop_in(Control* control, double delay, float from, double time) {
    if (!control || !control->is_inside_tree()) return;
    // The start state is set at once, before any delay, so the control does not show at full size
    // while it waits.
    control->draw_scale = {from, from};
    control->opacity = 0.0f;
    auto t = tween_of(*control);
    if (delay > 0.0) t->tween_interval(delay);
    tween_scale(t, *control, 1.0f, time, Trans::Back, Ease::Out);
    // The fade runs beside the scaling and takes half as long: 0.21 s of the default 0.42 s.
    t->parallel()
        .tween_property<float>([control] { return control->opacity; },
                               [control](const float& a) { control->opacity = a; }, 1.0f,
                               time / 2.0)
        .set_trans(Trans::Linear);
}

void UiFx::bump(Control* control, float amount, double time) {
    if (!control || !control->is_inside_tree()) return;
    FxSlots& slots = FxSlots::of(*control);
    if (slots.bump) slots.bump->kill();
    control->draw_scale = {amount, amount};
    slots.bump = tween_of(*control);
    tween_scale(slots.bump, *control, 1.0f, time, Trans::Elastic, Ease::Out);
}

void UiFx::shake(Control* control, float strength) {
    if (!control || !control->is_inside_tree()) return;
    auto t = tween_of(*control);
    auto step = [&](float x) {
        t->tween_property<float>([control] { return control->draw_translation.x; },
                                 [control](const float& v) { control->draw_translation.x = v; }, x,
                                 0.04)
            .set_trans(Trans::Linear);
    };
    // For strength 14 the targets are about 14, -11.7, 9.3, -7, 4.7 and -2.3, then 0: seven steps
    // of 0.04 s, 0.28 s in all.
    for (int i = 0; i < 6; ++i)
        step(strength * (1.0f - i / 6.0f) * (i % 2 == 0 ? 1.0f : -1.0f));
    step(0.0f);
}

void UiFx::ignore_input(Node* node) {
    if (!node) return;
    if (auto* c = dynamic_cast<Control*>(node)) c->mouse_filter = controls::MouseFilter::Ignore;
    // Children are visited even below a node that is not a control, so controls nested under plain
    // nodes are reached.
    for (std::size_t i = 0; i < node->child_count(); ++i)
        ignore_input(node->child(i));
}

}  // namespace zibble::ui
