/*
 * Pins down how a locally played match is shown: frame time turns into whole ticks plus a
 * fraction, the simulation's state is copied or shared into the view, and queued events then go
 * out as signals. Tests change the simulation directly through sim() and call update() to let the
 * view catch up, with update(0.0) doing so without a tick. Listeners must find the view already up
 * to date when a signal arrives. Requests for a respawn or a nuke deliver their signals within the
 * call itself. The last tests close or drop the view in the middle of a delivery.
 */
#include "view/local_world_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zibble {
namespace {

constexpr double kDt = GameConfig::TICK_DT;
// One fixed seed for all matches here, so bots, pellets and pickups start out the same on every
// run.
constexpr uint64_t kSeed = 777;

// GoogleTest builds a new fixture for each test, so no match state carries over. The accessors
// return references into the simulation and dereference sim(), which is null once the view is
// closed: use none of them after close().
class LocalViewTest : public ::testing::Test {
  protected:
    LocalWorldView v{Mode::ENDLESS, "Me", 2, 7, 9, kSeed};
    GameSim& w() { return *v.sim(); }
    SimSnake& me() { return *w().get_snake(v.local_id); }
    // Returns the first living bot in list order. Throwing ends the test with a failure where no
    // reference could be returned.
    SimSnake& first_bot() {
        for (const auto& s : w().snake_list())
            if (s->is_bot && s->alive) return *s;
        throw std::runtime_error("no live bot");
    }
};

TEST_F(LocalViewTest, ConstructionLeavesAReadyMatch) {
    EXPECT_EQ(v.max_catchup_ticks, 10);
    // The tick is already 1 after construction, so tests that count ticks subtract a saved
    // starting value.
    EXPECT_EQ(w().tick, 1);
    EXPECT_TRUE(w().light_events());
    EXPECT_GE(v.local_id, 1);
    auto rec = v.get_snake(v.local_id);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->name, "Me");
    EXPECT_EQ(rec->skin, 2);
    EXPECT_EQ(rec->emote, 7);
    EXPECT_EQ(rec->quip, 9);
    EXPECT_FALSE(rec->is_bot);
    EXPECT_TRUE(rec->alive);
    EXPECT_GT(rec->body_count, 1);
    EXPECT_GT(w().snake_count(), 1u);  // bots filled in
    EXPECT_EQ(v.get_snakes().size(), w().snake_count());
    EXPECT_GT(v.pellet_count, 0);
    EXPECT_EQ(v.arena_radius, w().arena_radius);
    EXPECT_EQ(v.pickup_count, static_cast<int>(w().pickups().size()));
    EXPECT_EQ(v.mode, Mode::ENDLESS);
    EXPECT_TRUE(v.room_code.empty());
    // True although set_cull_rect() has not been called: it does not mean that a rectangle is in
    // force, as the culling test shows by finding full bodies at first.
    EXPECT_TRUE(v.has_cull_rect());
    EXPECT_FALSE(v.has_reconnecting());
}

TEST_F(LocalViewTest, SnakesAreSortedByIdAndRecordsKeepTheirIdentity) {
    const auto& list = v.get_snakes();
    ASSERT_FALSE(list.empty());
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_LT(list[i - 1]->id, list[i]->id);
    auto rec = v.get_snake(v.local_id);
    // Both the list and the record must stay the same objects across updates, so a holder of
    // either sees new values without asking again. The addresses are compared for that reason.
    const auto* list_ptr = &v.get_snakes();
    for (int i = 0; i < 30; ++i)
        v.update(kDt);
    EXPECT_EQ(v.get_snake(v.local_id), rec);
    EXPECT_EQ(&v.get_snakes(), list_ptr);
    EXPECT_EQ(v.get_snake(-1), nullptr);
    EXPECT_EQ(v.get_snake(1000000), nullptr);
}

