/*
 * Serves resource files by canonical path from one process-wide state, in one of two modes. After
 * a successful start, lookups go through PhysFS, whose search path holds the root last and the
 * packs before it; otherwise they read plain files below the same root. Lookups first put their
 * path through canonical_path, so both modes and the record of loaded files use the same spelling.
 * Packs can be mounted only between start and stop.
 */
#include "platform/res/resources.h"

#include <physfs.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/res/resource_path.h"
#include "platform/sys/files.h"

namespace zibble::res {
namespace {

struct State {
    bool started = false;
    std::string root = ".";
    std::vector<std::string> packs;  // as mounted, oldest first
    // Canonical paths of successful reads; neither start() nor stop() empties it.
    std::set<std::string, std::less<>> loaded;
};

State& state() {
    static State s;
    return s;
}

std::string last_error() {
    const char* e = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return e ? e : "unknown error";
}

}  // namespace

bool start(const std::string& root) {
    // PHYSFS_init fails when already initialised, so an earlier run is closed first, which also
    // forgets its packs.
    stop();
    State& s = state();
    // Kept even when the rest fails, as the plain-file lookups use it too.
    s.root = root.empty() ? "." : root;
    if (!PHYSFS_init(nullptr)) return false;
    // The packaged resources are the game's own: links among them work as
    // they do on the file system.
    PHYSFS_permitSymbolicLinks(1);
    // The last argument appends the root to the search path, so packs put in front win over it.
    if (!PHYSFS_mount(s.root.c_str(), nullptr, 1)) {
        PHYSFS_deinit();
        return false;
    }
    s.started = true;
    return true;
}

void stop() {
    State& s = state();
    if (PHYSFS_isInit()) PHYSFS_deinit();
    s.started = false;
    s.packs.clear();
}

bool started() {
    return state().started;
}

const std::string& root() {
    return state().root;
}

bool mount_pack(const std::string& pack_path, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    State& s = state();
    if (!s.started) return fail("resource packs are not available");
    std::error_code ec;
    // Resolves links and relative parts, so one file named in two ways compares equal below and is
    // not mounted twice. Sets `ec` when the file is missing.
    const std::filesystem::path full = std::filesystem::canonical(pack_path, ec);
    if (ec || !std::filesystem::is_regular_file(full, ec)) return fail("no such file");
    const std::string p = full.string();
    if (std::find(s.packs.begin(), s.packs.end(), p) != s.packs.end()) return true;
    // Ahead of everything mounted so far.
    if (!PHYSFS_mount(p.c_str(), nullptr, 0)) return fail(last_error());
    s.packs.push_back(p);
    return true;
}

std::vector<std::string> mounted_packs() {
    const auto& packs = state().packs;
    return {packs.rbegin(), packs.rend()};
}

bool is_valid_path(std::string_view path) {
    return !canonical_path(path).empty();
}

bool exists(std::string_view path) {
    const std::string p = canonical_path(path);
    if (p.empty()) return false;
    if (!state().started) return file_exists(path_join(state().root, p));
    PHYSFS_Stat st{};
    // A directory does not count as existing here.
    return PHYSFS_stat(p.c_str(), &st) != 0 && st.filetype == PHYSFS_FILETYPE_REGULAR;
}

std::optional<std::string> read(std::string_view path, std::size_t max_bytes) {
    const std::string p = canonical_path(path);
    if (p.empty()) return std::nullopt;
    State& s = state();
    std::optional<std::string> out;
    if (!s.started) {
        out = read_file(path_join(s.root, p), max_bytes);
    } else if (PHYSFS_File* f = PHYSFS_openRead(p.c_str())) {
        const PHYSFS_sint64 len = PHYSFS_fileLength(f);
        // Checked before the buffer is allocated; a negative length means PhysFS cannot tell the
        // size.
        if (len >= 0 && static_cast<uint64_t>(len) <= max_bytes) {
            std::string buf(static_cast<std::size_t>(len), '\0');
            // An empty file counts as read; a short read leaves `out` without a value.
            if (len == 0 ||
                PHYSFS_readBytes(f, buf.data(), static_cast<PHYSFS_uint64>(len)) == len) {
                out = std::move(buf);
            }
        }
        PHYSFS_close(f);
    }
    if (out) s.loaded.insert(p);
    return out;
}

std::vector<std::string> list(std::string_view dir) {
    const std::string p = canonical_path(dir);
    State& s = state();
    if (!s.started) return list_dir(p.empty() ? s.root : path_join(s.root, p));
    std::vector<std::string> names;
    char** found = PHYSFS_enumerateFiles(p.c_str());
    if (!found) return names;
    for (char** n = found; *n; ++n)
        names.emplace_back(*n);
    // The names are copies by now, so PhysFS's own list can go.
    PHYSFS_freeList(found);
    std::sort(names.begin(), names.end());
    return names;
}

bool was_loaded(std::string_view path) {
    const std::string p = canonical_path(path);
    return !p.empty() && state().loaded.count(p) != 0;
}

}  // namespace zibble::res
