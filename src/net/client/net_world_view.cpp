/*
 * Starts and ends the view and answers its callers from state that the link, replication and
 * playback methods fill. The snake list and leaderboard are built into member vectors and returned
 * by reference, so a later call may rewrite what an earlier one returned. Steering input is only
 * stored here, while respawn and nuke requests go out through send() and need a joined link.
 * close() is final: it says goodbye on a live link, then empties the mirrored world and
 * disconnects the signals. The debug hooks shift or replace the clock values that the link code
 * works with.
 */
#include "net/client/net_world_view.h"

#include <algorithm>
#include <cmath>

#include "net/protocol/client_messages.h"
#include "net/protocol/constants.h"
#include "net/protocol/rates.h"
#include "net/protocol/text.h"
#include "platform/sys/clock.h"

#if __has_include("sim/game_sim.h")
#include "sim/game_sim.h"
#define ZIBBLE_NET_VIEW_HAS_SIM 1
#endif

namespace zibble {

NetWorldView::NetWorldView()
    : debug_protocol_version(Protocol::VERSION),
      rng_(std::random_device{}()),
      in_seq_(INPUT_HISTORY, -1),
      in_ct_(INPUT_HISTORY, 0),
      in_time_(INPUT_HISTORY, 0.0),
      ct_tick_(CT_HISTORY, -1),
      ct_angle_(CT_HISTORY, 0.0f),
      ct_boost_(CT_HISTORY, 0) {
    ticks_per_input_ = Protocol::ticks_per_input();
#ifdef ZIBBLE_NET_VIEW_HAS_SIM
    // Without the simulation header the member defaults stay in force: 48.0 for the slack and 0.0
    // for the glide rate.
    trail_slack_ = GameSim::TRIM_SLACK;
    wall_glide_rate_ = GameSim::WALL_GLIDE_RATE;
#endif
}

// An emission still on the stack holds its own copy of this flag, so emit_guarded() can see that
// the view is gone before it reads any member.
NetWorldView::~NetWorldView() {
    *alive_ = false;
    shutdown_transport(false);
}

double NetWorldView::now() const {
    return debug_clock >= 0.0 ? debug_clock : monotonic_seconds();
}

bool NetWorldView::is_joined() const {
    return state_ == State::JOINED && welcomed_;
}

bool NetWorldView::stopped() const {
    return state_ == State::CLOSED || state_ == State::FAILED || state_ == State::WAIT_RECONNECT;
}

std::string NetWorldView::describe(std::string_view reason) {
    return Protocol::reason_text(reason);
}

double NetWorldView::effective_delay() const {
    return clock_.effective_delay(now());
}

double NetWorldView::debug_render_tick() const {
    return clock_.render_tick();
}

// --- Contract ---------------------------------------------------------------------------------

const WorldView::SnakeList& NetWorldView::get_snakes() {
    if (list_dirty_) {
        list_dirty_ = false;
        list_.clear();
        std::vector<int> ids;
        ids.reserve(snakes_.size());
        for (const auto& [id, ns] : snakes_)
            if (ns->spawned) ids.push_back(id);
        // The map has no defined order; sorting by id keeps the list stable between rebuilds.
        std::sort(ids.begin(), ids.end());
        for (int id : ids)
            list_.push_back(snakes_[id]->view);
    }
    return list_;
}

std::shared_ptr<const SnakeView> NetWorldView::get_snake(int64_t id) {
    auto it = snakes_.find(static_cast<int>(id));
    if (id < 0 || it == snakes_.end() || !it->second->spawned) return nullptr;
    return it->second->view;
}

const WorldView::Leaderboard& NetWorldView::get_leaderboard(int top) {
    // Clamping keeps the end iterator valid: top 10 with 6 entries held copies 6, and a negative
    // top copies none.
    board_.assign(lb_.begin(), lb_.begin() + std::clamp<std::ptrdiff_t>(top, 0, lb_.size()));
    const bool listed = std::any_of(board_.begin(), board_.end(),
                                    [&](const LeaderboardEntry& e) { return e.id == local_id; });
    // A living local snake outside the top is appended, so top 10 can return 11 entries. Its
    // position there is not its rank; local_rank() gives that.
    if (!listed && local_id >= 0) {
        auto it = snakes_.find(static_cast<int>(local_id));
        if (it != snakes_.end() && it->second->spawned && it->second->view->alive) {
            const SnakeView& v = *it->second->view;
            board_.push_back(LeaderboardEntry{v.id, v.name, v.mass, v.skin});
        }
    }
    return board_;
}

int NetWorldView::local_rank() {
    return rank_;
}

void NetWorldView::send_input(double target_angle, bool boost) {
    input_angle_ = wrap_angle(target_angle);
    input_boost_ = boost;
    have_input_ = true;
}

void NetWorldView::request_respawn() {
    if (state_ == State::JOINED) send(Protocol::make_simple(Protocol::C_RESPAWN), false);
}

void NetWorldView::request_nuke() {
    if (state_ != State::JOINED || !nuke_ready) return;
    const double t = now();
    // last_nuke_req_ starts at -10, so a first request passes even at clock 0; another 0.4 s later
    // is dropped without moving the stamp.
    if (t - last_nuke_req_ < NUKE_SPACING) return;
    last_nuke_req_ = t;
    send(Protocol::make_simple(Protocol::C_NUKE), false);
}

void NetWorldView::close() {
    if (state_ == State::CLOSED) return;
    // The report has to go first, since reset_world() and the closed state follow.
    if (welcomed_ && joined_emitted_) post_diag(now());
    if (mp_ && (state_ == State::JOINING || state_ == State::JOINED)) {
        // Sent directly, because delayed_out_ is cleared below and a leave message waiting there
        // would be lost.
        send_now(Protocol::make_simple(Protocol::C_LEAVE), false);
        shutdown_transport(true);
    }
    // Set before the teardown so that an emit_guarded() further up the stack returns false and its
    // caller stops.
    state_ = State::CLOSED;
    reconnecting_ = false;
    shutdown_transport(false);
    reset_world();
    list_.clear();
    inbox_.clear();
    delayed_in_.clear();
    delayed_out_.clear();
    lb_.clear();
    board_.clear();
    rank_ = 0;
    final_ranking.clear();
    pellet_eaten.disconnect_all();
    snake_spawned.disconnect_all();
    snake_died.disconnect_all();
    revenge.disconnect_all();
    round_state_changed.disconnect_all();
    connection_lost.disconnect_all();
    power_picked.disconnect_all();
    power_ended.disconnect_all();
    punched.disconnect_all();
    nuked.disconnect_all();
    joined.disconnect_all();
    reconnected.disconnect_all();
}

// --- Diagnostic hooks -------------------------------------------------------------------------

void NetWorldView::debug_stall_inbound(double seconds) {
    // The later end wins: a stall until 12.0 is not shortened by a 1 s stall requested at 10.0.
    stall_in_until_ = std::max(stall_in_until_, now() + seconds);
}

void NetWorldView::debug_stall_outbound(double seconds) {
    stall_out_until_ = std::max(stall_out_until_, now() + seconds);
}

void NetWorldView::debug_drop_connection() {
    if (state_ == State::JOINING || state_ == State::JOINED) lost(std::string(Protocol::R_NETWORK));
}

void NetWorldView::debug_begin_replay() {
    const double t = now();
    // The three stamps start at now; left at 0, the time since the clock began would count as
    // waiting or silence.
    state_ = State::JOINING;
    connect_started_ = t;
    last_poll_ = t;
    last_recv_ = t;
}

void NetWorldView::debug_feed(Protocol::ByteSpan packet) {
    on_packet(packet);
}

}  // namespace zibble
