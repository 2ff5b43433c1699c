#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/game_config.h"
#include "core/leaderboard_entry.h"
#include "core/signal.h"
#include "core/vec2.h"
#include "core/world_rect.h"
#include "view/net_stats.h"

namespace zibble {

// One active power of a snake as shown.
struct PowerView {
    PowerUp kind = PowerUp::NONE;
    double time_left = 0.0;  // seconds
    double duration = 0.0;   // full duration, seconds
    constexpr bool operator==(const PowerView&) const = default;
};

// One snake as shown this frame. A view keeps exactly one record per snake and
// updates it in place, so the same object is seen from frame to frame until
// the snake leaves the match. A dead snake keeps its record (alive false,
// body_count 0).
struct SnakeView {
    int64_t id = -1;
    std::string name;
    int skin = 0;
    bool is_bot = false;
    bool alive = true;
    bool shielded = false;  // spawn shield, not the SHIELD power
    bool boosting = false;
    double mass = 10.0;
    double radius = 16.0;
    double angle = 0.0;  // radians, within [-pi, pi] up to interpolation
    Vec2 head;           // for a dead snake: where it died
    // Body samples, head first, segment spacing apart. Reused from frame to
    // frame and only ever grown: entries from body_count on are stale.
    std::vector<Vec2> body;
    int body_count = 0;  // valid entries of body, at most MAX_SEGMENTS
    int64_t kills = 0;
    // Mirror of powers[0]; NONE, 0, 0 without powers.
    PowerUp power = PowerUp::NONE;
    double power_time_left = 0.0;
    double power_duration = 0.0;
    std::vector<PowerView> powers;  // every active power, at most MAX_ACTIVE_POWERS
    int punch_hits_left = 0;
    int emote = -1;  // -1: derived from the id
    int quip = -1;   // -1: derived from the id
};

// The one interface through which everything that draws, shows or steers a
// match talks to it, whatever runs it (a simulation inside the app, or a room
// on a room server). A view advances only when update() is called; it calls
// its consumers only through its signals, synchronously.
//
// This base class is itself an empty match: no snakes, an empty leaderboard,
// rank 0 and no signals. Implementations override the nine operations.
//
// Fields are written only by the implementation, inside update(), the two
// requests and (online) while connecting; consumers read them in between.
class WorldView {
  public:
    using SnakeList = std::vector<std::shared_ptr<const SnakeView>>;
    using Leaderboard = std::vector<LeaderboardEntry>;

    WorldView();
    virtual ~WorldView();
    WorldView(const WorldView&) = delete;
    WorldView& operator=(const WorldView&) = delete;

    // --- Match state ---
    int64_t local_id = -1;  // the local player's snake, -1 when there is none
    Mode mode = Mode::ENDLESS;
    RoundState round_state = RoundState::PLAYING;
    double time_left = 0.0;  // Rush seconds left; 0 in Endless and while ENDED
    double arena_radius = 2000.0;
    std::string room_code;          // "" offline
    int64_t local_nemesis_id = -1;  // the snake last credited with killing the local one
    std::vector<int64_t> hunters;   // live snakes whose nemesis is the local snake
    double respawn_wait = 0.0;      // seconds until the dead local snake may respawn
    Leaderboard final_ranking;      // the ended Rush round, best first; empty otherwise
    bool nuke_ready = false;
    DeathCause last_death_cause = DeathCause::BODY;
    NetStats net_stats;  // online only

    // --- Pellets: pellet_count entries of three parallel arrays ---
    // Their order carries no meaning (an entry is removed by moving the last
    // one into its place). Changes show only through pellets_version.
    int pellet_count = 0;
    const std::vector<Vec2>& pellet_pos() const { return *pellet_pos_; }
    const std::vector<float>& pellet_value() const { return *pellet_value_; }
    const std::vector<Color>& pellet_color() const { return *pellet_color_; }
    int64_t pellets_version = 0;

