/*
 * Drives an FxLayer by hand and checks what it leaves on its nodes: visibility, transforms and
 * emitter settings. A call such as nuke() or punch_impact() starts an effect, and update() moves
 * the clock by the seconds given, so the tests add up steps to land on exact moments. The puff
 * test instead runs a whole renderer on a scripted view, since puffs change hands as frames run.
 */
#include "render/fx_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render_fixture.h"
#include "world_fixture.h"

namespace zibble::test {
namespace {

// The two nodes are declared before fx_, so they are destroyed after it; setup() is given their
// addresses. Each test starts on the high tier.
class FxTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        fx_.setup(&layer_, &floor_);
        fx_.apply_quality(true);
    }
    gfx::Node2D layer_, floor_;
    FxLayer fx_;
};

TEST_F(FxTest, ParticleAmountsFollowTheTier) {
    struct Pool {
        const gfx::ParticlesNode* node;
        int high, low;
    };
    const std::vector<Pool> pools = {{fx_.burst(0), 48, 22},
                                     {fx_.confetti_emitter(0), 80, 40},
                                     {fx_.spark_emitter(0), 32, 16},
                                     {fx_.kaboom_emitter(), 14, 9},
                                     {fx_.ring_emitter(0), 1, 1}};
    for (const Pool& p : pools)
        EXPECT_EQ(p.node->emitter.amount, p.high);
    fx_.apply_quality(false);
    for (const Pool& p : pools)
        EXPECT_EQ(p.node->emitter.amount, p.low);
}

TEST_F(FxTest, TheNukeHasAFloorOnItsReachAndRingsThatStartInTurn) {
    // A reach of 100 is raised to the floor of 300. The emitter scales by 300 / 1400: radius 120
    // becomes about 25.7, and the largest scale 1.5 about 0.32.
    fx_.nuke({10.0f, 20.0f}, 100.0);
    EXPECT_EQ(fx_.nuke_reach(), 300.0);
    const auto& k = fx_.kaboom_emitter()->emitter;
    EXPECT_FLOAT_EQ(k.emission_radius, static_cast<float>(120.0 * 300.0 / 1400.0));
    EXPECT_FLOAT_EQ(k.scale_max, static_cast<float>(1.5 * 300.0 / 1400.0));
    EXPECT_FALSE(fx_.shockwave(0)->visible());  // time 0 exactly
    EXPECT_TRUE(fx_.nuke_core()->visible());
    fx_.update(0.001);
    EXPECT_TRUE(fx_.shockwave(0)->visible());
    EXPECT_FALSE(fx_.shockwave(1)->visible());
    // The clock now reads 0.001 + 0.139 = 0.14, the start of ring 1. A ring shows once the clock
    // is past its start, not on it.
    fx_.update(0.139);
    EXPECT_FALSE(fx_.shockwave(1)->visible());  // 0.14 exactly
    fx_.update(0.01);
    EXPECT_TRUE(fx_.shockwave(1)->visible());
    // Ring 1 ends at 82 % of ring 0's radius: compare them at their own ends.
    fx_.update(1.0);  // t = 1.15: ring 0 at x = 0.92
    EXPECT_TRUE(fx_.nuke_running());
    fx_.update(0.31);  // past 1.45
    EXPECT_FALSE(fx_.nuke_running());
    EXPECT_FALSE(fx_.shockwave(0)->visible());
    EXPECT_FALSE(fx_.nuke_core()->visible());
}

TEST_F(FxTest, ImpactsFaceTheirDirectionAndMirrorTheGloveGoingLeft) {
    fx_.punch_impact({0.0f, 0.0f}, {0.0f, 0.0f}, 100.0);  // no direction: toward +x
    const gfx::Sprite2D* g = fx_.impact_glove(0);
    EXPECT_FLOAT_EQ(g->rotation, 0.0f);
    EXPECT_LT(g->position.x, 0.0f);  // behind the hit point
    EXPECT_GT(g->scale.y, 0.0f);
    fx_.punch_impact({0.0f, 0.0f}, {-1.0f, 0.0f}, 100.0);
    // Half a turn would leave the sprite upside down, so its y scale is negated. The angle may
    // come out as plus or minus pi, hence the absolute value.
    const gfx::Sprite2D* left = fx_.impact_glove(1);
    EXPECT_NEAR(std::fabs(left->rotation), 3.14159265f, 1e-5);
    EXPECT_LT(left->scale.y, 0.0f);  // mirrored, never upside down
    EXPECT_GT(left->scale.x, 0.0f);
    EXPECT_EQ(fx_.impacts_running(), 2);
    // A fifth within 0.42 s takes over the oldest without counting twice.
    for (int i = 0; i < 3; ++i)
        fx_.punch_impact({0.0f, 0.0f}, {0.0f, 1.0f}, 100.0);
    EXPECT_EQ(fx_.impacts_running(), 4);
    // Two punches took slots 0 and 1, the loop took 2, 3 and then 0 again, so slot 1 is next and
    // now the oldest.
    EXPECT_EQ(fx_.next_impact(), 1);
    fx_.update(0.43);
    EXPECT_EQ(fx_.impacts_running(), 0);
    EXPECT_FALSE(fx_.impact_star(0)->visible());
}