// Frame times and the ticks they run, with the fraction left for drawing.
TEST_F(LocalViewTest, FrameAccumulatorRunsWholeTicksWithinTheCap) {
    // The deltas go in one after another; ticks is the number run in total and alpha the fraction
    // of a tick left over.
    struct Case {
        const char* what;
        std::vector<double> deltas;
        int64_t ticks;
        double alpha;
    };
    // A tick is 1/60 s and one update runs at most 10. A delta of 1.0 is worth 60 ticks: 10 run,
    // 50 are dropped and alpha is 0, so no backlog reaches the next frame. In the halves row, 0.5
    // + 0.5 + 0.5 runs one tick and leaves 0.5. The row just short of a tick lacks half a
    // microsecond, which is rounded up so that inexact frame times do not delay a tick.
    const std::vector<Case> cases = {
        {"a one-second frame runs ten ticks and drops the rest", {1.0}, 10, 0.0},
        {"zero runs nothing", {0.0}, 0, 0.0},
        {"negative adds nothing", {-0.5, 0.5 * kDt}, 0, 0.5},
        {"not a number adds nothing", {std::nan(""), 0.25 * kDt}, 0, 0.25},
        {"just short of a tick counts as one", {kDt - 0.0000005}, 1, 0.0},
        {"halves add up", {0.5 * kDt, 0.5 * kDt, 0.5 * kDt}, 1, 0.5},
        {"two and a half ticks", {2.5 * kDt}, 2, 0.5},
        {"an endless frame is capped", {INFINITY}, 10, 0.0},
    };
    for (const Case& c : cases) {
        // Each row needs its own view, because the leftover fraction of one would add to the first
        // delta of the next.
        LocalWorldView view(Mode::ENDLESS, "Me", 0, -1, -1, kSeed);
        const int64_t t0 = view.sim()->tick;
        for (double d : c.deltas)
            view.update(d);
        EXPECT_EQ(view.sim()->tick - t0, c.ticks) << c.what;
        EXPECT_NEAR(view.alpha, c.alpha, 1e-9) << c.what;
    }
}

TEST_F(LocalViewTest, ZeroFrameStillSynchronisesAndFlushes) {
    SimSnake& bot = first_bot();
    const int64_t id = bot.id;
    std::vector<int64_t> died;
    v.snake_died.connect([&](int64_t sid, int64_t, Vec2, double) { died.push_back(sid); });
    // The death is recorded at once, but its signal waits for the next update. That update must
    // deliver it even though its time is zero and the tick stays put.
    w().kill(bot, -1, DeathCause::BODY);  // outside a tick
    const int64_t t0 = w().tick;
    v.update(0.0);
    EXPECT_EQ(w().tick, t0);
    EXPECT_EQ(died, std::vector<int64_t>{id});
    EXPECT_FALSE(v.get_snake(id)->alive);
    EXPECT_EQ(v.get_snake(id)->body_count, 0);
}

TEST_F(LocalViewTest, ListenersSeeTheStateThatIncludesTheirEvent) {
    SimSnake& bot = first_bot();
    const int64_t bot_id = bot.id;
    // The local snake dies; at the signal its record already says so.
    bool checked_death = false;
    v.snake_died.connect([&](int64_t sid, int64_t killer, Vec2 pos, double mass) {
        if (sid != v.local_id) return;
        auto r = v.get_snake(sid);
        EXPECT_FALSE(r->alive);
        EXPECT_EQ(r->body_count, 0);
        EXPECT_EQ(r->head, pos);
        EXPECT_GT(mass, 0.0);
        EXPECT_EQ(killer, bot_id);
        EXPECT_EQ(v.last_death_cause, DeathCause::HEAD_ON);
        EXPECT_EQ(v.local_nemesis_id, bot_id);
        // Rank 0 means the local snake is not on the board; live ranks start at 1.
        EXPECT_EQ(v.local_rank(), 0);
        checked_death = true;
    });
    w().kill(me(), bot_id, DeathCause::HEAD_ON);
    v.update(kDt);
    EXPECT_TRUE(checked_death);

    // Respawn within the call: the record is back in play at the signal.
    bool checked_spawn = false;
    v.snake_spawned.connect([&](int64_t sid) {
        if (sid != v.local_id) return;
        auto r = v.get_snake(sid);
        EXPECT_TRUE(r->alive);
        EXPECT_GT(r->body_count, 0);
        EXPECT_GE(v.local_rank(), 1);
        checked_spawn = true;
    });
    // No update() follows: the request itself must synchronise the record and send the signal
    // before it returns.
    v.request_respawn();
    EXPECT_TRUE(checked_spawn);
}

