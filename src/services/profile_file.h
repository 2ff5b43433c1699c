#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/sys/config_file.h"

namespace zibble {

// The profile file "profile.cfg" in the user data folder: one sectioned
// key-value file with typed values, shared by two writers (the player
// service: account, best, pending, cache and settings/invites; the local
// profile: player and settings/sound, settings/haptics). Each writer saves by
// loading the whole file, changing only its own keys and writing the whole
// file back, so every other writer's keys survive with their types.
//
// A file that exists but cannot be read as a profile (unreadable, binary
// bytes, or not one readable line) is never overwritten: the next save moves
// it aside to "profile.cfg.damaged-<UTC time>", says so in a log line, and
// starts a new file.
class ProfileFile {
  public:
    static constexpr const char* FILE_NAME = "profile.cfg";

    static std::string path();
    // The file's contents; nothing when it is missing or damaged (the caller
    // keeps its defaults).
    static std::optional<ConfigFile> read();
    // Load-modify-save: `edit` changes its own keys of the file as it stands,
    // which is then written whole, owner-only (0600), through a temporary
    // file and a rename. False when the file could not be written (a failed
    // write loses nothing on disk).
    static bool update(const std::function<void(ConfigFile&)>& edit);
};

}  // namespace zibble
