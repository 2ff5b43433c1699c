// The updater's patch packs: the manifest, downloads, verification, the
// state file, mounting and the boot-health watch.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/http/http_client.h"
#include "platform/sys/files.h"
#include "platform/sys/hash.h"
#include "platform/sys/pack_index.h"
#include "services/updater.h"
#include "services/url_text.h"

namespace zibble {
namespace {

// Two paths lead to a mounted pack. At construction, mount_at_construction reads the state file,
// judges the last boot, verifies the stored pack and mounts it. Later, on_manifest picks an entry
// and starts a download, whose end runs store_download; that verifies the file, records it and
// mounts it at once or leaves it for the next launch. Both paths share state_, which save_state
// writes out, and its "booting" number: mount sets it, boot_ok clears it, and one still set at the
// next start counts as a failed boot.
template <typename... Args>
std::string format(const char* fmt, Args... args) {
    // snprintf cuts a longer text at 511 characters and still ends it with a zero.
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// A whole number, given as an integer or as a real without a fraction.
std::optional<int64_t> whole_number(const Json* v) {
    if (!v || !v->is_number()) return std::nullopt;
    if (v->is_number_integer()) return v->get<int64_t>();
    const double d = v->get<double>();
    // Below 9.0e15, which is under 2^53, a double holds whole numbers exactly and the cast fits.
    // So 3.0 gives 3, while 3.5 and 1e16 give nothing.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15) return std::nullopt;
    return static_cast<int64_t>(d);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool is_hex(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

int64_t state_int(const Json& state, const char* key, int64_t fallback = 0) {
    return json_int(state, key, fallback);
}

}  // namespace

// ----- helpers without state

Json Updater::pick_patch(const Json& manifest, const std::string& version,
                         const std::string& platform) {
    const Json none = Json::object();
    const Json* v = json_member(manifest, version);
    if (!manifest.is_object() || !v || !v->is_object()) return none;
    const Json* entry = nullptr;
    // Two shapes are accepted under a version: the entry itself, known by its "patch" member, or
    // one entry per platform name with "*" as the fallback.
    if (v->contains("patch")) {
        entry = v;
    } else if (const Json* own = json_member(*v, platform)) {
        entry = own;  // "*" is not consulted, even when this one is broken
    } else {
        entry = json_member(*v, "*");
    }
    if (!entry || !entry->is_object()) return none;
    const auto patch = whole_number(json_member(*entry, "patch"));
    const auto size = whole_number(json_member(*entry, "size"));
    const Json* url = json_member(*entry, "url");
    const Json* sha = json_member(*entry, "sha256");
    // The upper bound keeps the number within an int, which is how on_manifest reads it.
    if (!patch || *patch < 1 || *patch > 2000000000) return none;
    if (!size || *size < 1 || *size > MAX_PATCH_BYTES) return none;
    if (!url || !url->is_string() || url->get<std::string>().empty()) return none;
    if (!sha || !sha->is_string()) return none;
    const std::string digest = lower(sha->get<std::string>());
    if (digest.size() != 64 || !is_hex(digest)) return none;
    return Json{
        {"patch", *patch}, {"url", url->get<std::string>()}, {"sha256", digest}, {"size", *size}};
}

// Compares the length first, so a file of the wrong size is turned down without being hashed. The
// content is then hashed in 64 KiB chunks, and the bytes read are counted again in case the file
// changed after its size was taken.
bool Updater::verify_file(const std::string& path, int64_t size, const std::string& sha256) {
    if (size < 0 || !file_exists(path)) return false;
    std::error_code ec;
    const auto length = std::filesystem::file_size(path, ec);
    if (ec || static_cast<int64_t>(length) != size) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    Sha256 hash;
    std::string chunk(65536, '\0');
    std::size_t total = 0;
    while (true) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), f);
        if (n == 0) break;
        total += n;
        hash.update(std::string_view(chunk.data(), n));
    }
    const bool read_error = std::ferror(f) != 0;
    std::fclose(f);
    if (read_error || static_cast<int64_t>(total) != size) return false;
    return hash.finish_hex() == lower(sha256);
}

std::vector<std::string> Updater::pck_files(const std::string& path) {
    return list_pack_entries(path);
}

std::string Updater::resource_for_pck_entry(const std::string& entry) {
    std::string_view path = entry;
    if (path.rfind("res://", 0) == 0) path.remove_prefix(6);
    while (path.rfind("./", 0) == 0)
        path.remove_prefix(2);
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    return std::string(path);
}

// ----- the state file

std::string Updater::patch_dir() const {
    return base_dir_ + PATCH_DIR;
}

std::string Updater::patch_path(int n) const {
    return patch_dir() + "/" + app_version_ + "-p" + std::to_string(n) + ".pck";
}

void Updater::load_state() {
    const std::string file = patch_dir() + "/" + STATE_FILE;
    Json state;
    if (auto text = read_file(file, 1u << 20)) {
        if (auto doc = parse_json(*text)) state = std::move(*doc);
    }
    // State written for another version or platform, or none at all, starts over with patch 0. The
    // name to keep then ends in "-p0.pck", which no download uses because pick_patch wants at
    // least 1, so the cleanup below removes every stored pack. The blacklist starts empty again
    // too.
    const bool fresh = !state.is_object() || json_string(state, "app_version") != app_version_ ||
                       json_string(state, "platform") != platform_;
    if (fresh) {
        state = Json{{"app_version", app_version_},
                     {"platform", platform_},
                     {"patch", 0},
                     {"booting", 0},
                     {"blacklist", Json::array()}};
    }
    state_ = std::move(state);
    // Older patches, other versions' patches, unfinished downloads and
    // leftover temporary files all go.
    const std::string keep =
        std::filesystem::path(patch_path(static_cast<int>(state_int(state_, "patch"))))
            .filename()
            .string();
    for (const std::string& name : list_dir(patch_dir())) {
        if (name == STATE_FILE || name == keep) continue;
        remove_file(patch_dir() + "/" + name);
    }
}

void Updater::save_state() {
    make_dirs(patch_dir());
    write_file_atomic(patch_dir() + "/" + STATE_FILE, to_json_text(state_));
}

// Numbers are compared as doubles, so 3 and 3.0 in the file both match patch 3. A missing or
// misshapen list blocks nothing.
bool Updater::is_blacklisted(int n) const {
    const Json* list = json_member(state_, "blacklist");
    if (!list || !list->is_array()) return false;
    return std::any_of(list->begin(), list->end(), [n](const Json& v) {
        return v.is_number() && v.get<double>() == static_cast<double>(n);
    });
}

void Updater::blacklist(int n) {
    Json* list = &state_["blacklist"];
    if (!list->is_array()) *list = Json::array();
    if (!is_blacklisted(n)) list->push_back(n);
    // Both are cleared so that the failures of this patch are not held against the next one
    // mounted.
    state_["booting"] = 0;
    state_["boot_fails"] = 0;
    save_state();
}

// Forgets the stored patch in memory and on disk but leaves the blacklist alone. A patch mounted
// in this run stays mounted, and mounted_patch_ keeps its number.
void Updater::drop_stored_patch() {
    const int n = static_cast<int>(state_int(state_, "patch"));
    // The file of the patch mounted in this run is in use: the next
    // construction's cleanup removes it.
    if (n > 0 && n != mounted_patch_) remove_file(patch_path(n));
    state_["patch"] = 0;
    state_["booting"] = 0;
    state_.erase("sha256");
    state_.erase("size");
    stored_patch_ = 0;
    save_state();
}

// ----- mounting

bool Updater::mount_safe(const std::string& path) const {
    const std::vector<std::string> entries = pck_files(path);
    // An empty list also stands for a pack whose entries could not be listed, so it is not mounted
    // in mid-run.
    if (entries.empty()) return false;
    if (!setup_.packs.was_loaded) return true;
    for (const std::string& entry : entries) {
        const std::string resource = resource_for_pck_entry(entry);
        // One resource already read is enough to refuse: the run would otherwise mix old and new
        // content. Only store_download asks this; at construction the pack is mounted without it.
        if (!resource.empty() && setup_.packs.was_loaded(resource)) return false;
    }
    return true;
}

void Updater::mount(int n, const std::string& path) {
    // Saved first, so a run that dies during or after the mount is counted.
    state_["booting"] = n;
    save_state();
    std::string error;
    // A missing mount function counts as a failed mount. mounted_patch_ is still 0 here for both
    // callers, so dropping the patch also deletes its file and clears the "booting" number just
    // saved.
    if (!setup_.packs.mount || !setup_.packs.mount(path, &error)) {
        log(format("patch %d failed to mount: dropped", n));
        drop_stored_patch();
        return;
    }
    mounted_patch_ = n;
    start_watch();
    log(format("patch %d mounted", n));
}

void Updater::mount_at_construction() {
    load_state();
    const int n = static_cast<int>(state_int(state_, "patch"));
    const int b = static_cast<int>(state_int(state_, "booting"));
    // A number left here means the earlier run never reached boot_ok. With boot_fails at 0 the
    // count becomes 1, below the limit of 2, and the patch is tried again; with 1 it becomes 2 and
    // the patch is blacklisted.
    if (b != 0) {
        const int fails = static_cast<int>(state_int(state_, "boot_fails")) + 1;
        state_["boot_fails"] = fails;
        if (fails >= BOOT_FAILS_TO_BLACKLIST) {
            blacklist(b);
            log(
                format("patch %d did not finish booting %d times: blacklisted, using the built-in "
                       "version",
                       b, fails));
            // The two differ when a newer pack was stored while the failing one was mounted: with
            // patch 2 booting and 3 stored, 2 is blacklisted and 3 goes on to be verified and
            // mounted.
            if (b == n) {
                drop_stored_patch();
                return;
            }
        } else {
            log(format("patch %d did not finish booting last time (%d/%d): trying it again", b,
                       fails, BOOT_FAILS_TO_BLACKLIST));
            save_state();
        }
    }
    if (n <= 0) return;
    const std::string path = patch_path(n);
    const Json* sha = json_member(state_, "sha256");
    // A state without a size yields -1, which verify_file refuses before it looks at the file.
    if (!verify_file(path, state_int(state_, "size", -1),
                     sha && sha->is_string() ? sha->get<std::string>() : "")) {
        log(format("stored patch %d missing or corrupt: dropped", n));
        drop_stored_patch();
        return;
    }
    // Set before mounting, because a failed mount resets it to 0 through drop_stored_patch.
    stored_patch_ = n;
    mount(n, path);
}

// ----- the manifest and downloads

bool Updater::transport_allowed(const std::string& url) const {
    if (url.rfind("https://", 0) == 0) return true;
    return url.rfind("http://", 0) == 0 && is_loopback_host(url_host(url));
}

// Looks only for the presence of an entry, not its validity. on_manifest uses it to tell a
// withdrawn patch, which is dropped, from a broken entry, which leaves the stored patch in place.
bool Updater::version_listed(const Json& manifest) const {
    const Json* v = json_member(manifest, app_version_);
    return v && v->is_object() &&
           (v->contains("patch") || v->contains(platform_) || v->contains("*"));
}

void Updater::on_manifest(const std::string* body) {
    auto parsed = parse_json(*body);
    if (!parsed || !parsed->is_object() || downloading_ != 0) return;
    const Json manifest = std::move(*parsed);
    const Json entry = pick_patch(manifest, app_version_, platform_);
    if (entry.empty()) {
        if (stored_patch_ > 0 && !version_listed(manifest)) {
            log(format("patch %d no longer published: dropped (built-in version from next launch)",
                       stored_patch_));
            drop_stored_patch();
        }
        return;
    }
    const int n = entry["patch"].get<int>();
    // Patches are told apart by number alone, so changed content under the stored number is not
    // fetched. A blacklisted number returns before the rollback step and leaves the stored patch
    // as it is.
    if (n == stored_patch_ || is_blacklisted(n)) return;
    std::string url = entry["url"].get<std::string>();
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        url = api_ + "/" + (url.front() == '/' ? url.substr(1) : url);
    }
    // Checked after the join, so a relative url is held to the same rule through the API base.
    if (!transport_allowed(url)) {
        log(format("patch %d refused: patches come only over https", n));
        return;
    }
    // With 5 stored and 3 published, 5 is dropped before the download starts. If that download
    // fails, the next launch has no stored patch and uses the built-in version.
    if (n < stored_patch_) {
        log(format("patch %d replaced by older patch %d (rollback)", stored_patch_, n));
        drop_stored_patch();
    }

