#include "services/profile_file.h"

#include <string_view>

#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "services/service_host.h"

namespace zibble {
namespace {

// Room for all that the player service caches (several friends boards and
// the server profile, each up to its answer cap), so that a file it wrote is
// never refused as damaged by the next run.
constexpr std::size_t MAX_PROFILE_BYTES = std::size_t{64} << 20;

enum class State { Missing, Damaged, Good };

// Reads the file, telling a missing one from one that is there but cannot be
// used as a profile.
State load(ConfigFile& out) {
    const std::string file = ProfileFile::path();
    if (!file_exists(file)) return State::Missing;
    auto text = read_file(file, MAX_PROFILE_BYTES);
    if (!text) return State::Damaged;
    if (text->find('\0') != std::string::npos) return State::Damaged;
    out.parse(*text);
    // Non-blank text of which not one line reads as a section or an entry.
    const bool blank = text->find_first_not_of(" \t\r\n") == std::string::npos;
    if (!blank && out.sections().empty()) return State::Damaged;
    return State::Good;
}

// Moves a damaged file out of the way under a name of its own.
void keep_aside() {
    const std::string file = ProfileFile::path();
    std::string stamp = utc_datetime_now();
    for (char& c : stamp) {
        if (c == ':') c = '-';
    }
    std::string aside = file + ".damaged-" + stamp;
    for (int n = 2; file_exists(aside); ++n)
        aside = file + ".damaged-" + stamp + "-" + std::to_string(n);
    if (rename_file(file, aside)) {
        ServiceHost::log("[profile] " + std::string(ProfileFile::FILE_NAME) +
                         " could not be read: kept as " + aside + ", starting a new one");
    }
}

}  // namespace

std::string ProfileFile::path() {
    return user_data_path(FILE_NAME);
}

std::optional<ConfigFile> ProfileFile::read() {
    ConfigFile cfg;
    if (load(cfg) != State::Good) return std::nullopt;
    return cfg;
}

bool ProfileFile::update(const std::function<void(ConfigFile&)>& edit) {
    ConfigFile cfg;
    const State state = load(cfg);
    if (state == State::Damaged) {
        keep_aside();
        // Still there (the move failed): never write over it.
        if (file_exists(path())) return false;
        cfg.clear();
    }
    edit(cfg);
    // The file holds the player's account: only its owner may read it.
    return cfg.save(path(), 0600);
}

}  // namespace zibble