TEST_F(LocalViewTest, RefusedRequestsChangeNothing) {
    int signals = 0;
    v.snake_spawned.connect([&](int64_t) { ++signals; });
    v.nuked.connect([&](int64_t, const std::vector<int64_t>&) { ++signals; });
    const int64_t t0 = w().tick;
    v.request_respawn();  // alive: refused
    v.request_nuke();     // far too small: refused
    EXPECT_EQ(signals, 0);
    EXPECT_EQ(w().tick, t0);
    EXPECT_FALSE(v.nuke_ready);
}

TEST_F(LocalViewTest, NukeFiresWithinTheCall) {
    me().mass = 6000.0;
    // Writing mass leaves the derived size as it was, so it is refreshed by hand. The zero update
    // then carries the readiness over to v.nuke_ready.
    me().update_size();
    v.update(0.0);
    ASSERT_TRUE(me().nuke_ready());
    EXPECT_TRUE(v.nuke_ready);
    std::vector<std::string> log;
    std::vector<int64_t> victims;
    v.nuked.connect([&](int64_t nuker, const std::vector<int64_t>& vs) {
        EXPECT_EQ(nuker, v.local_id);
        victims = vs;
        log.push_back("nuked");
    });
    v.snake_died.connect([&](int64_t id, int64_t killer, Vec2, double) {
        EXPECT_EQ(killer, v.local_id);
        EXPECT_FALSE(v.get_snake(id)->alive);
        log.push_back("died");
    });
    v.request_nuke();
    ASSERT_FALSE(victims.empty());
    // One "nuked" entry and one "died" per victim, so three victims make four entries. With
    // "nuked" in front, a listener knows the cause before the deaths arrive.
    ASSERT_EQ(log.size(), victims.size() + 1);
    EXPECT_EQ(log.front(), "nuked");
    EXPECT_FALSE(v.nuke_ready);
    // The board changed within the tick: it shows the local snake alone.
    const auto& board = v.get_leaderboard(5);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].id, v.local_id);
}

// Gives every snake a distinct mass, the local one the given rank among them.
void rank_local(GameSim& w, int64_t local, int rank) {
    int i = 0;
    for (const auto& s : w.snake_list()) {
        // Skipping a snake must not advance i, or a gap would open in the masses and the rank
        // worked out below would be wrong.
        if (s->id == local || !s->alive) continue;
        s->mass = 1000.0 - 10.0 * i;
        ++i;
    }
    // The others weigh 1000, 990, 980 and so on. Rank 6 gives 1000 - 50 + 5 = 955, between the
    // fifth (960) and the sixth (950); rank 2 gives 995. The distance of 5 either way leaves room
    // for small changes of mass before the board is read. At least rank - 1 other live snakes are
    // needed, and the derived size is not refreshed.
    w.get_snake(local)->mass = 1000.0 - 10.0 * (rank - 1) + 5.0;
}

