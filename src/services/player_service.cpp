/*
 * Keeps a guest identity, profile edits and offline scores on disk and brings them to the player
 * API. An edit or run changes the members, save_profile writes them, and flush sends them; its
 * completions call flush again until nothing is pending or a failure arms the retry timer. tick
 * counts the timers down, and end_frame runs deferred work, including requests made before the
 * service's first frame ended. Answers are checked against identity_epoch_ and profile_gen_,
 * because the identity or the profile may have changed while they were under way.
 */
#include "services/player_service.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/http/http_client.h"
#include "platform/sys/app_info.h"
#include "platform/sys/bridges.h"
#include "platform/sys/clock.h"
#include "platform/sys/config_file.h"
#include "services/launch_args.h"
#include "services/profile_file.h"
#include "services/service_host.h"
#include "services/session_api.h"
#include "services/url_text.h"

namespace zibble {
namespace {

std::unique_ptr<PlayerService>& instance() {
    static std::unique_ptr<PlayerService> service;
    return service;
}

http::Method method_of(const std::string& name) {
    if (name == "POST") return http::Method::Post;
    if (name == "PATCH") return http::Method::Patch;
    if (name == "DELETE") return http::Method::Delete;
    return http::Method::Get;
}

// A count or a mass rounded half away from zero, kept within int.
int round_whole(double value) {
    // NaN and both infinities give 0. Finite values are limited before the cast, which is
    // undefined out of range: 12.5 gives 13, 3e9 gives 2147483647.
    if (!std::isfinite(value)) return 0;
    const double r = std::round(value);
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(r);
}

// Bests::of takes anything but "rush" as endless, so without this check an unknown mode would
// change the endless best.
bool is_known_mode(const std::string& mode) {
    return mode == "endless" || mode == "rush";
}

// The service's end of frame, queued for the end of the app's frame.
void end_frame_of_service() {
    // Looks the service up when it runs, since destroy_service may have come after the queuing.
    if (PlayerService* service = PlayerService::existing()) service->end_frame();
}

// A score item as the API takes it, in its own key order.
std::string score_body(const Json& item) {
    // A default nlohmann object sorts its keys; ordered_json keeps the order of this list. Other
    // keys an item from the file may hold are not sent.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (const char* key : {"mode", "mass", "kills", "played_at"}) {
        if (const Json* v = json_member(item, key)) body[key] = nlohmann::ordered_json(*v);
    }
    // Invalid UTF-8 is replaced; the default strict handler would throw.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// ----- the instance

PlayerService* PlayerService::get_service() {
    auto& slot = instance();
    if (!slot) {
        http::HttpClient* http = ServiceHost::http();
        if (!http) return nullptr;
        // The service holds a reference to the client, so the client must outlive it.
        slot.reset(new PlayerService(*http));
        // It joins the tree at the end of the frame it was made in.
        ServiceHost::at_frame_end(end_frame_of_service);
    }
    return slot.get();
}

PlayerService* PlayerService::existing() {
    return instance().get();
}

void PlayerService::destroy_service() {
    instance().reset();
}

std::string PlayerService::mode_key(Mode mode) {
    return mode == Mode::RUSH ? "rush" : "endless";
}

PlayerService::PlayerService(http::HttpClient& http)
    : http_(http), alive_(std::make_shared<bool>(true)) {
    load_profile();
}

// An HTTP answer may come after this. Its completion holds its own share of the flag and returns
// before touching a member.
PlayerService::~PlayerService() {
    *alive_ = false;
}

void PlayerService::defer(std::function<void()> fn) {
    // Work for the end of this frame, whenever in the frame it comes.
    if (deferred_.empty()) ServiceHost::at_frame_end(end_frame_of_service);
    deferred_.push_back(std::move(fn));
}

void PlayerService::end_frame() {
    // The service joins the tree at the end of the frame it was made in.
    in_tree_ = true;
    const auto alive = alive_;
    while (!deferred_.empty() && *alive) {
        // Moved out before running, because a function may call defer, and pushing into the vector
        // being looped over could invalidate the loop. New work runs in the next round of this
        // same call.
        auto batch = std::move(deferred_);
        deferred_.clear();
        for (auto& fn : batch) {
            if (!*alive) return;
            fn();
        }
    }
}

void PlayerService::tick(double delta) {
    // The negated test also catches NaN, which would otherwise stick in a timer and keep it from
    // ever running out.
    if (!(delta >= 0.0)) delta = 0.0;
    social_tick(delta);
    if (sync_in_ > 0.0) {
        sync_in_ -= delta;
        if (sync_in_ <= 0.0) flush();
    }
    if (retry_in_ > 0.0) {
        retry_in_ -= delta;
        if (retry_in_ <= 0.0) {
            // Reset before the retry runs: schedule_retry arms only a negative timer, and the
            // retry may fail before it returns.
            retry_in_ = -1.0;
            run_retry();
        }
    }
}

// ----- transport

std::string PlayerService::api_base() const {
    if (!base_override_.empty()) return base_override_;
    if (const SessionApi* session = SessionApi::current()) return session->api_base();
    return "";
}

void PlayerService::request(const std::string& method, const std::string& path, const Json* body,
                            Answer done, bool auth) {
    // The body is copied because the caller's pointer may lead to a local, as in ensure_guest,
    // that is gone when the queued call runs.
    if (!in_tree_) {
        std::optional<Json> copy;
        if (body) copy = *body;
        defer([this, method, path, copy, done, auth] {
            request(method, path, copy ? &*copy : nullptr, done, auth);
        });
        return;
    }
    const std::string base = api_base();
    // This answers before request returns. Callers must set flags such as creating_ and flushing_
    // beforehand, or they would stay set after the callback.
    if (base.empty()) {
        if (done) done(false, 0, Json());
        return;
    }
    http::Request req;
    req.method = method_of(method);
    req.url = base + API + path;
    req.timeout_seconds = TIMEOUT;
    req.max_bytes = MAX_ANSWER_BYTES;
    req.headers.push_back({"Accept", "application/json"});
    if (body) {
        req.headers.push_back({"Content-Type", "application/json"});
        req.body = path == "/scores" ? score_body(*body) : to_json_text(*body);
    }
    if (auth && !token_.empty()) req.headers.push_back({"Authorization", "Bearer " + token_});

    const auto alive = alive_;
    const http::RequestId id =
        http_.start(std::move(req), [this, alive, done](const http::Response& resp) {
            if (!*alive) return;
            Json data;
            if (!resp.body.empty()) {
                if (auto parsed = parse_json(resp.body)) data = std::move(*parsed);
            }
            const bool ok = resp.ok();
            // An error status still counts as online, but only an ok answer resets the backoff, so
            // repeated 500s keep spacing out the retries.
            if (resp.completed()) {
                online_ = true;
                if (ok) backoff_ = RETRY_MIN;
            } else {
                online_ = false;
            }
            if (done) done(ok, resp.completed() ? resp.status : 0, data);
        });
    // An id of 0 is reported as a failure without a status, so the caller's busy flag is released.
    if (id == 0 && done) done(false, 0, Json());
}

void PlayerService::schedule_retry(int status) {
    online_ = status != 0;
    // A retry already waiting keeps its time, so failures close together double the backoff once.
    // Successive waits are 5, 10, 20, 40, 80, 160 and then 300 seconds.
    if (retry_in_ < 0.0) {
        retry_in_ = backoff_;
        backoff_ = std::min(backoff_ * 2.0, RETRY_MAX);
    }
}

void PlayerService::run_retry() {
    if (!has_identity()) {
        ensure_guest();
    } else {
        flush();
    }
}

// ----- identity

void PlayerService::ensure_guest() {
    if (has_identity()) {
        get_me();
        flush();
        return;
    }
    if (creating_) return;
    creating_ = true;
    Json body = {{"name", "Player"}, {"skin", 0}};
    if (const SessionApi* session = SessionApi::current()) {
        body["name"] = session->player_name;
        body["skin"] = session->player_skin;
    }
    request("POST", "/players", &body, [this](bool ok, int status, const Json& data) {
        creating_ = false;
        const Json* tok = json_member(data, "token");
        if (ok && data.is_object() && tok && tok->is_string() && !tok->get<std::string>().empty()) {
            const Json* pid = json_member(data, "player_id");
            player_id_ = pid ? json_to_string(*pid).value_or("") : "";
            token_ = tok->get<std::string>();
            ++identity_epoch_;
            if (SessionApi* session = SessionApi::current()) {
                session->player_id = player_id_;
                session->player_token = token_;
            }
            save_profile();
            identity_ready.emit(player_id_);
            // The create request carried only name and skin; marking the profile edited makes the
            // flush below upload invites, emote and quip too. Until that is done, a get_me answer
            // cannot replace the local invites setting.
            mark_profile_edited();
            get_me();
            flush();
        } else {
            schedule_retry(status);
        }
    });
}

// Pending scores and edits are kept for the next guest. That guest is not made here but by the
// retry timer, through run_retry and ensure_guest.
void PlayerService::forget_identity() {
    player_id_.clear();
    token_.clear();
    ++identity_epoch_;
    push_sent_.clear();
    presence_sent_.clear();
    if (SessionApi* session = SessionApi::current()) {
        session->player_id.clear();
        session->player_token.clear();
    }
    // With token_ empty, this save also asks an available credential store to erase its copy.
    save_profile();
    schedule_retry(0);
}

void PlayerService::get_me() {
    if (!has_identity()) return;
    const int64_t gen = profile_gen_;
    const int64_t epoch = identity_epoch_;
    request("GET", "/players/me", nullptr,
            [this, gen, epoch](bool ok, int status, const Json& data) {
                // An answer for an identity that was replaced meanwhile says nothing
                // about the current one.
                if (epoch != identity_epoch_) return;
                if (ok && data.is_object()) {
                    me_ = data;
                    const Json* inv = json_member(data, "invites");
                    if (inv && inv->is_boolean() && inv->get<bool>() != invites_enabled_) {
                        // The server's setting is taken only if no edit is pending, being sent or
                        // made since the request; otherwise an older answer could undo the
                        // player's change.
                        const bool settled = !profile_dirty_ && !flushing_ && profile_gen_ == gen;
                        if (settled) {
                            invites_enabled_ = inv->get<bool>();
                            invites_setting_changed.emit(invites_enabled_);
                        }
                    }
                    if (const Json* best = json_member(data, "best"); best && best->is_object()) {
                        for (const char* mode : {"endless", "rush"}) {
                            const Json* m = json_member(*best, mode);
                            if (m && m->is_object()) {
                                raise_server_best(mode, round_whole(json_number(*m, "mass", 0.0)));
                            }
                        }
                    }
                    save_profile();
                    me_updated.emit(me_);
                } else if (status == 401) {
                    // Only a 401 drops the identity; other failures leave the cached profile as it
                    // is.
                    forget_identity();
                }
            });
}

// ----- profile edits and uploads

void PlayerService::mark_profile_edited() {
    profile_dirty_ = true;
    ++profile_gen_;
}

void PlayerService::profile_changed() {
    mark_profile_edited();
    save_profile();
    // Each edit restarts the 1.5 seconds, so a quick series of changes goes up together.
    sync_in_ = PROFILE_SYNC_DELAY;
}

void PlayerService::update_me(const Json& fields) {
    mark_profile_edited();
    save_profile();
    if (!fields.is_object() || fields.empty()) {
        flush();
    } else {
        upload_profile(fields);
    }
}

void PlayerService::upload_profile(const Json& extra) {
    Json body = {{"invites", invites_enabled_}};
    if (const SessionApi* session = SessionApi::current()) {
        body["name"] = session->player_name;
        body["skin"] = session->player_skin;
        body["emote"] = session->player_emote;
        body["quip"] = session->player_quip;
    }
    if (extra.is_object()) {
        // Extra fields come last and win over session values of the same name.
        for (const auto& [k, v] : extra.items())
            body[k] = v;
    }
    flushing_ = true;
    const int64_t gen = profile_gen_;
    const int64_t epoch = identity_epoch_;
    request("PATCH", "/players/me", &body,
            [this, gen, epoch](bool ok, int status, const Json& data) {
                flushing_ = false;
                if (epoch != identity_epoch_) {
                    flush();  // the edit stays pending for the identity now held
                    return;
                }
                // If generation 7 was sent and 8 is current, an edit came meanwhile: the flag
                // stays set and the next flush uploads again.
                const bool newer = profile_gen_ != gen;
                if (ok) {
                    profile_dirty_ = newer;
                    if (data.is_object()) {
                        for (const auto& [k, v] : data.items())
                            me_[k] = v;
                        me_updated.emit(me_);
                    }
                    save_profile();
                    flush();
                } else if (status >= 400 && status < 500 && status != 401 && status != 429) {
                    profile_dirty_ = newer;  // refused for good: the edit is dropped
                    save_profile();
                    flush();
                } else {
                    // The edit stays pending here. After forget_identity the retry is already
                    // armed, so schedule_retry then only sets online_ from the status.
                    if (status == 401) forget_identity();
                    schedule_retry(status);
                }
            });
}

void PlayerService::flush() {
    // The order is identity, profile, scores. A settled exchange calls flush again, which empties
    // the score queue one request at a time.
    if (flushing_) return;
    if (!has_identity()) {
        ensure_guest();
        return;
    }
    if (profile_dirty_) {
        upload_profile(Json::object());
        return;
    }
    if (pending_scores_.empty()) return;
    flushing_ = true;
    // A copy is sent while the item stays in the queue and the file, so a lost connection does not
    // lose the run.
    const Json item = pending_scores_.front();
    const int64_t epoch = identity_epoch_;
    request("POST", "/scores", &item, [this, item, epoch](bool ok, int status, const Json& data) {
        flushing_ = false;
        auto remove_item = [this, &item] {
            // Searched by value, because queue_score may have dropped old entries meanwhile and
            // the front may be another run. Of two equal items only one goes.
            auto it = std::find(pending_scores_.begin(), pending_scores_.end(), item);
            if (it != pending_scores_.end()) pending_scores_.erase(it);
        };
        if (epoch != identity_epoch_) {
            flush();  // sent under an identity that is gone: the item stays
            return;
        }
        if (ok) {
            remove_item();
            if (const Json* best = json_member(data, "best"); best && best->is_object()) {
                apply_best_answer(json_string(item, "mode", "endless"), *best);
            }
            save_profile();
            flush();
        } else if (status >= 400 && status < 500 && status != 401 && status != 429) {
            // A refused item must go, or it would block the scores behind it.
            remove_item();
            save_profile();
            flush();
        } else {
            if (status == 401) forget_identity();
            schedule_retry(status);
        }
    });
}

// ----- bests and runs

int PlayerService::best(const std::string& mode) const {
    if (!is_known_mode(mode)) return 0;
    return std::max(local_best_.of(mode), server_best_.of(mode));
}

void PlayerService::raise_server_best(const std::string& mode, int value) {
    if (!is_known_mode(mode)) return;
    // The signal follows the combined best. With local 500 and server 300, an answer of 450 raises
    // the server's value, but best stays 500 and nothing is emitted.
    const int before = best(mode);
    server_best_.of(mode) = std::max(server_best_.of(mode), value);
    if (best(mode) != before) best_changed.emit(mode, best(mode));
}

void PlayerService::apply_best_answer(const std::string& mode, const Json& best_answer) {
    // Two answer shapes are read: a bare "mass" for the given mode, and an object under each
    // mode's name.
    if (const Json* mass = json_member(best_answer, "mass"); mass && mass->is_number()) {
        raise_server_best(mode, round_whole(mass->get<double>()));
    }
    for (const char* key : {"endless", "rush"}) {
        const Json* m = json_member(best_answer, key);
        if (m && m->is_object()) raise_server_best(key, round_whole(json_number(*m, "mass", 0.0)));
    }
}

void PlayerService::queue_score(const std::string& mode, int mass, int kills) {
    pending_scores_.push_back(Json{
        {"mode", mode}, {"mass", mass}, {"kills", kills}, {"played_at", utc_datetime_now() + "Z"}});
    // The oldest run goes first: a 21st entry pushes out the first.
    while (pending_scores_.size() > MAX_PENDING_SCORES)
        pending_scores_.pop_front();
}

bool PlayerService::record_run(const std::string& mode, double mass, int kills, bool was_online) {
    if (!is_known_mode(mode)) return false;
    const int m = round_whole(mass);
    // Compared before local_best_ rises, or a record could not beat itself. With local 300, server
    // 500 and a run of 400, the local best rises but this is false.
    const bool is_new = m > best(mode);
    if (m > local_best_.of(mode)) {
        local_best_.of(mode) = m;
        best_changed.emit(mode, best(mode));
    }
    // Runs in online and LAN rooms are never queued: only offline runs go up.
    if (!was_online && m > GameConfig::START_MASS) {
        queue_score(mode, m, kills);
        // Deferred, so save_profile below writes the queued run before it is sent.
        defer([this] { flush(); });
    }
    save_profile();
    return is_new;
}

void PlayerService::submit_offline_score(const std::string& mode, int mass, int kills) {
    if (!is_known_mode(mode)) return;
    // Unlike record_run, this leaves the local best alone and has no minimum mass.
    queue_score(mode, mass, kills);
    save_profile();
    flush();
}

// ----- the profile file

std::string PlayerService::base_override_from_launch() const {
    std::string base = api_base_arg(user_args()).value_or("");
    const PlatformServices& platform = platform_services();
    if (platform.features->has("web")) {
        const Json search = platform.web->eval("window.location.search");
        if (search.is_string()) {
            // An accepted page address replaces the launch argument; otherwise the argument
            // stands.
            if (auto api = query_value(search.get<std::string>(), "api")) {
                // Only a plain-http address on this machine: the page's query
                // must not send the player's token elsewhere.
                const bool plain_http = api->rfind("http://", 0) == 0;
                if (plain_http && is_loopback_host(url_host(*api))) base = strip_one_slash(*api);
            }
        }
    }
    return base;
}

void PlayerService::load_profile() {
    CredentialStore& creds = *platform_services().credentials;
    std::string file_token;
    if (auto cfg = ProfileFile::read()) {
        player_id_ = cfg->get_string("account", "player_id");
        file_token = cfg->get_string("account", "token");
        push_sent_ = cfg->get_string("account", "push_token");
        local_best_.endless = static_cast<int>(cfg->get_int("best", "endless", 0));
        local_best_.rush = static_cast<int>(cfg->get_int("best", "rush", 0));
        server_best_.endless = static_cast<int>(cfg->get_int("best", "server_endless", 0));
        server_best_.rush = static_cast<int>(cfg->get_int("best", "server_rush", 0));
        for (const Json& item : cfg->get_array("pending", "scores")) {
            if (item.is_object()) pending_scores_.push_back(item);
        }
        while (pending_scores_.size() > MAX_PENDING_SCORES)
            pending_scores_.pop_front();
        profile_dirty_ = cfg->get_bool("pending", "profile", false);
        friends_cache_ = cfg->get_object("cache", "friends");
        me_ = cfg->get_object("cache", "me");
        invites_enabled_ = cfg->get_bool("settings", "invites", true);
    }
    if (creds.available()) {
        token_ = creds.load(TOKEN_KEY).value_or("");
        // Records what the store holds before the file's token replaces token_; save_profile
        // writes to the store only when they differ.
        stored_token_ = token_;
        if (!file_token.empty()) {
            // An identity saved in the file before: it moves to the store.
            token_ = file_token;
            // This save writes all the keys, so it must follow the reading above, or defaults
            // would overwrite the saved values.
            save_profile();
        }
    } else {
        token_ = file_token;
    }
    base_override_ = base_override_from_launch();
    if (SessionApi* session = SessionApi::current()) {
        session->player_id = player_id_;
        session->player_token = token_;
    }
}

void PlayerService::save_profile() {
    CredentialStore& creds = *platform_services().credentials;
    // Decided afresh at each save. A refused write leaves stored_token_ unchanged, so the next
    // save tries again, and success clears the file's copy.
    token_in_file_ = !creds.available();
    if (creds.available() && token_ != stored_token_) {
        const bool kept = token_.empty() ? creds.erase(TOKEN_KEY) : creds.store(TOKEN_KEY, token_);
        if (kept) {
            stored_token_ = token_;
        } else {
            // Never lose the identity: it stays in the file until the store works.
            token_in_file_ = true;
            ServiceHost::log("[player] the credential store refused the token; it stays in " +
                             std::string(ProfileFile::FILE_NAME) + " for now");
        }
    }
    // The file comes after the store, because write_keys reads token_in_file_ and may blank the
    // token only once the store has it.
    ProfileFile::update([this](ConfigFile& cfg) { write_keys(cfg); });
}

void PlayerService::write_keys(ConfigFile& cfg) const {
    cfg.set_value("account", "player_id", player_id_);
    cfg.set_value("account", "token", token_in_file_ ? token_ : std::string());
    cfg.set_value("account", "push_token", push_sent_);
    cfg.set_value("best", "endless", local_best_.endless);
    cfg.set_value("best", "rush", local_best_.rush);
    cfg.set_value("best", "server_endless", server_best_.endless);
    cfg.set_value("best", "server_rush", server_best_.rush);
    // Oldest first, so a reload keeps the sending order.
    Json scores = Json::array();
    for (const Json& item : pending_scores_)
        scores.push_back(item);
    cfg.set_value("pending", "scores", std::move(scores));
    cfg.set_value("pending", "profile", profile_dirty_);
    cfg.set_value("cache", "friends", friends_cache_);
    cfg.set_value("cache", "me", me_);
    cfg.set_value("settings", "invites", invites_enabled_);
}

}  // namespace zibble
