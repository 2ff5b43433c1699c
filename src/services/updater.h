#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/signal.h"
#include "platform/sys/bridges.h"
#include "platform/sys/json.h"

namespace zibble {

namespace http {
class HttpClient;
}

// What the updater needs of the resource layer: mounting a pack over the
// game's resources, and whether a resource was read in this run.
struct PackLayer {
    std::function<bool(const std::string& pack_path, std::string* error)> mount;
    std::function<bool(std::string_view resource_path)> was_loaded;
};

// How the updater is made: by the app at program start, before the entry
// scene. Tests fill in their own.
struct UpdaterSetup {
    std::vector<std::string> args;     // the user arguments
    FeatureTags features;              // this build's tags
    std::string app_version;           // "" counts as "0.0.0"
    std::string platform;              // the operating system's name
    std::string user_data_dir;         // where the updater's files go without "--ota-dir="
    http::HttpClient* http = nullptr;  // polled by the frame loop
    PackLayer packs;
    // Seconds since program start (a monotonic clock).
    std::function<double()> clock;
    // Where the "[updater] " lines go besides log_lines; standard output when empty.
    std::function<void(const std::string&)> print;
};

// The boot updater: remote tuning at start-up and resource patch packs.
//
// Made once at program start (construction decides the version, platform,
// base folder and whether patches are used, and mounts a stored, verified
// patch pack). The client's boot check is run(api_base): it applies the
// cached tuning, fetches the current tuning and the patch manifest, and is
// done when every request has ended or BUDGET_SEC have passed. It never
// blocks: the app calls tick() every displayed frame and waits for done()
// (or the finished signal) before it goes on to the menu. The room server
// only calls apply_config_file.
//
// Packs carry data and assets only; the program's code is never replaced by a
// download. Packs and the manifest come only over https (plain http only from
// a loopback host), with TLS verification on, and a pack's length and SHA-256
// are checked before it is mounted, at every start.
class Updater {
  public:
    static constexpr double BUDGET_SEC = 4.0;
    static constexpr double LABEL_DELAY_SEC = 0.5;
    static constexpr double META_TIMEOUT_SEC = 15.0;
    static constexpr std::size_t MAX_META_BYTES = 262144;
    static constexpr const char* CONFIG_URL = "/config/remote.json";
    static constexpr const char* MANIFEST_URL = "/ota/manifest.json";
    static constexpr const char* CONFIG_CACHE = "remote_config.json";
    static constexpr double DOWNLOAD_TIMEOUT_SEC = 600.0;
    static constexpr int64_t MAX_PATCH_BYTES = 268435456;
    static constexpr const char* PATCH_DIR = "patches";
    static constexpr const char* STATE_FILE = "state.json";
    static constexpr double BOOT_OK_SCENE_SEC = 3.0;
    static constexpr double BOOT_OK_MIN_SEC = 5.0;
    static constexpr int BOOT_FAILS_TO_BLACKLIST = 2;
    static constexpr const char* LABEL_TEXT = "Updating…";

    explicit Updater(UpdaterSetup setup);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // The app-wide updater; null when none is installed (the entry then skips
    // the boot check and applies no server tuning file).
    static Updater* current();
    static void set_current(Updater* updater);

    // ----- the boot check
    // Only the first call does anything.
    void run(const std::string& api_base);
    bool ran() const { return ran_; }
    // The boot wait is over (the app goes on).
    bool done() const { return done_; }
    Signal<> finished;
    // Whether the "Updating…" label should show now; label_changed tells when
    // that flips (the app draws it).
    bool label_visible() const { return label_; }
    Signal<bool> label_changed;

    // Every displayed frame: the boot wait's check, then the boot-health
    // watch (game_paused: the tree is paused; past_entry_scene: a scene other
    // than the entry scene is current).
    void tick(double delta, bool game_paused = false, bool past_entry_scene = false);
    // App lifecycle: each confirms a boot that got past the entry scene.
    void app_paused();
    void close_requested();
    void focus_lost();

    // ----- the room server's tuning file
    // The number of overrides applied; 0 when no file exists at path; -1 when
    // the document's shape is wrong or it cannot be applied.
    int apply_config_file(const std::string& path);

    // ----- version numbers
    const std::string& app_version() const { return app_version_; }
    const std::string& platform() const { return platform_; }
    const std::string& base_dir() const { return base_dir_; }
    bool patches_enabled() const { return patches_enabled_; }
    int mounted_patch() const { return mounted_patch_; }
    int stored_patch() const { return stored_patch_; }
    int64_t config_version() const { return config_version_; }
    const std::vector<std::string>& log_lines() const { return log_lines_; }
    // "1.4.0 p3 c12"
    std::string version_label() const;

    // ----- pack helpers (no state)
    // The valid manifest entry for the version and platform, as
    // {"patch", "url", "sha256", "size"}, or an empty object.
    static Json pick_patch(const Json& manifest, const std::string& version,
                           const std::string& platform);
    static bool verify_file(const std::string& path, int64_t size, const std::string& sha256);
    // The entry paths of a pack, or an empty list.
    static std::vector<std::string> pck_files(const std::string& path);
    // The resource path an entry replaces; "" for one that replaces nothing.
    static std::string resource_for_pck_entry(const std::string& entry);
    // The game got through its start with the mounted patch.
    void boot_ok();

  private:
    void log(const std::string& message);
    int apply_document(const nlohmann::ordered_json& doc);
    void meta_request(const std::string& path, std::function<void(const std::string*)> handler);
    void on_tuning(const std::string* body);
    void on_manifest(const std::string* body);
    void finish_wait();
    void release_pending();

    // patch packs
    std::string patch_dir() const;
    std::string patch_path(int n) const;
    void load_state();
    void save_state();
    void drop_stored_patch();
    void blacklist(int n);
    bool is_blacklisted(int n) const;
    bool version_listed(const Json& manifest) const;
    bool mount_safe(const std::string& path) const;
    void mount(int n, const std::string& path);
    void mount_at_construction();
    void store_download(int n, const Json& entry, bool ok);
    bool transport_allowed(const std::string& url) const;
    void start_watch();

    UpdaterSetup setup_;
    std::shared_ptr<bool> alive_;

    std::string app_version_;
    std::string platform_;
    std::string base_dir_;
    bool patches_enabled_ = false;
    int mounted_patch_ = 0;
    int stored_patch_ = 0;
    int64_t config_version_ = 0;
    std::vector<std::string> log_lines_;

    std::string api_;
    bool ran_ = false;
    bool done_ = false;
    int pending_ = 0;
    double t0_ = 0.0;
    bool label_ = false;

    Json state_ = Json::object();
    int downloading_ = 0;
    bool boot_watch_ = false;
    double scene_time_ = 0.0;
};

}  // namespace zibble
