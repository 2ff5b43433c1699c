#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/client/net_diag.h"
#include "net/client/net_events.h"
#include "net/client/net_snake.h"
#include "net/client/render_clock.h"
#include "net/protocol/buffer.h"
#include "net/protocol/packets.h"
#include "view/world_view.h"

namespace zibble {

// The world view of a room on a room server, mirrored over one WebSocket
// link: it creates, joins or rejoins the room, keeps a copy of its snakes,
// pellets, pickups and round, plays other snakes back on an adaptive render
// clock a short delay behind the server, predicts the local snake ahead of
// the server's echo, and reconnects by itself when a joined link is lost.
//
// What the creator does, in this order:
//   1. construct it; set_lan() (and auto_reconnect, diag_url, diag_enabled);
//   2. connect joined and connection_lost (and reconnected when wanted);
//   3. call connect_to() once;
//   4. call poll() every frame until joined or connection_lost;
//   5. after joined: every frame send_input(), then update(), which polls;
//   6. on connection_lost: while reconnecting() keep calling update(), the
//      view retries by itself; otherwise the match is over (last_reason());
//   7. close() to leave, also a view that is still connecting or has failed.
//
// Everything runs inside poll() and update() on the caller's thread. Any
// listener may close or drop the view from inside a signal; the view stops
// where it is.
class NetWorldView : public WorldView {
  public:
    // --- Link ---
    static constexpr double CONNECT_TIMEOUT = 10.0;  // connecting, outside reconnecting
    static constexpr double ATTEMPT_TIMEOUT = 6.0;   // a reconnect attempt, to be welcomed
    static constexpr double SILENCE_TIMEOUT = 6.0;   // nothing received, joining or joined
    static constexpr double RESYNC_RETRY = 3.0;      // an unanswered resync is repeated
    static constexpr double STALE_POLL_GAP = 0.2;    // a longer gap between polls is stale
    static constexpr double SUSPEND_GAP = 1.0;       // a longer gap counts toward no time-out
    static constexpr double RECONNECT_DELAYS[4] = {1.0, 2.0, 4.0, 8.0};
    static constexpr double RECONNECT_WINDOW = 60.0;
    static constexpr double NUKE_SPACING = 1.0;
    static constexpr double LINGER_SECONDS = 0.5;
    // --- Packed flags of a sample ---
    static constexpr int PW_K1_SHIFT = 8;
    static constexpr int PW_K2_SHIFT = 12;
    static constexpr int PW_HITS_SHIFT = 16;
    static constexpr bool PREDICT_POSITION = true;
    // --- Replication ---
    static constexpr int GONE_KEEP_TICKS = 300;
    static constexpr int GONE_PURGE_FRAMES = 60;
    // --- Playback ---
    static constexpr double HISTORY_KEEP = 3;  // ticks kept behind the render tick
    static constexpr double BLEND_TAU = 0.07;
    static constexpr double BLEND_MAX_R = 27.0;
    static constexpr double BLEND_FLOOR = 0.05;  // a smaller blend error vanishes
    static constexpr double TELEPORT_DIST = 400.0;
    static constexpr double EXTRAP_TURN_TAU = 0.12;
    // --- Local prediction ---
    static constexpr double CORRECTION_TAU = 0.12;
    static constexpr double CORRECTION_TAU_SMALL = 0.35;
    static constexpr double CORRECTION_BIG = 40.0;
    static constexpr double CORRECTION_MAX_R = 60.0;
    static constexpr double CORRECTION_FLOOR = 0.02;     // a smaller correction vanishes
    static constexpr double CORRECTION_BIG_ANGLE = 0.5;  // radians
    static constexpr double MAX_REPLAY_SECONDS = 1.0;
    static constexpr int INPUT_HISTORY = 64;
    static constexpr int CT_HISTORY = 256;
    static constexpr int MAX_PRED_STEPS = 8;

    // Link states, in this order.
    enum class State { IDLE, CONNECTING, JOINING, JOINED, FAILED, CLOSED, WAIT_RECONNECT };

    // Opens the packet transport of one connection attempt to `url`, the
    // client role, connecting; null when it cannot be made ("unreachable").
    using TransportFactory =
        std::function<std::shared_ptr<Protocol::PacketTransport>(const std::string& url)>;

