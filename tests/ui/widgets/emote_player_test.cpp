/*
 * Drives UiEmotePlayer through its motion formulas, its pop, its sheet frames and its clock. Tests
 * that need a list of emotes write emotes.json into a temporary resource root before they make a
 * player, and an emote's id is its position in that list. Players made without such a file still
 * pop and keep time.
 */
#include <gtest/gtest.h>

#include "platform/gfx/image.h"
#include "platform/gfx/resources.h"
#include "platform/res/resources.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "ui/kit/ui_emotes.h"
#include "ui/widgets/ui_emote_player.h"
#include "widget_fixture.h"

namespace zibble::ui {
namespace {

// Points both resource roots at a temporary folder for each test and puts the source tree back
// afterwards, because the program-wide set-up that chose it runs just once. UiEmotes is reset
// around the swap so that emotes read from one root do not serve the other.
class Player : public test::WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        make_dirs(dir.file("assets/emotes"));
        res::start(dir.path());
        gfx::set_resource_root(dir.path());
        UiEmotes::reset();
    }
    void TearDown() override {
        UiEmotes::reset();
        res::start(ZIBBLE_SOURCE_DIR);
        gfx::set_resource_root(ZIBBLE_SOURCE_DIR);
        WidgetTest::TearDown();
    }
    testing_support::TempDir dir;
};

TEST_F(Player, MotionsStartFromTheirPoseAtZero) {
    const float s = 100;
    const auto chomp = UiEmotePlayer::motion("chomp", 0, s);
    EXPECT_FLOAT_EQ(chomp.offset.y, -6.0f);  // raised by 0.06 s
    EXPECT_EQ(chomp.scale, gfx::Vec2(1, 1));
    const auto spin = UiEmotePlayer::motion("spin", 0.1, s);  // unknown: the bounce
    const auto bounce = UiEmotePlayer::motion("bounce", 0.1, s);
    EXPECT_EQ(spin.offset, bounce.offset);
    // At 0.1 s the height is 10 * |sin(0.5)|, about 4.8; it is negative because y grows downward.
    EXPECT_NEAR(bounce.offset.y, -10.0f * std::fabs(std::sin(0.5f)), 1e-4);
    // Turning over takes pi / 7, about 0.45 s, and leaves the width mirrored at -1.
    const auto flip = UiEmotePlayer::motion("flip", 3.14159265 / 7, s);
    EXPECT_NEAR(flip.scale.x, -1.0f, 1e-4);  // turned over through its edge
    const auto zoom = UiEmotePlayer::motion("zoom", 0.7, s);
    EXPECT_NEAR(zoom.offset.x, 0.0f, 1e-4);  // half way across at half the period
    EXPECT_NEAR(zoom.scale.x, 1.25f, 1e-4);
}

TEST_F(Player, PopWaitsThenOvershootsAndSettles) {
    auto* p = add(UiEmotePlayer::make(0, 190), {0, 0, 190, 190});
    p->pop(0.12);
    step(0.1);
    EXPECT_FLOAT_EQ(p->pop_scale(), 0.0f);
    float top = 0.0f;
    // Samples every frame for 0.5 s, since the overshoot lies somewhere between the end of the
    // delay at 0.12 s and the rest, and a single look could miss it.
    for (int i = 0; i < 30; ++i) {
        step(1.0 / 60);
        top = std::max(top, p->pop_scale());
    }
    EXPECT_GT(top, 1.0f);
    step(0.3);
    EXPECT_FLOAT_EQ(p->pop_scale(), 1.0f);  // settled by 0.82 s
    // The pop runs while the game is paused.
    tree.set_paused(true);
    p->pop(0.0);
    step(0.8);
    EXPECT_FLOAT_EQ(p->pop_scale(), 1.0f);
}

TEST_F(Player, SheetFramesAndTheirFit) {
    gfx::Image sheet(512, 256);
    ASSERT_TRUE(sheet.save_png(dir.file("assets/emotes/four.png")));
    ASSERT_TRUE(write_file_atomic(dir.file("assets/emotes/emotes.json"),
                                  R"([{"sheet": "four.png", "frames": 4, "cols": 2, "fps": 8}])"));
    auto* p = add(UiEmotePlayer::make(0, 100), {0, 0, 100, 100});
    EXPECT_EQ(p->sheet_path(), "assets/emotes/four.png");
    // At 8 frames a second each frame lasts 0.125 s, and after four of them the fifth look is back
    // at frame 0.
    const int expected[] = {0, 1, 2, 3, 0};
    for (int f : expected) {
        EXPECT_EQ(p->frame(), f);
        step(0.125, 0.125);
    }
    EXPECT_EQ(p->frame_cell(2), Rect2(0, 256, 256, 256));  // column 0 of row 1
    // The longer side takes the full 100 and the other keeps the ratio: 100 * 128 / 256 = 50.
    EXPECT_EQ(UiEmotePlayer::fitted(100, 256, 128), gfx::Vec2(100, 50));
    EXPECT_EQ(UiEmotePlayer::fitted(100, 128, 256), gfx::Vec2(50, 100));
}

TEST_F(Player, AHiddenPlayerKeepsItsClock) {
    auto* p = add(UiEmotePlayer::make(3, 74), {0, 0, 74, 74});
    step(0.5);
    const double t = p->clock();
    EXPECT_NEAR(t, 0.5, 1e-6);
    // The hidden second adds nothing, so 0.5 and the later 0.25 make 0.75.
    p->set_visible(false);
    step(1.0);
    EXPECT_EQ(p->clock(), t);
    p->set_visible(true);
    step(0.25);
    EXPECT_NEAR(p->clock(), 0.75, 1e-6);
    p->set_emote_id(3);  // the same id: runs on
    EXPECT_NEAR(p->clock(), 0.75, 1e-6);
    p->set_emote_id(4);  // another: starts over
    EXPECT_EQ(p->clock(), 0.0);
}

TEST_F(Player, WithoutASheetTheItemImageMovesAndAStillPlayerWaits) {
    ASSERT_TRUE(write_file_atomic(dir.file("assets/emotes/emotes.json"),
                                  R"([{"item": "donut", "anim": "chomp"},
                                      {"sheet": "missing.png", "item": "crown"}])"));
    auto* plain = add(UiEmotePlayer::make(0, 100), {0, 0, 100, 100});
    EXPECT_TRUE(plain->sheet_path().empty());
    // A missing sheet: the animated player shows the item; a still one waits.
    auto* animated = add(UiEmotePlayer::make(1, 100), {0, 0, 100, 100});
    EXPECT_TRUE(animated->sheet_path().empty());
    // The third argument makes the player still. With its sheet missing it does not fall back to
    // the item as the animated one does, and its clock stays at 0.
    auto* still = add(UiEmotePlayer::make(1, 74, true), {0, 0, 74, 74});
    EXPECT_FALSE(still->has_item());
    step(0.1);
    EXPECT_FALSE(still->has_icon());
    EXPECT_EQ(still->clock(), 0.0);
}

}  // namespace
}  // namespace zibble::ui
