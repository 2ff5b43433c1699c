/*
 * Feeds server messages to a joined view and checks the world it builds from them. Every test
 * starts from a welcome with two snakes and three pellets, then sends events or snapshots stamped
 * with a server tick. A step of zero seconds handles what has arrived without advancing time,
 * while playing frames moves the render clock until later ticks come due. That difference
 * separates effects on arrival from effects on the render clock. Other tests cover stale,
 * truncated and malformed messages, a repeated welcome, and a listener that drops the view.
 */
#include "net/protocol/constants.h"
#include "net_view_fixture.h"

namespace zibble::test {
namespace {

constexpr int ME = 1;
constexpr int OTHER = 2;

class ReplicationTest : public NetViewTest {
  protected:
    // Joined as snake 1 with snake 2 beside it, and two pellets of snake 2's.
    void SetUp() override {
        NetViewTest::SetUp();
        Protocol::Welcome w = welcome(ME, 1000);
        w.snakes = {wire_snake(ME, Vec2(0, 0)), wire_snake(OTHER, Vec2(300, 0))};
        // The welcome announces one pellet chunk, which follows at once; the join is checked after
        // both have been handled.
        w.pellet_chunks = 1;
        join(w);
        send_pellets({{10, Vec2(5, 5), 1.0}, {11, Vec2(6, 6), 2.0}, {12, Vec2(7, 7), 5.0}});
        step(0.0);
        ASSERT_EQ(joined_.size(), 1u);
    }
    // Plays frames, with snapshots 30 a second, until the render tick passes `tick`.
    void play_until_render_tick(double tick) {
        // The bound of 600 frames, 10 seconds, keeps a stalled render clock from hanging the test;
        // the expectations after the call then fail instead.
        for (int i = 0; i < 600 && view_->debug_render_tick() < tick; ++i) {
            if (i % 2 == 0) {
                // The tick lives in the fixture, so repeated calls keep sending newer snapshots;
                // one older than the last accepted would be ignored.
                snap_tick_ += 2;
                send_snapshot(snap_tick_, {entry(ME, Vec2(0, 0)), entry(OTHER, Vec2(300, 0))});
            }
            step(1.0 / 60.0, true);
        }
    }
    bool has_pellet(uint32_t id) const {
        const auto& ids = view_->pellet_ids();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    uint32_t snap_tick_ = 1000;
};

TEST_F(ReplicationTest, TheLocalPlayersEventsActOnArrivalOthersAtTheRenderTick) {
    std::vector<int64_t> eaters;
    std::vector<int64_t> deaths;
    view_->pellet_eaten.connect([&](Vec2, Color, double, int64_t e) { eaters.push_back(e); });
    view_->snake_died.connect([&](int64_t id, int64_t, Vec2, double) { deaths.push_back(id); });
    // Set by hand so that the local player's death can be seen to clear it.
    view_->nuke_ready = true;
    // Tick 1010 lies ahead of the render clock. Of the three events only the local player's own
    // meal may act now; the other snake's meal and death must wait, even though the local player
    // is named as the killer.
    send_events(1010,
                {Protocol::EvPelletEat{10, ME}, Protocol::EvPelletEat{11, OTHER}, die(OTHER, ME)});
    step(0.0);
    EXPECT_FALSE(has_pellet(10));
    EXPECT_TRUE(has_pellet(11));
    EXPECT_EQ(eaters, std::vector<int64_t>{ME});
    EXPECT_TRUE(deaths.empty());

    Protocol::EvSnakeDie mine;
    mine.snake = ME;
    mine.killer = OTHER;
    mine.cause = DeathCause::HEAD_ON;
    mine.pos = Vec2(3, 4);
    // The own death is stamped 1012, later than the waiting death at 1010, and is still shown
    // first.
    send_events(1012, {mine});
    step(0.0);
    // Confirms that the clock has not reached either tick, so the effects below come from arrival
    // alone.
    EXPECT_LT(view_->debug_render_tick(), 1010.0);
    EXPECT_EQ(deaths, std::vector<int64_t>{ME});
    EXPECT_FALSE(view_->get_snake(ME)->alive);
    EXPECT_EQ(view_->last_death_cause, DeathCause::HEAD_ON);
    EXPECT_FALSE(view_->nuke_ready);
    EXPECT_EQ(view_->get_snake(ME)->head, Vec2(3, 4));

    play_until_render_tick(1010.0);
    EXPECT_FALSE(has_pellet(11));
    EXPECT_EQ(eaters, (std::vector<int64_t>{ME, OTHER}));
    // The own death is not signalled a second time when the clock plays on.
    EXPECT_EQ(deaths, (std::vector<int64_t>{ME, OTHER}));
    EXPECT_FALSE(view_->get_snake(OTHER)->alive);
}

TEST_F(ReplicationTest, APelletEatenBeforeItsAddCameDueIsNeverAddedAndStaleGoneEntriesArePurged) {
    int eaten = 0;
    view_->pellet_eaten.connect([&](Vec2, Color, double, int64_t) { ++eaten; });
    send_events(1004, {Protocol::EvPelletAdd{{50, Vec2(1, 1), 1.0}}, Protocol::EvPelletRemove{51}});
    // The meal acts on arrival while the add of pellet 50 still waits for tick 1004. The view has
    // to remember the id as gone, or the add would later leave a pellet nobody can eat. No eaten
    // signal fires, since the pellet was never shown.
    send_events(1004, {Protocol::EvPelletEat{50, ME}});
    step(0.0);
    play_until_render_tick(1006.0);
    EXPECT_FALSE(has_pellet(50));
    EXPECT_EQ(eaten, 0);
    // 51's add never comes; its gone entry does not outlive 300 ticks.
    send_events(1010, {Protocol::EvPelletAdd{{51, Vec2(1, 1), 1.0}}});
    play_until_render_tick(1012.0);
    EXPECT_FALSE(has_pellet(51));
    const uint32_t removed_at = snap_tick_;
    send_events(removed_at, {Protocol::EvPelletRemove{52}});
    play_until_render_tick(removed_at + 300.0);
    // 66 frames, so at least one purge falls inside them.
    play(1.1);  // the purge runs once every 60 frames
    // The same sequence as for pellet 51, remove and then add, but now the add must succeed,
    // because the entry for 52 has been forgotten.
    send_events(snap_tick_, {Protocol::EvPelletAdd{{52, Vec2(1, 1), 1.0}}});
    play_until_render_tick(view_->debug_render_tick() + 4.0);
    EXPECT_TRUE(has_pellet(52));
}

TEST_F(ReplicationTest, SnapshotsNeverMoveBackAndReplaceTheHunters) {
    send_snapshot(1004, {entry(OTHER, Vec2(310, 0))}, ME, 0, {5, 6, 7, 8, 9});
    step(0.0);
    EXPECT_EQ(view_->hunters.size(), 5u);
    // Tick 1002 arrives after 1004 and must be dropped whole: its empty hunter list does not clear
    // the five, and it is not counted.
    send_snapshot(1002, {entry(OTHER, Vec2(999, 0))}, ME, 0, {});
    step(0.0);
    EXPECT_EQ(view_->snapshots_received(), 1);
    EXPECT_EQ(view_->hunters.size(), 5u);
    send_snapshot(1006, {entry(OTHER, Vec2(320, 0))}, ME, 0, {3, 4});
    step(0.0);
    // The new list replaces the old one and is not merged with it.
    EXPECT_EQ(view_->hunters, (std::vector<int64_t>{3, 4}));
    EXPECT_EQ(view_->snapshots_received(), 2);
}

TEST_F(ReplicationTest, SnapshotEntriesCarryMassScaleAndPackedPowers) {
    struct Case {
        bool coarse;
        std::vector<PowerEntry> powers;
        int hits;
        double want_mass;
        PowerUp want_first;
        int want_hits;
    };
    const Case cases[] = {
        {false, {}, 0, 12.3, PowerUp::NONE, 0},
        {true, {}, 0, 123.0, PowerUp::NONE, 0},
        {false, {{PowerUp::SPEED, 3.0, 0}, {PowerUp::PUNCH, 4.0, 0}}, 7, 12.3, PowerUp::SPEED, 7},
        {false, {{PowerUp::SHIELD, 5.0, 0}}, 0, 12.3, PowerUp::SHIELD, 0},
    };
    uint32_t tick = 1002;
    for (const Case& c : cases) {
        SCOPED_TRACE(tick);
        // Written by hand: entry flags, mass and the powers block as they travel.
        Protocol::ByteWriter w;
        w.put_u8(Protocol::S_SNAPSHOT);
        w.put_u32(tick);
        w.put_i16(ME);
        w.put_u16(0);
        w.put_i16(-1);
        w.put_u8(0);
        w.put_u8(0);
        w.put_u8(0);  // hunters
        w.put_u16(3600);
        w.put_u8(static_cast<uint8_t>(RoundState::PLAYING));
        w.put_u16(0);
        w.put_u16(1);
        w.put_u16(OTHER);
        uint8_t flags = Protocol::F_ALIVE;
        // The same raw mass of 123 is sent in every case: it reads as 12.3 in tenths, or as 123
        // with the coarse flag.
        if (c.coarse) flags |= Protocol::F_MASS_COARSE;
        if (!c.powers.empty()) flags |= Protocol::F_POWERS;
        w.put_u8(flags);
        // Positions travel in half units, so 600 is x = 300, where the snake already stands.
        w.put_i16(600);  // x, y
        w.put_i16(0);
        w.put_i16(0);  // angle
        w.put_u16(123);
        if (!c.powers.empty()) {
            w.put_u8(static_cast<uint8_t>(c.powers.size()));
            bool punch = false;
            for (const auto& p : c.powers) {
                w.put_u8(static_cast<uint8_t>(p.kind));
                // Time left travels in tenths of a second: 3.0 becomes 30.
                w.put_u16(static_cast<uint16_t>(p.time_left * 10));
                punch = punch || p.kind == PowerUp::PUNCH;
            }
            // The hit count follows the powers only if one of them is PUNCH, so the shield case
            // carries no such byte.
            if (punch) w.put_u8(static_cast<uint8_t>(c.hits));
        }
        send_raw(w.take());
        step(0.0);
        play(0.6);  // the render clock reaches the sample
        const auto s = view_->get_snake(OTHER);
        EXPECT_NEAR(s->mass, c.want_mass, 1e-4);
        EXPECT_EQ(s->power, c.want_first);
        EXPECT_EQ(s->powers.size(), c.powers.size());
        EXPECT_EQ(s->punch_hits_left, c.want_hits);
        // Each case needs a newer tick, or its snapshot would be dropped as stale.
        tick += 30;
    }
}

TEST_F(ReplicationTest, ATruncatedSnapshotKeepsTheEntriesBeforeTheCut) {
    Protocol::SnapshotHead head;
    head.tick = 1002;
    head.your_id = ME;
    Protocol::SnapshotCommon common;
    common.arena_radius = 1800;
    common.snakes = {entry(OTHER, Vec2(400, 0)), entry(3, Vec2(0, 400))};
    auto bytes = Protocol::encode_snapshot(head, Protocol::encode_snapshot_common(common));
    // An entry without powers ends in its two mass bytes, so this cuts into snake 3 and leaves the
    // entry of snake 2 whole.
    bytes.resize(bytes.size() - 2);
    send_raw(bytes);
    step(0.0);
    EXPECT_EQ(view_->snapshots_received(), 1);
    play(0.3);
    // At the sample, or extrapolated at most 0.15 s past it.
    EXPECT_GE(view_->get_snake(OTHER)->head.x, 399.0f);
    // The upper bound works out to 400 + 52.7 + 1, about 453.7.
    EXPECT_LE(view_->get_snake(OTHER)->head.x, 400.0f + 0.15f * 1.25f * 281.0f + 1.0f);
    EXPECT_EQ(view_->get_snake(3), nullptr);  // known by samples only, never spawned
}

TEST_F(ReplicationTest, PelletsAndPickupsStayDenseWithSwapRemovalAndOneVersionStepPerFlush) {
    ASSERT_EQ(view_->pellet_count, 3);
    const auto v0 = view_->pellets_version;
    // Removing the middle one moves the last into its slot.
    const auto ids = view_->pellet_ids();
    ASSERT_EQ(ids, (std::vector<uint32_t>{10, 11, 12}));
    // The meal is the local player's and the pickup is stamped with the welcome's tick, so both
    // are applied in this one step.
    send_events(1000, {Protocol::EvPelletEat{11, ME},
                       Protocol::EvPickupAdd{{7, Vec2(1, 2), PowerUp::MAGNET}}});
    step(0.0);
    EXPECT_EQ(view_->pellet_count, 2);
    EXPECT_EQ(view_->pellet_ids(), (std::vector<uint32_t>{10, 12}));
    // Position and value must move together with the id: pellet 12 now sits in slot 1 with its own
    // (7, 7) and 5.0.
    EXPECT_EQ(view_->pellet_pos()[1], Vec2(7, 7));
    EXPECT_FLOAT_EQ(view_->pellet_value()[1], 5.0f);
    EXPECT_EQ(view_->pellets_version, v0 + 1);
    // An add of a known id replaces it in place.
    send_events(1002, {Protocol::EvPelletAdd{{10, Vec2(50, 50), 2.0}},
                       Protocol::EvPelletAdd{{13, Vec2(60, 60), 1.0}}});
    play_until_render_tick(1003.0);
    EXPECT_EQ(view_->pellet_count, 3);
    EXPECT_EQ(view_->pellet_pos()[0], Vec2(50, 50));
    // Two adds that come due together raise the version by one, not two. Pellet 10 keeps slot 0
    // and 13 is appended.
    EXPECT_EQ(view_->pellets_version, v0 + 2);
    EXPECT_EQ(view_->pickup_count, 1);
    EXPECT_EQ(view_->pickup_kind[0], static_cast<int32_t>(PowerUp::MAGNET));
}

TEST_F(ReplicationTest, AWelcomeWhileJoinedRebuildsEverythingWithoutSpawnOrJoinSignals) {
    int spawned = 0;
    int rounds = 0;
    view_->snake_spawned.connect([&](int64_t) { ++spawned; });
    view_->round_state_changed.connect([&](RoundState) { ++rounds; });
    const auto pv = view_->pellets_version;
    const auto kv = view_->pickups_version;
    // This welcome leaves out snake 2 and sends no pellets, so anything kept from the first join
    // would show up below.
    Protocol::Welcome w = welcome(ME, 1300);
    w.snakes = {wire_snake(ME, Vec2(0, 0)), wire_snake(4, Vec2(100, 100))};
    w.pickups = {{3, Vec2(1, 1), PowerUp::SPEED}};
    send_welcome(w);
    step(0.0);
    EXPECT_EQ(spawned, 0);
    EXPECT_EQ(rounds, 0);
    EXPECT_EQ(joined_.size(), 1u);
    EXPECT_EQ(view_->pellet_count, 0);
    EXPECT_EQ(view_->pickup_count, 1);
    // Clearing the pellets still counts as a change, so that a reader comparing versions notices
    // the empty list.
    EXPECT_EQ(view_->pellets_version, pv + 1);
    EXPECT_EQ(view_->pickups_version, kv + 1);
    EXPECT_EQ(view_->get_snake(OTHER), nullptr);
    ASSERT_NE(view_->get_snake(4), nullptr);
    EXPECT_EQ(view_->get_snakes().size(), 2u);
}

TEST_F(ReplicationTest, ASpawnWithOneBodyPointGetsAStubBehindTheHead) {
    Protocol::WireSnake s = wire_snake(5, Vec2(100, 100));
    // A single point gives the trail no direction; the heading has to supply it. With angle 0 the
    // stub runs toward smaller x at the same y.
    s.body = {Vec2(100, 100)};
    s.angle = 0.0;
    send_events(1002, {Protocol::EvSnakeSpawn{s}});
    play_until_render_tick(1003.0);
    const auto v = view_->get_snake(5);
    ASSERT_NE(v, nullptr);
    ASSERT_GE(v->body_count, 2);
    // A straight stub behind the head, against the heading.
    EXPECT_LT(v->body[v->body_count - 1].x, 100.0f);
    for (int i = 0; i < v->body_count; ++i)
        EXPECT_NEAR(v->body[i].y, 100.0f, 1e-3);
}

TEST_F(ReplicationTest, AMalformedEventsMessageKeepsTheEventsBeforeTheBadOneAndResyncs) {
    Protocol::ByteWriter w;
    w.put_u32(1000);
    // The count promises two events: the first is valid, the second has an unknown kind. The
    // reader cannot tell where an unknown event ends, so the rest is given up and a resync
    // requested, without leaving the room.
    w.put_u16(2);
    Protocol::put_event(w, Protocol::EvPelletEat{10, ME});
    w.put_u8(99);  // no such kind
    send_reliable(Protocol::S_EVENTS, w.take());
    step(0.0);
    EXPECT_FALSE(has_pellet(10));
    EXPECT_EQ(sent(Protocol::C_RESYNC).size(), 1u);
    EXPECT_TRUE(view_->is_joined());
}

TEST_F(ReplicationTest, AListenerMayCloseAndDropTheViewInsideASignal) {
    int calls = 0;
    view_->snake_died.connect([&](int64_t, int64_t, Vec2, double) {
        ++calls;
        view_->close();
        // This releases the view while its own poll is still running, so poll must not use a
        // destroyed object once the listener returns.
        view_.reset();
    });
    // Two more events follow the first death in the same message; neither may reach the listener
    // after the close.
    send_events(1000, {die(ME, -1), die(ME, -1), Protocol::EvPelletEat{10, ME}});
    clock_ += 0.01;
    auto keep = view_;
    keep->debug_clock = clock_;
    keep.reset();  // the listener holds the last reference
    // Called directly on the view, whose pointer in the fixture is empty by the time the call
    // returns.
    view_->poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(view_, nullptr);
}

}  // namespace
}  // namespace zibble::test
