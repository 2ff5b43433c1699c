#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "sim/game_sim.h"
#include "view/world_view.h"

namespace zibble {

// The world view of a match that runs entirely inside the app: it owns one
// GameSim with the local player's snake and bots and steps it in fixed ticks
// of TICK_DT from the frame clock (at most max_catchup_ticks a frame; a longer
// frame loses the excess time).
//
// Between ticks, other snakes are drawn interpolated between the last two
// ticks and the local snake predicted up to one tick ahead, so steering
// answers within the frame. The simulation runs in its light-events mode and
// its dense pellet arrays are this view's pellet arrays, never copied. Every
// signal is queued while events are processed and emitted only once the
// records and fields are up to date, so a listener always sees the state that
// includes its event.
//
// The benchmark match (new_bench) is this view in benchmark mode: a seeded,
// self-playing scenario with scripted deaths that prints a "BENCHV " line
// once a second.
class LocalWorldView : public WorldView {
  public:
    static constexpr double MAX_CATCHUP_TIME = 5.0 / 30.0;
    static constexpr double CULL_DRAW_RADII = 5.0;
    // A leftover this close below TICK_DT counts as a whole tick.
    static constexpr double TICK_TOLERANCE = 0.000001;

    // Benchmark match.
    static constexpr int BENCH_BOTS = 13;
    static constexpr double BENCH_LOCAL_MASS = 300.0;
    static constexpr double BENCH_MASS_MIN = 40.0;
    static constexpr double BENCH_MASS_MAX = 1600.0;
    static constexpr double BENCH_KILL_INTERVAL = 3.0;
    static constexpr double BENCH_KILL_MIN_MASS = 120.0;
    static constexpr double BENCH_LOCAL_RESPAWN = 2.0;
    static constexpr double BENCH_RING_INNER = 380.0;
    static constexpr double BENCH_RING_WALL_GAP = 260.0;
    static constexpr int64_t BENCH_KILL_TICKS = 180;
    static constexpr int64_t BENCH_RESPAWN_TICKS = 120;

    // A seed of 0 lets the simulation pick a random one. The view is ready at
    // once: the world is warmed up and has run one tick.
    explicit LocalWorldView(Mode mode = Mode::ENDLESS, std::string_view player_name = "Player",
                            int skin = 0, int emote = -1, int quip = -1, uint64_t seed = 0);
    ~LocalWorldView() override;

    // The benchmark match: Endless, a local snake "Bench" with skin 3 steered
    // by a bot brain, 13 bots spread over the whole size range on rings.
    static std::shared_ptr<LocalWorldView> new_bench(uint64_t seed);

    // --- Contract ---
    void update(double delta) override;
    const SnakeList& get_snakes() override;
    std::shared_ptr<const SnakeView> get_snake(int64_t id) override;
    const Leaderboard& get_leaderboard(int top = 10) override;
    int local_rank() override;
    void send_input(double target_angle, bool boost) override;
    void request_respawn() override;
    void request_nuke() override;
    void close() override;

    bool has_cull_rect() const override { return true; }
    WorldRect cull_rect() const override { return cull_rect_; }
    void set_cull_rect(const WorldRect& rect) override { cull_rect_ = rect; }

    // --- Beyond the contract ---
    const int max_catchup_ticks;
    double pause_left = 0.0;  // the simulation's pause after a Rush round
    double alpha = 0.0;       // interpolation fraction of the last synchronisation
    // Id of each pellet, parallel to the pellet arrays.
    const std::vector<int64_t>& pellet_ids() const;
    // The simulation; null after close.
    GameSim* sim() { return sim_.get(); }
    const GameSim* sim() const { return sim_.get(); }
    bool closed() const { return closed_; }
    bool is_bench() const { return bench_; }
    // Simulation tick of the benchmark's next scripted death.
    int64_t bench_next_kill() const { return bench_next_kill_; }

