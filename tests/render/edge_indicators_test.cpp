#include "render/edge_indicators.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/pixel_helpers.h"
#include "render/render_assets.h"
#include "render/text_node.h"
#include "render_fixture.h"
#include "world_fixture.h"

namespace zibble::test {
namespace {

using gfx::test::pixel;
using gfx::test::Rgba;

constexpr Vec2 kVp{1280.0f, 720.0f};

class EdgesTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        EdgeIndicators::set_insets_source({});
        edges_.setup(&root_);
        head_ = RenderAssets::item("star");
    }
    void TearDown() override {
        EdgeIndicators::set_insets_source({});
        RenderTest::TearDown();
    }
    // One frame with a leader at `leader` (world units, camera at the origin, zoom 1).
    void frame(Vec2 leader, Vec2 vp = kVp, double delta = 1.0 / 60.0, WorldView* view = nullptr) {
        edges_.update(delta, vp, {0.0f, 0.0f}, 1.0, 7, leader, head_, -1, {}, view);
    }
    const EdgeIndicators::Ind* find(int kind) const {
        for (const auto& i : edges_.indicators())
            if (i.kind == kind) return &i;
        return nullptr;
    }
    Node root_;
    EdgeIndicators edges_;
    std::shared_ptr<gfx::Texture> head_;
};

TEST(EdgeRules, DistanceLabelsAndPickupKeys) {
    for (auto [dist, m] : std::vector<std::pair<double, int>>{
             {987.0, 95}, {1234.0, 120}, {6789.0, 650}, {49.0, 0}, {999.9, 95}, {5000.0, 500}})
        EXPECT_EQ(EdgeIndicators::metres(dist), m) << dist;
    // trunc(x) × 7919 + trunc(y), in 64 bits.
    EXPECT_EQ(EdgeIndicators::pickup_key({12.9f, -3.7f}), 12 * 7919 - 3);
    EXPECT_EQ(EdgeIndicators::pickup_key({3.0e6f, 5.0f}), int64_t{3000000} * 7919 + 5);
    EXPECT_EQ(EdgeIndicators::pickup_key({std::nanf(""), 5.0f}), 5);
}

TEST(EdgeRules, ThumbZonesPushArrowsAside) {
    const ScreenInsets none;
    const Vec2 lo{44.0f, 44.0f}, hi{1236.0f, 676.0f};
    struct Case {
        Vec2 in, out;
    };
    const std::vector<Case> cases = {
        {{44.0f, 600.0f}, {44.0f, 420.0f}},      // bottom-left zone, left edge: up to B - 300
        {{200.0f, 676.0f}, {330.0f, 676.0f}},    // bottom edge in that zone: right to 330
        {{1236.0f, 600.0f}, {1236.0f, 440.0f}},  // bottom-right zone, right edge: up to B - 280
        {{1100.0f, 676.0f}, {1000.0f, 676.0f}},  // bottom edge: left to R - 280
        {{640.0f, 676.0f}, {640.0f, 676.0f}},    // between the zones: stays
    };
    for (const Case& c : cases) {
        const Vec2 got = EdgeIndicators::keep_clear(c.in, lo, hi, none, kVp);
        EXPECT_EQ(got, c.out) << c.in.x << "," << c.in.y;
    }
    // Insets move the zones and the edges with them.
    ScreenInsets notch{30.0, 0.0, 0.0, 20.0};
    const Vec2 got =
        EdgeIndicators::keep_clear({74.0f, 500.0f}, {74.0f, 44.0f}, {1236.0f, 656.0f}, notch, kVp);
    EXPECT_EQ(got, Vec2(74.0f, 400.0f));  // B = 700: up to 400
}

TEST_F(EdgesTest, AnArrowSitsWhereTheLineToItsTargetLeavesTheScreen) {
    frame({2000.0f, 0.0f});  // straight to the right
    const EdgeIndicators::Ind* ind = find(EdgeIndicators::LEADER);
    ASSERT_TRUE(ind);
    EXPECT_EQ(ind->root->position, gfx::Vec2(1280.0f - 44.0f, 360.0f));
    EXPECT_NEAR(ind->alpha, 7.0 / 60.0, 1e-9);
    EXPECT_TRUE(ind->crown->visible());
    EXPECT_EQ(ind->label->text(), "200m");
    EXPECT_EQ(ind->icon->texture, head_);
    // On screen: no longer wanted, it fades out.
    for (int i = 0; i < 10; ++i)
        frame({100.0f, 0.0f});
    EXPECT_EQ(edges_.visible_count(), 0);
    for (const auto& i : edges_.indicators()) {
        EXPECT_EQ(i.alpha, 0.0);
        EXPECT_FALSE(i.root->visible());
    }
}

