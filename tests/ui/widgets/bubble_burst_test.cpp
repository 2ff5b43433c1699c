/*
 * Checks how the speech bubble breaks its lines and places its tail, and follows a burst from its
 * pop to its removal. Sizes and positions are read after layout() has been called by hand with the
 * screen size, while step() moves time on for the animations. Bursts belong to the fixture's layer
 * and free themselves at the end of their life.
 */
#include <gtest/gtest.h>

#include "ui/kit/ui_draw.h"
#include "ui/widgets/ui_burst.h"
#include "ui/widgets/ui_emote_player.h"
#include "ui/widgets/ui_speech_bubble.h"
#include "widget_fixture.h"

namespace zibble::ui {
namespace {

using Bubble = test::WidgetTest;

TEST_F(Bubble, ShortTextsFitOnOneLineAndLongOnesWrap) {
    auto* b = layer->add_child(std::make_unique<UiSpeechBubble>());
    b->font_size = 28;
    b->max_text_width = 260;
    b->set_text("Yum yum!");
    b->layout({1280, 720});
    // The label is 6 wider than the measured text, and the bubble adds another 44 around the
    // label.
    const float one = text_width("Yum yum!", 28) + 6;
    EXPECT_FLOAT_EQ(b->label()->size().x, one);
    EXPECT_EQ(b->label()->lines().size(), 1u);
    EXPECT_FLOAT_EQ(b->size().x, one + 44);

    b->set_text("Better luck next time, little noodle of the arena!");
    b->layout({1280, 720});
    EXPECT_FLOAT_EQ(b->label()->size().x, 260);
    EXPECT_GE(b->label()->lines().size(), 2u);
    // A word longer than a line breaks inside.
    b->set_text("Supercalifragilisticexpialidociousnessitudes!");
    b->layout({1280, 720});
    EXPECT_GE(b->label()->lines().size(), 2u);
    for (const auto& line : b->label()->lines())
        EXPECT_LE(text_width(line, 28), 260.0f);
}

TEST_F(Bubble, TheTailLeansLeftAndKeepsOffTheCorners) {
    UiSpeechBubble b;
    auto t = b.tail({300, 100});
    // For a box of 300 by 100 the tail's base runs from 128 to 164. Its tip is 12 right of the
    // left end, not at the middle, and 26 below the box.
    EXPECT_FLOAT_EQ(t.a.x, 128);
    EXPECT_FLOAT_EQ(t.b.x, 164);
    EXPECT_FLOAT_EQ(t.tip.x, 140);
    EXPECT_FLOAT_EQ(t.tip.y, 126);
    b.tail_x = 0;
    // With tail_x at 0 the base would reach the rounded corner, so it starts at 18 instead.
    EXPECT_FLOAT_EQ(b.tail({300, 100}).a.x, 18);
}

using Burst = test::WidgetTest;

TEST_F(Burst, PopsHoldsFadesAndGoes) {
    UiBurst* b = UiBurst::spawn(layer, "GO!", "", Color::white(), Color::rgb(0x3b82ff), true, 150);
    b->layout({1280, 720});
    // The centre is half of 1280 across and 0.47 of 720 down.
    EXPECT_EQ(b->centre(), gfx::Vec2(640, 338.4f));
    EXPECT_FLOAT_EQ(b->title_scale(), 0.01f);
    step(0.2);
    EXPECT_NEAR(b->title_scale(), 1.1f, 0.01f);
    step(0.2);
    EXPECT_FLOAT_EQ(b->title_scale(), 1.0f);
    step(1.3);  // 1.7 s: fading for 0.2 s
    EXPECT_NEAR(b->lift(), 30.0f, 1.5f);
    EXPECT_NEAR(b->fade_opacity(), 0.5f, 0.05f);
    EXPECT_NEAR(b->title_scale(), 1.075f, 0.01f);
    // The reference is taken while the burst lives, since b dangles once the next step has freed
    // it.
    const auto ref = b->ref();
    step(0.25);
    EXPECT_FALSE(ref);  // freed when its life ended
}

TEST_F(Burst, ExtrasLengthenTheLifeAndConfettiComesOnce) {
    UiBurst* b = UiBurst::spawn(layer, "REVENGE!", "You got Bo back!");
    EXPECT_DOUBLE_EQ(b->life, 1.9);
    // A null cloud still adds 0.3 s to the life, and the emote below adds 0.2 s more: 1.9, 2.2,
    // 2.4.
    b->add_cloud(nullptr);
    EXPECT_DOUBLE_EQ(b->life, 2.2);
    b->add_emote(3);
    EXPECT_DOUBLE_EQ(b->life, 2.4);
    EXPECT_EQ(b->confetti().size(), 60u);
    ASSERT_NE(b->emote_player(), nullptr);
    b->add_confetti();
    EXPECT_EQ(b->confetti().size(), 60u);
    for (const auto& c : b->confetti()) {
        EXPECT_GE(c.vy, -900);
        EXPECT_LE(c.vy, -380);
        EXPECT_GE(c.w, 10);
        EXPECT_LE(c.w, 18);
    }
    UiBurst* plain =
        UiBurst::spawn(layer, "KABOOM!", "", Color::rgb(0xffd23f), Color::rgb(0xff5a1c), false);
    EXPECT_EQ(plain->ray_a.a, 0.0f);
    EXPECT_EQ(plain->ray_b.a, 0.0f);
}

TEST_F(Burst, ThePortraitCentreSitsHigher) {
    tree.viewport().set_window_size(720, 1280);
    UiBurst* b = UiBurst::spawn(layer, "NEW BEST!");
    b->layout({720, 1280});
    // In portrait the centre is 0.36 of the height down: 1280 * 0.36 = 460.8.
    EXPECT_NEAR(b->centre().y, 460.8f, 1e-3);
    EXPECT_FLOAT_EQ(b->centre().x, 360.0f);
}

}  // namespace
}  // namespace zibble::ui