    downloading_ = n;
    make_dirs(patch_dir());
    const std::string part = patch_path(n) + ".part";
    remove_file(part);
    http::Request req = http::Request::get(url);
    req.timeout_seconds = DOWNLOAD_TIMEOUT_SEC;
    req.max_bytes = static_cast<std::size_t>(entry["size"].get<int64_t>());
    req.download_path = part;
    // Remembered for the callback, since done_ may change while the download runs; only a download
    // that raised pending_ may lower it again.
    const bool counted = !done_;
    if (counted) ++pending_;
    // The callback shares ownership of the flag, so it can read it after the updater is gone. No
    // member may be touched before that test.
    const auto alive = alive_;
    http::RequestId id = 0;
    if (setup_.http) {
        id = setup_.http->start(std::move(req),
                                [this, alive, n, entry, counted](const http::Response& r) {
                                    if (!*alive) return;
                                    downloading_ = 0;
                                    store_download(n, entry, r.completed() && r.status == 200);
                                    // Released last: store_download mounts only while done_ is
                                    // false, and this release can end the wait.
                                    if (counted) release_pending();
                                });
    }
    // No request was started, so the callback will not run and its bookkeeping is undone here.
    if (id == 0) {
        downloading_ = 0;
        remove_file(part);
        if (counted) release_pending();
        return;
    }
    log(format("downloading patch %d (%lld bytes)", n,
               static_cast<long long>(entry["size"].get<int64_t>())));
}