    NetWorldView();
    ~NetWorldView() override;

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

    bool has_reconnecting() const override { return true; }
    bool reconnecting() const override { return reconnecting_; }
    bool has_reconnect_attempt() const override { return true; }
    int reconnect_attempt() const override { return reconnect_attempt_; }
    bool has_lan() const override { return true; }
    bool lan() const override { return lan_; }

    // --- Joining ---
    // Starts joining a room; ignored unless the view is still idle. `action`
    // "join" or "rejoin" asks for room `code` (normalised), anything else
    // creates one. With an empty player_id the identity comes from the match
    // session, except for a LAN view, which sends none. Emits nothing itself:
    // a failure found here is reported by the next poll().
    void connect_to(const std::string& url, const std::string& action, const std::string& code,
                    Mode mode, const std::string& name, int skin, int emote = -1, int quip = -1,
                    const std::string& player_id = "", const std::string& player_token = "");
    // One step of the link: received messages, time-outs, reconnecting.
    void poll();
    bool is_joined() const;
    State state() const { return state_; }

    // The player's text for a reason code.
    static std::string describe(std::string_view reason);

    // Emitted once, when the first join completes (welcome and pellets in).
    Signal<const std::string&> joined;
    // Emitted after every completed automatic rejoin.
    Signal<const std::string&> reconnected;

    // --- Settings, before connect_to ---
    void set_lan(bool on) { lan_ = on; }
    bool auto_reconnect = true;
    std::string diag_url;  // reports go here instead of the player service
    bool diag_enabled = true;
    // Where connections come from; a WebSocket client by default.
    TransportFactory transport_factory;

    // --- Read-outs ---
    const std::string& last_reason() const { return last_reason_; }
    const std::string& last_reason_text() const { return last_reason_text_; }
    double pause_left = 0.0;  // seconds left of the pause after an ended round
    const std::vector<uint32_t>& pellet_ids() const { return pellet_ids_; }
    double rtt() const { return rtt_; }  // smoothed round trip, seconds
    int64_t bytes_received() const { return bytes_received_; }
    int64_t packets_received() const { return packets_received_; }
    int64_t snapshots_received() const { return snapshots_received_; }
    // The playback delay in force now, seconds.
    double effective_delay() const;
    // The diagnostics report of the window so far.
    nlohmann::ordered_json diag_body(double now) const;

    // --- Diagnostic hooks; nothing in the app uses them ---
    double debug_latency = 0.0;  // every packet, both ways, is held this long
    double debug_jitter = 0.0;   // plus a uniform share of this
    void debug_stall_inbound(double seconds);
    void debug_stall_outbound(double seconds);
    void debug_drop_connection();
    double debug_clock = -1.0;  // when >= 0, the view's clock
    bool debug_recording = false;
    std::vector<Protocol::Bytes> debug_record;
    // Joining, with every clock at now; packets then come from debug_feed().
    void debug_begin_replay();
    void debug_feed(Protocol::ByteSpan packet);
    int debug_protocol_version;
    double debug_render_tick() const;
    double debug_delay() const { return clock_.delay_target(); }
    std::size_t debug_max_packet() const { return debug_max_packet_; }
    double debug_last_correction = 0.0;
    double debug_max_correction = 0.0;
    double debug_turn_calib() const { return turn_calib_; }
    bool debug_log_corrections = false;
    std::vector<std::vector<double>> debug_corrections;
    const nlohmann::ordered_json& debug_last_diag() const { return last_diag_; }
    const RenderClock& debug_render_clock() const { return clock_; }

  private:
    struct Held {  // a packet held back by link conditioning
        double release = 0.0;
        Protocol::Bytes bytes;
        bool snapshot_kind = false;
    };

