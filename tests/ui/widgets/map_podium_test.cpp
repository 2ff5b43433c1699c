#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ui/widgets/ui_minimap.h"
#include "ui/widgets/ui_podium.h"
#include "view/world_view.h"
#include "widget_fixture.h"

namespace zibble::ui {
namespace {

// A match whose snakes, pickups and arena the test sets.
class MapView : public WorldView {
  public:
    std::shared_ptr<SnakeView> add(int64_t id, float x, float y, bool alive = true) {
        auto s = std::make_shared<SnakeView>();
        s->id = id;
        s->head = {x, y};
        s->alive = alive;
        s->skin = static_cast<int>(id);
        snakes_[id] = s;
        return s;
    }
    std::shared_ptr<const SnakeView> get_snake(int64_t id) override {
        auto it = snakes_.find(id);
        return it == snakes_.end() ? nullptr : it->second;
    }
    std::map<int64_t, std::shared_ptr<SnakeView>> snakes_;
};

LeaderboardEntry entry(int64_t id, double mass = 10, std::string name = "") {
    return {id, std::move(name), mass, static_cast<int>(id)};
}

using Map = test::WidgetTest;

TEST_F(Map, LeaderRivalsNemesisAndTheLocalArrow) {
    auto* map = add(std::make_unique<UiMinimap>(), {0, 0, 168, 168});
    MapView view;
    view.local_id = 1;
    view.local_nemesis_id = 4;
    view.add(1, 100, 0)->angle = 1.0;
    view.add(2, 0, 100);
    view.add(3, -100, 0);
    view.add(4, 50, 50);
    map->update_from(view, {entry(2), entry(1), entry(3), entry(9)});
    ASSERT_TRUE(map->leader());
    EXPECT_FALSE(map->leader_is_local());
    ASSERT_EQ(map->rivals().size(), 1u);  // the local snake and the missing one are no dots
    EXPECT_EQ(map->rivals()[0].pos, gfx::Vec2(-100, 0));
    ASSERT_TRUE(map->nemesis());
    ASSERT_TRUE(map->local());

    // The local snake leading: the ring goes around its arrow.
    map->update_from(view, {entry(1), entry(2)});
    EXPECT_TRUE(map->leader_is_local());
    // A dead leader leaves the map without one; the next does not step up.
    view.snakes_[2]->alive = false;
    map->update_from(view, {entry(2), entry(3)});
    EXPECT_FALSE(map->leader());
    EXPECT_EQ(map->rivals().size(), 1u);
    // An empty board still shows the local arrow, the nemesis and the pickups.
    view.pickup_count = 30;
    for (int i = 0; i < 30; ++i) {
        view.pickup_pos.push_back({static_cast<float>(i), 0});
        view.pickup_kind.push_back(1 + i % 4);
    }
    map->update_from(view, {});
    EXPECT_TRUE(map->local());
    EXPECT_TRUE(map->nemesis());
    EXPECT_EQ(map->pickups().size(), 24u);
}

TEST_F(Map, TheScaleKeepsTheLargestArenaSinceTheReset) {
    auto* map = add(std::make_unique<UiMinimap>(), {0, 0, 168, 168});
    MapView view;
    map->reset_scale();
    view.arena_radius = 3000;
    map->update_from(view, {});
    view.arena_radius = 1500;  // the Rush arena shrinks
    map->update_from(view, {});
    EXPECT_DOUBLE_EQ(map->reference_radius(), 3000);
    const float R = 168 / 2.0f - 6;
    // A point on the arena's edge lands at half the map's radius.
    EXPECT_NEAR((map->map_point({1500, 0}) - gfx::Vec2(84, 84)).length(), R * 0.5f, 1e-3);
    // Far away: on the rim, 4 inside the edge, in its true direction.
    const gfx::Vec2 far = map->map_point({-50000, 50000}) - gfx::Vec2(84, 84);
    EXPECT_NEAR(far.length(), R - 4, 1e-3);
    EXPECT_NEAR(std::atan2(far.y, far.x), 3 * 3.14159265 / 4, 1e-5);
    EXPECT_EQ(map->map_point({NAN, 0}), gfx::Vec2(84, 84));
    map->reset_scale();
    map->update_from(view, {});
    EXPECT_DOUBLE_EQ(map->reference_radius(), 1500);
}

TEST_F(Map, PulsingMarkersRedrawTwelveTimesASecond) {
    auto* map = add(std::make_unique<UiMinimap>(), {0, 0, 168, 168});
    MapView view;
    map->update_from(view, {});
    const int quiet = map->redraws();
    step(1.0);
    EXPECT_EQ(map->redraws(), quiet);
    view.add(5, 0, 0);
    map->update_from(view, {entry(5)});
    const int start = map->redraws();
    step(1.0);
    EXPECT_NEAR(map->redraws() - start, 12, 1);
}

using Podium = test::WidgetTest;

TEST_F(Podium, ColumnsRiseInTurnToTheirHeights) {
    auto* podium = add(std::make_unique<UiPodium>(), {0, 0, 660, 420});
    podium->set_ranking({entry(1, 300, "A"), entry(2, 200, "B")}, 2);
    EXPECT_FLOAT_EQ(podium->rise(2), 0.0f);
    step(0.12);
    EXPECT_GT(podium->rise(2), 0.0f);  // third place starts first
    EXPECT_FLOAT_EQ(podium->rise(1), 0.0f);
    step(0.6);
    // 420 high: the size factor is 0.84.
    EXPECT_NEAR(podium->column_rect(1).size.y, 226.8f, 1e-3);  // first place, in the middle
    EXPECT_NEAR(podium->column_rect(0).size.y, 172.2f, 1e-3);
    EXPECT_NEAR(podium->column_rect(2).size.y, 142.8f, 1e-3);
    EXPECT_EQ(podium->entries().size(), 2u);
    // A new ranking starts the rise again.
    podium->set_ranking({entry(1)}, -1);
    EXPECT_FLOAT_EQ(podium->rise(0), 0.0f);
}

}  // namespace
}  // namespace zibble::ui