TEST_F(LocalViewTest, LeaderboardAppendsTheLiveLocalSnakeAndCachesPerTick) {
    // Seven snakes put five others above the local one and at least one below it, so rank 6 is
    // neither on the top five nor simply last.
    ASSERT_GE(w().snake_count(), 7u);
    rank_local(w(), v.local_id, 6);
    const auto& board = v.get_leaderboard(5);
    // Five asked for, six returned: the local snake is added behind the top five when it is alive
    // and not among them.
    ASSERT_EQ(board.size(), 6u);
    EXPECT_EQ(board.back().id, v.local_id);
    EXPECT_EQ(board.back().name, "Me");
    EXPECT_EQ(board.back().skin, 2);
    EXPECT_EQ(board.back().mass, me().mass);
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_GT(board[i - 1].mass, board[i].mass);
    EXPECT_EQ(v.local_rank(), 6);

    // The same array twice in a tick; another size in between rebuilds it.
    const std::vector<LeaderboardEntry> copy = board;
    EXPECT_EQ(&v.get_leaderboard(5), &board);
    EXPECT_EQ(v.get_leaderboard(5), copy);
    // Three entries plus the local snake. This call may rewrite the array that board refers to,
    // which is why the comparison after it uses the copy.
    EXPECT_EQ(v.get_leaderboard(3).size(), 4u);
    EXPECT_EQ(v.get_leaderboard(5), copy);

    // Among the top: not appended twice.
    rank_local(w(), v.local_id, 2);
    // The masses changed behind the cache's back within a tick; a new tick makes the view build
    // the board again.
    v.update(kDt);
    const auto& top = v.get_leaderboard(5);
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(top[1].id, v.local_id);
}

TEST_F(LocalViewTest, LeaderboardLeavesOutTheDeadLocalSnakeAndSeesItsRespawn) {
    rank_local(w(), v.local_id, 6);
    w().kill(me(), -1, DeathCause::BODY);
    v.update(kDt);
    const auto& board = v.get_leaderboard(5);
    ASSERT_EQ(board.size(), 5u);
    for (const auto& e : board)
        EXPECT_NE(e.id, v.local_id);

    // A respawn in the same tick changes the board at once.
    const int64_t t = w().tick;
    v.request_respawn();
    ASSERT_TRUE(me().alive);
    // With the tick unchanged, a cache that looked at the tick number alone would still show the
    // board without the local snake.
    ASSERT_EQ(w().tick, t);
    const auto& after = v.get_leaderboard(5);
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after.back().id, v.local_id);
}

TEST_F(LocalViewTest, PelletArraysAreTheSimulationsOwnAndEatingShowsThroughThem) {
    // Addresses are compared, not contents: the view hands out the simulation's arrays without
    // copying, so a reference taken once follows later changes.
    EXPECT_EQ(&v.pellet_pos(), &w().dense_pos);
    EXPECT_EQ(&v.pellet_value(), &w().dense_value);
    EXPECT_EQ(&v.pellet_color(), &w().dense_color);
    EXPECT_EQ(&v.pellet_ids(), &w().dense_id);

    // A pellet straight ahead of the local snake's head.
    const Vec2 ahead =
        me().head() + Vec2::from_angle(me().angle) * static_cast<float>(me().radius + 30.0);
    const Color c = Color::rgb(0x123456);
    const int64_t pid = w().add_pellet(ahead, 2.5, c);
    // Keeps the snake on its present heading, which leads over the pellet 30 units beyond its
    // radius.
    v.send_input(me().angle, false);
    v.update(0.0);
    const auto& ids = v.pellet_ids();
    ASSERT_NE(std::find(ids.begin(), ids.end(), pid), ids.end());

    struct Eaten {
        Vec2 pos;
        Color color;
        double value;
        int64_t eater;
    };
    std::vector<Eaten> eaten;
    v.pellet_eaten.connect([&](Vec2 p, Color col, double val, int64_t eater) {
        eaten.push_back({p, col, val, eater});
    });
    bool seen = false;
    for (int i = 0; i < 20 && !seen; ++i) {
        const int64_t version = v.pellets_version;
        // Cleared per frame so that a match below belongs to this update, the same one that
        // version was read before.
        eaten.clear();
        v.update(kDt);
        for (const Eaten& e : eaten)
            if (e.pos == ahead && e.eater == v.local_id) {
                seen = true;
                EXPECT_EQ(e.color, c);
                EXPECT_EQ(e.value, 2.5);
                EXPECT_NE(v.pellets_version, version);
            }
    }
    ASSERT_TRUE(seen);
    // ids is the reference taken before the pellet was eaten; that the id is gone from it shows
    // the removal coming through without a new call.
    EXPECT_EQ(std::find(ids.begin(), ids.end(), pid), ids.end());

    // After swap removals the shared arrays stay parallel and current.
    ASSERT_EQ(v.pellet_count, static_cast<int>(v.pellet_pos().size()));
    ASSERT_EQ(v.pellet_value().size(), v.pellet_pos().size());
    ASSERT_EQ(v.pellet_ids().size(), v.pellet_pos().size());
    EXPECT_EQ(v.pellets_version, w().pellet_version);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Looking the pellet up by id and comparing it with index i proves that the arrays still
        // line up. A removal that moved the last element in one array but not in another would
        // fail here.
        const SimPellet* p = w().find_pellet(ids[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pos, v.pellet_pos()[i]);
        // The shared array holds floats and the simulation a double, so the cast makes an exact
        // comparison possible.
        EXPECT_EQ(static_cast<float>(p->value), v.pellet_value()[i]);
    }
    // The simulation's count of eaten pellets is back at zero after the update, so the next one
    // cannot report them twice.
    EXPECT_EQ(w().eaten_count, 0);
}