    // Link (net_world_view_link.cpp).
    double now() const;
    void start_transport();
    void shutdown_transport(bool linger);
    void on_packet(Protocol::ByteSpan bytes);
    void handle_packet(Protocol::ByteSpan bytes);
    void send(const Protocol::Bytes& bytes, bool snapshot_kind);
    void send_now(Protocol::ByteSpan bytes, bool snapshot_kind);
    void send_join();
    void send_resync();
    void release_held();
    void lost(const std::string& reason);
    void fail(const std::string& reason);
    bool stopped() const;  // CLOSED, FAILED or WAIT_RECONNECT
    // Emits with the view guarded: false when a listener closed or dropped it.
    template <typename Sig, typename... A>
    bool emit_guarded(Sig& sig, A&&... args);

    // Replication (net_world_view_world.cpp, net_world_view_events.cpp).
    bool on_welcome(Protocol::ByteSpan body, double at);
    bool on_pellet_chunk(Protocol::ByteSpan body);
    bool on_leaderboard(Protocol::ByteSpan body);
    bool on_events(Protocol::ByteSpan body, uint32_t tick_hint);
    void on_snapshot(Protocol::ByteSpan body, double at);
    void finish_join();
    void reset_world();
    void reset_link_state();
    bool is_local_event(const Protocol::Event& e) const;
    void apply_event(const QueuedEvent& e);
    void apply_due_events(double rt);
    void purge_gone(double rt);
    void set_round_state(RoundState s);
    void spawn_snake(const Protocol::WireSnake& rec, int64_t tick, bool emit);
    NetSnake& snake_for(int id);
    void sample_body(NetSnake& ns, double mass, bool trim);
    static double body_len_for_mass(double m);
    void p_add(uint32_t id, Vec2 pos, double value, Color color);
    bool p_remove(uint32_t id);
    void k_add(uint32_t id, Vec2 pos, PowerUp kind);
    bool k_remove(uint32_t id);
    void flush_versions();

    // Playback (net_world_view_playback.cpp).
    void play_frame(double t);
    void g_push(int64_t tick, double arena, RoundState round, double clock);
    void update_globals(double rt, double frame_dt);
    void update_remote(NetSnake& ns, double rt, double frame_dt);
    void extrapolate(const NetSnake& ns, int i, double rt, Vec2& pos, double& angle) const;
    void apply_powers(NetSnake& ns, uint32_t flags, double t1, double t2);
    static bool has_power(uint32_t flags, PowerUp kind);
    static double model_speed(bool boosting, bool speed_power);
    double head_limit(double radius) const;
    Vec2 clamp_head(Vec2 p, double radius) const;

    // Local prediction (net_world_view_local.cpp).
    void update_local(double frame_dt, double t);
    void send_input_now(double t);
    void on_local_sample(int64_t tick, Vec2 pos, double angle, double mass, uint32_t flags,
                         double pt1, double pt2, uint16_t ack, double at);
    void reconcile();
    void step_model(double mass, bool speed_power, double target, bool boost, double dt);
    void restart_prediction(const NetSnake& ns);

    // Statistics and the report (net_world_view_diag.cpp).
    void track_stats(double t, double frame_dt);
    void refresh_net_stats(double t);
    void post_diag(double t);

    // --- Request ---
    std::string url_;
    int action_ = 0;
    std::string req_code_;
    Mode req_mode_ = Mode::ENDLESS;
    std::string req_name_;
    int req_skin_ = 0;
    int req_emote_ = -1;
    int req_quip_ = -1;
    std::string req_player_id_;
    std::string req_player_token_;
    bool lan_ = false;

    // --- Link ---
    State state_ = State::IDLE;
    std::shared_ptr<Protocol::PacketLayer> mp_;
    std::shared_ptr<Protocol::PacketTransport> ws_;
    std::vector<uint64_t> ws_conns_;  // signal ids on ws_, in signal order
    std::string pending_fail_;
    bool flag_connected_ = false;
    bool flag_failed_ = false;
    bool flag_disconnected_ = false;
    std::vector<Protocol::Bytes> inbox_;
    double connect_started_ = 0.0;
    double last_recv_ = 0.0;
    double last_poll_ = 0.0;
    bool poll_stale_ = false;
    uint16_t expect_rseq_ = 0;
    bool resyncing_ = false;
    double resync_sent_at_ = -100.0;
    bool welcomed_ = false;
    bool joined_emitted_ = false;
    int chunks_left_ = 0;
    uint32_t token_ = 0;
    double reconnect_at_ = 0.0;
    double reconnect_started_ = 0.0;
    double last_nuke_req_ = -10.0;
    bool reconnecting_ = false;
    int reconnect_attempt_ = 0;
    std::string last_reason_;
    std::string last_reason_text_;
    // Cleared when the view is destroyed: an emission that outlives it stops.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // --- Link conditioning ---
    std::vector<Held> delayed_in_;
    std::vector<Held> delayed_out_;
    double last_in_release_ = 0.0;
    double last_out_release_ = 0.0;
    double stall_in_until_ = 0.0;
    double stall_out_until_ = 0.0;
    std::mt19937 rng_;
    std::size_t debug_max_packet_ = 0;

