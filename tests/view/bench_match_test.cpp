/*
 * Checks that the benchmark match is reproducible: one seed gives the same deaths at the same
 * ticks whatever the frame length. Two helpers play a match and reduce it to comparable records,
 * run_at through the view's signal and tick counter, benchv_fields through the text lines of
 * run_headless_bench. Other tests take the simulation from sim(), change snakes directly and then
 * call update(kDt) for one tick or update(0.0) for none, so that the view catches up. The last
 * test covers argument parsing without starting a match.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "sim/bot_brain.h"
#include "view/headless_bench.h"
#include "view/local_world_view.h"

namespace zibble {
namespace {

constexpr double kDt = GameConfig::TICK_DT;
using LWV = LocalWorldView;

// The defaulted comparison is exact, also for pos and mass: two runs agree if their floating-point
// results are identical, not merely close.
struct Death {
    int64_t id;
    int64_t killer;
    Vec2 pos;
    double mass;
    bool operator==(const Death&) const = default;
};

struct MatchRun {
    std::vector<Death> deaths;              // in order
    std::vector<int64_t> deaths_by_second;  // the world's death count at each whole second
    bool operator==(const MatchRun&) const = default;
};

// new_bench(12345) over `seconds` of simulated time at `fps` (a whole number,
// so every second ends a frame).
MatchRun run_at(int fps, int seconds) {
    auto v = LWV::new_bench(12345);
    MatchRun out;
    v->snake_died.connect([&](int64_t id, int64_t killer, Vec2 pos, double mass) {
        out.deaths.push_back({id, killer, pos, mass});
    });
    v->bench_output = [](const std::string&) {};
    // Ticks are counted from here, since a new match need not start at tick 0.
    const int64_t t0 = v->sim()->tick;
    for (int f = 1; f <= fps * seconds; ++f) {
        // At 25 fps a frame is worth 60 / 25 = 2.4 ticks, so frames run two or three and the
        // fraction carries over; frame 25 then completes tick 60. At 144 fps many frames run no
        // tick at all.
        v->update(1.0 / fps);
        if (f % fps == 0) {
            EXPECT_EQ(v->sim()->tick - t0, 60 * (f / fps)) << fps;
            out.deaths_by_second.push_back(v->sim()->stats.deaths);
        }
    }
    return out;
}

TEST(BenchMatch, SameSeedSameDeathsAtTheSameTicksWhateverTheFrameRate) {
    const MatchRun at60 = run_at(60, 20);
    ASSERT_GE(at60.deaths.size(), 6u);  // a scripted death every 3 s at least
    EXPECT_EQ(run_at(30, 20), at60);
    EXPECT_EQ(run_at(144, 20), at60);
    // Frames of 1/25 s do not fall on tick boundaries.
    EXPECT_EQ(run_at(25, 20), at60);
}

// The timings in a BENCHV line vary with the machine and its load, so just these three counters
// are kept. They stay text because equality is nearly all that is asked of them.
struct Fields {
    std::string ticks, deaths, bodysegs;
    bool operator==(const Fields&) const = default;
};

std::vector<Fields> benchv_fields(double fps, double seconds) {
    HeadlessBenchOptions o;
    o.fps = fps;
    o.seconds = seconds;
    std::vector<Fields> out;
    const std::regex line_re(
        R"(^BENCHV ticks=(\d+) step_ms=\d+\.\d \(\d+\.\d{3}/tick\) syncs=\d+ sync_ms=\d+\.\d )"
        R"(\(\d+\.\d{3}/sync\) max_step=\d+\.\d\d max_kill=\d+\.\d\d max_sync=\d+\.\d\d )"
        R"(max_regrow=\d+\.\d\d bodysegs=(\d+) deaths=(\d+)$)");
    run_headless_bench(o, [&](const std::string& line) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, line_re)) << line;
        // A match has four parts: the whole line and three groups. The groups come in line order,
        // ticks, bodysegs, deaths, hence m[3] before m[2] to fit Fields. After a failed match m is
        // empty and the line adds nothing.
        if (m.size() == 4) out.push_back({m[1], m[3], m[2]});
    });
    return out;
}

TEST(BenchMatch, HeadlessLinesMatchAcrossFrameRates) {
    const std::vector<Fields> at60 = benchv_fields(60.0, 12.0);
    ASSERT_EQ(at60.size(), 12u);  // one line per simulated second
    for (const Fields& f : at60)
        EXPECT_EQ(f.ticks, "60");
    EXPECT_NE(at60.back().deaths, "0");
    // Every line ends on the same tick with fraction 0, so even the drawn
    // bodies agree.
    EXPECT_EQ(benchv_fields(30.0, 12.0), at60);
    EXPECT_EQ(benchv_fields(120.0, 12.0), at60);
}

TEST(BenchMatch, SetUpSpreadsFourteenSnakesOverTheSizeRange) {
    auto v = LWV::new_bench(12345);
    GameSim& w = *v->sim();
    EXPECT_TRUE(v->is_bench());
    ASSERT_EQ(w.snake_count(), 14u);
    EXPECT_EQ(v->get_snakes().size(), 14u);
    EXPECT_EQ(v->bench_next_kill(), w.tick + LWV::BENCH_KILL_TICKS);

    const SimSnake& me = *w.get_snake(v->local_id);
    EXPECT_EQ(me.name, "Bench");
    EXPECT_EQ(me.skin, 3);
    EXPECT_NE(me.brain, nullptr);
    EXPECT_DOUBLE_EQ(me.mass, LWV::BENCH_LOCAL_MASS);

    // Thirteen bots in equal ratios from 40 to 1600: the factor is 40^(1/12), about 1.36, so 40
    // gives 54.4 and that gives 74.0. The bots must be listed in this order.
    const std::vector<double> expected = {40.0,  54.4,  74.0,  100.6, 136.8,  186.0, 253.0,
                                          344.0, 467.8, 636.2, 865.2, 1176.6, 1600.0};
    std::vector<double> masses;
    // Heavier snakes circle further out; every one of them without a shield.
    std::map<double, double> ring_of_mass;
    for (const auto& s : w.snake_list()) {
        if (s->is_bot) masses.push_back(s->mass);
        EXPECT_TRUE(s->alive);
        EXPECT_EQ(s->shield_time, 0.0) << s->id;
        ring_of_mass[s->mass] = s->head().length();
    }
    ASSERT_EQ(masses.size(), expected.size());
    for (std::size_t i = 0; i < masses.size(); ++i)
        EXPECT_NEAR(masses[i], expected[i], 0.05);
    // The map is sorted by mass and includes the local snake, so this walk goes from lightest to
    // heaviest and wants a strictly growing distance from the centre.
    double last_ring = 0.0;
    for (const auto& [mass, ring] : ring_of_mass) {
        EXPECT_GT(ring, last_ring) << mass;
        last_ring = ring;
    }
    EXPECT_NEAR(ring_of_mass.begin()->second, LWV::BENCH_RING_INNER, 1.0);
    EXPECT_NEAR(ring_of_mass.rbegin()->second, w.arena_radius - LWV::BENCH_RING_WALL_GAP, 1.0);
}

// Runs whole ticks until the simulation reaches `tick`.
void run_to(LWV& v, int64_t tick) {
    // An update of kDt runs one tick, so the loop stops exactly on the target instead of passing
    // it. If the tick is already reached, nothing runs.
    while (v.sim()->tick < tick)
        v.update(kDt);
}

TEST(BenchMatch, ScriptedDeathsPickAHeavyOtherSnakeOrNobody) {
    auto v = LWV::new_bench(12345);
    GameSim& w = *v->sim();
    std::vector<std::pair<int64_t, double>> scripted;  // no killer: only the script
    v->snake_died.connect([&](int64_t id, int64_t killer, Vec2, double mass) {
        if (killer < 0) scripted.emplace_back(id, mass);
    });

    // Read beforehand, because the scripted death moves the schedule on by BENCH_KILL_TICKS.
    const int64_t due = v->bench_next_kill();
    run_to(*v, due);
    ASSERT_EQ(scripted.size(), 1u);
    EXPECT_NE(scripted[0].first, v->local_id);
    EXPECT_GE(scripted[0].second, LWV::BENCH_KILL_MIN_MASS);
    EXPECT_EQ(v->bench_next_kill(), due + LWV::BENCH_KILL_TICKS);

    // Nobody else heavy enough: no death, but the due tick still moves on.
    scripted.clear();
    const int64_t next = v->bench_next_kill();
    // Stops one tick short, so the masses set below still hold when the due tick runs and the
    // snakes have no time to grow back.
    run_to(*v, next - 1);
    for (const auto& s : w.snake_list())
        if (s->id != v->local_id) s->mass = std::min(s->mass, 60.0);
    // With 5000 the local snake is by far the heaviest: a choice by mass alone would take it.
    w.get_snake(v->local_id)->mass = 5000.0;  // the local snake is never picked
    v->update(kDt);
    ASSERT_EQ(w.tick, next);
    EXPECT_TRUE(scripted.empty());
    EXPECT_EQ(v->bench_next_kill(), next + LWV::BENCH_KILL_TICKS);
}

TEST(BenchMatch, TheLocalSnakeComesBackAfterTwoSecondsRegrownOnAnArc) {
    auto v = LWV::new_bench(12345);
    GameSim& w = *v->sim();
    std::vector<int64_t> spawned_at;
    v->snake_spawned.connect([&](int64_t id) {
        if (id == v->local_id) spawned_at.push_back(w.tick);
    });
    w.kill(*w.get_snake(v->local_id), -1, DeathCause::BODY);
    const int64_t died = w.tick;
    // A kill outside a tick reaches the view's records at the next update; zero time does that
    // without using up any of the respawn wait.
    v->update(0.0);
    ASSERT_FALSE(v->get_snake(v->local_id)->alive);

    // Stopping one tick early and then on the tick itself pins the respawn to an exact tick, not
    // merely to a range.
    run_to(*v, died + LWV::BENCH_RESPAWN_TICKS - 1);
    EXPECT_TRUE(spawned_at.empty());
    run_to(*v, died + LWV::BENCH_RESPAWN_TICKS);
    ASSERT_EQ(spawned_at, std::vector<int64_t>{died + LWV::BENCH_RESPAWN_TICKS});

    const SimSnake& me = *w.get_snake(v->local_id);
    EXPECT_TRUE(me.alive);
    EXPECT_DOUBLE_EQ(me.mass, LWV::BENCH_LOCAL_MASS);
    EXPECT_GT(me.shield_time, 0.0);  // a respawn keeps its shield
    // Laid on a circle around the centre through its spawn point.
    const double ring = me.head().length();
    EXPECT_GE(ring, LWV::BENCH_RING_INNER - 0.01);
    for (Vec2 p : me.path.points)
        EXPECT_NEAR(p.length(), ring, 0.01);
}

TEST(BenchMatch, SteeringAndTheNukeButtonHaveNoEffect) {
    auto v = LWV::new_bench(12345);
    GameSim& w = *v->sim();
    SimSnake& me = *w.get_snake(v->local_id);
    const double target = me.target_angle;
    // Two radians off the present target, so an input that got through would show in the exact
    // comparison.
    v->send_input(wrap_angle(target + 2.0), true);
    EXPECT_EQ(me.target_angle, target);
    EXPECT_FALSE(me.want_boost);

    me.mass = 8000.0;
    // The mass was written by hand, so the size derived from it has to be brought up to date as
    // well.
    me.update_size();
    v->update(0.0);
    // The simulation would allow the nuke while the view reports it as not ready. That the snake
    // is still ready at the end shows the request spent nothing.
    ASSERT_TRUE(me.nuke_ready());
    EXPECT_FALSE(v->nuke_ready);
    int nukes = 0;
    v->nuked.connect([&](int64_t, const std::vector<int64_t>&) { ++nukes; });
    v->request_nuke();
    EXPECT_EQ(nukes, 0);
    EXPECT_TRUE(me.nuke_ready());
}

TEST(BenchMatch, ArgumentsAreCheckedBeforeAnythingRuns) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        double fps, seconds;
        uint64_t seed;
    };
    // fps, seconds and seed are compared in accepted rows alone, so the zeros in refused rows
    // carry no meaning. The empty list pins the defaults. Among the refused are trailing
    // characters (60x), non-finite numbers, a seed beyond 64 bits, an option given twice and one
    // without a value.
    const std::vector<Case> cases = {
        {{}, true, 60.0, 10.0, 12345},
        {{"--fps=30", "--seconds=2.5", "--seed=7"}, true, 30.0, 2.5, 7},
        {{"--fps=0"}, false, 0, 0, 0},
        {{"--fps=-60"}, false, 0, 0, 0},
        {{"--fps=nan"}, false, 0, 0, 0},
        {{"--fps=60x"}, false, 0, 0, 0},
        {{"--fps=5000"}, false, 0, 0, 0},
        {{"--seconds="}, false, 0, 0, 0},
        {{"--seconds=inf"}, false, 0, 0, 0},
        {{"--seed=-1"}, false, 0, 0, 0},
        {{"--seed=99999999999999999999999"}, false, 0, 0, 0},
        {{"--fps=30", "--fps=60"}, false, 0, 0, 0},
        {{"--fast"}, false, 0, 0, 0},
        {{"--fps"}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Fresh options per case, so a value parsed for one row cannot satisfy the next.
        HeadlessBenchOptions o;
        const std::string error = parse_headless_bench_args(c.args, o);
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(error.empty(), c.ok) << what << ": " << error;
        if (c.ok) {
            EXPECT_EQ(o.fps, c.fps) << what;
            EXPECT_EQ(o.seconds, c.seconds) << what;
            EXPECT_EQ(o.seed, c.seed) << what;
        }
    }
}

}  // namespace
}  // namespace zibble
