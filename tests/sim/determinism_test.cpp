// Same seed, mode and calls: the same events. Long runs keep the world's
// bookkeeping consistent.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "sim/game_sim.h"
#include "sim/replay_hashes.h"

namespace zibble {
namespace {

using namespace replay_hashes;

// Two worlds built alike are driven side by side and compared after each tick, so a divergence is
// reported at the tick where it first shows instead of at the end of the run.
TEST(DeterminismTest, SameSeedSameEvents) {
    for (Mode mode : {Mode::ENDLESS, Mode::RUSH}) {
        auto a = scripted_world(mode, 4321);
        auto b = scripted_world(mode, 4321);
        std::vector<SimEvent> ea, eb;
        std::size_t total = 0, taken = 0;
        int64_t deaths = 0;
        for (int tick = 0; tick < 6000; ++tick) {
            steer(*a);
            steer(*b);
            a->step();
            b->step();
            a->drain_events(ea);
            b->drain_events(eb);
            // This must be a fatal check: the loop below indexes eb by the length of ea.
            ASSERT_EQ(ea.size(), eb.size()) << "tick " << tick;
            for (std::size_t i = 0; i < ea.size(); ++i) {
                ASSERT_EQ(describe(ea[i]), describe(eb[i])) << "tick " << tick;
                // A take with snake -1 has no taker, as when a pickup is culled, so it is not
                // counted here.
                taken += ea[i].t == SimEventType::PICKUP_TAKE && ea[i].snake >= 0 ? 1 : 0;
            }
            total += ea.size();
        }
        deaths = a->stats.deaths;
        EXPECT_GT(total, 3000u);
        EXPECT_GT(deaths, 0);
        EXPECT_GT(taken, 0u);  // pickups were on and were taken
        // Another seed plays a different match.
        auto c = scripted_world(mode, 4322);
        c->step();
        auto first_c = c->drain_events();
        // A fresh world is needed for the first seed, because a is already 6000 ticks on.
        auto d = scripted_world(mode, 4321);
        d->step();
        auto first_d = d->drain_events();
        EXPECT_NE(describe(first_c.front()), describe(first_d.front()));
    }
}

TEST(DeterminismTest, ReplaysHashTheSameEverywhere) {
    for (const ReplayCase& c : kReplayCases) {
        const uint64_t got = replay_hash(c.mode, c.seed, kReplayTicks);
        EXPECT_EQ(got, c.hash) << (c.mode == Mode::RUSH ? "rush" : "endless") << " seed " << c.seed
                               << ": 0x" << std::hex << got;
    }
}

// A server's rooms ask memory ahead in every pass, which must change nothing.
TEST(DeterminismTest, WorldsTickedColdPlayTheSameReplays) {
    // Two of the stored cases are replayed with the extra flag set and held against the same
    // hashes as the plain run above, so the flag may not alter one bit.
    for (const ReplayCase& c : {kReplayCases[0], kReplayCases[2]}) {
        const uint64_t got = replay_hash(c.mode, c.seed, kReplayTicks, true);
        EXPECT_EQ(got, c.hash) << (c.mode == Mode::RUSH ? "rush" : "endless") << " seed " << c.seed
                               << ": 0x" << std::hex << got;
    }
}

// The maths under the simulation, bit for bit.
TEST(DeterminismTest, MathsGiveTheSameBitsEverywhere) {
    const uint64_t got = maths_hash();
    EXPECT_EQ(got, kMathsHash) << "0x" << std::hex << got;
}

// The fatal checks return from this helper alone; the calling loop goes on after a failure.
void check_bookkeeping(const GameSim& w) {
    int samples = 0;
    for (const auto& s : w.snake_list()) {
        if (!s->alive) {
            // The live samples of a snake are the entries of cs_slots from cs_start to the end, so
            // a dead one must have an empty range.
            ASSERT_EQ(s->cs_slots.size(), s->cs_start);
            continue;
        }
        ASSERT_TRUE(std::isfinite(s->head().x) && std::isfinite(s->head().y));
        ASSERT_LE(s->head().length(), w.arena_radius + 1.0);
        samples += static_cast<int>(s->cs_slots.size() - s->cs_start);
        ASSERT_LE(s->powers.size(), 2u);
    }
    // Summed over the living, the samples must equal what the grid counts as used. A slot leaked
    // or freed twice would part the two numbers.
    ASSERT_EQ(w.seg_grid.used, samples);
    ASSERT_EQ(w.pellet_grid.used, static_cast<int>(w.pellet_count()));
    // The small negative bound leaves room for rounding in a sum that is added to and drawn from
    // many times.
    ASSERT_GE(w.pending_drop_mass, -1e-6);
}

TEST(DeterminismTest, LongRunsKeepTheBooksStraight) {
    for (Mode mode : {Mode::ENDLESS, Mode::RUSH}) {
        auto w = scripted_world(mode, 99);
        std::vector<SimEvent> ev;
        // Counting from 1 puts the twenty checks at 5000, 10000 and so on, the last on the final
        // tick.
        for (int tick = 1; tick <= 100000; ++tick) {
            steer(*w);
            w->step();
            w->drain_events(ev);
            if (tick % 5000 == 0) check_bookkeeping(*w);
        }
        // Every way of dying and scoring came up.
        EXPECT_GT(w->stats.deaths, 100);
        EXPECT_GT(w->stats.kills, 0);
        EXPECT_GT(w->stats.head_on, 0);
        EXPECT_GT(w->stats.revenges, 0);
        EXPECT_GT(w->stats.punches, 0);
    }
}

}  // namespace
}  // namespace zibble