    // --- Replication ---
    std::unordered_map<int, std::unique_ptr<NetSnake>> snakes_;
    SnakeList list_;
    bool list_dirty_ = true;
    EventQueue evq_;
    std::unordered_map<uint32_t, int64_t> gone_pellets_;
    std::unordered_map<uint32_t, int64_t> gone_pickups_;
    std::vector<uint32_t> pellet_ids_;
    std::unordered_map<uint32_t, int> pidx_;
    std::vector<uint32_t> kids_;
    std::unordered_map<uint32_t, int> kidx_;
    bool pellets_dirty_ = false;
    bool pickups_dirty_ = false;
    std::unordered_map<int, Vec2> take_pos_;
    Leaderboard lb_;
    Leaderboard board_;  // what get_leaderboard answered last
    int rank_ = 0;
    int64_t newest_tick_ = -1;
    double latest_arena_ = 2000.0;
    RoundState latest_round_ = RoundState::PLAYING;
    double trail_slack_ = 48.0;
    uint64_t frames_ = 0;
    int64_t bytes_received_ = 0;
    int64_t packets_received_ = 0;
    int64_t snapshots_received_ = 0;

    // --- Render clock and playback ---
    RenderClock clock_;
    GlobalSamples globals_;
    double arena_vis_ = -1.0;
    double last_update_ = 0.0;

    // --- Local prediction ---
    double input_angle_ = 0.0;
    bool input_boost_ = false;
    bool have_input_ = false;
    int64_t seq_ = 0;
    std::vector<int64_t> in_seq_;
    std::vector<int64_t> in_ct_;
    std::vector<double> in_time_;
    int64_t ct_ = 0;
    std::vector<int64_t> ct_tick_;
    std::vector<float> ct_angle_;
    std::vector<uint8_t> ct_boost_;
    int ticks_per_input_ = 2;
    double held_angle_ = 0.0;
    bool held_boost_ = false;
    bool p_active_ = false;
    Vec2 p_head_;
    double p_angle_ = 0.0;
    double p_acc_ = 0.0;
    bool p_snap_next_ = false;
    Vec2 corr_;
    double corr_angle_ = 0.0;
    double speed_calib_ = 1.0;
    double turn_calib_ = 1.0;
    double local_mass_ = 10.0;
    int64_t lt_ = -1;
    Vec2 l_pos_;
    double l_angle_ = 0.0;
    double l_mass_ = 10.0;
    uint32_t l_flags_ = 0;
    double l_pt1_ = 0.0;
    double l_pt2_ = 0.0;
    int64_t l_ack_ = 0;
    double lag_ = 0.0;
    bool lag_init_ = false;
    int64_t l_prev_tick_ = -1;
    Vec2 l_prev_pos_;
    double l_prev_angle_ = 0.0;
    bool reconcile_pending_ = false;
    Vec2 st_head_;
    double st_angle_ = 0.0;
    double wall_glide_ = 0.5;
    double wall_glide_rate_ = 0.0;
    double rtt_ = 0.0;

    // --- Statistics and diagnostics ---
    NetDiag diag_;
    nlohmann::ordered_json last_diag_;
};

template <typename Sig, typename... A>
bool NetWorldView::emit_guarded(Sig& sig, A&&... args) {
    const std::shared_ptr<bool> alive = alive_;
    sig.emit(std::forward<A>(args)...);
    return *alive && state_ != State::CLOSED && state_ != State::FAILED;
}

}  // namespace zibble
