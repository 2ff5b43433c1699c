#include "render/render_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "world_fixture.h"

namespace zibble::test {
namespace {

std::shared_ptr<WorldView> borrow(WorldView& v) {
    return std::shared_ptr<WorldView>(&v, [](WorldView*) {});
}

int alive_particles(const gfx::ParticlesNode* n) {
    return n->emitter.alive_count();
}

class EventsTest : public WorldFixture {
  protected:
    // The local snake (id 1) at the origin and the camera settled on it.
    void start(ScriptedView& view, int points = 20) {
        view.local_id = 1;
        me_ = view.add(1, {0.0f, 0.0f}, points);
        renderer_->bind(borrow(view));
        frames(view, 10);
    }
    int confetti_particles() {
        int n = 0;
        for (int i = 0; i < FxLayer::CONFETTI_POOL; ++i)
            n += alive_particles(renderer_->fx().confetti_emitter(i));
        return n;
    }
    int ring_particles() {
        int n = 0;
        for (int i = 0; i < FxLayer::RING_POOL; ++i)
            n += alive_particles(renderer_->fx().ring_emitter(i));
        return n;
    }
    Vec2 centre() const { return renderer_->camera_state().center(); }
    Vec2 half() const { return renderer_->camera_state().half_extent(); }
    std::shared_ptr<SnakeView> me_;
};

TEST_F(EventsTest, EatenPelletsAreCappedAndFlyOnlyNearTheView) {
    ScriptedView& view = new_view();
    start(view);
    for (int i = 0; i < 300; ++i)
        view.pellet_eaten.emit(Vec2::of(5.0 + (i % 10), 0.0), Color::white(), 1.0, int64_t{1});
    EXPECT_EQ(renderer_->events().eaten_queued(), RenderEvents::EATEN_CAP);
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(renderer_->events().eaten_queued(), 0);
    EXPECT_EQ(renderer_->food().flyers(), FoodLayer::FLY_MAX);  // 256 offered, 96 fly
    frames(view, 20);
    ASSERT_EQ(renderer_->food().flyers(), 0);

    // 81 units beyond the view's right edge: no flyer and no chomp; 79: a flyer.
    const double edge = centre().x + half().x;
    renderer_->slots().find(1)->chomp = 1.0;
    view.pellet_eaten.emit(Vec2::of(edge + 81.0, 0.0), Color::white(), 1.0, int64_t{1});
    frame(view, 0.0);
    EXPECT_EQ(renderer_->food().flyers(), 0);
    EXPECT_EQ(renderer_->slots().find(1)->chomp, 1.0);
    view.pellet_eaten.emit(Vec2::of(edge + 79.0, 0.0), Color::white(), 1.0, int64_t{1});
    frame(view, 0.0);
    EXPECT_EQ(renderer_->food().flyers(), 1);
}

TEST_F(EventsTest, AFullFlyerPoolChompsAtOnce) {
    ScriptedView& view = new_view();
    start(view);
    for (int i = 0; i < FoodLayer::FLY_MAX; ++i)
        ASSERT_TRUE(renderer_->food().spawn_flyer({0.0f, 0.0f}, 1.0, 99, {0.0f, 0.0f}));
    renderer_->slots().find(1)->chomp = 1.0;
    view.pellet_eaten.emit(Vec2{4.0f, 0.0f}, Color::white(), 1.0, int64_t{1});
    frame(view, 0.0);
    EXPECT_EQ(renderer_->slots().find(1)->chomp, 0.0);
}

TEST_F(EventsTest, NukeVictimsGetNoConfettiWhicheverComesFirst) {
    ScriptedView& view = new_view();
    start(view);
    auto a = view.add(2, {60.0f, 40.0f});
    auto b = view.add(3, {-60.0f, 40.0f});
    auto c = view.add(4, {0.0f, 60.0f});
    frames(view, 5);
    // The nuke first; once its shake is over, a victim's death nearby shakes
    // nothing and gives no confetti.
    view.nuked.emit(1, std::vector<int64_t>{2});
    frame(view, 1.0 / 60.0);
    EXPECT_TRUE(renderer_->events().nuke_marked(2));
    EXPECT_EQ(renderer_->camera_state().trauma(), 1.0);
    frames(view, 40);  // 0.67 s
    ASSERT_EQ(renderer_->camera_state().trauma(), 0.0);
    a->alive = false;
    view.snake_died.emit(2, 1, a->head, 50.0);
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(renderer_->camera_state().trauma(), 0.0);
    EXPECT_EQ(renderer_->events().confetti_waiting(), 0);
    // The same death of a snake the nuke did not take shakes and waits for confetti.
    c->alive = false;
    view.snake_died.emit(4, 1, c->head, 50.0);
    frame(view, 0.0);
    EXPECT_GT(renderer_->camera_state().trauma(), 0.1);
    EXPECT_EQ(renderer_->events().confetti_waiting(), 1);
    frames(view, 10);
    EXPECT_GT(confetti_particles(), 0);
    // The death first, the nuke 0.05 s later: the waiting confetti is dropped.
    frames(view, 120);  // the first confetti is over, the marks are gone
    EXPECT_EQ(confetti_particles(), 0);
    EXPECT_FALSE(renderer_->events().nuke_marked(2));
    EXPECT_EQ(renderer_->events().nuke_mark_expiry(), -1.0);
    b->alive = false;
    view.snake_died.emit(3, 1, b->head, 50.0);
    frame(view, 0.05);
    EXPECT_EQ(renderer_->events().confetti_waiting(), 1);
    view.nuked.emit(1, std::vector<int64_t>{3});
    frames(view, 10, 0.02);
    EXPECT_EQ(renderer_->events().confetti_waiting(), 0);
    EXPECT_EQ(confetti_particles(), 0);
}

TEST_F(EventsTest, TheLocalSnakesDeathByANukeStillShakes) {
    ScriptedView& view = new_view();
    start(view);
    view.nuked.emit(5, std::vector<int64_t>{1});
    frame(view, 0.0);
    renderer_->shake(-1.0);  // settle the nuke's own shake
    me_->alive = false;
    view.snake_died.emit(1, 5, me_->head, 10.0);
    frame(view, 0.0);
    EXPECT_NEAR(renderer_->camera_state().trauma(), 0.75, 1e-9);
}

TEST_F(EventsTest, AKillShowsConfettiAtTheVictimAfterATenth) {
    ScriptedView& view = new_view();
    start(view);
    auto v = view.add(2, {50.0f, -30.0f});
    frames(view, 5);
    v->alive = false;
    view.snake_died.emit(2, 1, Vec2{999.0f, 999.0f}, 30.0);  // the slot's head counts
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(renderer_->events().confetti_waiting(), 1);
    for (int i = 0; i < 5; ++i)
        frame(view, 1.0 / 60.0);  // 0.083 s since
    EXPECT_EQ(confetti_particles(), 0);
    frame(view, 1.0 / 60.0);  // 0.1 s
    EXPECT_EQ(renderer_->events().confetti_waiting(), 0);
    int at = -1;
    for (int i = 0; i < FxLayer::CONFETTI_POOL; ++i)
        if (alive_particles(renderer_->fx().confetti_emitter(i)) > 0) at = i;
    ASSERT_GE(at, 0);
    EXPECT_EQ(renderer_->fx().confetti_emitter(at)->position, gfx::Vec2(50.0f, -30.0f));
}

TEST_F(EventsTest, OthersRevengesRingRedAtTheViewCentreWithoutSlots) {
    ScriptedView& view = new_view();
    start(view);
    const int before = ring_particles();
    view.revenge.emit(40, 41);
    frame(view, 0.0);
    EXPECT_EQ(ring_particles(), before + 1);
    bool found = false;
    for (int i = 0; i < FxLayer::RING_POOL; ++i) {
        const auto* r = renderer_->fx().ring_emitter(i);
        if (r->emitter.color == Color::rgb(0xff4d5e) && alive_particles(r) > 0) {
            found = true;
            EXPECT_EQ(gfx::to_sim(r->position), centre());
            EXPECT_FLOAT_EQ(r->emitter.scale_min, 120.0f * 2 / 128);
        }
    }
    EXPECT_TRUE(found);
    // A pickup far off screen still rings where it happened.
    view.power_picked.emit(40, PowerUp::MAGNET, Vec2{9000.0f, 9000.0f});
    frame(view, 0.0);
    EXPECT_EQ(ring_particles(), before + 2);
}

TEST_F(EventsTest, APunchJabsTheGloveOnItsSideAndDentsTheNearestPoint) {
    ScriptedView& view = new_view();
    start(view);
    auto victim = view.add(2, {80.0f, 60.0f}, 20);
    me_->power = PowerUp::PUNCH;
    me_->power_time_left = 5;
    me_->power_duration = 15;
    me_->powers = {{PowerUp::PUNCH, 5, 15}};
    frames(view, 5);
    // Heading +x; a hit below the head (+y) lies to the right of the heading.
    const Vec2 hit = victim->body[6] + Vec2{0.0f, -4.0f};
    view.punched.emit(1, 2, 0.4, hit, 9);
    frame(view, 1.0 / 60.0);
    const SnakeSlot* p = renderer_->slots().find(1);
    const SnakeSlot* v = renderer_->slots().find(2);
    EXPECT_EQ(p->jab_side, 1);
    EXPECT_GE(p->jab_t, 0.0);
    EXPECT_EQ(v->dent_seg, 6.0);
    EXPECT_GE(v->dent_t, 0.0);
    EXPECT_NEAR(v->dent_dir.length(), 1.0, 1e-6);
    frame(view, 1.0 / 60.0);  // the record shows it from the next snakes step on
    EXPECT_EQ(renderer_->slots().record(v->index)[3], -1.0f);
    EXPECT_EQ(renderer_->fx().impacts_running(), 1);
    // 0.4 × 0.8 = 0.32 of mass still shows a floater of 1.
    EXPECT_EQ(renderer_->overlay().floaters_running(), 1);
    EXPECT_EQ(renderer_->overlay().floater_sum(renderer_->overlay().last_floater()), 1);
    frames(view, 44);  // 0.75 s later the dent is over
    EXPECT_EQ(v->dent_t, -1.0);
    EXPECT_EQ(renderer_->slots().record(v->index)[3], 0.0f);
    // From the left of the heading, the left glove.
    view.punched.emit(1, 2, 5.0, Vec2{10.0f, -40.0f}, 8);
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(p->jab_side, -1);
}

TEST_F(EventsTest, AnAbsurdPunchAmountShowsABoundedFloater) {
    // The amount comes from the server: any finite float can arrive.
    ScriptedView& view = new_view();
    start(view);
    view.add(2, {80.0f, 60.0f}, 20);
    frames(view, 2);
    const struct {
        double amount;
        int sum;  // the floater's sum after this punch (all merge into one)
    } cases[] = {
        {1e30, 1000000000}, {1e30, 2000000000}, {3.0e38, 2147483647}, {std::nan(""), 2147483647}};
    for (const auto& c : cases) {
        view.punched.emit(1, 2, c.amount, Vec2{60.0f, 40.0f}, 3);
        frame(view, 1.0 / 60.0);
        const OverlayLayer& ov = renderer_->overlay();
        EXPECT_EQ(ov.floaters_running(), 1) << c.amount;
        EXPECT_EQ(ov.floater_sum(ov.last_floater()), c.sum) << c.amount;
    }
}

TEST_F(EventsTest, ADentOfAOnePointBodyPushesAFixedWay) {
    ScriptedView& view = new_view();
    start(view);
    auto dot = view.add(2, {60.0f, 0.0f}, 1);
    frames(view, 3);
    // No puncher slot, the hit exactly on the only point: no direction at all.
    view.punched.emit(77, 2, 1.0, dot->body[0], 3);
    frame(view, 1.0 / 60.0);
    const SnakeSlot* v = renderer_->slots().find(2);
    EXPECT_EQ(v->dent_dir, Vec2(1.0f, 0.0f));
    const float* rec = renderer_->slots().record(v->index);
    EXPECT_TRUE(std::isfinite(rec[22]) && std::isfinite(rec[23]));
    EXPECT_EQ(renderer_->fx().impacts_running(), 1);
}

TEST_F(EventsTest, PunchesAreCappedPerFrame) {
    ScriptedView& view = new_view();
    start(view);
    for (int i = 0; i < 40; ++i)
        view.punched.emit(50, 51, 1.0, Vec2{9000.0f, 0.0f}, 1);
    EXPECT_EQ(renderer_->events().punches_queued(), RenderEvents::PUNCH_CAP);
    frame(view, 0.0);
    EXPECT_EQ(renderer_->events().punches_queued(), 0);
    EXPECT_EQ(renderer_->fx().impacts_running(), 0);  // far off the view
}

TEST_F(EventsTest, BindEmptiesTheQueuesAndForgetsTheLastView) {
    ScriptedView& view = new_view();
    start(view);
    view.snake_died.emit(2, 1, Vec2{}, 10.0);
    view.nuked.emit(1, std::vector<int64_t>{4});
    frame(view, 0.0);
    view.snake_died.emit(3, 1, Vec2{}, 10.0);
    ScriptedView& next = new_view();
    next.add(9, {0.0f, 0.0f});
    renderer_->bind(borrow(next));
    EXPECT_EQ(renderer_->events().deaths_queued(), 0);
    EXPECT_FALSE(renderer_->events().nuke_marked(4));
    view.snake_died.emit(5, 1, Vec2{}, 10.0);  // the old view is no longer heard
    EXPECT_EQ(renderer_->events().deaths_queued(), 0);
    EXPECT_EQ(view.snake_died.connection_count(), 0u);
}

}  // namespace
}  // namespace zibble::test
