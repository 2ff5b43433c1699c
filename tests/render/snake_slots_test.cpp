/*
 * Drives a renderer with scripted snakes and checks the slots in which it keeps its state for
 * them: how slots are pooled, culled, popped and freed, and how their records reach the screen
 * through a data texture. A test adds or changes snakes in the view, runs frames, then reads
 * slots, record floats or drawn pixels; a change shows in the slots once a frame has run. The
 * watching snake is added first, so it holds slot 0 and the first place in the view's list, and
 * the slot numbers and list indices below allow for it.
 */
#include "render/snake_slots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/palette.h"
#include "platform/gfx/pixel_helpers.h"
#include "world_fixture.h"

namespace zibble::test {
namespace {

using gfx::test::pixel;
using gfx::test::Rgba;

// The deleter does nothing, because the tests hold the view by reference: the renderer dropping
// its pointer must not destroy it.
std::shared_ptr<WorldView> borrow(WorldView& v) {
    return std::shared_ptr<WorldView>(&v, [](WorldView*) {});
}

class SlotsTest : public WorldFixture {
  protected:
    SnakeSlots& slots() { return renderer_->slots(); }
    // A local snake without body points at the origin: the camera stays
    // there and nothing of it is drawn.
    void watch(ScriptedView& view) {
        // The high id keeps clear of the small ids the tests give their own snakes.
        view.local_id = 100000;
        view.add(100000, {0.0f, 0.0f}, 0, 16.0, 1.0);
        renderer_->bind(borrow(view));
    }
    // Scales each channel, caps it at 1 and rounds it to a byte: 0.5 at shade 1.02 is 130.05, so
    // 130. Alpha is 255 whatever the colour holds.
    static Rgba expect_colour(const Color& c, double shade = 1.0) {
        auto ch = [&](float v) {
            return static_cast<int>(std::lround(std::min(v * shade, 1.0) * 255));
        };
        return {ch(c.r), ch(c.g), ch(c.b), 255};
    }
    // Truncates to the pixel containing the point, so the point has to lie inside the view.
    Rgba at(const gfx::Image& img, Vec2 world) {
        gfx::Vec2 p = screen(world);
        return pixel(img, static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

TEST(SnakeSlotsMath, DentCurve) {
    // The dent rises in a straight line to 1 within 0.05 s, holds until 0.2 s, then swings out as
    // exp(-5.5 u) * cos(17 u) with u = t - 0.2. At 0.3 s u is 0.1, hence 0.55 and 1.7; at 0.7 s u
    // is 0.5, hence 2.75 and 8.5.
    const std::vector<std::pair<double, double>> cases = {{0.0, 0.0},
                                                          {0.025, 0.5},
                                                          {0.05, 1.0},
                                                          {0.19, 1.0},
                                                          {0.2, 1.0},
                                                          {0.3, std::exp(-0.55) * std::cos(1.7)},
                                                          {0.7, std::exp(-2.75) * std::cos(8.5)}};
    for (auto [t, want] : cases)
        EXPECT_NEAR(SnakeSlots::dent_curve(t), want, 1e-12) << t;
}

TEST_F(SlotsTest, PoolDoublesAndParameterRowsFollow) {
    ScriptedView& view = new_view();
    watch(view);
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(slots().capacity(), 40);
    EXPECT_EQ(slots().param_rows(), 2);
    EXPECT_EQ(slots().texture()->height(), 4 + 2);
    struct Step {
        int snakes, capacity, param_rows;
    };
    // A record takes 12 texels in rows of 320, rounded up to whole rows: 40 slots need 480 texels
    // or 2 rows, 80 need 960 or 3, and 160 need 1920 or 6. The snake counts include the watching
    // one, so 40 just fills the first pool and 41 doubles it.
    for (Step s : {Step{40, 40, 2}, Step{41, 80, 3}, Step{80, 80, 3}, Step{81, 160, 6}}) {
        while (static_cast<int>(view.snakes.size()) < s.snakes)
            view.add(static_cast<int64_t>(view.snakes.size()) + 1,
                     {5000.0f + 100.0f * view.snakes.size(), 5000.0f});
        frame(view, 1.0 / 60.0);
        EXPECT_EQ(slots().capacity(), s.capacity) << s.snakes;
        EXPECT_EQ(slots().param_rows(), s.param_rows) << s.snakes;
        EXPECT_EQ(slots().texture()->height(), slots().body_rows() + s.param_rows) << s.snakes;
        EXPECT_EQ(slots().texture()->width(), 320);
    }
}

TEST_F(SlotsTest, ThePoolGrowsWhileSnakesAreDrawn) {
    ScriptedView& view = new_view();
    watch(view);
    // With the watching snake these fill all 40 slots, yet 39 are drawn, since the watching one
    // has no body points.
    for (int i = 1; i <= 39; ++i)
        view.add(i, Vec2::of(-60.0 + 3.0 * i, -60.0 + 3.0 * i), 4);
    frame(view, 1.0 / 60.0);
    ASSERT_EQ(slots().capacity(), 40);
    ASSERT_EQ(slots().drawn_count(), 39);
    // Two more in view: the pool doubles in the middle of the snakes step.
    view.add(40, {10.0f, 10.0f}, 4);
    view.add(41, {20.0f, 10.0f}, 4);
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(slots().capacity(), 80);
    ASSERT_EQ(slots().drawn_count(), 41);
    // Each drawn row must lead to a slot whose record names that same row in float 10. A row or
    // record left behind by the growth would break the match.
    for (int row = 0; row < slots().drawn_count(); ++row) {
        ASSERT_NE(slots().drawn(row), nullptr) << row;
        EXPECT_EQ(slots().record(slots().drawn(row)->index)[10], static_cast<float>(row));
    }
}

TEST_F(SlotsTest, ReleasedSlotsAreTakenLastFirstThenTheLowestUnused) {
    ScriptedView& view = new_view();
    watch(view);  // slot 0
    for (int i = 1; i <= 9; ++i)
        view.add(i, {300.0f * i, 0.0f});
    frame(view, 1.0 / 60.0);
    // The watching snake took slot 0, so here a snake's id, slot and place in the list are the
    // same number.
    EXPECT_EQ(slots().find(5)->index, 5);
    // Snakes 5 and then 9 leave the list: their slots pop and free up.
    view.snakes.erase(view.snakes.begin() + 5);
    // This frame between the two removals lets slot 5 be released before slot 9, which fixes the
    // order they come back in.
    frame(view, 1.0 / 60.0);
    // With snake 5 gone the later ones have moved down by one, so snake 9 is now at place 8.
    view.snakes.erase(view.snakes.begin() + 8);
    frames(view, 30);
    EXPECT_EQ(slots().find(5), nullptr);
    // Slot 9 was released last and is taken first, then 5. Slots 0 to 9 have all been used by
    // then, so 10 and 11 follow as the lowest unused.
    const std::vector<int> expected_order = {9, 5, 10, 11};
    for (int k = 0; k < 4; ++k) {
        view.add(20 + k, {0.0f, 3000.0f});
        frame(view, 1.0 / 60.0);
        EXPECT_EQ(slots().find(20 + k)->index, expected_order[static_cast<size_t>(k)]) << k;
    }
}

TEST_F(SlotsTest, AFifthDrawnSnakeDoublesTheBodyRows) {
    ScriptedView& view = new_view();
    watch(view);
    for (int i = 1; i <= 4; ++i)
        view.add(i, {0.0f, -60.0f + 30.0f * i});
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(slots().drawn_count(), 4);
    EXPECT_EQ(slots().body_rows(), 4);
    view.add(5, {0.0f, 90.0f});
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(slots().drawn_count(), 5);
    // Body rows follow the number of drawn snakes, while parameter rows follow the pool's
    // capacity. Six slots still fit in 40, so the 2 parameter rows stay.
    EXPECT_EQ(slots().body_rows(), 8);
    EXPECT_EQ(slots().texture()->height(), 8 + 2);
}

TEST_F(SlotsTest, CulledSnakesAreTestedAgainSoonerWhenCloser) {
    ScriptedView& view = new_view();
    watch(view);
    frame(view, 1.0 / 60.0);
    const Vec2 half = renderer_->camera_state().half_extent();
    const Vec2 centre = renderer_->camera_state().center();
    struct Case {
        double beyond, wait;
    };
    int64_t id = 1;
    // The waits fit the distance divided by 1800 with a ceiling of 0.25 s: 180 gives 0.1, 450
    // gives 0.25, and 900 would give 0.5 but is held at 0.25.
    for (Case c : {Case{180.0, 0.1}, Case{450.0, 0.25}, Case{900.0, 0.25}}) {
        // A one-point snake: its middle is its head; reach is 0.3 r + 4 r.
        const double r = 16.0;
        // For r = 16 this is 4.8 + 64 = 68.8 units. It is added to the position below so that
        // c.beyond is the gap left between the snake's reach and the view's edge.
        const double reach = 1 * r * 0.3 + 4.0 * r;
        auto s = view.add(id, Vec2::of(centre.x + half.x + reach + c.beyond, centre.y), 1, r);
        frame(view, 1.0 / 60.0);
        const SnakeSlot* slot = slots().find(id);
        ASSERT_TRUE(slot);
        EXPECT_FALSE(slot->drawn);
        // cull_until is a moment on the renderer's clock, not a duration, so the current time is
        // taken off to get the wait.
        EXPECT_NEAR(slot->cull_until - renderer_->time(), c.wait, 1e-3) << c.beyond;
        ++id;
    }
}

TEST_F(SlotsTest, SnakesOfTheFirstFrameAppearWholeAndLaterOnesPopIn) {
    ScriptedView& view = new_view();
    watch(view);
    view.add(1, {60.0f, 0.0f});
    frame(view, 1.0 / 60.0);
    const SnakeSlot* first = slots().find(1);
    // Float 12 of a record is the snake's scale. A snake found in the first frame after the bind
    // starts at full size and sends out no spawn ring.
    EXPECT_FLOAT_EQ(slots().record(first->index)[12], 1.0f);
    EXPECT_FALSE(first->fresh);
    for (int i = 0; i < FxLayer::RING_POOL; ++i)
        EXPECT_EQ(renderer_->fx().ring_emitter(i)->emitter.alive_count(), 0);

    auto later = view.add(2, {0.0f, 50.0f});
    frame(view, 1.0 / 60.0);
    const SnakeSlot* s = slots().find(2);
    const float* rec = slots().record(s->index);
    EXPECT_LT(rec[12], 0.25f);  // scaling in from 0.05 (0.21 after its first frame)
    EXPECT_GE(rec[12], 0.05f);
    int rings = 0;
    for (int i = 0; i < FxLayer::RING_POOL; ++i)
        rings += renderer_->fx().ring_emitter(i)->emitter.alive_count();
    EXPECT_EQ(rings, 1);  // its spawn ring
    // Half a second is enough for the scale to reach exactly 1.
    frames(view, 30);
    EXPECT_FLOAT_EQ(slots().record(s->index)[12], 1.0f);
}

TEST_F(SlotsTest, ARespawnDuringThePopStartsAfresh) {
    ScriptedView& view = new_view();
    watch(view);
    // Present in the first frame, so it appears whole and without a ring. A ring counted at the
    // end therefore comes from the respawn.
    auto s = view.add(1, {40.0f, 0.0f});
    frames(view, 5);
    s->alive = false;
    frames(view, 3);
    ASSERT_EQ(slots().find(1)->state, SnakeSlot::POPPING);
    EXPECT_EQ(slots().popping_slots(), 1);
    s->alive = true;
    frame(view, 1.0 / 60.0);
    // The popping slot is released and the snake allocated again: the most
    // recently released slot, so the same one, scaling in and ringing anew.
    const SnakeSlot* again = slots().find(1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->state, SnakeSlot::ALIVE);
    EXPECT_EQ(slots().popping_slots(), 0);
    // The watching snake's slot and the respawned one; a popping slot kept beside the new one
    // would show in these counts.
    EXPECT_EQ(slots().alive_slots(), 2);
    EXPECT_LT(slots().record(again->index)[12], 0.25f);
    // Float 3 is the pop's progress and must not carry over into the new life. The same float goes
    // negative for a dent, as the punch tests read it.
    EXPECT_EQ(slots().record(again->index)[3], 0.0f);
    int rings = 0;
    for (int i = 0; i < FxLayer::RING_POOL; ++i)
        rings += renderer_->fx().ring_emitter(i)->emitter.alive_count();
    EXPECT_GE(rings, 1);
}

TEST_F(SlotsTest, DeathsOffScreenPopWithoutBurstsAndCulledOnesVanish) {
    ScriptedView& view = new_view();
    watch(view);
    // Lets the camera settle on the watching snake before its centre and extent are used to place
    // a snake against the edge.
    frames(view, 3);
    const Vec2 half = renderer_->camera_state().half_extent();
    const Vec2 centre = renderer_->camera_state().center();
    // Head just beyond the screen's right edge, body reaching back into view.
    auto edge = view.add(1, Vec2::of(centre.x + half.x + 80.0, 0.0), 30);
    auto far = view.add(2, {4000.0f, 0.0f}, 30);
    frames(view, 3);
    // Drawn and on screen are separate states: the body reaching into view makes the first snake
    // drawn, but its head lies outside, and that is what keeps the burst away. The second is
    // culled altogether.
    ASSERT_TRUE(slots().find(1)->drawn);
    ASSERT_FALSE(slots().find(1)->on_screen);
    ASSERT_FALSE(slots().find(2)->drawn);
    edge->alive = false;
    far->alive = false;
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(slots().find(1)->state, SnakeSlot::POPPING);
    for (int i = 0; i < FxLayer::BURST_POOL; ++i)
        EXPECT_EQ(renderer_->fx().burst(i)->emitter.alive_count(), 0);
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(slots().find(2), nullptr);  // released without a pop
    frames(view, 25);
    EXPECT_EQ(slots().find(1), nullptr);
}

TEST_F(SlotsTest, WhenTheFirstPowerEndsTheSecondMovesUp) {
    ScriptedView& view = new_view();
    watch(view);
    auto s = view.add(1, {30.0f, 0.0f});
    // The single power fields repeat the first entry of the powers list, so the test changes both
    // together.
    s->power = PowerUp::SHIELD;
    s->power_time_left = 5.0;
    s->power_duration = 12.0;
    s->powers = {{PowerUp::SHIELD, 5.0, 12.0}, {PowerUp::MAGNET, 9.0, 20.0}};
    frames(view, 30);
    const SnakeSlot* slot = slots().find(1);
    EXPECT_EQ(slot->power2, PowerUp::MAGNET);
    // Copied now because slot points at live state, which the next frame overwrites.
    const double age2 = slot->power2_age;
    const double side2 = slot->side2;
    EXPECT_LT(slot->side1, -0.9);
    EXPECT_NEAR(side2, 1.0, 1e-9);
    s->power = PowerUp::MAGNET;
    s->power_time_left = 9.0;
    s->power_duration = 20.0;
    s->powers = {{PowerUp::MAGNET, 9.0, 20.0}};
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(slot->power, PowerUp::MAGNET);
    EXPECT_EQ(slot->power2, PowerUp::NONE);
    // The power that moves up keeps its own age and goes on counting from it. Restarting at 0
    // would make it look newly picked up.
    EXPECT_NEAR(slot->power_age, age2 + 1.0 / 60.0, 1e-9);
    EXPECT_GT(slot->side1, 0.7);  // from side 1, sliding to 0
    frames(view, 30);
    EXPECT_NEAR(slot->side1, 0.0, 0.01);
    // Float 19 belongs to the second power and reads 0 once there is none.
    EXPECT_EQ(slots().record(slot->index)[19], 0.0f);
}

TEST_F(SlotsTest, SnakesAreDrawnFromTheDataTexture) {
    ScriptedView& view = new_view();
    watch(view);
    // Four snakes across the view, each in its own skin; -1 is the last skin.
    const std::vector<int> skins = {0, 2, 6, -1};
    for (size_t i = 0; i < skins.size(); ++i) {
        auto s = view.add(static_cast<int64_t>(i) + 1, Vec2::of(60.0, -54.0 + 36.0 * i), 14, 12.0,
                          10.0, skins[i]);
        // Without a name there is no label to cover the pixels read below.
        s->name.clear();
    }
    frames(view, 40);
    const gfx::Image img = draw(Color::black());
    for (size_t i = 0; i < skins.size(); ++i) {
        // Place 0 in the list is the watching snake, hence i + 1.
        const auto& s = *view.snakes[i + 1];
        const int skin = Palette::wrap_skin(skins[i]);
        EXPECT_EQ(slots().record(slots().find(s.id)->index)[8], static_cast<float>(skin));
        // Body point 8 lies under point 7's disc, 0.6 radii behind its centre.
        const Rgba body = at(img, s.body[8]);
        // The expected colour is segment 7's and not 8's, since point 7's disc lies on top at the
        // probed spot.
        const Rgba want = expect_colour(Palette::segment_color(skin, 7, 320), 1.02);
        EXPECT_TRUE(near_rgb(body, want, 14)) << "skin " << skin;
        // The head's centre shows its sprite's centre.
        auto head_img =
            gfx::Image::load("assets/heads/" + std::string(Palette::skin(skin).head) + ".png");
        ASSERT_TRUE(head_img);
        const Rgba sprite = pixel(*head_img, 128, 128);
        const Rgba head = at(img, s.head);
        EXPECT_TRUE(near_rgb(head, sprite, 24)) << "skin " << skin;
    }
}

// Slot 26's record is region texels 312..323, 53's 636..647 and 106's
// 1272..1283: each crosses a row of 320, at capacities 40, 80 and 160.
class StraddlingRecords : public SlotsTest, public ::testing::WithParamInterface<int> {};

TEST_P(StraddlingRecords, AreReadAcrossTheirRows) {
    const int index = GetParam();
    ScriptedView& view = new_view();
    watch(view);  // slot 0
    // These take slots 1 to index - 1, so the near snake, added last, gets slot index. Being far
    // away they hold slots without being drawn. For 53 that makes 54 slots in a pool of 80, for
    // 106 it makes 107 in a pool of 160.
    for (int i = 1; i < index; ++i)
        view.add(i, {9000.0f + 50.0f * i, 9000.0f});  // far away
    auto near_snake = view.add(1000, {40.0f, 0.0f}, 14, 12.0, 10.0, 13);
    frames(view, 20);
    const SnakeSlot* slot = slots().find(1000);
    ASSERT_TRUE(slot);
    ASSERT_EQ(slot->index, index);
    const int first = index * 12;
    // Makes sure the record really crosses a row. For index 26 the first texel is 312, in row 0,
    // and the last is 323, in row 1; without a crossing the pixel check would prove nothing.
    EXPECT_NE(first / 320, (first + 11) / 320);
    const gfx::Image img = draw(Color::black());
    const Rgba body = at(img, near_snake->body[8]);
    EXPECT_TRUE(near_rgb(body, expect_colour(Palette::segment_color(13, 7, 320), 1.02), 14))
        << index;
}

INSTANTIATE_TEST_SUITE_P(Capacities, StraddlingRecords, ::testing::Values(26, 53, 106));

TEST_F(SlotsTest, ADeathPopBurstsAndFades) {
    ScriptedView& view = new_view();
    watch(view);
    frames(view, 20);
    // Body points lie 0.6 radii apart, here 7.2 units, so point 10 of a snake with its head at 50
    // is at 50 - 72 = -22.
    const Vec2 probe{-22.0f, 0.0f};
    // Read before the snake exists, as the reference for both the covered and the cleared floor.
    const Rgba floor = at(draw(), probe);
    auto s = view.add(1, {50.0f, 0.0f}, 24, 12.0, 10.0, 2);
    // This snake joins after the first frame and so scales in; its body has to reach full size
    // before the probe is read.
    frames(view, 20);
    ASSERT_EQ(s->body[10], probe);
    EXPECT_FALSE(near_rgb(at(draw(), probe), floor, 30));
    s->alive = false;
    frame(view, 1.0 / 60.0);
    int sparks = 0;
    for (int i = 0; i < FxLayer::BURST_POOL; ++i)
        sparks += renderer_->fx().burst(i)->emitter.alive_count();
    EXPECT_GT(sparks, 0);
    const SnakeSlot* slot = slots().find(1);
    ASSERT_EQ(slot->state, SnakeSlot::POPPING);
    const float* rec = slots().record(slot->index);
    EXPECT_GT(rec[3], 0.0f);  // pop progress
    // Float 14 is the body's opacity, still whole in the first frame of the pop.
    EXPECT_FLOAT_EQ(rec[14], 1.0f);
    frames(view, 15);  // past 0.75 of the pop: the body is fully faded
    // rec still points at the slot's record, so it shows the new value without being fetched
    // again.
    EXPECT_EQ(rec[14], 0.0f);
    frames(view, 50);  // the burst's particles are gone too
    EXPECT_EQ(slots().find(1), nullptr);
    EXPECT_TRUE(near_rgb(at(draw(), probe), floor, 3));
}

}  // namespace
}  // namespace zibble::test