TEST_F(LocalViewTest, OthersAreInterpolatedAndTheLocalSnakePredicted) {
    v.update(kDt);
    // Half a tick of time runs no tick but sets alpha to 0.5, so others are drawn halfway between
    // their previous and current state.
    v.update(0.5 * kDt);
    ASSERT_NEAR(v.alpha, 0.5, 1e-9);
    for (const auto& s : w().snake_list()) {
        if (!s->alive || s->id == v.local_id) continue;
        auto r = v.get_snake(s->id);
        const Vec2 mid =
            Vec2::of((s->prev_head.x + s->head().x) * 0.5, (s->prev_head.y + s->head().y) * 0.5);
        EXPECT_NEAR(r->head.distance_to(mid), 0.0, 1e-3);
        EXPECT_NEAR(r->mass, (s->prev_mass + s->mass) * 0.5, 1e-9);
        // The radius follows from the interpolated mass and is not interpolated itself; the two
        // differ wherever radius is not linear in mass.
        EXPECT_NEAR(r->radius, GameConfig::radius_for_mass(r->mass), 1e-9);
        ASSERT_GT(r->body_count, 0);
        EXPECT_EQ(r->body[0], r->head);
        EXPECT_LE(r->body_count, GameConfig::MAX_SEGMENTS);
    }
    // Half a tick ahead along its heading (the arena is large; no wall here).
    auto r = v.get_snake(v.local_id);
    // The local snake is drawn ahead of its simulated head, by speed times half a tick, while the
    // others are drawn behind theirs. Its mass is not blended.
    const double ahead = r->head.distance_to(me().head());
    EXPECT_NEAR(ahead, w().speed_of(me(), false) * kDt * 0.5, 1e-3);
    EXPECT_EQ(r->mass, me().mass);
    EXPECT_EQ(r->body[0], r->head);
}

TEST_F(LocalViewTest, InputTurnsThePredictionWithinTheFrame) {
    v.update(0.5 * kDt);
    const double before = v.get_snake(v.local_id)->angle;
    const double target = wrap_angle(me().angle + 1.5);
    v.send_input(target, false);
    EXPECT_NEAR(me().target_angle, target, 1e-12);
    // No tick runs, so the simulated angle stays and just the prediction is worked out again with
    // the new target.
    v.update(0.0);
    // The target is 1.5 radians away, more than half a tick of turning can cover, so the drawn
    // angle moves by the full turn rate times kDt / 2.
    const double turn = GameConfig::turn_rate_for_radius(me().radius) * kDt * 0.5;
    EXPECT_NEAR(wrap_angle(v.get_snake(v.local_id)->angle - before), turn, 1e-9);
}

