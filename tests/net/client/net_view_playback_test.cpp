// Remote snakes and room-wide values on the render clock.
#include "net/protocol/constants.h"
#include "net_view_fixture.h"

namespace zibble::test {
namespace {

constexpr int ME = 1;
constexpr int OTHER = 2;
constexpr double FRAME = 1.0 / 60.0;

// The welcome carries only the local snake, so the other snake exists in the view only after a
// spawn event. Snapshot ticks continue from the welcome's tick 1000.
class PlaybackTest : public NetViewTest {
  protected:
    void SetUp() override {
        NetViewTest::SetUp();
        Protocol::Welcome w = welcome(ME, 1000);
        w.snakes = {wire_snake(ME, Vec2(0, 0))};
        join(w);
    }
    // Frames with snapshots of `snakes` at 30 a second.
    void play_with(double seconds,
                   const std::function<std::vector<Protocol::SnapshotEntry>()>& snakes) {
        // Adding a half rounds to the nearest frame: 0.1 s gives 6 frames and 3 snapshots, at
        // ticks 1002, 1004 and 1006 on a first call. The callback runs once per snapshot, not once
        // per frame.
        const int n = static_cast<int>(seconds / FRAME + 0.5);
        for (int i = 0; i < n; ++i) {
            if (i % 2 == 0) {
                tick_ += 2;
                send_snapshot(tick_, snakes());
            }
            step(FRAME, true);
        }
    }
    uint32_t tick_ = 1000;
};

TEST_F(PlaybackTest, ASnakeWithOneSampleMovesStraightOnForAtMostTheExtrapolationLimit) {
    Protocol::WireSnake s = wire_snake(OTHER, Vec2(100, 100));
    send_events(1002, {Protocol::EvSnakeSpawn{s}});
    play_with(0.1, [] { return std::vector<Protocol::SnapshotEntry>{entry(ME, Vec2(0, 0))}; });
    auto v = view_->get_snake(OTHER);
    ASSERT_NE(v, nullptr);
    // The snapshots leave the other snake out, so its spawn is the one sample to extrapolate from,
    // for 0.15 s at base speed.
    const double reach = 0.15 * GameConfig::BASE_SPEED;
    EXPECT_LT(v->head.x - 100.0f, reach + 0.5);
    play_with(0.5, [] { return std::vector<Protocol::SnapshotEntry>{entry(ME, Vec2(0, 0))}; });
    // Half a second later the head must rest at the limit. The pointer fetched earlier is read
    // again, so the view has to update the same snake object in place.
    EXPECT_NEAR(v->head.x, 100.0 + reach, 0.5);
    EXPECT_NEAR(v->head.y, 100.0f, 1e-3);
}

TEST_F(PlaybackTest, ExtrapolationTowardTheWallEndsOnTheHeadLimit) {
    // The distance covered between two snapshots, which are 2 ticks apart at 60 ticks a second.
    const double step = GameConfig::BASE_SPEED * 2.0 / 60.0;
    float x = 1700.0f;
    play_with(0.5, [&] {
        x += static_cast<float>(step);
        return std::vector<Protocol::SnapshotEntry>{entry(ME, Vec2(0, 0)),
                                                    entry(OTHER, Vec2(x, 0))};
    });
    play_with(0.4, [] { return std::vector<Protocol::SnapshotEntry>{entry(ME, Vec2(0, 0))}; });
    // Known by snapshots only until spawned: spawn it, then play the wall run.
    Protocol::WireSnake s = wire_snake(OTHER, Vec2(1740, 0));
    send_events(tick_, {Protocol::EvSnakeSpawn{s}});
    x = 1740.0f;
    play_with(0.3, [&] {
        x += static_cast<float>(step);
        return std::vector<Protocol::SnapshotEntry>{entry(ME, Vec2(0, 0)),
                                                    entry(OTHER, Vec2(x, 0))};
    });
    play_with(0.4, [] { return std::vector<Protocol::SnapshotEntry>{entry(ME, Vec2(0, 0))}; });
    const auto v = view_->get_snake(OTHER);
    ASSERT_NE(v, nullptr);
    const double limit = 1800.0 - GameConfig::ARENA_WALL_MARGIN - GameConfig::radius_for_mass(10.0);
    EXPECT_LE(v->head.length(), limit + 1e-2);
    // The lower bound shows that the head really reached the limit; without it, a snake that
    // stopped short would pass too.
    EXPECT_GT(v->head.length(), limit - 1.0);
}

TEST_F(PlaybackTest, AnEndedRoundShowsThePauseAndTheArenaJumps) {
    std::vector<RoundState> changes;
    view_->round_state_changed.connect([&](RoundState s) { changes.push_back(s); });
    auto me = [] { return std::vector<Protocol::SnapshotEntry>{entry(ME, Vec2(0, 0))}; };
    play_with(0.5, me);
    EXPECT_NEAR(view_->arena_radius, 1800.0, 1e-6);
    // Snapshots from here on report an ended round, and their clock value must show up as the
    // pause, with no time left.
    snap_round_ = RoundState::ENDED;
    snap_arena_ = 1500.0;
    snap_clock_ = 7.5;
    play_with(0.5, me);
    EXPECT_EQ(view_->round_state, RoundState::ENDED);
    EXPECT_EQ(changes, std::vector<RoundState>{RoundState::ENDED});
    EXPECT_NEAR(view_->arena_radius, 1500.0, 1e-6);  // jumped, not eased
    EXPECT_EQ(view_->time_left, 0.0);
    EXPECT_NEAR(view_->pause_left, 7.5, 1e-6);
    // While playing, the shown arena eases at most 300 units a second.
    snap_round_ = RoundState::PLAYING;
    // The round returns to playing with the radius still at 1500, so the later drop to 1000 is not
    // mixed up with leaving the pause.
    play_with(0.2, me);
    snap_arena_ = 1000.0;
    play_with(0.5, me);
    // Half a second allows at most 150 units of shrinking, so the radius stays above 1349; a jump
    // would land on 1000.
    EXPECT_GT(view_->arena_radius, 1500.0 - 300.0 * 0.5 - 1.0);
    EXPECT_LT(view_->arena_radius, 1500.0);
}

}  // namespace
}  // namespace zibble::test