TEST_F(FxTest, WarmUpLeavesRunningEffectsAloneAndClearHidesTheNuke) {
    fx_.punch_impact({5.0f, 5.0f}, {1.0f, 0.0f}, 120.0);
    // Slot 0 holds the running punch, so slot 1 is idle. With false, idle nodes stay shown at the
    // given point; the later call with true hides them again.
    fx_.warm({100.0f, 100.0f}, false);
    EXPECT_TRUE(fx_.impact_star(1)->visible());
    EXPECT_EQ(fx_.impact_star(1)->position, gfx::Vec2(100.0f, 100.0f));
    EXPECT_TRUE(fx_.shockwave(0)->visible());
    fx_.warm({100.0f, 100.0f}, true);
    EXPECT_FALSE(fx_.impact_star(1)->visible());
    EXPECT_TRUE(fx_.impact_star(0)->visible());  // running: untouched
    EXPECT_NE(fx_.impact_star(0)->position, gfx::Vec2(100.0f, 100.0f));
    fx_.nuke({0.0f, 0.0f}, 2000.0);
    fx_.update(0.3);
    EXPECT_TRUE(fx_.shockwave(0)->visible());
    // update() has had only 0.3 s, less than the 0.42 s a punch lasts, so clear() itself must end
    // the punch as well as the nuke.
    fx_.clear();
    EXPECT_FALSE(fx_.nuke_running());
    EXPECT_FALSE(fx_.shockwave(0)->visible());
    EXPECT_FALSE(fx_.shockwave(1)->visible());
    EXPECT_FALSE(fx_.nuke_core()->visible());
    EXPECT_EQ(fx_.impacts_running(), 0);
    EXPECT_EQ(fx_.free_puffs(), FxLayer::PUFF_POOL);
}

TEST_F(FxTest, ADeathPopBurstsFromTheBodyWithItsColoursAndRings) {
    const std::vector<Vec2> points = {{10.0f, 0.0f}, {0.0f, 0.0f}, {-10.0f, 0.0f}};
    const std::vector<Color> colours = {Color::rgb(0xff0000), Color::rgb(0x00ff00),
                                        Color::rgb(0x0000ff)};
    // The first argument is the centre, so the last point is stored as -10 - 10 = -20. With radius
    // 20 the burst's largest scale is 19 / 48 and the ring's smallest 3.2 * 40 / 128 = 1.
    fx_.death_pop({10.0f, 0.0f}, points, colours, 20.0);
    const auto& e = fx_.burst(0)->emitter;
    ASSERT_EQ(e.emission_points.size(), 3u);
    EXPECT_EQ(e.emission_points[2], gfx::Vec2(-20.0f, 0.0f));  // relative to the centre
    EXPECT_FLOAT_EQ(e.scale_max, static_cast<float>(20.0 * 0.95 / 48.0));
    EXPECT_FLOAT_EQ(e.velocity_max, 280.0f);
    EXPECT_EQ(e.alive_count(), 48);
    for (const auto& p : e.particles())
        EXPECT_TRUE(p.tint == colours[0] || p.tint == colours[1] || p.tint == colours[2]);
    const auto& ring = fx_.ring_emitter(0)->emitter;
    EXPECT_EQ(ring.alive_count(), 1);
    EXPECT_FLOAT_EQ(ring.scale_min, static_cast<float>(3.2 * 20.0 * 2.0 / 128.0));
}

class PuffTest : public WorldFixture {};

TEST_F(PuffTest, TwelvePuffsForThirteenBoosters) {
    ScriptedView& view = new_view();
    view.local_id = 1;
    view.add(1, {0.0f, 0.0f}, 0);
    std::vector<std::shared_ptr<SnakeView>> boosters;
    for (int i = 0; i < 13; ++i) {
        auto s = view.add(10 + i, Vec2::of(-80.0 + 12.0 * i, -50.0 + 8.0 * i), 4);
        s->boosting = true;
        boosters.push_back(s);
    }
    renderer_->apply_quality(true);
    // The deleter does nothing: the test holds the view by reference, and this pointer must not
    // delete it.
    renderer_->bind(std::shared_ptr<WorldView>(&view, [](WorldView*) {}));
    frames(view, 2);
    int with = 0;
    for (auto& s : boosters)
        with += renderer_->slots().find(s->id)->puff ? 1 : 0;
    EXPECT_EQ(with, 12);
    EXPECT_EQ(renderer_->fx().free_puffs(), 0);
    const SnakeSlot* without = renderer_->slots().find(boosters[12]->id);
    ASSERT_FALSE(without->puff);  // the last in the view's order goes without
    boosters[0]->boosting = false;
    frame(view, 1.0 / 60.0);  // the first gives its puff back; the last takes it
    EXPECT_FALSE(renderer_->slots().find(boosters[0]->id)->puff);
    EXPECT_TRUE(without->puff);
    // No frame runs between this call and the check, so the change of tier itself must return the
    // puffs.
    renderer_->apply_quality(false);  // the low tier hands every puff back
    EXPECT_EQ(renderer_->fx().free_puffs(), FxLayer::PUFF_POOL);
    renderer_->apply_quality(true);
}

}  // namespace
}  // namespace zibble::test