TEST_F(LocalViewTest, CullingSkipsBodiesOutsideTheRectangle) {
    // No rectangle: every live snake sampled in full.
    v.update(kDt);
    for (const auto& r : v.get_snakes()) {
        if (r->alive) {
            EXPECT_GT(r->body_count, 1) << r->id;
        }
    }

    // A small rectangle far outside the arena: only the local snake keeps a
    // body (never dropped whole), cut short by the early stop.
    v.set_cull_rect(WorldRect(50000, 50000, 10, 10));
    EXPECT_EQ(v.cull_rect(), WorldRect(50000, 50000, 10, 10));
    v.update(kDt);
    for (const auto& r : v.get_snakes()) {
        if (!r->alive) continue;
        if (r->id == v.local_id)
            EXPECT_GE(r->body_count, 1);
        else
            EXPECT_EQ(r->body_count, 0) << r->id;
    }

    // Around one bot's head: that bot is sampled again.
    SimSnake& bot = first_bot();
    // The rectangle starts 50 left of and 50 above or below the head along each axis and is 100
    // wide, so the head is its centre. A zero update follows, because a tick would move the bot.
    v.set_cull_rect(WorldRect(bot.head().x - 50, bot.head().y - 50, 100, 100));
    v.update(0.0);
    EXPECT_GT(v.get_snake(bot.id)->body_count, 1);
}

TEST_F(LocalViewTest, PowersMirrorTheSimulationAndRunDownBetweenTicks) {
    std::vector<std::pair<PowerUp, Vec2>> picked;
    std::vector<PowerUp> ended;
    v.power_picked.connect([&](int64_t id, PowerUp k, Vec2 p) {
        if (id == v.local_id) picked.emplace_back(k, p);
    });
    v.power_ended.connect([&](int64_t id, PowerUp k) {
        if (id == v.local_id) ended.push_back(k);
    });
    // A power started without a pickup shows at the snake's head.
    w().give_power(v.local_id, PowerUp::MAGNET);
    // Read before the update for comparison with the signal; the zero update does not move the
    // simulated head.
    const Vec2 head = me().head();
    v.update(0.0);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].first, PowerUp::MAGNET);
    EXPECT_EQ(picked[0].second, head);

    v.update(0.5 * kDt);
    auto r = v.get_snake(v.local_id);
    ASSERT_EQ(r->powers.size(), 1u);
    EXPECT_EQ(r->power, PowerUp::MAGNET);
    // Between ticks the simulation's time_left stands still, so the view subtracts the half tick
    // already shown to let the countdown run smoothly.
    EXPECT_NEAR(r->power_time_left, me().powers[0].time_left - 0.5 * kDt, 1e-9);
    EXPECT_EQ(r->power_duration, me().powers[0].duration);
    EXPECT_EQ(r->powers[0].time_left, r->power_time_left);

    w().kill(me(), -1, DeathCause::BODY);
    v.update(0.0);
    EXPECT_EQ(ended, std::vector<PowerUp>{PowerUp::MAGNET});
    // r was fetched before the death and is the same record, so the power must be cleared in place
    // for those who still hold it.
    EXPECT_TRUE(r->powers.empty());
    EXPECT_EQ(r->power, PowerUp::NONE);
    EXPECT_EQ(r->power_time_left, 0.0);
}

