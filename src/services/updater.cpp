#include "services/updater.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/game_config.h"
#include "platform/http/http_client.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "services/launch_args.h"
#include "services/platform_name.h"
#include "services/service_host.h"
#include "services/tuning_file.h"
#include "services/url_text.h"

namespace zibble {
namespace {

using OrderedJson = nlohmann::ordered_json;

Updater*& current_slot() {
    static Updater* slot = nullptr;
    return slot;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool has_arg(const std::vector<std::string>& args, std::string_view arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
}

template <typename... Args>
std::string format(const char* fmt, Args... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string dump(const OrderedJson& doc) {
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Updater* Updater::current() {
    return current_slot();
}
void Updater::set_current(Updater* updater) {
    current_slot() = updater;
}

// ----- construction

Updater::Updater(UpdaterSetup setup)
    : setup_(std::move(setup)), alive_(std::make_shared<bool>(true)) {
    if (!setup_.clock) setup_.clock = [] { return monotonic_seconds(); };
    if (!setup_.http) setup_.http = ServiceHost::http();
    app_version_ = setup_.app_version.empty() ? "0.0.0" : setup_.app_version;
    platform_ = lower(setup_.platform.empty() ? os_name(setup_.features) : setup_.platform);
    std::string base = setup_.user_data_dir;
    if (auto dir = last_arg_value(setup_.args, "--ota-dir=")) base = *dir;
    base_dir_ = strip_one_slash(base) + "/";

    const std::vector<std::string>& args = setup_.args;
    patches_enabled_ = !setup_.features.has("web") && !setup_.features.has("dedicated_server") &&
                       !has_arg(args, "--server") && !has_arg(args, "--no-ota") &&
                       (setup_.features.has("template") || has_arg(args, "--ota"));
    if (patches_enabled_) mount_at_construction();
}

Updater::~Updater() {
    *alive_ = false;
    if (current_slot() == this) current_slot() = nullptr;
}

void Updater::log(const std::string& message) {
    log_lines_.push_back(message);
    const std::string line = "[updater] " + message;
    if (setup_.print) {
        setup_.print(line);
    } else {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

std::string Updater::version_label() const {
    std::string label = app_version_;
    if (mounted_patch_ > 0) label += " p" + std::to_string(mounted_patch_);
    if (config_version_ > 0) label += " c" + std::to_string(config_version_);
    return label;
}

// ----- tuning documents

int Updater::apply_document(const OrderedJson& doc) {
    if (!tuning_document_shape_ok(doc)) return -1;
    return apply_tuning_document(doc, config_version_);
}

int Updater::apply_config_file(const std::string& path) {
    return zibble::apply_config_file(path, config_version_,
                                     [this](const std::string& line) { log(line); });
}

// ----- the boot check

void Updater::run(const std::string& api_base) {
    if (ran_) return;
    ran_ = true;
    t0_ = setup_.clock();
    api_ = strip_one_slash(api_base);

    const std::string cache = base_dir_ + CONFIG_CACHE;
    if (file_exists(cache)) {
        if (auto text = read_file(cache, MAX_META_BYTES)) {
            if (auto doc = parse_tuning_document(*text)) apply_document(*doc);
        }
    }

    meta_request(CONFIG_URL, [this](const std::string* body) { on_tuning(body); });
    if (patches_enabled_) {
        if (!api_.empty() && !transport_allowed(api_ + MANIFEST_URL)) {
            log(format("%s refused: patches come only over https", MANIFEST_URL));
        } else {
            meta_request(MANIFEST_URL, [this](const std::string* body) { on_manifest(body); });
        }
    }
    // Nothing could be started: the wait is over at once.
    if (pending_ <= 0) finish_wait();
}

void Updater::meta_request(const std::string& path,
                           std::function<void(const std::string*)> handler) {
    ++pending_;
    http::Request req = http::Request::get(api_ + path);
    req.timeout_seconds = META_TIMEOUT_SEC;
    req.max_bytes = MAX_META_BYTES;
    req.accept_gzip = true;
    const auto alive = alive_;
    http::RequestId id = 0;
    if (setup_.http && !api_.empty()) {
        id = setup_.http->start(
            std::move(req), [this, alive, path, handler](const http::Response& r) {
                if (!*alive) return;
                if (r.completed() && r.status == 200) {
                    handler(&r.body);
                } else {
                    log(format("%s: no answer (result %d, http %d)", path.c_str(),
                               static_cast<int>(r.failure), r.status));
                }
                release_pending();
            });
    }
    if (id == 0) release_pending();
}

void Updater::release_pending() {
    if (!done_ && pending_ > 0) --pending_;
}

void Updater::on_tuning(const std::string* body) {
    auto doc = parse_tuning_document(*body);
    if (!doc || !tuning_document_shape_ok(*doc)) return;  // neither applied nor cached
    if (!done_) {
        const int n = apply_document(*doc);
        log(format("remote config v%lld: %d overrides", static_cast<long long>(config_version_),
                   n));
    }
    // Also after the wait: a late document takes effect at the next launch.
    make_dirs(base_dir_);
    write_file_atomic(base_dir_ + CONFIG_CACHE, dump(*doc));
}

void Updater::tick(double delta, bool game_paused, bool past_entry_scene) {
    if (ran_ && !done_) {
        const double waited = setup_.clock() - t0_;
        if (pending_ > 0 && waited < BUDGET_SEC) {
            if (!label_ && waited >= LABEL_DELAY_SEC) {
                label_ = true;
                label_changed.emit(true);
            }
        } else {
            finish_wait();
        }
    }
    if (boot_watch_ && !game_paused) {
        if (past_entry_scene && delta > 0.0) scene_time_ += delta;
        if (scene_time_ >= BOOT_OK_SCENE_SEC && setup_.clock() >= BOOT_OK_MIN_SEC) boot_ok();
    }
}

void Updater::finish_wait() {
    if (done_) return;
    done_ = true;
    if (label_) {
        label_ = false;
        label_changed.emit(false);
    }
    std::string next;
    if (stored_patch_ > mounted_patch_) next = format(", patch %d next launch", stored_patch_);
    log(format("boot check %.2f s: config v%lld, patch %d mounted%s", setup_.clock() - t0_,
               static_cast<long long>(config_version_), mounted_patch_, next.c_str()));
    finished.emit();
}

}  // namespace zibble
