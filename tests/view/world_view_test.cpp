/*
 * Checks what a plain WorldView answers when nothing feeds it, and what a subclass can change. The
 * base class is driven through frames and requests while a counter listens to its signals, then
 * its defaults are read back. Two small subclasses follow: one points the pellet accessors at its
 * own vectors and back again, the other overrides the optional getters and is read through a base
 * reference.
 */
#include "view/world_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace zibble {
namespace {

// Counts every emission of every signal of a view.
struct SignalCounter {
    int count = 0;
    // The handlers capture this counter by pointer, so it must stay at one address and outlive the
    // last emission from v. Declaring it after the view, as the test does, also destroys it first.
    explicit SignalCounter(WorldView& v) {
        v.pellet_eaten.connect([this](Vec2, Color, double, int64_t) { ++count; });
        v.snake_spawned.connect([this](int64_t) { ++count; });
        v.snake_died.connect([this](int64_t, int64_t, Vec2, double) { ++count; });
        v.revenge.connect([this](int64_t, int64_t) { ++count; });
        v.round_state_changed.connect([this](RoundState) { ++count; });
        v.connection_lost.connect([this](const std::string&) { ++count; });
        v.power_picked.connect([this](int64_t, PowerUp, Vec2) { ++count; });
        v.power_ended.connect([this](int64_t, PowerUp) { ++count; });
        v.punched.connect([this](int64_t, int64_t, double, Vec2, int) { ++count; });
        v.nuked.connect([this](int64_t, const std::vector<int64_t>&) { ++count; });
    }
};

TEST(WorldView, ABareViewIsAnEmptyMatch) {
    WorldView v;
    SignalCounter signals(v);
    // Driven like a match by the game screen.
    for (int i = 0; i < 3; ++i) {
        v.send_input(1.0, true);
        // Asks first, as the base answers false and would drop the rectangle.
        if (v.has_cull_rect()) v.set_cull_rect(WorldRect(0, 0, 100, 100));
        v.update(1.0 / 60.0);
    }
    v.request_respawn();
    v.request_nuke();
    EXPECT_TRUE(v.get_snakes().empty());
    // -1 is also the default local_id, so looking up one's own snake before joining gives null.
    EXPECT_EQ(v.get_snake(-1), nullptr);
    EXPECT_EQ(v.get_snake(1), nullptr);
    EXPECT_TRUE(v.get_leaderboard().empty());
    EXPECT_TRUE(v.get_leaderboard(5).empty());
    // Rank 0 means unranked.
    EXPECT_EQ(v.local_rank(), 0);
    v.close();
    // Read after close(), so a connection_lost sent by closing would be counted too.
    EXPECT_EQ(signals.count, 0);

    // Read after the frames and requests above, so these also show that the calls changed no
    // default.
    EXPECT_EQ(v.local_id, -1);
    EXPECT_EQ(v.mode, Mode::ENDLESS);
    EXPECT_EQ(v.round_state, RoundState::PLAYING);
    EXPECT_EQ(v.arena_radius, 2000.0);
    EXPECT_EQ(v.room_code, "");
    EXPECT_EQ(v.local_nemesis_id, -1);
    EXPECT_EQ(v.last_death_cause, DeathCause::BODY);
    EXPECT_TRUE(v.net_stats.empty());
    EXPECT_EQ(v.pellet_count, 0);
    EXPECT_TRUE(v.pellet_pos().empty());
    EXPECT_TRUE(v.pellet_value().empty());
    EXPECT_TRUE(v.pellet_color().empty());
    EXPECT_EQ(v.pickup_count, 0);
}

TEST(WorldView, AbsentOptionalMembersReadAsFalseOrZero) {
    WorldView v;
    EXPECT_FALSE(v.has_cull_rect());
    // A 20 by 20 rectangle goes in, yet cull_rect() has no area afterwards: the base setter keeps
    // nothing.
    v.set_cull_rect(WorldRect(-10, -10, 20, 20));
    EXPECT_FALSE(v.cull_rect().has_area());
    EXPECT_FALSE(v.has_reconnecting());
    EXPECT_FALSE(v.reconnecting());
    EXPECT_FALSE(v.has_reconnect_attempt());
    EXPECT_EQ(v.reconnect_attempt(), 0);
    EXPECT_FALSE(v.has_lan());
    EXPECT_FALSE(v.lan());
}

TEST(WorldView, RectangleAreaAndEdges) {
    struct Case {
        WorldRect r;
        bool area;
    };
    // Both sides must be above zero: 10 by 0 and -1 by 5 have no area, while a negative corner
    // such as (-5, 2) does no harm.
    for (const Case& c : {Case{WorldRect(), false}, Case{WorldRect(0, 0, 10, 0), false},
                          Case{WorldRect(0, 0, -1, 5), false}, Case{WorldRect(-5, 2, 10, 4), true}})
        EXPECT_EQ(c.r.has_area(), c.area);
    // The arguments are corner, then size: right is -5 + 10 = 5 and bottom is 2 + 4 = 6.
    WorldRect r(-5, 2, 10, 4);
    EXPECT_EQ(r.left(), -5.0f);
    EXPECT_EQ(r.right(), 5.0f);
    EXPECT_EQ(r.top(), 2.0f);
    EXPECT_EQ(r.bottom(), 6.0f);
}

// A view that shows storage it does not own as its pellet arrays, the way the
// offline view shows the simulation's.
class SharedPelletView : public WorldView {
  public:
    std::vector<Vec2> pos;
    std::vector<float> value;
    std::vector<Color> color;
    // Hands over addresses, so later changes to the vectors need no new bind(), but the vectors
    // must live as long as they are bound.
    void bind() { bind_pellet_arrays(&pos, &value, &color); }
    // Null pointers send the accessors back to the view's own arrays.
    void unbind() { bind_pellet_arrays(nullptr, nullptr, nullptr); }
    void fill_own() {
        own_pellet_pos().push_back(Vec2(9, 9));
        own_pellet_value().push_back(5.0f);
        own_pellet_color().push_back(Color::rgb(0x00ff00));
    }
};

TEST(WorldView, BoundPelletArraysAreTheSharedStorageItself) {
    SharedPelletView v;
    // Filled before binding, so the end of the test can tell whether the own arrays survived it.
    v.fill_own();
    v.bind();
    v.pos = {Vec2(1, 1), Vec2(2, 2), Vec2(3, 3)};
    v.value = {1.0f, 2.0f, 5.0f};
    v.color.assign(3, Color::rgb(0xff0000));
    // Comparing addresses rules out a copy, which equal contents would not.
    EXPECT_EQ(&v.pellet_pos(), &v.pos);
    ASSERT_EQ(v.pellet_pos().size(), 3u);

    // Removal by moving the last entry into the hole shows at once.
    v.pos[0] = v.pos.back();
    // The values go from {1, 2, 5} to {5, 2, 5}, then to {5, 2} after the pop.
    v.value[0] = v.value.back();
    v.pos.pop_back();
    v.value.pop_back();
    ASSERT_EQ(v.pellet_pos().size(), 2u);
    EXPECT_EQ(v.pellet_pos()[0], Vec2(3, 3));
    EXPECT_EQ(v.pellet_value()[0], 5.0f);

    v.unbind();
    ASSERT_EQ(v.pellet_pos().size(), 1u);
    // (9, 9) and green differ from the bound (3, 3) and red, so these must come from fill_own().
    EXPECT_EQ(v.pellet_pos()[0], Vec2(9, 9));
    EXPECT_EQ(v.pellet_value()[0], 5.0f);
    EXPECT_EQ(v.pellet_color()[0], Color::rgb(0x00ff00));
}

// A view offering the online view's reconnect state, probed through the base.
class ReconnectingView : public WorldView {
  public:
    bool has_reconnecting() const override { return true; }
    bool reconnecting() const override { return true; }
    bool has_reconnect_attempt() const override { return true; }
    int reconnect_attempt() const override { return 3; }
};

TEST(WorldView, PresentOptionalMembersAreSeenThroughTheBase) {
    ReconnectingView r;
    // Calls go through the base type, so the answers depend on virtual dispatch; the getters left
    // alone still answer false.
    WorldView& v = r;
    EXPECT_TRUE(v.has_reconnecting() && v.reconnecting());
    EXPECT_TRUE(v.has_reconnect_attempt());
    EXPECT_EQ(v.reconnect_attempt(), 3);
    EXPECT_FALSE(v.has_lan());
    EXPECT_FALSE(v.has_cull_rect());
}

}  // namespace
}  // namespace zibble