TEST_F(LocalViewTest, ATakenPickupStartsItsPowerWhereItLay) {
    ASSERT_FALSE(w().pickups().empty());
    // A copy, because taking the pickup changes the list that a reference would point into.
    const Pickup target = w().pickups().front();
    const int before_version = static_cast<int>(v.pickups_version);
    // Lay the local snake just behind the pickup, heading onto it.
    w().place_snake(v.local_id, target.pos - Vec2(static_cast<float>(me().radius + 40.0), 0), 0.0,
                    me().mass);
    w().give_power(v.local_id, PowerUp::SHIELD);  // nothing can kill it meanwhile
    // Angle 0 points along +x, and the snake was laid at radius + 40 to the pickup's left, so it
    // runs straight onto it.
    v.send_input(0.0, false);
    std::vector<std::pair<PowerUp, Vec2>> picked;
    v.power_picked.connect([&](int64_t id, PowerUp k, Vec2 p) {
        if (id == v.local_id && k == target.kind) picked.emplace_back(k, p);
    });
    for (int i = 0; i < 30 && picked.empty(); ++i)
        v.update(kDt);
    ASSERT_EQ(picked.size(), 1u);
    // The signal carries the pickup's own position. With no pickup involved, as in the test
    // before, it carries the head instead.
    EXPECT_EQ(picked[0].second, target.pos);
    EXPECT_GT(v.pickups_version, before_version);
    EXPECT_EQ(v.pickup_count, static_cast<int>(w().pickups().size()));
    for (std::size_t i = 0; i < w().pickups().size(); ++i) {
        EXPECT_EQ(v.pickup_pos[i], w().pickups()[i].pos);
        EXPECT_EQ(v.pickup_kind[i], static_cast<int32_t>(w().pickups()[i].kind));
    }
}

TEST_F(LocalViewTest, EndlessRoundRecordsRaiseNoRoundSignal) {
    int changes = 0;
    v.round_state_changed.connect([&](RoundState) { ++changes; });
    for (int i = 0; i < 20; ++i)
        v.update(0.1);  // over 120 ticks: two round records
    // 20 frames of 0.1 s are worth 6 ticks each, below the cap of 10, so none are dropped: 120
    // ticks on top of the starting tick 1 make 121.
    EXPECT_GE(w().tick, 121);
    EXPECT_EQ(changes, 0);
}

TEST(LocalViewRush, EndedRoundFreezesTheLocalSnakeAndShowsTheRanking) {
    LocalWorldView v(Mode::RUSH, "Me", 0, -1, -1, kSeed);
    GameSim& w = *v.sim();
    std::vector<RoundState> states;
    v.round_state_changed.connect([&](RoundState s) {
        states.push_back(s);
        // Seen with the fields already up to date.
        EXPECT_EQ(v.round_state, s);
        EXPECT_EQ(v.final_ranking.empty(), s != RoundState::ENDED);
    });
    EXPECT_TRUE(v.final_ranking.empty());
    // Two ticks of round time remain, so the loop reaches the end of the round well within its ten
    // updates.
    w.time_left = 2.0 * kDt;
    for (int i = 0; i < 10 && w.round_state == RoundState::PLAYING; ++i)
        v.update(kDt);
    ASSERT_EQ(w.round_state, RoundState::ENDED);
    EXPECT_EQ(states, std::vector<RoundState>{RoundState::ENDED});
    EXPECT_EQ(v.final_ranking, w.final_ranking);
    EXPECT_FALSE(v.final_ranking.empty());
    EXPECT_FALSE(v.nuke_ready);

    // Drawn where the simulation holds it: no prediction while ENDED.
    v.update(0.5 * kDt);
    const SimSnake* me = w.get_snake(v.local_id);
    // The local snake may have died before the round ended, and then there is no head to compare.
    if (me->alive) {
        EXPECT_EQ(v.get_snake(v.local_id)->head, me->head());
    }

    // More records of the same state queue nothing; the next round one change.
    // The round reset clears the floor: those pickups start no power.
    ASSERT_FALSE(w.pickups().empty());
    const int64_t pickups_before = v.pickups_version;
    int picked = 0;
    v.power_picked.connect([&](int64_t, PowerUp, Vec2) { ++picked; });
    // A frame of 0.05 s is 3 ticks, so nothing is lost to the cap, and 400 of them allow 20 s for
    // the next round to begin.
    for (int i = 0; i < 400 && w.round_state == RoundState::ENDED; ++i)
        v.update(0.05);
    ASSERT_EQ(w.round_state, RoundState::PLAYING);
    EXPECT_EQ(states, (std::vector<RoundState>{RoundState::ENDED, RoundState::PLAYING}));
    EXPECT_TRUE(v.final_ranking.empty());
    EXPECT_EQ(picked, 0);
    EXPECT_GT(v.pickups_version, pickups_before);
    ASSERT_EQ(v.pickup_count, static_cast<int>(w.pickups().size()));
    for (std::size_t i = 0; i < w.pickups().size(); ++i)
        EXPECT_EQ(v.pickup_pos[i], w.pickups()[i].pos);
}

