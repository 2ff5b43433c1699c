/*
 * Runs a local match in fixed ticks under a variable frame rate and shows its state as a world
 * view. update() collects frame time, steps the simulation for each full tick, then syncs the view
 * at the fraction left over and sends the signals. Respawn and nuke requests act between ticks and
 * repeat the same order: events, sync, signals. After close() the simulation is gone, and the
 * getters answer with empty results.
 */
#include "view/local_world_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zibble {

namespace {

// The 0.001 absorbs rounding in the product: 6.0000001 gives 6 ticks, while 6.5 gives 7. At least
// one tick is needed, or the time cap in update() would be zero and the match would stand still.
int catchup_ticks() {
    const double ticks =
        std::ceil(LocalWorldView::MAX_CATCHUP_TIME * GameConfig::TICK_RATE - 0.001);
    return std::max(1, static_cast<int>(ticks));
}

int64_t steady_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LocalWorldView::LocalWorldView(Mode match_mode, std::string_view player_name, int skin, int emote,
                               int quip, uint64_t seed)
    : max_catchup_ticks(catchup_ticks()) {
    mode = match_mode;
    sim_ = std::make_unique<GameSim>(match_mode, seed);
    sim_->set_light_events(true);
    bind_pellet_arrays(&sim_->dense_pos, &sim_->dense_value, &sim_->dense_color);

    local_id = sim_->add_snake(player_name, skin, false, emote, quip);
    // The input starts at the snake's own heading, so the first tick does not turn it toward some
    // default angle.
    if (const SimSnake* s = sim_->get_snake(local_id)) input_angle_ = s->angle;
    input_boost_ = false;
    sim_->set_input(local_id, input_angle_, input_boost_);

    sim_->warm_start();
    sim_->step();
    process_events();
    sync(0.0);
    // Nobody listens yet: consumers read the first state when they bind.
    flush_signals();
}

LocalWorldView::~LocalWorldView() {
    *alive_ = false;
}

double LocalWorldView::fraction() const {
    return std::clamp(accumulator_ / GameConfig::TICK_DT, 0.0, 1.0);
}

void LocalWorldView::update(double delta) {
    if (closed_) return;
    process_events();

    // Time beyond the cap is dropped: the match slows down instead of falling
    // ever further behind. A negative frame time, or one that is not a number,
    // adds nothing.
    const double cap = GameConfig::TICK_DT * max_catchup_ticks;
    // An infinite frame time counts as the full cap, which keeps the accumulator finite.
    if (delta > 0.0) accumulator_ += std::isfinite(delta) ? delta : cap;
    if (accumulator_ > cap) accumulator_ = cap;

    const int64_t loop_start = bench_ ? steady_us() : 0;
    // The tolerance lets a tick run when summed frame times fall a hair short of it. The
    // subtraction can then leave a tiny negative rest, which is set to 0 after the loop.
    while (accumulator_ >= GameConfig::TICK_DT - TICK_TOLERANCE) {
        accumulator_ -= GameConfig::TICK_DT;
        if (bench_) {
            bench_tick();
        } else {
            sim_->set_input(local_id, input_angle_, input_boost_);
            sim_->step();
            process_events();
        }
    }
    accumulator_ = std::max(accumulator_, 0.0);

    const int64_t sync_start = bench_ ? steady_us() : 0;
    sync(fraction());
    // Signal handlers can end the view's use while they run: a false result stops here at once,
    // and closed_ is tested again before the timings are reported.
    if (!flush_signals()) return;
    if (bench_ && !closed_) {
        const int64_t end = steady_us();
        bench_profile(sync_start - loop_start, end - sync_start);
    }
}

const WorldView::SnakeList& LocalWorldView::get_snakes() {
    if (closed_) return empty_snakes();
    if (sorted_dirty_) {
        // Records are indexed by snake id, so skipping the empty slots gives a list in id order.
        // It is rebuilt only when marked dirty.
        sorted_.clear();
        for (const auto& r : records_)
            if (r) sorted_.push_back(r);
        sorted_dirty_ = false;
    }
    return sorted_;
}

std::shared_ptr<const SnakeView> LocalWorldView::get_snake(int64_t id) {
    // An id outside the table gives null, and so does a slot whose record is empty.
    if (closed_ || id < 0 || id >= static_cast<int64_t>(records_.size())) return nullptr;
    return records_[static_cast<std::size_t>(id)];
}

const WorldView::Leaderboard& LocalWorldView::get_leaderboard(int top) {
    if (closed_) return empty_leaderboard();
    // The board is built once per tick and size. A living local snake outside the top is added at
    // the end, so asking for 10 while ranked 14th returns 11 entries.
    if (board_tick_ == sim_->tick && board_top_ == top) return board_;
    sim_->leaderboard(top, board_);
    const SimSnake* me = sim_->get_snake(local_id);
    if (me && me->alive) {
        const bool listed = std::any_of(board_.begin(), board_.end(),
                                        [&](const LeaderboardEntry& e) { return e.id == me->id; });
        if (!listed) board_.push_back(LeaderboardEntry{me->id, me->name, me->mass, me->skin});
    }
    board_tick_ = sim_->tick;
    board_top_ = top;
    return board_;
}

void LocalWorldView::drop_board_cache() {
    board_tick_ = -1;
    board_top_ = -1;
}

int LocalWorldView::local_rank() {
    if (closed_) return 0;
    return static_cast<int>(sim_->rank_of(local_id));
}

void LocalWorldView::send_input(double target_angle, bool boost) {
    // Kept even when not passed on below, since every ordinary tick in update() sends the stored
    // input again.
    input_angle_ = target_angle;
    input_boost_ = boost;
    // Given at once, so this frame's prediction already turns toward it.
    if (!closed_ && !bench_) sim_->set_input(local_id, target_angle, boost);
}

void LocalWorldView::request_respawn() {
    // A refused request changes nothing and sends no signals. After an accepted one the cache is
    // dropped first, so a handler that asks for the board during the flush gets a new one.
    if (closed_ || !sim_->request_respawn(local_id)) return;
    // The board changed within this tick.
    drop_board_cache();
    process_events();
    sync(fraction());
    flush_signals();
}

void LocalWorldView::request_nuke() {
    if (closed_ || bench_ || !sim_->request_nuke(local_id)) return;
    drop_board_cache();
    process_events();
    sync(fraction());
    flush_signals();
}

void LocalWorldView::close() {
    if (closed_) return;
    // Set before anything is torn down, which also makes a second call do nothing.
    closed_ = true;
    // The pellet arrays are the simulation's: show empty ones before it goes.
    bind_pellet_arrays(nullptr, nullptr, nullptr);
    pellet_count = 0;
    // The new version number tells readers that compare it that the pellets have changed.
    ++pellets_version;
    sim_.reset();
    records_.clear();
    sorted_.clear();
    sorted_dirty_ = true;
    queue_.clear();
    events_.clear();
    known_pickups_.clear();
    take_pos_.clear();
    board_.clear();
    drop_board_cache();
    nuke_ready = false;
}

const std::vector<int64_t>& LocalWorldView::pellet_ids() const {
    // The ids live in the simulation, so a reference taken earlier must not be used after close().
    return sim_ ? sim_->dense_id : no_pellet_ids_;
}

int64_t LocalWorldView::bench_now_us() const {
    // A clock set from outside replaces only this reading. The loop and sync times in update() use
    // the steady clock directly, so they stay real measurements under a simulated clock.
    return bench_clock ? bench_clock() : steady_us();
}

}  // namespace zibble
