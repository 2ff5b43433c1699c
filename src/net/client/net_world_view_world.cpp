// Replication: the welcome that (re)builds the world, pellet chunks, the
// leaderboard, snapshots, spawning, the dense pellet and pickup arrays and
// the world reset.
#include <algorithm>
#include <cmath>

#include "net/client/net_world_view.h"
#include "net/protocol/constants.h"
#include "net/protocol/server_messages.h"

namespace zibble {

namespace {

// The power part of packed flags (bits 8-23) and the first two powers' times.
uint32_t pack_powers(const Protocol::PowerBlock& b, double& t1, double& t2) {
    // Kinds are masked to four bits and the hit count to eight, so no value spills into a
    // neighbouring field. Powers past the second are ignored, and an absent one leaves its bits
    // and time at zero.
    uint32_t bits = 0;
    t1 = 0.0;
    t2 = 0.0;
    if (b.count > 0) {
        bits |= (static_cast<uint32_t>(b.items[0].kind) & 0xF) << NetWorldView::PW_K1_SHIFT;
        t1 = b.items[0].time_left;
    }
    if (b.count > 1) {
        bits |= (static_cast<uint32_t>(b.items[1].kind) & 0xF) << NetWorldView::PW_K2_SHIFT;
        t2 = b.items[1].time_left;
    }
    if (b.has_punch_hits)
        bits |= (static_cast<uint32_t>(b.punch_hits_left) & 0xFF) << NetWorldView::PW_HITS_SHIFT;
    return bits;
}

// Builds the trail that sample_body reads. The wire body runs head first but the path ends at its
// head, so the points are copied in reverse: (10,0), (6,0), (6,3) is stored as (6,3), (6,0),
// (10,0) with total_length 4 + 3 = 7. Fewer than two points make no trail, so the path is reset
// from the single point, or from the origin, along the angle.
void init_path(SnakePath& path, const std::vector<Vec2>& body, double angle) {
    if (body.size() >= 2) {
        path.points.assign(body.rbegin(), body.rend());
        path.head = body.front();
        double total = 0.0;
        for (std::size_t i = 1; i < body.size(); ++i)
            total += body[i - 1].distance_to(body[i]);
        path.total_length = total;
    } else {
        path.reset(body.empty() ? Vec2{} : body.front(), Vec2::from_angle(angle), 16.0);
    }
    path.min_step = GameConfig::PATH_MIN_STEP;
}

// Lets g_push store a single clock per sample: the pause once the round has ended, the round time
// otherwise.
double round_clock(RoundState s, double time_left, double pause_left) {
    return s == RoundState::ENDED ? pause_left : time_left;
}

}  // namespace

// --- Welcome and join -------------------------------------------------------------------------

bool NetWorldView::on_welcome(Protocol::ByteSpan body, double at) {
    // The version is read before the full decode, since a welcome of another version may have a
    // different layout. A mismatch counts as handled and returns true; false means the body could
    // not be read.
    const auto version = Protocol::peek_welcome_version(body);
    if (!version) return false;
    if (*version != debug_protocol_version) {
        fail(std::string(Protocol::R_VERSION));
        return true;
    }
    Protocol::Welcome w;
    if (!Protocol::decode_welcome(body, w)) return false;

    token_ = w.token;
    // Both resets come before the clock sample, g_push and the spawns below, because they clear
    // what those fill.
    if (reconnecting_) reset_link_state();
    reset_world();
    resyncing_ = false;
    // The next advance then jumps straight to its target time instead of steering there from the
    // former world's time.
    clock_.stop();
    local_id = w.your_id;
    room_code = w.code;
    mode = w.mode;
    arena_radius = w.arena_radius;
    latest_arena_ = w.arena_radius;
    time_left = w.time_left;
    pause_left = w.pause_left;
    latest_round_ = w.round_state;
    final_ranking = w.final_ranking;
    // Set without a comparison, so a welcome may move the newest tick back, which on_snapshot
    // refuses to do.
    newest_tick_ = w.tick;
    const double gap = clock_.add_sample(w.tick, at, poll_stale_);
    if (gap >= 0.0) diag_.on_gap(gap);
    g_push(w.tick, w.arena_radius, w.round_state,
           round_clock(w.round_state, w.time_left, w.pause_left));
    if (w.round_state != round_state) {
        round_state = w.round_state;
        // Listeners hear of the round only after joined has gone out. When emit_guarded answers
        // false, the method leaves at once and touches no further member.
        if (joined_emitted_ && !emit_guarded(round_state_changed, round_state)) return true;
    }
    // Relies on local_id set above, by which spawn_snake recognises the player's own snake. No
    // snake_spawned is emitted for snakes that come with the welcome.
    for (const Protocol::WireSnake& rec : w.snakes)
        spawn_snake(rec, w.tick, false);
    for (const Protocol::WirePickup& p : w.pickups)
        k_add(p.id, p.pos, p.kind);
    welcomed_ = true;
    // With 3 chunks announced, the third on_pellet_chunk call finishes the join; with none, it
    // finishes here.
    chunks_left_ = w.pellet_chunks;
    if (state_ == State::JOINING) state_ = State::JOINED;
    if (chunks_left_ == 0) finish_join();
    return true;
}

// Versions are flushed and flags changed before the signal, so a handler sees the final state. A
// further welcome on a link that has already joined emits neither signal.
void NetWorldView::finish_join() {
    flush_versions();
    if (reconnecting_) {
        reconnecting_ = false;
        reconnect_attempt_ = 0;
        emit_guarded(reconnected, room_code);
    } else if (!joined_emitted_) {
        joined_emitted_ = true;
        emit_guarded(joined, room_code);
    }
}

// Runs only for a reconnect; a welcome on a link that stayed up keeps its timing and sequence
// history.
void NetWorldView::reset_link_state() {
    clock_.reset_link();
    newest_tick_ = -1;
    seq_ = 0;
    l_ack_ = 0;
    lag_ = 0.0;
    lag_init_ = false;
    std::fill(in_seq_.begin(), in_seq_.end(), -1);
    l_prev_tick_ = -1;
    lt_ = -1;
    rtt_ = 0.0;
}

bool NetWorldView::on_pellet_chunk(Protocol::ByteSpan body) {
    std::vector<Protocol::WirePellet> pellets;
    if (!Protocol::decode_pellet_chunk(body, pellets)) return false;
    for (const Protocol::WirePellet& p : pellets)
        p_add(p.id, p.pos, p.value, p.color());
    // The check for a positive count keeps an extra chunk from driving it below zero or finishing
    // the join twice.
    if (chunks_left_ > 0 && --chunks_left_ == 0) finish_join();
    return true;
}

bool NetWorldView::on_leaderboard(Protocol::ByteSpan body) {
    if (body.size() < 4) return false;
    // Low byte first: bytes 44 and 1 give 44 + 256 = 300.
    rank_ = body[0] | (body[1] << 8);
    Protocol::Leaderboard lb;
    if (!Protocol::decode_leaderboard(body, lb)) return false;
    lb_ = std::move(lb.top);
    return true;
}

// --- Snapshots --------------------------------------------------------------------------------

void NetWorldView::on_snapshot(Protocol::ByteSpan body, double at) {
    Protocol::Snapshot snap;
    if (Protocol::decode_snapshot(body, snap) == Protocol::SnapshotRead::Ignored) return;
    const int64_t tick = snap.head.tick;
    if (tick <= newest_tick_) return;  // late or repeated: never moves anything back
    hunters.assign(snap.head.hunters.begin(), snap.head.hunters.end());
    ++snapshots_received_;
    latest_round_ = snap.round_state;
    newest_tick_ = tick;
    latest_arena_ = snap.arena_radius;
    const double gap = clock_.add_sample(tick, at, poll_stale_);
    if (gap >= 0.0) diag_.on_gap(gap);
    g_push(tick, snap.arena_radius, snap.round_state, snap.round_clock);
    // A negative id leaves the current local snake in place.
    if (snap.head.your_id >= 0 && snap.head.your_id != local_id) {
        local_id = snap.head.your_id;
        list_dirty_ = true;
    }
    local_nemesis_id = snap.head.nemesis;
    respawn_wait = snap.head.respawn_wait;
    nuke_ready = (snap.head.local_flags & Protocol::LF_NUKE_READY) != 0;
    for (const Protocol::SnapshotEntry& e : snap.snakes) {
        // A snake may show up here before its spawn is handled; its entry is then created so that
        // the sample has somewhere to go.
        NetSnake& ns = snake_for(e.wire_id);
        uint32_t flags = e.flags;
        if (e.alive) {
            double t1 = 0.0, t2 = 0.0;
            if (e.flags & Protocol::F_POWERS) flags |= pack_powers(e.powers, t1, t2);
            ns.push(tick, e.pos, e.angle, e.mass, flags, t1, t2);
            // The local snake's sample also goes to on_local_sample, with the acknowledged input
            // and the arrival time.
            if (e.wire_id == local_id)
                on_local_sample(tick, e.pos, e.angle, e.mass, flags, t1, t2,
                                static_cast<uint16_t>(snap.head.input_ack), at);
        } else if (ns.empty()) {
            // A dead entry's pose is not used. The last known pose is repeated with the new flags,
            // so the snake does not jump; without an earlier sample, zeros stand in.
            ns.push(tick, Vec2{}, 0.0, 0.0, flags, 0.0, 0.0);
        } else {
            ns.push(tick, ns.h_pos.back(), ns.h_angle.back(), ns.h_mass.back(), flags, 0.0, 0.0);
        }
    }
}

// --- Snakes -----------------------------------------------------------------------------------

NetSnake& NetWorldView::snake_for(int id) {
    // Indexing inserts an empty slot for a new id, filled on first use. The snake lives on the
    // heap, so the reference stays valid while others are added, until its slot is cleared.
    auto& slot = snakes_[id];
    if (!slot) {
        slot = std::make_unique<NetSnake>();
        slot->view->id = id;
    }
    return *slot;
}

// Caps the length at what MAX_SEGMENTS points can span. Points have one gap fewer than their
// count: 5 points at spacing 4 reach 16.
double NetWorldView::body_len_for_mass(double m) {
    return std::min(GameConfig::length_for_mass(m),
                    GameConfig::segment_spacing(GameConfig::radius_for_mass(m)) *
                        (GameConfig::MAX_SEGMENTS - 1));
}

void NetWorldView::sample_body(NetSnake& ns, double mass, bool trim) {
    const double radius = GameConfig::radius_for_mass(mass);
    const double length = body_len_for_mass(mass);
    // Trimming waits for two slacks of excess and then leaves one, so it does not run on each
    // call. With length 100 and slack 10, nothing is cut up to 120, then the path goes down to
    // 110.
    if (trim && ns.path.total_length > length + 2.0 * trail_slack_)
        ns.path.trim(length + trail_slack_);
    ns.view->body_count = ns.path.sample(GameConfig::segment_spacing(radius), length,
                                         GameConfig::MAX_SEGMENTS, ns.view->body);
}

// Starts a snake, or restarts one whose id is already known, so state from its former life has to
// be overwritten or dropped here.
void NetWorldView::spawn_snake(const Protocol::WireSnake& rec, int64_t tick, bool emit) {
    NetSnake& ns = snake_for(rec.wire_id);
    SnakeView& v = *ns.view;
    v.id = rec.wire_id;
    v.name = rec.name;
    v.skin = rec.skin;
    v.is_bot = rec.is_bot;
    v.alive = rec.alive;
    v.boosting = rec.boosting;
    v.shielded = rec.shielded;
    v.mass = rec.mass;
    v.radius = GameConfig::radius_for_mass(rec.mass);
    v.angle = rec.angle;
    v.kills = rec.kills;
    v.emote = rec.emote;
    v.quip = rec.quip;
    ns.pdur.fill(0.0);
    for (int i = 0; i < rec.powers.count; ++i) {
        const auto kind = static_cast<std::size_t>(rec.powers.items[i].kind);
        // Skips a kind outside the table, which would write out of bounds, and a duration that is
        // not positive.
        if (kind < ns.pdur.size() && rec.powers.items[i].duration > 0.0)
            ns.pdur[kind] = rec.powers.items[i].duration;
    }
    if (!rec.body.empty()) v.head = rec.body.front();
    init_path(ns.path, rec.body, rec.angle);
    ns.spawned = true;
    ns.spawn_tick = tick;
    ns.committed = tick;
    ns.extrap_tick = -1;
    ns.err = Vec2{};
    ns.aerr = 0.0;
    // Must precede the push below, so that older samples of the same id do not lead into the new
    // life.
    ns.drop_before_tick(tick);
    double t1 = 0.0, t2 = 0.0;
    uint32_t flags = pack_powers(rec.powers, t1, t2);
    // The record carries these states as separate bools; they become flag bits so that the spawn
    // sample has the same form as snapshot samples.
    if (v.alive) flags |= Protocol::F_ALIVE;
    if (v.boosting) flags |= Protocol::F_BOOST;
    if (v.shielded) flags |= Protocol::F_SHIELD;
    ns.push(tick, v.head, v.angle, v.mass, flags, t1, t2);
    apply_powers(ns, flags, t1, t2);
    const bool local = rec.wire_id == local_id;
    if (v.alive) {
        sample_body(ns, v.mass, local);
    } else {
        v.body_count = 0;
    }
    list_dirty_ = true;
    // Needs the path and first sample built above. The signal follows last, so its handler finds a
    // complete snake.
    if (local) restart_prediction(ns);
    if (emit) emit_guarded(snake_spawned, v.id);
}

// --- Pellets and pickups ----------------------------------------------------------------------

void NetWorldView::p_add(uint32_t id, Vec2 pos, double value, Color color) {
    pellets_dirty_ = true;
    auto it = pidx_.find(id);
    if (it != pidx_.end()) {
        own_pellet_pos()[it->second] = pos;
        own_pellet_value()[it->second] = static_cast<float>(value);
        own_pellet_color()[it->second] = color;
        return;
    }
    pidx_[id] = pellet_count;
    pellet_ids_.push_back(id);
    own_pellet_pos().push_back(pos);
    own_pellet_value().push_back(static_cast<float>(value));
    own_pellet_color().push_back(color);
    ++pellet_count;
}

// Fills the hole with the last pellet instead of shifting the rest. Removing 7 from ids 7, 9, 4
// moves 4 to slot 0 and leaves 4, 9. Order is not kept, so a slot number must not be held across a
// removal. An unknown id changes nothing.
bool NetWorldView::p_remove(uint32_t id) {
    auto it = pidx_.find(id);
    if (it == pidx_.end()) return false;
    const int at = it->second;
    const int last = pellet_count - 1;
    if (at != last) {
        pellet_ids_[at] = pellet_ids_[last];
        own_pellet_pos()[at] = own_pellet_pos()[last];
        own_pellet_value()[at] = own_pellet_value()[last];
        own_pellet_color()[at] = own_pellet_color()[last];
        pidx_[pellet_ids_[at]] = at;
    }
    pellet_ids_.pop_back();
    own_pellet_pos().pop_back();
    own_pellet_value().pop_back();
    own_pellet_color().pop_back();
    pidx_.erase(id);
    --pellet_count;
    pellets_dirty_ = true;
    return true;
}

// Follows the same slot scheme as p_add; kids_, pickup_pos, pickup_kind and pickup_count must
// change together.
void NetWorldView::k_add(uint32_t id, Vec2 pos, PowerUp kind) {
    pickups_dirty_ = true;
    auto it = kidx_.find(id);
    if (it != kidx_.end()) {
        pickup_pos[it->second] = pos;
        pickup_kind[it->second] = static_cast<int32_t>(kind);
        return;
    }
    kidx_[id] = pickup_count;
    kids_.push_back(id);
    pickup_pos.push_back(pos);
    pickup_kind.push_back(static_cast<int32_t>(kind));
    ++pickup_count;
}

bool NetWorldView::k_remove(uint32_t id) {
    auto it = kidx_.find(id);
    if (it == kidx_.end()) return false;
    const int at = it->second;
    const int last = pickup_count - 1;
    // When the removed pickup is itself the last, there is nothing to move and popping is enough.
    // Otherwise the moved id's index must be updated, or later lookups would point past the end.
    if (at != last) {
        kids_[at] = kids_[last];
        pickup_pos[at] = pickup_pos[last];
        pickup_kind[at] = pickup_kind[last];
        kidx_[kids_[at]] = at;
    }
    kids_.pop_back();
    pickup_pos.pop_back();
    pickup_kind.pop_back();
    kidx_.erase(id);
    --pickup_count;
    pickups_dirty_ = true;
    return true;
}

// Folds all changes since the last call into one step: 40 added pellets raise the version by 1.
void NetWorldView::flush_versions() {
    if (pellets_dirty_) ++pellets_version;
    if (pickups_dirty_) ++pickups_version;
    pellets_dirty_ = false;
    pickups_dirty_ = false;
}

// Empties the world but keeps the version counters, which go on rising so that a reader comparing
// versions notices the change.
void NetWorldView::reset_world() {
    snakes_.clear();
    list_.clear();
    list_dirty_ = true;
    evq_.clear();
    gone_pellets_.clear();
    gone_pickups_.clear();
    take_pos_.clear();
    pellet_ids_.clear();
    pidx_.clear();
    own_pellet_pos().clear();
    own_pellet_value().clear();
    own_pellet_color().clear();
    pellet_count = 0;
    kids_.clear();
    kidx_.clear();
    pickup_pos.clear();
    pickup_kind.clear();
    pickup_count = 0;
    // Emptying counts as a change, even if no pellet or pickup follows.
    pellets_dirty_ = true;
    pickups_dirty_ = true;
    globals_.clear();
    arena_vis_ = -1.0;
    p_active_ = false;
    lt_ = -1;
    l_prev_tick_ = -1;
    reconcile_pending_ = false;
}

}  // namespace zibble
