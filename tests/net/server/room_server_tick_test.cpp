// The room tick: admission timing, pause, inputs, lag compensation, snapshot
// pacing by backlog and stall, the round trip, leaderboards and statistics.
#include <regex>

#include "room_server_harness.h"

namespace zibble::test {
namespace {

class RoomServerTick : public RoomServerHarness {
  protected:
    void SetUp() override {
        RoomServerHarness::SetUp();
        start();
    }
    net::PeerInfo& mutable_peer(const std::string& name) {
        return *const_cast<net::PeerInfo*>(peer_named(name));
    }
};

TEST_F(RoomServerTick, JoinersAreAdmittedOnSnapshotTicksAndWelcomedAtTheNext) {
    MemClient& a = creator("Alice");
    const std::string code = a.code();
    for (int parity : {0, 1}) {
        // Bring the room to a tick of the wanted parity, with Alice active.
        while (room(code).tick % 2 != parity)
            run_active(1.0 / 60, {&a});
        auto& b = connect();  // a frame without time: no tick
        const int64_t start = room(code).tick;
        b->join(Protocol::ACTION_JOIN, code, "B" + std::to_string(parity));
        run_active(1.0 / 60, {&a});
        const bool admitted = room(code).is_admitted(peer_named("B" + std::to_string(parity)));
        EXPECT_EQ(admitted, parity == 0) << "tick " << start;
        int frames = 1;
        while (b->got.welcomes == 0 && frames < 10) {
            run_active(1.0 / 60, {&a});
            ++frames;
        }
        EXPECT_EQ(frames, parity == 0 ? 2 : 3);
        EXPECT_EQ(b->got.welcome.tick % 2, 0u);
        b->simple(Protocol::C_LEAVE);
        run_active(1.0 / 60, {&a});
    }
}

TEST_F(RoomServerTick, WithoutActivePlayersAJoinerIsAdmittedAtOnce) {
    MemClient& a = creator("Alice");
    const std::string code = a.code();
    a.link->close();
    run(3.9);  // paused, whatever the tick
    auto& b = connect();
    b->join(Protocol::ACTION_JOIN, code, "Bob");
    frame(1.0 / 60);
    EXPECT_TRUE(room(code).is_admitted(peer_named("Bob")));
}

TEST_F(RoomServerTick, NoWelcomeEventsOrSnapshotsBeforeAdmissionAndAllInOrder) {
    pellets = 4000;
    MemClient& a = creator("Alice");
    // 4000 pellets: three chunks after the welcome, sequence numbers unbroken.
    EXPECT_EQ(a.got.welcome.pellet_chunks, 3);
    EXPECT_EQ(a.got.pellet_chunks, 3);
    EXPECT_EQ(a.got.pellets, 4000);
    ASSERT_GE(a.got.types.size(), 4u);
    EXPECT_EQ(a.got.types[0], Protocol::S_WELCOME);
    EXPECT_EQ(a.got.types[1], Protocol::S_PELLETS);
    EXPECT_EQ(a.got.seq_gaps, 0);
}

TEST_F(RoomServerTick, LeaderboardsOnceASecond) {
    MemClient& a = creator("Alice");
    run_active(3.0, {&a});
    EXPECT_GE(a.got.leaderboards, 2);
    EXPECT_LE(a.got.leaderboards, 4);
    EXPECT_EQ(a.got.leaderboard.your_rank, 1);
    EXPECT_EQ(a.got.leaderboard.total, 1);
}

TEST_F(RoomServerTick, BacklogHoldsSnapshotsBack) {
    MemClient& a = creator("Alice");
    net::PeerInfo& p = mutable_peer("Alice");
    run_active(0.2, {&a});
    p.pacing.note_snapshot_sent(1000);
    server().pretend_backlog(p.id, 2001);
    const int snaps = a.got.snapshots;
    run_active(0.5, {&a});
    EXPECT_EQ(a.got.snapshots, snaps);
    EXPECT_GE(p.pacing.skipped(), 14);
    EXPECT_EQ(p.pacing.backlog_max(), 2001);
    server().pretend_backlog(p.id, 2000);  // not more than two snapshots' worth

    run_active(0.5, {&a});
    EXPECT_GT(a.got.snapshots, snaps);

    // Before any snapshot the threshold is 128 bytes.
    MemClient& b = *connect();
    const int bob = server().peer_ids().back();
    server().pretend_backlog(bob, 129);
    b.join(Protocol::ACTION_JOIN, a.code(), "Bob");
    run_active(0.3, {&a, &b});
    EXPECT_EQ(b.got.welcomes, 1);
    EXPECT_EQ(b.got.snapshots, 0);
    server().pretend_backlog(bob, 128);
    run_active(0.1, {&a, &b});
    EXPECT_GT(b.got.snapshots, 0);
}

TEST_F(RoomServerTick, BacklogIsWhatEarlierFramesLeftUnwritten) {
    MemClient& a = creator("Alice");
    run_active(0.3, {&a});
    const net::PeerInfo& p = *peer_named("Alice");
    ASSERT_EQ(p.pacing.backlog_max(), 0);
    // Four ticks in one frame, two of them snapshot ticks: what the first
    // queues is not unwritten from an earlier frame.
    const int snaps = a.got.snapshots;
    a.input(++seqs[&a], 0.25, false, a.got.snapshot.head.tick);
    frame(4 * GameConfig::TICK_DT);
    EXPECT_EQ(a.got.snapshots, snaps + 2);
    EXPECT_EQ(p.pacing.backlog_max(), 0);
    // Frames the client does not read: their snapshots are a backlog.
    for (int i = 0; i < 4; ++i) {
        clock.advance(GameConfig::TICK_DT);
        server().frame();
    }
    EXPECT_GT(p.pacing.backlog_max(), 0);
}

TEST_F(RoomServerTick, StalledDownloadGetsFiveSnapshotsASecond) {
    MemClient& a = creator("Alice");
    run_active(0.5, {&a});
    const uint32_t old_ack = a.got.snapshot.head.tick;
    // Inputs keep coming, acknowledgements do not move.
    const int snaps = a.got.snapshots;
    for (int i = 0; i < 120; ++i) {
        if (i % 2 == 0) a.input(++seqs[&a], 0.1, false, static_cast<int>(old_ack));
        frame(1.0 / 60);
    }
    EXPECT_TRUE(logged("'Alice' download stalled ("));
    EXPECT_TRUE(logged("ms unacked): snapshots at 5 Hz"));
    const int during = a.got.snapshots - snaps;
    // About 0.3 s of normal pace, then every sixth snapshot.
    EXPECT_GE(during, 12);
    EXPECT_LE(during, 18);
    EXPECT_EQ(a.got.snapshot.head.tick % 12, 0u);
    // Fresh acknowledgements end the stall.
    run_active(0.5, {&a});
    EXPECT_FALSE(peer_named("Alice")->pacing.stalled());
}

TEST_F(RoomServerTick, RoundTripIsTheSmallestRecentSample) {
    MemClient& a = creator("Alice");  // no acknowledgement sent yet
    const net::PeerInfo& p = *peer_named("Alice");

    auto ack_after = [&](double delay) {
        run_active(1.0 / 60, {});  // a fresh snapshot arrives
        while (a.got.snapshot.head.tick % 2 != 0)
            run_active(1.0 / 60, {});
        const uint32_t t = a.got.snapshot.head.tick;
        run(delay);
        a.input(++seqs[&a], 0, false, static_cast<int>(t));
        frame(0);
    };
    ack_after(0.1);
    EXPECT_NEAR(p.pacing.rtt(), 0.1, 0.02);
    ack_after(0.05);
    EXPECT_NEAR(p.pacing.rtt(), 0.05, 0.02);
    ack_after(0.2);
    EXPECT_NEAR(p.pacing.rtt(), 0.05, 0.02);  // the older, smaller sample still counts
    EXPECT_NEAR(p.pacing.rtt_last(), 0.2, 0.02);
    run(2.2);
    ack_after(0.3);
    EXPECT_NEAR(p.pacing.rtt(), 0.3, 0.02);  // nothing within the last 2 s was smaller

    // An acknowledgement older than the ring moves snap_ack without a sample.
    const int64_t samples = p.pacing.rtt_samples();
    for (int i = 0; i < 300; ++i) {  // 150 snapshots, acknowledging nothing newer
        if (i % 2 == 0)
            a.input(++seqs[&a], 0, false, static_cast<int>(p.pacing.snapshot_ack() & 0xFFFF));
        frame(1.0 / 60);
    }
    const int64_t old_tick = p.pacing.snapshot_ack() + 2;
    a.input(++seqs[&a], 0, false, static_cast<int>(old_tick & 0xFFFF));
    frame(0);
    EXPECT_EQ(p.pacing.snapshot_ack(), old_tick);
    EXPECT_EQ(p.pacing.rtt_samples(), samples);
    // One not newer than snap_ack does nothing.
    a.input(++seqs[&a], 0, false, static_cast<int>((old_tick - 2) & 0xFFFF));
    frame(0);
    EXPECT_EQ(p.pacing.snapshot_ack(), old_tick);
}

TEST_F(RoomServerTick, LagCompensationFirstAlwaysThenOnChangesAtMostFourTimesASecond) {
    MemClient& a = creator("Alice");
    ScriptedSnake* me = sim_of(a.code()).get(peer_named("Alice")->snake_id);
    ASSERT_EQ(me->lag_comps.size(), 1u);
    EXPECT_EQ(me->lag_comps[0], 0.0);
    // Render delay 40 ms (the round trip stays near zero on this clock).
    for (int i = 0; i < 60; ++i) {
        a.input(++seqs[&a], 0, false, 0, 40);
        frame(1.0 / 60);
    }
    ASSERT_EQ(me->lag_comps.size(), 2u);
    EXPECT_NEAR(me->lag_comps[1], 0.04, 1e-9);
    // A change of 2 ms is not passed on; one of 10 ms is.
    for (int i = 0; i < 60; ++i) {
        a.input(++seqs[&a], 0, false, 0, 42);
        frame(1.0 / 60);
    }
    EXPECT_EQ(me->lag_comps.size(), 2u);
    for (int i = 0; i < 60; ++i) {
        a.input(++seqs[&a], 0, false, 0, 52);
        frame(1.0 / 60);
    }
    EXPECT_EQ(me->lag_comps.size(), 3u);
    // A huge delay is clamped to the most the simulation takes.
    for (int i = 0; i < 30; ++i) {
        a.input(++seqs[&a], 0, false, 0, 9000);
        frame(1.0 / 60);
    }
    EXPECT_DOUBLE_EQ(me->lag_comps.back(), GameConfig::LAG_COMP_MAX);
}

TEST_F(RoomServerTick, NetworkLineAfterTheStatsLine) {
    MemClient& a = creator("Alice");
    run_active(30, {&a});
    std::string line;
    for (const auto& l : log)
        if (l.find("] net: ") != std::string::npos) line = message(l);
    const std::regex form(
        "\\[room [A-Z]{4}\\] net: tick p95 \\d+\\.\\d max \\d+\\.\\d ms \\| snapshot gap p95 "
        "(\\d+) max (\\d+) ms \\| Alice rtt \\d+ ms backlog \\d+ B unacked \\d+ ms skipped 0");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, form)) << line;
    // Snapshots every 2 ticks: 33 or 34 whole milliseconds apart.
    EXPECT_TRUE(m[1] == "33" || m[1] == "34") << line;
    EXPECT_EQ(m[2], "34") << line;
}

TEST(RoomNetStats, PercentileBuckets) {
    using H = std::array<int, net::RoomNetStats::HIST_BUCKETS>;
    struct Case {
        std::vector<std::pair<int, int>> fill;  // bucket, count
        double q;
        int expect;
    };
    const std::vector<Case> cases = {
        {{}, 0.95, 0},
        {{{3, 1}}, 0.95, 3},
        {{{1, 95}, {7, 5}}, 0.95, 1},
        {{{1, 94}, {7, 6}}, 0.95, 7},
        {{{1000, 2}}, 0.5, 1000},
    };
    for (const Case& c : cases) {
        H h{};
        for (auto [b, n] : c.fill)
            h[static_cast<std::size_t>(b)] = n;
        EXPECT_EQ(net::RoomNetStats::percentile(h, c.q), c.expect);
    }
}

}  // namespace
}  // namespace zibble::test