TEST_F(EdgesTest, ANewLeaderFadesInWhileTheOldOneFadesOut) {
    for (int i = 0; i < 10; ++i)
        frame({2000.0f, 0.0f});
    edges_.update(1.0 / 60.0, kVp, {}, 1.0, 8, {-2000.0f, 0.0f}, head_, -1, {}, nullptr);
    int fading = 0, rising = 0;
    for (const auto& i : edges_.indicators()) {
        if (i.kind != EdgeIndicators::LEADER) continue;
        if (i.key == 7) fading += i.alpha < 1.0 && !i.want;
        if (i.key == 8) rising += i.want;
    }
    EXPECT_EQ(fading, 1);
    EXPECT_EQ(rising, 1);
}

TEST_F(EdgesTest, TheThreeNearestPickupsWithinRangeGetArrows) {
    ScriptedView view;
    // Screen diagonal 1468.6 at zoom 1: beyond 2.5 of it, none.
    view.pickup_pos = {{900.0f, 0.0f},  {0.0f, 700.0f},  {-1200.0f, 0.0f},
                       {0.0f, -800.0f}, {3700.0f, 0.0f}, {610.0f, 0.0f}};
    view.pickup_kind = {1, 2, 3, 4, 1, 2};
    view.pickup_count = 6;
    edges_.update(1.0 / 60.0, kVp, {}, 1.0, -1, {}, nullptr, -1, {}, &view);
    std::vector<int64_t> keys;
    for (const auto& i : edges_.indicators())
        if (i.kind == EdgeIndicators::PICKUP && i.want) keys.push_back(i.key);
    // Nearest first: 610 (within half - 22 of the edge: a place, but no arrow),
    // 700, 800; 900 and 1200 lose; 3700 is out of range.
    EXPECT_EQ(keys, (std::vector<int64_t>{700, -800}));
    for (const auto& i : edges_.indicators()) {
        if (i.kind == EdgeIndicators::PICKUP && i.key == 700) {
            EXPECT_EQ(i.arrow->self_modulate, GameConfig::power_color(PowerUp::MAGNET));
        }
    }
}

TEST_F(EdgesTest, InsetsAreReadAgainWhenTheViewportChanges) {
    int reads = 0;
    EdgeIndicators::set_insets_source([&](Vec2 vp) {
        ++reads;
        return ScreenInsets{vp.x > vp.y ? 40.0 : 0.0, 0.0, 0.0, 0.0};
    });
    frame({2000.0f, 0.0f});
    frame({2000.0f, 0.0f});
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(edges_.insets().left, 40.0);
    frame({2000.0f, 0.0f}, {720.0f, 1280.0f});  // turned
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(edges_.insets().left, 0.0);
}

TEST_F(EdgesTest, ADegenerateViewportLaysNothingOut) {
    frame({2000.0f, 0.0f});
    const gfx::Vec2 before = find(EdgeIndicators::LEADER)->root->position;
    for (Vec2 vp : {Vec2{0.0f, 0.0f}, Vec2{60.0f, 60.0f}}) {
        frame({2000.0f, 0.0f}, vp);
        const EdgeIndicators::Ind* ind = find(EdgeIndicators::LEADER);
        if (!ind) continue;
        EXPECT_EQ(ind->root->position, before);  // not moved to a nonsense place
        EXPECT_FALSE(ind->want);
    }
    edges_.update(1.0 / 60.0, kVp, {}, 0.0, 7, {2000.0f, 0.0f}, head_, -1, {}, nullptr);
    edges_.update(1.0 / 60.0, kVp, {}, std::nan(""), 7, {2000.0f, 0.0f}, head_, -1, {}, nullptr);
}

class EdgePixels : public WorldFixture {};

TEST_F(EdgePixels, TheLeaderArrowIsDrawnAtTheEdge) {
    ScriptedView& view = new_view();
    view.local_id = 1;
    view.add(1, {0.0f, 0.0f}, 0, 16.0, 10.0);
    view.add(2, {3000.0f, 0.0f}, 10, 30.0, 900.0);  // the leader, far to the right
    renderer_->bind(std::shared_ptr<WorldView>(&view, [](WorldView*) {}));
    frames(view, 30);
    const EdgeIndicators::Ind* ind = nullptr;
    for (const auto& i : renderer_->edges().indicators())
        if (i.kind == EdgeIndicators::LEADER) ind = &i;
    ASSERT_TRUE(ind);
    EXPECT_EQ(ind->alpha, 1.0);
    const gfx::Image img = draw();
    // The leader's head in the disc: the centre of its skin's head image.
    const int x = static_cast<int>(ind->root->position.x),
              y = static_cast<int>(ind->root->position.y);
    EXPECT_EQ(x, kW - 44);
    const Rgba head = pixel(img, x, y);
    const Rgba want = pixel(*gfx::Image::load("assets/heads/chick.png"), 128, 128);
    EXPECT_TRUE(near_rgb(head, want, 40));
    // The gold arrow beside it, toward the target.
    const Rgba arrow = pixel(img, x + 30, y);
    EXPECT_GT(arrow.r, 200);
    EXPECT_GT(arrow.g, 150);
    EXPECT_LT(arrow.b, 120);
}

}  // namespace
}  // namespace zibble::test
