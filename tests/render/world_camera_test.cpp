/*
 * Checks how the camera frames the world: its zoom rule, its following of the local snake, the
 * coasting and spectating after a death, and the decay of a shake. Most tests bind a scripted
 * view, move or kill its snakes, run frames of known length and compare the camera's state with
 * figures worked out by hand. The last one uses the same frame clock to check how often the
 * renderer writes its timing line.
 */
#include "render/world_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "world_fixture.h"

namespace zibble::test {
namespace {

TEST(WorldCamera, ZoomRuleFigures) {
    // The radius rule reads the game's configuration, so overrides left by another test would
    // shift the figures below.
    GameConfig::reset_overrides();
    auto zoom = [](double mass) {
        return WorldCamera::zoom_for(GameConfig::radius_for_mass(mass), mass);
    };
    EXPECT_NEAR(zoom(10.0), 1.45, 1e-12);
    EXPECT_NEAR(zoom(100.0), 1.091, 1e-3);
    EXPECT_NEAR(zoom(1000.0), 0.663, 1e-3);
    EXPECT_NEAR(zoom(5000.0), 0.501, 1e-3);
    // The zoom stays between 0.45 and 1.7, and both extreme inputs land exactly on a bound.
    EXPECT_EQ(WorldCamera::zoom_for(0.2, 0.0), 1.7);     // clamped above
    EXPECT_EQ(WorldCamera::zoom_for(500.0, 1e9), 0.45);  // and below
}

class CameraTest : public WorldFixture {
  protected:
    const WorldCamera& cam() const { return renderer_->camera_state(); }
    double cam_x() const { return cam().x(); }
};

TEST_F(CameraTest, FirstFrameSitsOnTheHeadWithItsLookAhead) {
    ScriptedView& view = new_view();
    view.local_id = 1;
    auto me = view.add(1, {500.0f, -200.0f}, 20, GameConfig::radius_for_mass(100.0), 100.0);
    // Before any frame: the rectangle of the starting camera.
    EXPECT_EQ(renderer_->get_visible_world_rect(), WorldRect(-360, -640, 720, 1280));
    renderer_->bind(std::shared_ptr<WorldView>(&view, [](WorldView*) {}));
    frame(view, 0.016);
    const double z = WorldCamera::zoom_for(me->radius, me->mass);
    // The look-ahead reads the zoom before this frame's: the starting 1.45.
    const double offset = (34.0 / 1.45) * (1.0 - std::exp(-2.0 * 0.016));
    EXPECT_NEAR(cam().zoom(), z, 1e-9);
    EXPECT_NEAR(cam().x(), 500.0 + offset, 1e-3);  // heading +x: the look-ahead is along x
    EXPECT_NEAR(cam().y(), -200.0, 1e-3);
    // The first frame places the camera instead of gliding it there, so no speed may be left to
    // carry it on.
    EXPECT_EQ(cam().velocity_x(), 0.0);
    EXPECT_NEAR(renderer_->get_camera()->zoom, z, 0.0004);
    const WorldRect r = renderer_->get_visible_world_rect();
    EXPECT_NEAR(r.size.x, kW / z, 1e-3);
    EXPECT_NEAR(r.position.x + r.size.x * 0.5, cam().x(), 1e-3);
}

TEST_F(CameraTest, FarRespawnJumpsAndANearOneGlides) {
    ScriptedView& view = new_view();
    view.local_id = 1;
    auto me = view.add(1, {0.0f, 0.0f});
    renderer_->bind(std::shared_ptr<WorldView>(&view, [](WorldView*) {}));
    frames(view, 30);
    const double start = cam_x();

    // In world units the look-ahead shrinks as the zoom grows. It may stand anywhere from 0 to
    // this value after a move, so the checks below allow that range and not one exact position.
    const double ahead = 34.0 / cam().zoom();  // the look-ahead, at most
    ScriptedView::lay(*me, {static_cast<float>(start + 1900.0), 0.0f}, 20);
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(cam().velocity_x(), 0.0);  // beyond 1800: jumps onto the target
    EXPECT_GE(cam_x(), start + 1900.0);
    EXPECT_LE(cam_x(), start + 1900.0 + ahead);

    frames(view, 60);
    const double here = cam_x();
    // At 1000 units the target is within the jump distance of 1800, so the camera travels there
    // over several frames.
    ScriptedView::lay(*me, {static_cast<float>(here + 1000.0), 0.0f}, 20);
    frame(view, 1.0 / 60.0);
    EXPECT_GT(cam_x(), here + 10.0);   // a stiff glide...
    EXPECT_LT(cam_x(), here + 200.0);  // ...not a jump
    frames(view, 40);                  // ~0.7 s at stiffness 16: there
    EXPECT_GE(cam_x(), here + 1000.0 - 5.0);
    EXPECT_LE(cam_x(), here + 1000.0 + ahead);
}

TEST_F(CameraTest, CoastsAfterDeathThenSpectatesTheHeaviest) {
    ScriptedView& view = new_view();
    view.local_id = 1;
    auto me = view.add(1, {0.0f, 0.0f});
    // Snakes 2 and 3 weigh the same, so the choice rests on their order in the list.
    auto big = view.add(2, {1200.0f, 0.0f}, 40, GameConfig::radius_for_mass(1000.0), 1000.0);
    view.add(3, {-1500.0f, 0.0f}, 40, GameConfig::radius_for_mass(1000.0), 1000.0);  // tie: later
    renderer_->bind(std::shared_ptr<WorldView>(&view, [](WorldView*) {}));
    frames(view, 60);
    me->alive = false;
    // 80 frames are 1.33 s and the 6 after them make 1.43 s, so the two checks stand on either
    // side of the 1.4 s wait.
    frames(view, 80);  // 1.33 s: still coasting where it was
    const double coast = cam_x();
    EXPECT_LT(std::fabs(coast), 60.0);
    EXPECT_EQ(cam().spectated(), -1);
    frames(view, 6);  // past 1.4 s: a slow glide toward the heaviest (the earlier of equals)
    EXPECT_EQ(cam().spectated(), 2);
    EXPECT_GT(cam_x(), coast);
    EXPECT_LT(cam_x(), coast + 100.0);
    frames(view, 600);
    // The heaviest snake heads along +x, and a look-ahead would push the camera up to about 60
    // units past it at this zoom. The tolerance of 5 leaves no room for one while spectating.
    EXPECT_NEAR(cam_x(), 1200.0, 5.0);
    // Spectating shows more of the world than playing: the rule's 0.663 for mass 1000 becomes
    // about 0.564.
    EXPECT_NEAR(cam().zoom(), WorldCamera::zoom_for(big->radius, big->mass) * 0.85, 1e-3);
}

TEST_F(CameraTest, WithoutALocalSnakeItSpectatesAtOnce) {
    ScriptedView& view = new_view();
    // With no local snake there is no death to coast after, so the 1.4 s wait does not apply and
    // the first frame already sits on the heavier snake.
    view.local_id = -1;
    view.add(1, {50.0f, 0.0f}, 20, 16.0, 40.0);
    view.add(2, {-800.0f, 300.0f}, 20, 20.0, 400.0);
    renderer_->bind(std::shared_ptr<WorldView>(&view, [](WorldView*) {}));
    frame(view, 1.0 / 60.0);
    EXPECT_EQ(cam().spectated(), 2);
    EXPECT_NEAR(cam().x(), -800.0, 1e-3);
    EXPECT_NEAR(cam().y(), 300.0, 1e-3);
}

TEST_F(CameraTest, LongFramesCountAsATenthAndShakeDecays) {
    ScriptedView& view = new_view();
    view.local_id = 1;
    view.add(1, {0.0f, 0.0f});
    renderer_->bind(std::shared_ptr<WorldView>(&view, [](WorldView*) {}));
    frame(view, 0.5);
    // The clock moves on by the shortened frame time, so a stall of half a second cannot throw the
    // camera or the animations far ahead.
    EXPECT_NEAR(renderer_->time(), 0.1, 1e-12);
    EXPECT_EQ(renderer_->frame(), 1);

    view.snake_died.emit(1, 2, Vec2{0.0f, 0.0f}, 10.0);  // the local snake dies: 0.75
    view.snakes[0]->alive = false;
    // A frame of zero length handles the queued death without any decay, so the full 0.75 can be
    // read.
    renderer_->render(0.0);
    EXPECT_NEAR(cam().trauma(), 0.75, 1e-12);
    // After 0.46 s some shake is left and after 0.47 s none, which fits a steady loss of 1.6 a
    // second: 0.75 / 1.6 = 0.469 s.
    for (int i = 0; i < 46; ++i)
        renderer_->render(0.01);
    EXPECT_GT(cam().trauma(), 0.0);
    renderer_->render(0.01);  // 0.47 s
    EXPECT_EQ(cam().trauma(), 0.0);
    // Trauma is capped at 1, however strong the shake asked for.
    renderer_->shake(3.0);
    EXPECT_EQ(cam().trauma(), 1.0);
}

TEST_F(CameraTest, TimingLineOncePerSecondOfClampedFrameTime) {
    ScriptedView& view = new_view();
    view.add(1, {0.0f, 0.0f});
    std::vector<std::string> lines;
    renderer_->profile = true;
    renderer_->bench_output = [&](const std::string& l) { lines.push_back(l); };
    renderer_->bind(std::shared_ptr<WorldView>(&view, [](WorldView*) {}));
    // Nine frames count 0.1 s each and make 0.9 s, just short of a line, although 4.5 s were
    // passed in. The tenth frame completes the second.
    for (int i = 0; i < 9; ++i)
        renderer_->render(0.5);  // 0.1 s each
    EXPECT_TRUE(lines.empty());
    renderer_->render(0.1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("BENCH_R total=", 0), 0u) << lines[0];
    for (const char* key : {" max=", " cam=", " snk=", " upl=", " ev=", " food=", " ovl=", " edge=",
                            " flr=", " drawn=1 slots=1 q="})
        EXPECT_NE(lines[0].find(key), std::string::npos) << key;
    // Another second in short frames gives one more line, so the count starts again after each
    // line.
    for (int i = 0; i < 60; ++i)
        renderer_->render(1.0 / 60.0);
    EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
}  // namespace zibble::test
