// The game's resources in the web build: the files packed into the page,
// read below the root. The web build applies no resource packs.
#include <set>

#include "platform/res/resource_path.h"
#include "platform/res/resources.h"
#include "platform/sys/files.h"

namespace zibble::res {
namespace {

// stop() clears only the started flag, so the root and the record of loaded paths outlast it, and
// a later start() replaces the root alone.
struct State {
    bool started = false;
    std::string root = ".";
    // Holds canonical paths without the root, the same form was_loaded() looks up.
    std::set<std::string, std::less<>> loaded;
};

State& state() {
    static State s;
    return s;
}

// An empty canonical path means the root itself. With root "data", "a/b" is joined below "data"
// and "" gives "data". exists() and read() turn an empty path away before they get here.
std::string full_path(const std::string& canonical) {
    return canonical.empty() ? state().root : path_join(state().root, canonical);
}

}  // namespace

bool start(const std::string& root) {
    State& s = state();
    s.root = root.empty() ? "." : root;
    s.started = true;
    return true;
}

void stop() {
    state().started = false;
}

bool started() {
    return state().started;
}

const std::string& root() {
    return state().root;
}

bool mount_pack(const std::string&, std::string* error) {
    // The caller may pass no error string.
    if (error) *error = "resource packs are not used in the web build";
    return false;
}

std::vector<std::string> mounted_packs() {
    return {};
}

bool is_valid_path(std::string_view path) {
    return !canonical_path(path).empty();
}

bool exists(std::string_view path) {
    const std::string p = canonical_path(path);
    return !p.empty() && file_exists(full_path(p));
}

std::optional<std::string> read(std::string_view path, std::size_t max_bytes) {
    const std::string p = canonical_path(path);
    if (p.empty()) return std::nullopt;
    auto out = read_file(full_path(p), max_bytes);
    // Only a read that gave content is recorded, so a failed one leaves was_loaded() false.
    if (out) state().loaded.insert(p);
    return out;
}

std::vector<std::string> list(std::string_view dir) {
    return list_dir(full_path(canonical_path(dir)));
}

bool was_loaded(std::string_view path) {
    const std::string p = canonical_path(path);
    return !p.empty() && state().loaded.count(p) != 0;
}

}  // namespace zibble::res
