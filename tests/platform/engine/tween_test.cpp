/*
 * Checks the easing curves against their formulas, then runs tweens by stepping a SceneTree with
 * chosen times, so each expected value is elapsed time over duration. The tweens are never started
 * explicitly: once created and given steps, they advance with tree.iteration. Steps follow one
 * another unless made parallel. Many tests tween the fixture's value through its get and set
 * functions.
 */
#include "platform/engine/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/easing.h"
#include "platform/engine/node.h"
#include "platform/engine/scene_tree.h"

namespace zibble {
namespace {

struct CurveSample {
    Trans trans;
    Ease ease;
    double t;
    double expected;
};

TEST(Easing, CurvesAtSampleTimes) {
    const double pi = std::acos(-1.0);
    // The InOut rows squeeze the In curve into the first half and mirror it in the second: for
    // Quad, 0.5 · 0.5² = 0.125 at 0.25, and 1 − 0.125 = 0.875 at 0.75.
    const CurveSample samples[] = {
        {Trans::Linear, Ease::InOut, 0.25, 0.25},
        {Trans::Sine, Ease::In, 0.5, 1.0 - std::cos(pi / 4.0)},
        {Trans::Sine, Ease::Out, 0.5, std::sin(pi / 4.0)},
        {Trans::Sine, Ease::InOut, 0.25, (1.0 - std::cos(pi / 4.0)) / 2.0},
        {Trans::Quad, Ease::In, 0.5, 0.25},
        {Trans::Quad, Ease::Out, 0.5, 0.75},
        {Trans::Quad, Ease::InOut, 0.25, 0.125},
        {Trans::Quad, Ease::InOut, 0.75, 0.875},
        // The back curve of the drawing code: 1 + 2.70158 (u−1)³ + 1.70158 (u−1)².
        {Trans::Back, Ease::Out, 0.58, 1.0 + 2.70158 * std::pow(-0.42, 3) + 1.70158 * 0.42 * 0.42},
        {Trans::Back, Ease::In, 0.5, 2.70158 * 0.125 - 1.70158 * 0.25},
        {Trans::Back, Ease::InOut, 0.25, 0.5 * (0.25 * (3.5949095 * 0.5 - 2.5949095))},
        // Elastic out: 2^(−10t) sin((10t − 0.75) 2π/3) + 1.
        {Trans::Elastic, Ease::Out, 0.1, 0.5 * std::sin(0.25 * 2.0 * pi / 3.0) + 1.0},
        {Trans::Elastic, Ease::Out, 0.3, 0.125 * std::sin(2.25 * 2.0 * pi / 3.0) + 1.0},
        {Trans::Elastic, Ease::In, 0.9, -0.5 * std::sin((9.0 - 10.75) * 2.0 * pi / 3.0)},
    };
    for (const auto& s : samples) {
        EXPECT_NEAR(ease(s.trans, s.ease, s.t), s.expected, 1e-9)
            << "trans " << int(s.trans) << " ease " << int(s.ease) << " t " << s.t;
    }
    for (Trans tr : {Trans::Linear, Trans::Sine, Trans::Quad, Trans::Back, Trans::Elastic}) {
        for (Ease e : {Ease::In, Ease::Out, Ease::InOut}) {
            // The ends are compared exactly, not within a tolerance, so a finished tween lands on
            // its target without a rounding residue.
            EXPECT_EQ(ease(tr, e, 0.0), 0.0);
            EXPECT_EQ(ease(tr, e, 1.0), 1.0);
            EXPECT_EQ(ease(tr, e, -3.0), 0.0);
            EXPECT_EQ(ease(tr, e, 7.0), 1.0);
            // NaN fails every ordered comparison, so a plain clamp can let it through; it has to
            // come out as 0.
            EXPECT_EQ(ease(tr, e, std::nan("")), 0.0);
        }
    }
    // The back curve overshoots to about 1.1 and the elastic one swings past 1.
    EXPECT_NEAR(ease(Trans::Back, Ease::Out, 0.58), 1.1, 0.01);
    // 0.5 · sin(π/6) + 1 = 1.25.
    EXPECT_GT(ease(Trans::Elastic, Ease::Out, 0.1), 1.0);
}

class TweenTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so the tree and value start afresh.
    SceneTree tree;
    float value = 0.0f;
    std::function<float()> get = [this] { return value; };
    std::function<void(const float&)> set = [this](const float& v) { value = v; };
};

TEST_F(TweenTest, PropertyTweenStartsFromTheCurrentValueAfterItsDelay) {
    auto t = tree.create_tween();
    t->tween_property<float>(get, set, 10.0f, 1.0).set_delay(0.5);
    value = 2.0f;
    tree.iteration(0.25);
    EXPECT_FLOAT_EQ(value, 2.0f);
    value = 4.0f;  // what the property holds when the delay ends counts
    // 0.75 has passed, 0.25 of it after the delay: a quarter of the way from 4 to 10 gives 5.5.
    tree.iteration(0.5);
    EXPECT_FLOAT_EQ(value, 4.0f + 6.0f * 0.25f);
    tree.iteration(0.5);
    EXPECT_FLOAT_EQ(value, 4.0f + 6.0f * 0.75f);
    // Far more time than is left; the value stops at the target instead of running past it.
    tree.iteration(10.0);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_FALSE(t->is_running());
    // The tree lets go of a finished tween even though t still refers to it.
    EXPECT_EQ(tree.tween_count(), 0u);
}

TEST_F(TweenTest, SequencesCarryLeftoverTimeAndParallelTracksRunTogether) {
    float other = 0.0f;
    std::vector<std::string> log;
    auto t = tree.create_tween();
    t->tween_property<float>(get, set, 1.0f, 0.2);
    t->tween_callback([&] { log.push_back("between"); });
    t->tween_property<float>(get, set, 3.0f, 0.4).from(1.0f);
    // parallel() makes the next step start together with the one before it, not after it.
    t->parallel().tween_method<float>([&](const float& v) { other = v; }, 0.0f, 8.0f, 0.2);
    t->finished.connect([&] { log.push_back("finished"); });

    tree.iteration(0.3);  // 0.2 for the first step, 0.1 already into the third
    EXPECT_EQ(log, (std::vector<std::string>{"between"}));
    // 0.1 of 0.4 is a quarter of the way from 1 to 3, while the parallel track is halfway through
    // its 0.2.
    EXPECT_FLOAT_EQ(value, 1.0f + 2.0f * 0.25f);
    EXPECT_FLOAT_EQ(other, 4.0f);
    tree.iteration(0.1);
    EXPECT_FLOAT_EQ(other, 8.0f);  // its track ended; the longer one goes on
    EXPECT_FLOAT_EQ(value, 2.0f);
    tree.iteration(0.2);
    EXPECT_FLOAT_EQ(value, 3.0f);
    // finished waits for the longest track; the shorter one ended an iteration earlier without
    // emitting it.
    EXPECT_EQ(log, (std::vector<std::string>{"between", "finished"}));
}

TEST_F(TweenTest, KillStopsAndRestartRunsFromTheBeginning) {
    auto t = tree.create_tween();
    // The fixed start makes each replay begin at 0, whatever value holds by then.
    t->tween_property<float>(get, set, 1.0f, 1.0).from(0.0f);
    int finished = 0;
    t->finished.connect([&] { ++finished; });
    tree.iteration(0.5);
    EXPECT_FLOAT_EQ(value, 0.5f);

    // stop() also rewinds: playing on from the middle would give 0.75 below, not 0.25.
    t->stop();
    tree.iteration(0.2);
    EXPECT_FLOAT_EQ(value, 0.5f);
    t->play();
    tree.iteration(0.25);
    EXPECT_FLOAT_EQ(value, 0.25f);  // from the start again
    tree.iteration(1.0);
    EXPECT_EQ(finished, 1);
    t->play();  // a finished tween plays again
    tree.iteration(0.5);
    EXPECT_FLOAT_EQ(value, 0.5f);

    // Unlike stop(), kill() is final: the later play() has no effect. This run was cut off
    // halfway, so finished stays at 1.
    t->kill();
    tree.iteration(1.0);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FALSE(t->is_valid());
    t->play();
    tree.iteration(1.0);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, PausedTreeStopsTweensUnlessTheyRunAlways) {
    float always = 0.0f;
    auto pausable = tree.create_tween();
    pausable->tween_property<float>(get, set, 1.0f, 1.0);
    auto runs = tree.create_tween();
    runs->set_process(TweenProcess::Always);
    runs->tween_method<float>([&](const float& v) { always = v; }, 0.0f, 1.0f, 1.0);

    tree.set_paused(true);
    tree.iteration(0.5);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_FLOAT_EQ(always, 0.5f);
    tree.set_paused(false);
    tree.iteration(0.5);
    // The half second spent paused is not made up afterwards, otherwise this would be 1.
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenTest, BoundTweensFollowTheirNode) {
    Node* hud = tree.root()->add_child(std::make_unique<Node>("Hud"));
    hud->set_process_mode(ProcessMode::Always);
    Node* world = tree.root()->add_child(std::make_unique<Node>("World"));
    float hud_v = 0.0f, world_v = 0.0f;
    // The returned pointer is dropped at once; the tree keeps the tween running. Being bound to
    // hud, it follows that node's Always mode through the pause.
    hud->create_tween()->tween_method<float>([&](const float& v) { hud_v = v; }, 0.0f, 1.0f, 1.0);
    auto wt = world->create_tween();
    wt->tween_method<float>([&](const float& v) { world_v = v; }, 0.0f, 1.0f, 1.0);

    tree.set_paused(true);
    tree.iteration(0.25);
    EXPECT_FLOAT_EQ(hud_v, 0.25f);
    EXPECT_FLOAT_EQ(world_v, 0.0f);
    tree.set_paused(false);

    // Outside the tree it waits; freed, it dies with its node.
    std::unique_ptr<Node> held = tree.root()->remove_child(world);
    tree.iteration(0.25);
    EXPECT_FLOAT_EQ(world_v, 0.0f);
    tree.root()->add_child(std::move(held));
    tree.iteration(0.25);
    // Only this last step counts; neither the pause nor the time outside the tree moved the tween.
    EXPECT_FLOAT_EQ(world_v, 0.25f);
    world->queue_free();
    // A step of zero length reaches the end of the frame, where the queued free happens, without
    // advancing the tween.
    tree.iteration(0.0);
    tree.iteration(0.25);
    EXPECT_FLOAT_EQ(world_v, 0.25f);
    EXPECT_FALSE(wt->is_valid());

    // A node outside any tree makes a tween that never runs.
    Node loose("loose");
    // The result can still be used like any other tween, so a caller need not check whether the
    // node is in a tree.
    auto never = loose.create_tween();
    never->tween_property<float>(get, set, 5.0f, 0.1);
    tree.iteration(1.0);
    EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(TweenTest, CallbacksMayKillTheirOwnTweenOrDropTheLastReference) {
    std::shared_ptr<Tween> t = tree.create_tween();
    // Of the 0.5 step nothing has been used yet, so without the kill the next step would run to
    // its end in this same iteration.
    t->tween_callback([&] { t->kill(); });
    t->tween_property<float>(get, set, 1.0f, 0.1);
    tree.iteration(0.5);
    EXPECT_FLOAT_EQ(value, 0.0f);

    auto u = tree.create_tween();
    // u is captured by reference, so this drops the test's own pointer while the tween is in the
    // middle of running.
    u->tween_callback([&] { u.reset(); });
    u->tween_property<float>(get, set, 2.0f, 0.1);
    tree.iteration(0.5);
    EXPECT_FLOAT_EQ(value, 2.0f);  // the tree holds it while it runs
}

TEST_F(TweenTest, SetParallelAndChain) {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    auto t = tree.create_tween();
    t->set_parallel(true);
    t->tween_method<float>([&](const float& v) { a = v; }, 0.0f, 1.0f, 1.0);
    t->tween_method<float>([&](const float& v) { b = v; }, 0.0f, 1.0f, 1.0);
    // chain() ends the parallel group, so this step waits for both tracks above.
    t->chain().tween_method<float>([&](const float& v) { c = v; }, 0.0f, 1.0f, 1.0);
    tree.iteration(0.5);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(c, 0.0f);
    // The first 0.5 completes the group and the remaining 0.5 carries over into the chained step.
    tree.iteration(1.0);
    EXPECT_FLOAT_EQ(c, 0.5f);
}

}  // namespace
}  // namespace zibble
