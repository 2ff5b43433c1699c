#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene_tree.h"
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/image.h"
#include "platform/gfx/render_target.h"
#include "render/world_renderer.h"
#include "render_fixture.h"
#include "view/world_view.h"

namespace zibble::test {

// A match written by the test: snakes, pellets and pickups are set directly
// and the signals emitted by hand, so that a case can place things exactly.
class ScriptedView : public WorldView {
  public:
    std::vector<std::shared_ptr<SnakeView>> snakes;

    const SnakeList& get_snakes() override {
        list_.assign(snakes.begin(), snakes.end());
        return list_;
    }
    std::shared_ptr<const SnakeView> get_snake(int64_t id) override {
        for (const auto& s : snakes)
            if (s->id == id) return s;
        return nullptr;
    }

    // A live snake lying along +x behind its head, heading +x.
    std::shared_ptr<SnakeView> add(int64_t id, Vec2 head, int points = 20, double radius = 16.0,
                                   double mass = 10.0, int skin = 0) {
        auto s = std::make_shared<SnakeView>();
        s->id = id;
        s->name = "S" + std::to_string(id);
        s->skin = skin;
        s->mass = mass;
        s->radius = radius;
        s->angle = 0.0;
        lay(*s, head, points);
        snakes.push_back(s);
        return s;
    }
    static void lay(SnakeView& s, Vec2 head, int points) {
        s.head = head;
        s.body.resize(static_cast<size_t>(points));
        for (int i = 0; i < points; ++i)
            s.body[static_cast<size_t>(i)] = Vec2::of(head.x - i * 0.6 * s.radius, head.y);
        s.body_count = points;
    }
    void set_pellets(const std::vector<Vec2>& pos, const std::vector<float>& value) {
        own_pellet_pos() = pos;
        own_pellet_value() = value;
        own_pellet_color().assign(pos.size(), Color::white());
        pellet_count = static_cast<int>(pos.size());
        ++pellets_version;
    }

  private:
    SnakeList list_;
};

// The renderer in a scene tree of its own, drawn into an off-screen target.
class WorldFixture : public RenderTest {
  protected:
    static constexpr int kW = 320, kH = 240;

    void SetUp() override {
        RenderTest::SetUp();
        tree_ = std::make_unique<SceneTree>();
        tree_->viewport().set_window_size(kW, kH);
        renderer_ = tree_->root()->add_child(std::make_unique<WorldRenderer>());
        ASSERT_TRUE(renderer_->constructed());
        renderer_->profile = false;
    }
    void TearDown() override {
        renderer_->bind(nullptr);
        tree_.reset();
        views_.clear();  // after the renderer let go of them
        RenderTest::TearDown();
    }

    // A view for the test, kept until the renderer is gone.
    ScriptedView& new_view() {
        views_.push_back(std::make_unique<ScriptedView>());
        return *views_.back();
    }

    // One frame: the view, the renderer, the tree's processing.
    void frame(WorldView& view, double delta) {
        view.update(delta);
        renderer_->render(delta);
        tree_->iteration(delta);
    }
    void frames(WorldView& view, int n, double delta = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i)
            frame(view, delta);
    }
    gfx::Image draw(const Color& background = Color::black(), int w = kW, int h = kH) {
        auto rt = gfx::RenderTarget::create(w, h);
        EXPECT_TRUE(rt);
        if (!rt) return {};
        rt->clear(background);
        rt->bind();
        painter_.render(*tree_, {static_cast<float>(w), static_cast<float>(h)});
        rt->unbind();
        return rt->read_image();
    }
    // Where a world point shows in the target.
    gfx::Vec2 screen(Vec2 w) const {
        const auto* cam = renderer_->get_camera();
        return {(w.x - cam->position.x) * cam->zoom + kW * 0.5f,
                (w.y - cam->position.y) * cam->zoom + kH * 0.5f};
    }

    std::vector<std::unique_ptr<ScriptedView>> views_;
    std::unique_ptr<SceneTree> tree_;
    WorldRenderer* renderer_ = nullptr;
    gfx::FrameRenderer painter_;
};

}  // namespace zibble::test