void Updater::store_download(int n, const Json& entry, bool ok) {
    const std::string final_path = patch_path(n);
    const std::string part = final_path + ".part";
    const int64_t size = entry["size"].get<int64_t>();
    const std::string sha = entry["sha256"].get<std::string>();
    if (!ok || !verify_file(part, size, sha)) {
        remove_file(part);
        log(format("patch %d rejected (%s)", n, ok ? "verify failed" : "download failed"));
        return;
    }
    // The rename replaces any file at the final path in one step.
    if (!rename_file(part, final_path)) {
        remove_file(part);
        return;
    }
    // Recorded only after the rename. If the run dies between the two, the state still names the
    // previous patch, and the next load_state deletes the new file as a leftover.
    state_["patch"] = n;
    state_["sha256"] = sha;
    state_["size"] = size;
    save_state();
    stored_patch_ = n;
    // Mounting in this run needs the boot wait still open, no other patch mounted and none of the
    // pack's resources read yet. Otherwise the pack waits for the next construction.
    if (!done_ && mounted_patch_ == 0 && mount_safe(final_path)) {
        mount(n, final_path);
    } else {
        log(format("patch %d stored, applies at next launch", n));
    }
}

// ----- the boot-health watch

void Updater::start_watch() {
    boot_watch_ = true;
    scene_time_ = 0.0;
}

void Updater::boot_ok() {
    boot_watch_ = false;
    // The file is written only if there is a mark to clear, so repeated calls cost no write.
    if (state_int(state_, "booting") != 0) {
        state_["booting"] = 0;
        save_state();
    }
}

void Updater::app_paused() {
    // Leaving the app after the entry scene is no failed boot. Before that, scene_time_ is still
    // the 0 from start_watch, the mark stays, and a run ending there counts as a failure at the
    // next start.
    if (boot_watch_ && scene_time_ > 0.0) boot_ok();
}

void Updater::close_requested() {
    app_paused();
}

void Updater::focus_lost() {
    app_paused();
}

}  // namespace zibble