TEST_F(LocalViewTest, ClosingDuringAFlushStopsIt) {
    // Several deaths queue several signals for one flush.
    int killed = 0;
    for (const auto& s : w().snake_list())
        if (s->is_bot && s->alive && killed < 3) {
            w().kill(*s, -1, DeathCause::BODY);
            ++killed;
        }
    ASSERT_EQ(killed, 3);
    int died = 0, other = 0;
    v.snake_died.connect([&](int64_t, int64_t, Vec2, double) {
        // Three deaths are queued, yet this listener must run once: closing from within it
        // discards the entries still waiting.
        ++died;
        v.close();
    });
    v.snake_died.connect([&](int64_t, int64_t, Vec2, double) { ++other; });
    v.power_ended.connect([&](int64_t, PowerUp) { ++other; });
    v.pellet_eaten.connect([&](Vec2, Color, double, int64_t) { ++other; });
    v.update(kDt);
    EXPECT_EQ(died, 1);
    // The second listener of the same emission still runs: the view closed
    // between entries, not within one.
    EXPECT_EQ(other, 1);
    EXPECT_TRUE(v.closed());

    // After close: harmless and empty.
    v.update(1.0);
    v.send_input(1.0, true);
    v.request_respawn();
    v.request_nuke();
    EXPECT_EQ(died, 1);
    // The simulation is gone, but the queries below must still answer, with null or empty results
    // and rank 0. local_id stays readable.
    EXPECT_EQ(v.sim(), nullptr);
    EXPECT_TRUE(v.get_snakes().empty());
    EXPECT_EQ(v.get_snake(v.local_id), nullptr);
    EXPECT_TRUE(v.get_leaderboard().empty());
    EXPECT_EQ(v.local_rank(), 0);
    EXPECT_EQ(v.pellet_count, 0);
    EXPECT_TRUE(v.pellet_pos().empty());
    EXPECT_TRUE(v.pellet_ids().empty());
}

TEST(LocalViewLifetime, ARecordOutlivesItsView) {
    std::shared_ptr<const SnakeView> kept;
    {
        LocalWorldView v(Mode::ENDLESS, "Me", 0, -1, -1, kSeed);
        // The shared pointer owns the record, so it survives the view, which is destroyed at the
        // end of this block.
        kept = v.get_snake(v.local_id);
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->name, "Me");
}

TEST(LocalViewLifetime, AListenerMayDropTheLastReferenceDuringAFlush) {
    auto v = std::make_shared<LocalWorldView>(Mode::ENDLESS, "Me", 0, -1, -1, kSeed);
    int calls = 0;
    // Killing all bots queues several deaths, so a delivery that went on after the first would
    // show up in calls.
    for (const auto& s : v->sim()->snake_list())
        if (s->is_bot && s->alive) v->sim()->kill(*s, -1, DeathCause::BODY);
    v->snake_died.connect([&](int64_t, int64_t, Vec2, double) {
        ++calls;
        // The listener captures v by reference; a copied pointer would keep the view alive from
        // its own signal. This reset drops the last outside reference while update() is still
        // running, so the view has to keep itself alive until that call returns. calls is counted
        // first, because nothing captured should be relied on after the reset.
        v.reset();
    });
    v->update(kDt);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace zibble
