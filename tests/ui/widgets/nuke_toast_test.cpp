#include <gtest/gtest.h>

#include "platform/engine/input_event.h"
#include "ui/widgets/ui_nuke_button.h"
#include "ui/widgets/ui_punch_toast.h"
#include "widget_fixture.h"

namespace zibble::ui {
namespace {

using Nuke = test::WidgetTest;

TEST_F(Nuke, FiresOncePerShowingHoweverItIsPressed) {
    auto* b = add(std::make_unique<UiNukeButton>(), {400, 200, 160, 160});
    int fired = 0;
    b->fired.connect([&] { ++fired; });
    EXPECT_FALSE(b->visible());
    b->press();
    EXPECT_EQ(fired, 0);  // not shown

    b->set_shown(true);
    EXPECT_TRUE(b->visible());
    EXPECT_FLOAT_EQ(b->pop_scale(), 0.15f);
    step(0.5);
    EXPECT_NEAR(b->pop_scale(), 1.0f, 1e-4);
    // A tap and its emulated mouse click, a second tap and the key: once.
    send(InputEvent::touch(0, true, {480, 280}));
    send(InputEvent::mouse_button(MouseButton::Left, true, {480, 280}, kTouchEmulationDevice));
    send(InputEvent::touch(1, true, {470, 270}));
    b->press();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(b->armed());

    b->set_shown(false);
    step(0.1);
    EXPECT_TRUE(b->visible());  // popping out
    InputEvent tap = InputEvent::touch(2, true, {480, 280});
    tree.dispatch_input(tap);
    EXPECT_TRUE(tap.handled);  // consumed all the same
    step(0.15);
    EXPECT_FALSE(b->visible());
    EXPECT_EQ(fired, 1);

    // A new showing fires again; a cancelled touch does not.
    b->set_shown(true);
    send(InputEvent::touch(3, true, {480, 280}, true));
    EXPECT_EQ(fired, 1);
    send(InputEvent::mouse_button(MouseButton::Left, true, {480, 280}));
    EXPECT_EQ(fired, 2);
}

TEST_F(Nuke, TheRoundHitAreaReachesPastTheSquare) {
    auto* b = add(std::make_unique<UiNukeButton>(), {400, 200, 160, 160});
    int fired = 0;
    b->fired.connect([&] { ++fired; });
    b->set_shown(true);
    // 89 below the centre: outside the square, inside 0.56 × 160 = 89.6.
    send(InputEvent::touch(0, true, {480, 280 + 89}));
    EXPECT_EQ(fired, 1);
    b->set_shown(false);
    step(0.3);
    b->set_shown(true);
    // A corner of the square lies beyond the circle.
    InputEvent corner = InputEvent::touch(1, true, {401, 201});
    tree.dispatch_input(corner);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(corner.handled);
}

using Toast = test::WidgetTest;

TEST_F(Toast, HitsCloseTogetherMakeACombo) {
    auto* toast = add(std::make_unique<UiPunchToast>(), {0, 0, 1280, 720});
    toast->hit("");
    EXPECT_EQ(toast->text(), "Someone is punching you!");
    EXPECT_EQ(toast->combo(), 1);
    step(1.0);
    toast->hit("Bo");
    EXPECT_EQ(toast->text(), "Bo is punching you!");
    EXPECT_EQ(toast->combo(), 2);
    step(1.5);
    toast->hit("Bo");
    EXPECT_EQ(toast->combo(), 3);
    step(2.2 + 1.0 / 60);
    toast->hit("Bo");
    EXPECT_EQ(toast->combo(), 1);  // 2.2 s or more apart: a new combo
    step(10.0);                    // long after the toast went: still a new combo
    toast->hit("Bo");
    EXPECT_EQ(toast->combo(), 1);
    toast->clear();
    EXPECT_FALSE(toast->visible());
    toast->hit("Bo");
    EXPECT_EQ(toast->combo(), 1);
}

TEST_F(Toast, FadesInHoldsAndFadesOutAndPopsOnlyWhenItHadFaded) {
    auto* toast = add(std::make_unique<UiPunchToast>(), {0, 0, 1280, 720});
    toast->hit("Bo");
    step(7.0 / 60);  // 8 a second: in by 0.125 s
    EXPECT_NEAR(toast->opacity_now(), 7 * 8.0f / 60, 1e-4f);
    EXPECT_NEAR(toast->pop_progress(), 7 / 60.0f / 0.3f, 1e-4f);
    step(1.0 / 60);
    EXPECT_FLOAT_EQ(toast->opacity_now(), 1.0f);
    step(0.3);
    EXPECT_FLOAT_EQ(toast->pop_progress(), 1.0f);
    step(1.3);  // 1.725 s after the hit: fading
    EXPECT_LT(toast->opacity_now(), 1.0f);
    toast->hit("Bo");  // within 1.9 s: jiggles, no new pop
    EXPECT_FLOAT_EQ(toast->pop_progress(), 1.0f);
    EXPECT_FLOAT_EQ(toast->shake(), 1.0f);
    step(2.0);
    EXPECT_FALSE(toast->visible());  // faded within about 0.33 s of the hold
    toast->hit("Bo");
    EXPECT_FLOAT_EQ(toast->pop_progress(), 0.0f);
}

}  // namespace
}  // namespace zibble::ui