    // Benchmark measurement: the clock of the once-a-second window (in µs;
    // steady time by default, a headless driver may give simulated time) and
    // where the lines go (standard output by default).
    std::function<int64_t()> bench_clock;
    std::function<void(const std::string&)> bench_output;

  private:
    struct PelletEaten {
        Vec2 pos;
        Color color;
        double value;
        int64_t eater;
    };
    struct SnakeSpawned {
        int64_t id;
    };
    struct SnakeDied {
        int64_t id;
        int64_t killer;
        Vec2 pos;
        double mass;
    };
    struct Revenge {
        int64_t avenger;
        int64_t target;
    };
    struct RoundChanged {
        RoundState state;
    };
    struct PowerPicked {
        int64_t snake;
        PowerUp kind;
        Vec2 pos;
    };
    struct PowerEnded {
        int64_t snake;
        PowerUp kind;
    };
    struct Punched {
        int64_t puncher;
        int64_t victim;
        double amount;
        Vec2 pos;
        int hits_left;
    };
    struct Nuked {
        int64_t nuker;
        std::vector<int64_t> victims;
    };
    using QueuedSignal = std::variant<PelletEaten, SnakeSpawned, SnakeDied, Revenge, RoundChanged,
                                      PowerPicked, PowerEnded, Punched, Nuked>;

    struct BenchWindow {
        int64_t tick_us = 0;  // summed tick-loop time
        int64_t sync_us = 0;  // summed synchronisation and flushing time
        int64_t ticks = 0;
        int64_t frames = 0;
        int64_t last_line_us = 0;
        bool started = false;
        int64_t max_step_us = 0;
        int64_t max_kill_us = 0;
        int64_t max_sync_us = 0;
        int64_t max_regrow_us = 0;  // one tick's event processing
    };

    // Event processing, signals (local_world_view_events.cpp).
    void process_events();
    void handle_event(const SimEvent& e);
    // Emits the queue in order; false when the view was destroyed meanwhile
    // (then the caller must not touch the view again). Stops once closed.
    bool flush_signals();
    void emit_signal(const QueuedSignal& q);

    // Synchronisation (local_world_view_sync.cpp).
    void sync(double a);
    void sync_other(SnakeView& r, const SimSnake& s, double a, bool culling);
    void sync_local(SnakeView& r, const SimSnake& s, double a);
    static void sync_powers(SnakeView& r, const SimSnake& s, double a);
    SnakeView& record_for(int64_t id);
    double fraction() const;
    void drop_board_cache();

    // Benchmark (local_world_view_bench.cpp).
    void setup_bench();
    void bench_tick();
    void bench_regrow(int64_t id);
    void bench_profile(int64_t loop_us, int64_t sync_us);
    int64_t bench_now_us() const;

    std::unique_ptr<GameSim> sim_;
    bool closed_ = false;
    // Cleared when the view is destroyed, so an emission that outlives the
    // view (a listener dropped its last reference) stops at once.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    double accumulator_ = 0.0;
    double input_angle_ = 0.0;
    bool input_boost_ = false;
    WorldRect cull_rect_;

    // One record per snake id; null for ids without a snake.
    std::vector<std::shared_ptr<SnakeView>> records_;
    SnakeList sorted_;
    bool sorted_dirty_ = true;

    std::unordered_map<int64_t, Vec2> known_pickups_;  // pickup id -> position
    std::unordered_map<int64_t, Vec2> take_pos_;       // snake id -> pickup it just took
    bool pickups_dirty_ = true;

    std::vector<SimEvent> events_;  // drained records, storage reused
    std::vector<QueuedSignal> queue_;
    int last_round_state_ = -1;

    Leaderboard board_;
    int64_t board_tick_ = -1;
    int board_top_ = -1;

    std::vector<int64_t> no_pellet_ids_;

    // Benchmark state.
    bool bench_ = false;
    int64_t bench_next_kill_ = 0;
    BenchWindow window_;
    std::vector<SimSnake*> kill_candidates_;
};

}  // namespace zibble
