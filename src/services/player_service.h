#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_config.h"
#include "core/signal.h"
#include "platform/sys/json.h"

namespace zibble {

namespace http {
class HttpClient;
}
class ConfigFile;

// The client of the public player API: a guest identity (its bearer token in
// the protected credential store), the server copy of the player's profile,
// best scores with a queue of offline runs, friends, room invites, presence,
// push devices, diagnostics and the share links. One instance for the whole
// run, made by the first get_service().
//
// Driving it (the app shell): tick(delta) every displayed frame, also while
// the game is paused; end_frame() at the end of every frame; the lifecycle
// calls when the system pauses or resumes the app or the window is asked to
// close. Requests go through the installed HTTP client (ServiceHost), which
// the frame loop polls; answers arrive as its completions. Nothing blocks.
class PlayerService {
  public:
    // (ok, HTTP status or 0 without an answer, the parsed body or null)
    using Answer = std::function<void(bool ok, int status, const Json& data)>;
    using PublicPlayerCallback = std::function<void(const Json& player)>;
    using InviteCallback = std::function<void(bool ok, const std::string& error)>;

    static constexpr const char* API = "/api/v1";
    static constexpr double TIMEOUT = 8.0;
    static constexpr double RETRY_MIN = 5.0;
    static constexpr double RETRY_MAX = 300.0;
    static constexpr std::size_t MAX_PENDING_SCORES = 20;
    static constexpr double PROFILE_SYNC_DELAY = 1.5;
    static constexpr double PRESENCE_EVERY = 30.0;
    static constexpr double INVITE_POLL_EVERY = 10.0;
    static constexpr double POLL_BACKOFF_MAX = 120.0;
    static constexpr double POLL_MISSING = 600.0;
    static constexpr double LAUNCH_POLL_EVERY = 1.0;
    static constexpr double PUSH_CHECK_EVERY = 5.0;
    // Answers are parsed in memory; this bounds what a server can make us hold.
    static constexpr std::size_t MAX_ANSWER_BYTES = std::size_t{4} << 20;
    // Key of the bearer token in the credential store.
    static constexpr const char* TOKEN_KEY = "player_api_token";

    // The single instance: the first call makes it and loads the profile
    // file; null while no HTTP client is installed (ServiceHost).
    static PlayerService* get_service();
    // The instance if one was made, without making one.
    static PlayerService* existing();
    // Drops the instance (tests; the app keeps it for the whole run).
    static void destroy_service();

    static std::string mode_key(Mode mode);

    ~PlayerService();
    PlayerService(const PlayerService&) = delete;
    PlayerService& operator=(const PlayerService&) = delete;

    // ----- driving
    void tick(double delta);
    void end_frame();
    void app_paused();
    void app_resumed();
    void close_requested();

    // ----- identity and profile
    const std::string& player_id() const { return player_id_; }
    bool has_identity() const { return !player_id_.empty() && !token_.empty(); }
    // The last server profile (GET "/players/me", PATCH answers merged over it).
    const Json& me() const { return me_; }
    // Whether the last exchange reached the server.
    bool online() const { return online_; }
    void ensure_guest();
    void get_me();
    void profile_changed();
    void update_me(const Json& fields = Json::object());
    std::string api_base() const;

    // ----- bests and runs (mode keys "endless" and "rush")
    // True when the rounded mass beats best(mode) as it stood before.
    bool record_run(const std::string& mode, double mass, int kills, bool was_online);
    void submit_offline_score(const std::string& mode, int mass, int kills);
    int best(const std::string& mode) const;

    // ----- friends, invites, presence, push, diagnostics, links
    void get_friends(const std::string& period, const std::string& mode, bool use_cache = true);
    void hide_friend(const std::string& pid);
    void get_public_player(const std::string& pid, PublicPlayerCallback callback);
    void send_invite(const std::string& friend_id, const std::string& room,
                     InviteCallback callback = {});
    bool invites_enabled() const { return invites_enabled_; }
    void set_invites_enabled(bool on);
    void request_push();
    void post_diag(const Json& stats);
    Json diag_context() const;
    std::string current_room() const;
    std::string brag_url() const;
    std::string challenge_url() const;

    // The main menu sets it before its one push request of the run; not saved.
    bool push_asked = false;

    Signal<const Json&> me_updated;
    Signal<const std::string&> identity_ready;
    Signal<const std::string&, int> best_changed;
    Signal<const std::string&, const Json&> friends_loaded;
    Signal<const std::string&, const std::string&> friends_failed;
    Signal<const Json&> invite_received;
    Signal<const std::string&> launch_room;
    Signal<bool> invites_setting_changed;

    // The player API request every call goes through (auth: send the bearer
    // token when one is held).
    void request(const std::string& method, const std::string& path, const Json* body, Answer done,
                 bool auth = true);

  private:
    explicit PlayerService(http::HttpClient& http);

    struct Bests {
        int endless = 0;
        int rush = 0;
        int& of(const std::string& mode) { return mode == "rush" ? rush : endless; }
        int of(const std::string& mode) const { return mode == "rush" ? rush : endless; }
    };

    void defer(std::function<void()> fn);
    void load_profile();
    void save_profile();
    void write_keys(ConfigFile& cfg) const;
    void store_token();
    std::string base_override_from_launch() const;

    void schedule_retry(int status);
    void run_retry();
    void forget_identity();
    void mark_profile_edited();
    void upload_profile(const Json& extra);
    void flush();
    void raise_server_best(const std::string& mode, int value);
    void apply_best_answer(const std::string& mode, const Json& best);
    void queue_score(const std::string& mode, int mass, int kills);

    void social_tick(double delta);
    void check_launch_room(double delta);
    void presence_tick(double delta);
    void inbox_tick(double delta);
    void push_tick(double delta);
    void send_offline_presence();
    static double poll_backoff(double current, int status, double base);

    http::HttpClient& http_;
    std::shared_ptr<bool> alive_;
    bool in_tree_ = false;
    std::vector<std::function<void()>> deferred_;

    std::string player_id_;
    std::string token_;
    // Grows whenever the identity is made or forgotten: answers to requests
    // sent under an earlier identity are dropped.
    int64_t identity_epoch_ = 0;
    std::string stored_token_;    // what the credential store holds
    bool token_in_file_ = false;  // no usable credential store: the file keeps it
    Json me_ = Json::object();
    bool online_ = false;
    bool invites_enabled_ = true;

    Bests local_best_;
    Bests server_best_;
    std::deque<Json> pending_scores_;
    bool profile_dirty_ = false;
    int64_t profile_gen_ = 0;
    bool creating_ = false;
    bool flushing_ = false;
    double retry_in_ = -1.0;
    double backoff_ = RETRY_MIN;
    double sync_in_ = 0.0;
    std::string base_override_;

    Json friends_cache_ = Json::object();
    bool app_active_ = true;
    double presence_in_ = 0.5;
    std::string presence_sent_;
    bool presence_busy_ = false;
    double presence_wait_ = PRESENCE_EVERY;
    double invite_in_ = 2.0;
    double invite_wait_ = INVITE_POLL_EVERY;
    bool invite_busy_ = false;
    std::set<std::string> shown_invites_;
    double launch_in_ = 0.0;
    double push_in_ = 2.0;
    std::string push_sent_;
    bool push_busy_ = false;
};

}  // namespace zibble
