/*
 * Checks effects that animate a control through its draw scale, draw translation and opacity while
 * its layout rectangle stays put. The fixture hangs a full-screen root on a layer of the tree; a
 * test adds controls to it, lays them out, starts an effect and steps the tree by fixed amounts
 * before reading the drawn values. Input goes through the tree's dispatch, so hover, press and
 * release find a button by position. Some tests lay out again afterwards, to show that the effect
 * left the position alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kit_fixture.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/engine/screen_layer.h"
#include "ui/kit/ui_fx.h"

namespace zibble::ui {
namespace {

using controls::Button;
using controls::Control;

// Effects on a stepped clock: the tree advances only as the test says.
class Effects : public test::KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        auto* layer = tree.root()->add_child(std::make_unique<ScreenLayer>("Ui", 10));
        root = layer->add_child(std::make_unique<Control>());
        root->set_anchors_preset(controls::LayoutPreset::FullRect);
        root->mouse_filter = controls::MouseFilter::Ignore;
    }
    void layout() { root->layout({800, 600}); }
    void step(double seconds, double dt = 0.01) {
        // Stops 1e-9 early so that rounding in the sum of dt cannot add a step: 0.2 s at 0.01 is
        // 20 iterations even if the twentieth sum lands a hair under 0.2.
        for (double t = 0; t < seconds - 1e-9; t += dt)
            tree.iteration(dt);
    }
    void send(InputEvent e) { tree.dispatch_input(e); }
    Button* button(gfx::Rect2 r) {
        auto* b = root->add_child(std::make_unique<Button>("OK"));
        b->set_rect(r);
        layout();
        return b;
    }
    Control* root = nullptr;
};

TEST_F(Effects, JuiceGrowsSquashesAndSpringsBackWithoutMovingTheButton) {
    Button* b = button({100, 100, 200, 80});
    UiFx::juice(b, 1.1f);
    EXPECT_EQ(b->focus_mode, controls::FocusMode::None);
    const gfx::Rect2 where = b->global_rect();

    send(InputEvent::mouse_motion({150, 140}, {5, 0}));
    step(0.2);
    EXPECT_FLOAT_EQ(b->draw_scale.x, 1.1f);
    send(InputEvent::mouse_button(MouseButton::Left, true, {150, 140}));
    step(0.1);
    // The squash replaces the hover scale and does not multiply it: 0.9, not 1.1 × 0.9 = 0.99.
    EXPECT_FLOAT_EQ(b->draw_scale.x, 0.9f);
    EXPECT_FLOAT_EQ(b->draw_scale.y, 0.9f);
    // The press lands inside the layout rectangle, not the drawn one.
    EXPECT_TRUE(b->is_held());
    send(InputEvent::mouse_button(MouseButton::Left, false, {150, 140}));
    step(0.2);
    EXPECT_NE(b->draw_scale.x, 1.0f);  // still springing
    // 0.5 s after the release the spring is done. It rests at 1, not at the hover scale of 1.1,
    // though the pointer is still over the button.
    step(0.3);
    EXPECT_FLOAT_EQ(b->draw_scale.x, 1.0f);
    layout();
    EXPECT_EQ(b->global_rect(), where);

    // A quick press and release ends at 1: the release stops the squash.
    send(InputEvent::mouse_button(MouseButton::Left, true, {150, 140}));
    step(0.02);
    send(InputEvent::mouse_button(MouseButton::Left, false, {150, 140}));
    step(0.6);
    EXPECT_FLOAT_EQ(b->draw_scale.x, 1.0f);
}

TEST_F(Effects, ADisabledButtonDoesNotGrowButShrinksBackWhenLeft) {
    Button* b = button({100, 100, 200, 80});
    UiFx::juice(b);
    // Starts away from 1 so that both halves show: entering must leave 1.2 as it is, and leaving
    // must bring it back to 1 although the button is disabled.
    b->draw_scale = {1.2f, 1.2f};
    b->disabled = true;
    send(InputEvent::mouse_motion({150, 140}, {5, 0}));
    step(0.2);
    EXPECT_FLOAT_EQ(b->draw_scale.x, 1.2f);
    send(InputEvent::mouse_motion({600, 500}, {5, 0}));
    step(0.2);
    EXPECT_FLOAT_EQ(b->draw_scale.x, 1.0f);
}

TEST_F(Effects, PopInWaitsThenGrowsAndFadesInAlsoWhilePaused) {
    auto* card = root->add_child(std::make_unique<Control>());
    card->set_rect({10, 10, 100, 100});
    layout();
    tree.set_paused(true);
    // Waits 0.5 s, then grows from 0.6 over 0.4 s. The start values apply at once, so the card is
    // not seen at full size during the wait.
    UiFx::pop_in(card, 0.5, 0.6f, 0.4);
    EXPECT_FLOAT_EQ(card->opacity, 0.0f);
    EXPECT_FLOAT_EQ(card->draw_scale.x, 0.6f);
    step(0.5);
    EXPECT_NEAR(card->opacity, 0.0f, 1e-6);
    EXPECT_NEAR(card->draw_scale.x, 0.6f, 1e-5);
    // 0.1 s into a fade of 0.4 / 2 = 0.2 s is half way, so the opacity is near 0.5.
    step(0.1);
    EXPECT_GT(card->opacity, 0.4f);
    EXPECT_LT(card->opacity, 0.6f);
    step(0.1);
    EXPECT_FLOAT_EQ(card->opacity, 1.0f);  // within time / 2
    EXPECT_GT(card->draw_scale.x, 1.0f);   // overshooting
    step(0.2);
    EXPECT_FLOAT_EQ(card->draw_scale.x, 1.0f);
}

TEST_F(Effects, ASecondBumpJumpsBackAndShakeComesToRest) {
    auto* badge = root->add_child(std::make_unique<Control>());
    badge->set_rect({10, 10, 40, 40});
    layout();
    UiFx::bump(badge, 1.25f, 0.3);
    step(0.1);
    EXPECT_NE(badge->draw_scale.x, 1.25f);
    // Comes while the first bump is still settling: the scale must return to 1.25 at once, and the
    // first bump must not disturb the rest at 1.
    UiFx::bump(badge, 1.25f, 0.3);
    EXPECT_FLOAT_EQ(badge->draw_scale.x, 1.25f);
    step(0.3);
    EXPECT_FLOAT_EQ(badge->draw_scale.x, 1.0f);

    UiFx::shake(badge);
    // The stops alternate in sign and shrink by a sixth of 14 each time: 14 × 5/6 = 11.6667, 14 ×
    // 4/6 = 9.3333, and so on to 0. One 0.04 s iteration lands on each stop.
    const float stops[] = {14.0f, -11.6667f, 9.3333f, -7.0f, 4.6667f, -2.3333f, 0.0f};
    for (float stop : stops) {
        step(0.04, 0.04);
        EXPECT_NEAR(badge->draw_translation.x, stop, 1e-3);
    }
    layout();
    EXPECT_EQ(badge->position(), gfx::Vec2(10, 10));
}

TEST_F(Effects, ContainersKeepTheirChildrenInPlace) {
    auto* row = root->add_child(std::make_unique<controls::HBoxContainer>());
    row->set_rect({0, 0, 400, 50});
    auto* a = row->add_child(std::make_unique<Control>());
    a->custom_minimum_size = {100, 50};
    auto* b = row->add_child(std::make_unique<Control>());
    b->custom_minimum_size = {100, 50};
    layout();
    const gfx::Vec2 pa = a->position(), pb = b->position();
    UiFx::pop_in(a, 0, 0.2f);
    UiFx::bump(b, 2.0f);
    // 30 rounds of two iterations cover 0.6 s, with a layout after each round, so a scale that
    // leaked into the container's arithmetic would shift a child while the effects run.
    for (int i = 0; i < 30; ++i) {
        step(0.02);
        layout();
        EXPECT_EQ(a->position(), pa);
        EXPECT_EQ(b->position(), pb);
    }
}

TEST_F(Effects, IgnoringInputLetsATapReachTheButtonBehind) {
    Button* behind = button({0, 0, 300, 300});
    int presses = 0;
    behind->pressed.connect([&] { ++presses; });
    auto* panel = root->add_child(std::make_unique<controls::PanelContainer>());
    panel->set_rect({0, 0, 300, 300});
    panel->add_child(std::make_unique<controls::Label>("Hi"));
    layout();
    auto click = [&] {
        send(InputEvent::mouse_button(MouseButton::Left, true, {50, 50}));
        send(InputEvent::mouse_button(MouseButton::Left, false, {50, 50}));
    };
    // The baseline: the panel lies over the button and keeps the click until it is told to ignore
    // input.
    click();
    EXPECT_EQ(presses, 0);
    UiFx::ignore_input(panel);
    click();
    EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace zibble::ui
