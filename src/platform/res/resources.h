#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zibble::res {

// The game's resources (images, sounds, fonts, shaders, data files), read by
// their path below the resource root ("assets/sfx/eat.wav"), with resource
// packs mounted over them: a file in a mounted pack replaces the packaged
// file of the same path, listings show both merged, and the pack mounted
// last wins. Paths are relative, use "/" and never contain ".."; anything
// else is refused.
//
// Packs are zip archives. Mounting checks no digest: verify a downloaded
// pack (its size and SHA-256) before mounting it.
//
// Until start() runs, and when the pack layer cannot start, resources are
// read as plain files below the working directory and nothing can be mounted.

// Starts the layer over the packaged resources below `root`; a second call
// starts it again over another root (dropping every mounted pack). False
// when the layer cannot start.
bool start(const std::string& root = ".");
// Drops every mounted pack and returns to plain files.
void stop();
bool started();
const std::string& root();

// Mounts a pack over the resources. False, with a reason, when the layer is
// not started or the file is missing, truncated or not a pack. A pack that
// is mounted already stays as it is (answers true).
bool mount_pack(const std::string& pack_path, std::string* error = nullptr);
// The packs mounted, the last mounted first.
std::vector<std::string> mounted_packs();

bool is_valid_path(std::string_view path);
bool exists(std::string_view path);
// The whole file, or nothing when it is missing, unreadable or larger than max_bytes.
std::optional<std::string> read(std::string_view path,
                                std::size_t max_bytes = std::size_t{64} << 20);
// Names in a directory of the resources (packs and packaged files merged), sorted.
std::vector<std::string> list(std::string_view dir);

// Whether the resource was read in this run: once read, its content may sit
// in a cache (textures, sounds, fonts), so a pack mounted now would not
// replace it everywhere.
bool was_loaded(std::string_view path);

}  // namespace zibble::res