    // --- Power-up pickups on the floor: pickup_count entries ---
    int pickup_count = 0;
    std::vector<Vec2> pickup_pos;
    std::vector<int32_t> pickup_kind;  // PowerUp values
    int64_t pickups_version = 0;

    // --- Signals, emitted synchronously from inside the view's calls ---
    Signal<Vec2, Color, double, int64_t> pellet_eaten;  // pos, color, value, eater
    Signal<int64_t> snake_spawned;                      // snake
    Signal<int64_t, int64_t, Vec2, double> snake_died;  // snake, killer (-1), pos, mass
    Signal<int64_t, int64_t> revenge;                   // avenger, target
    Signal<RoundState> round_state_changed;
    Signal<const std::string&> connection_lost;   // reason code
    Signal<int64_t, PowerUp, Vec2> power_picked;  // snake, power, where the pickup lay
    Signal<int64_t, PowerUp> power_ended;         // snake, power
    // puncher, victim, mass taken, pos, punches left to the puncher
    Signal<int64_t, int64_t, double, Vec2, int> punched;
    Signal<int64_t, const std::vector<int64_t>&> nuked;  // nuker, victims

    // --- Operations ---
    // Advances the view by one displayed frame of `delta` seconds.
    virtual void update(double delta);
    // Every snake in the match, dead ones included, by ascending id. The same
    // list may be returned until the set of snakes changes; do not keep it
    // across calls that can change it.
    virtual const SnakeList& get_snakes();
    // The record of a snake, null when it is not (or not yet) in the match.
    virtual std::shared_ptr<const SnakeView> get_snake(int64_t id);
    // The top live snakes by mass (ties to the lower id), at most `top`; the
    // live local snake is appended when it is not among them. The board may be
    // rebuilt in place by the next call (another `top`, a later tick): copy it
    // to keep it.
    virtual const Leaderboard& get_leaderboard(int top = 10);
    // 1-based rank of the live local snake; 0 when dead or absent.
    virtual int local_rank();
    // The local player's steering wish for this frame.
    virtual void send_input(double target_angle, bool boost);
    virtual void request_respawn();
    virtual void request_nuke();
    // Releases the match's source; the view emits nothing afterwards.
    virtual void close();

    // --- Optional members: has_X() tells whether this view offers X; an
    // absent member reads as false or 0 and ignores writes. ---
    // The visible world rectangle (grown by a quarter of its width on every
    // side) outside which a view may skip sampling bodies.
    virtual bool has_cull_rect() const { return false; }
    virtual WorldRect cull_rect() const { return {}; }
    virtual void set_cull_rect(const WorldRect& /*rect*/) {}
    // While true, a connection_lost is followed by the view's own retries.
    virtual bool has_reconnecting() const { return false; }
    virtual bool reconnecting() const { return false; }
    virtual bool has_reconnect_attempt() const { return false; }
    virtual int reconnect_attempt() const { return 0; }
    // A match on the local network.
    virtual bool has_lan() const { return false; }
    virtual bool lan() const { return false; }

  protected:
    // Shows the given arrays as the pellet arrays; the view must keep them
    // alive and in place while bound. Null restores the view's own arrays.
    void bind_pellet_arrays(const std::vector<Vec2>* pos, const std::vector<float>* value,
                            const std::vector<Color>* color);
    // The view's own pellet storage, for implementations that fill it.
    std::vector<Vec2>& own_pellet_pos() { return own_pellet_pos_; }
    std::vector<float>& own_pellet_value() { return own_pellet_value_; }
    std::vector<Color>& own_pellet_color() { return own_pellet_color_; }

    static const SnakeList& empty_snakes();
    static const Leaderboard& empty_leaderboard();

  private:
    std::vector<Vec2> own_pellet_pos_;
    std::vector<float> own_pellet_value_;
    std::vector<Color> own_pellet_color_;
    const std::vector<Vec2>* pellet_pos_;
    const std::vector<float>* pellet_value_;
    const std::vector<Color>* pellet_color_;
};

}  // namespace zibble
