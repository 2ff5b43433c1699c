// Snapshot pacing on its own: acknowledgements across the 16-bit wrap, the
// round-trip window, the backlog threshold and stall detection.
#include "net/server/peer_pacing.h"

#include <gtest/gtest.h>

#include "net/server/reserved_slots.h"

namespace zibble::net {
namespace {

constexpr int EVERY = 2;  // ticks per snapshot
constexpr double TICK = 1.0 / 60;

TEST(PeerPacing, AcknowledgementsUnwrapAgainstTheRoomTick) {
    SnapshotTimes times;
    PeerPacing p;
    // Before any acknowledgement a 0 means "nothing seen yet".
    times.note_sent(65536, 10.0, EVERY);
    p.note_ack(0, 65540, 10.1, times, EVERY);
    EXPECT_EQ(p.snapshot_ack(), -1);

    times.note_sent(65534, 9.9, EVERY);
    p.note_ack(65534 & 0xFFFF, 65540, 10.2, times, EVERY);
    EXPECT_EQ(p.snapshot_ack(), 65534);
    EXPECT_NEAR(p.rtt(), 0.3, 1e-9);
    // Once something was seen, 0 is the tick 65536 that wrapped.
    p.note_ack(0, 65540, 10.15, times, EVERY);
    EXPECT_EQ(p.snapshot_ack(), 65536);
    EXPECT_NEAR(p.rtt_last(), 0.15, 1e-9);
    EXPECT_NEAR(p.rtt(), 0.15, 1e-9);
    EXPECT_EQ(p.rtt_samples(), 2);
    // Nothing older, and nothing out of the ring, gives a sample.
    p.note_ack(65534 & 0xFFFF, 65540, 10.3, times, EVERY);
    EXPECT_EQ(p.snapshot_ack(), 65536);
    const int64_t far = 65536 + 2 * SnapshotTimes::RING * EVERY;
    times.note_sent(far, 20.0, EVERY);  // overwrites the slot of 65536 + RING * EVERY
    p.note_ack((65536 + SnapshotTimes::RING * EVERY) & 0xFFFF, far + 4, 20.1, times, EVERY);
    EXPECT_EQ(p.snapshot_ack(), 65536 + SnapshotTimes::RING * EVERY);
    EXPECT_EQ(p.rtt_samples(), 2);
}

TEST(PeerPacing, BacklogBeyondTwoSnapshotsSkipsAndIsRemembered) {
    PeerPacing p;
    struct Case {
        int last_snapshot;  // bytes; 0 = none sent yet
        int64_t backlog;
        bool send;
    };
    const Case cases[] = {
        {0, 128, true}, {0, 129, false}, {40, 129, false}, {1000, 2000, true}, {1000, 2001, false},
    };
    for (const Case& c : cases) {
        p.note_snapshot_sent(c.last_snapshot);
        EXPECT_EQ(p.snapshot_due(c.backlog, 100, 1.0, EVERY).send, c.send)
            << c.last_snapshot << " " << c.backlog;
    }
    EXPECT_EQ(p.backlog_max(), 2001);
    p.note_skipped();
    EXPECT_EQ(p.take_net_part("Ann"), "Ann rtt 0 ms backlog 2001 B unacked 0 ms skipped 1");
    EXPECT_EQ(p.take_net_part("Ann"), "Ann rtt 0 ms backlog 0 B unacked 0 ms skipped 0");
    EXPECT_EQ(p.skipped_total(), 1);
}

TEST(PeerPacing, AStalledDownloadGetsEverySixthSnapshotWhileInputsKeepComing) {
    SnapshotTimes times;
    PeerPacing p;
    times.note_sent(100, 1.0, EVERY);
    p.note_ack(100, 100, 1.0, times, EVERY);  // round trip 0
    // 0.25 s without an acknowledgement is not a stall yet; beyond it is.
    p.note_input(1.3);
    EXPECT_FALSE(p.snapshot_due(0, 100 + 15, 1.3, EVERY).stall_began);
    const PeerPacing::Verdict v = p.snapshot_due(0, 100 + 16, 1.3, EVERY);
    EXPECT_TRUE(v.stall_began);
    EXPECT_NEAR(v.unacked, 16 * TICK, 1e-9);
    EXPECT_TRUE(p.stalled());
    int sent = 0;
    for (int64_t tick = 118; tick < 118 + 12 * EVERY; tick += EVERY) {
        const PeerPacing::Verdict w = p.snapshot_due(0, tick, 1.3, EVERY);
        EXPECT_FALSE(w.stall_began);
        if (w.send) {
            ++sent;
            EXPECT_EQ(tick / EVERY % PeerPacing::STALL_SNAP_EVERY, 0);
        }
    }
    EXPECT_EQ(sent, 2);
    // Without recent inputs the client may simply be away: no stall.
    EXPECT_TRUE(p.snapshot_due(0, 200, 1.3 + PeerPacing::INPUT_RECENCY + 0.01, EVERY).send);
    EXPECT_FALSE(p.stalled());
}

TEST(ReservedSlots, KeepReplacesUnderTheSameTokenAndExpiredOnesComeOutOldestFirst) {
    ReservedSlots slots;
    slots.keep(7, {1, "a", 5.0, ""});
    slots.keep(8, {2, "b", 3.0, ""});
    slots.keep(7, {3, "c", 4.0, "pid"});
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots.find(7)->snake_id, 3);
    EXPECT_EQ(slots.find(9), nullptr);
    EXPECT_TRUE(slots.take_expired(2.9).empty());
    const auto expired = slots.take_expired(4.0);
    ASSERT_EQ(expired.size(), 2u);
    EXPECT_EQ(expired[0].first, 7u);  // kept first, though it expires later than 8
    EXPECT_EQ(expired[1].first, 8u);
    EXPECT_TRUE(slots.empty());
}

}  // namespace
}  // namespace zibble::net
