// The local snake: replay from the server's state, the decaying correction,
// snaps past the teleport distance, and speed learned from the server.
#include "net/protocol/constants.h"
#include "net_view_fixture.h"

namespace zibble::test {
namespace {

constexpr int ME = 1;
constexpr double FRAME = 1.0 / 60.0;

class PredictionTest : public NetViewTest {
  protected:
    // Joined with the local snake at the origin, heading along x.
    void join_at(RoundState round, double mass) {
        Protocol::Welcome w = welcome(ME, 1000);
        w.round_state = round;
        w.snakes = {wire_snake(ME, Vec2(0, 0), mass)};
        snap_round_ = round;
        join(w);
        view_->debug_log_corrections = true;
        step(0.0, true);
    }
    void local_snapshot(Vec2 pos, double mass = 10.0, uint32_t ack = 0) {
        tick_ += 2;
        send_snapshot(tick_, {entry(ME, pos, 0.0, mass)}, ME, ack);
    }
    uint32_t tick_ = 1000;
};

TEST_F(PredictionTest, BeforeTheLagIsKnownAReplayRunsSixTicks) {
    join_at(RoundState::PLAYING, 10.0);
    local_snapshot(Vec2(0, 0));
    step(FRAME, true);
    ASSERT_EQ(view_->debug_corrections.size(), 1u);
    EXPECT_DOUBLE_EQ(view_->debug_corrections[0][4], 6.0);  // replayed ticks
    // Once an input is acknowledged, the lag comes from its send time.
    play(0.2);
    local_snapshot(Vec2(10, 0), 10.0, 2);
    step(FRAME, true);
    // The replay now covers the client ticks since input 2 went out.
    const auto& row = view_->debug_corrections.back();
    EXPECT_GT(row[4], 0.0);
    EXPECT_LT(row[4], 20.0);
    EXPECT_NE(row[4], 6.0);
    EXPECT_GT(view_->rtt(), 0.0);
}

TEST_F(PredictionTest, AMissIsBlendedAwayUpToTheTeleportDistanceAndSnappedPastIt) {
    struct Case {
        double miss;
        bool snapped;
    };
    const Case cases[] = {{100.0, false}, {400.0, false}, {401.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.miss);
        make_view();
        tick_ = 1000;
        // The round has ended: the model holds the snake still, so what moves
        // on screen is the correction alone. Mass 0: radius 11.
        join_at(RoundState::ENDED, 0.0);
        local_snapshot(Vec2(0, 0), 0.0);
        step(FRAME, true);  // the first reconciliation after a spawn snaps
        local_snapshot(Vec2(static_cast<float>(c.miss), 0), 0.0);
        step(FRAME, true);
        EXPECT_NEAR(view_->debug_last_correction, c.miss, 1e-3);
        const auto me = view_->get_snake(ME);
        if (c.snapped) {
            EXPECT_NEAR(me->head.x, c.miss, 1e-3);
            // The trail starts over: a straight stub behind the new head.
            for (int i = 0; i < me->body_count; ++i)
                EXPECT_NEAR(me->body[i].y, 0.0f, 1e-3);
            EXPECT_LE(me->body[0].x - me->body[me->body_count - 1].x,
                      GameConfig::length_for_mass(GameConfig::START_MASS) + 1.0);
        } else {
            // The correction shrinks by 60 radii a second, 11 units a frame,
            // while that is faster than the exponential.
            for (int frame = 1; frame <= 2; ++frame) {
                EXPECT_NEAR(me->head.x, 11.0 * frame, 0.01) << "frame " << frame;
                step(FRAME, true);
            }
        }
    }
}

TEST_F(PredictionTest, AServerThatMovesTheSnakeSlowerTeachesTheSpeedFactor) {
    join_at(RoundState::PLAYING, 10.0);
    view_->send_input(0.0, false);
    // The server moves it at about 90 % of the model's speed (8.5 units a
    // snapshot: whole half units, so the wire carries it exactly).
    const double per_snapshot = 8.5;
    const double factor = per_snapshot / (GameConfig::BASE_SPEED * 2.0 / 60.0);
    Vec2 pos;
    std::vector<double> calib;
    for (int i = 0; i < 24; ++i) {
        local_snapshot(pos);
        pos.x += static_cast<float>(per_snapshot);
        step(FRAME, true);
        step(FRAME, true);
        calib.push_back(view_->debug_corrections.back()[7]);
    }
    EXPECT_DOUBLE_EQ(calib.front(), 1.0);  // the first sample has nothing to compare with
    // Each teaching sample closes 15 % of the remaining gap.
    for (std::size_t n = 1; n < calib.size(); ++n)
        EXPECT_NEAR(calib[n], factor + (1.0 - factor) * std::pow(0.85, static_cast<double>(n)),
                    0.0011)
            << n;
}

}  // namespace
}  // namespace zibble::test
