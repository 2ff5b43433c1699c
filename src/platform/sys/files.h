#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zibble {

// Files and directories. Nothing here throws: failures answer false or an
// empty value.

bool file_exists(const std::string& path);  // a regular file
bool dir_exists(const std::string& path);

// The whole file, or nothing when it cannot be read or is larger than max_bytes.
std::optional<std::string> read_file(const std::string& path,
                                     std::size_t max_bytes = std::size_t{64} << 20);

// Writes the file so that it is never seen half-written: the data goes to
// path + ".tmp", is flushed to the disk, and then replaces the file by a
// rename. On any failure the old file stays as it was (and the temporary
// file is removed). mode is the new file's permission bits (0600: the owner only).
bool write_file_atomic(const std::string& path, std::string_view data, unsigned mode = 0644);

bool remove_file(const std::string& path);  // true when it is gone (or was never there)
bool rename_file(const std::string& from, const std::string& to);
// Makes the directory and its missing parents; true when it exists afterwards.
bool make_dirs(const std::string& path, unsigned mode = 0755);
// Names of the entries of a directory (no "." or ".."), sorted; empty on failure.
std::vector<std::string> list_dir(const std::string& path);

// a + "/" + b, without doubling a separator.
std::string path_join(std::string_view a, std::string_view b);

// The user data folder: $XDG_DATA_HOME/zibble-room, or ~/.local/share/zibble-room;
// made (owner only) on first use. set_user_data_dir overrides it (tests).
std::string user_data_dir();
void set_user_data_dir(std::string dir);
// A path inside the user data folder.
std::string user_data_path(std::string_view name);

}  // namespace zibble
