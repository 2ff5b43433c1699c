#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zibble {

// The directory of a resource pack (a zip archive), read without touching
// the packed data: the path of every file in the pack, in directory order
// (directory entries, whose names end in "/", are left out).
//
// The list is empty when the pack cannot be used: the file cannot be read or
// is shorter than 64 bytes; it does not begin with a zip entry or has no end
// record; it is a zip64, split or multi-disk archive, or an entry needs a
// newer zip version than 4.5; any entry is enciphered; the directory
// announces more than MAX_PACK_ENTRIES entries or holds a path longer than
// MAX_PACK_PATH bytes; or any read runs past the end of the file or of the
// directory. A name is taken up to its first zero byte.
inline constexpr std::size_t MAX_PACK_ENTRIES = 100000;
inline constexpr std::size_t MAX_PACK_PATH = 4096;
inline constexpr std::size_t MIN_PACK_BYTES = 64;

std::vector<std::string> list_pack_entries(const std::string& path);
// The same for a pack held in memory.
std::vector<std::string> list_pack_entries_in(std::string_view bytes);

// The reader behind both: `read(offset, length)` answers exactly that many
// bytes of a file of `size` bytes, or nothing.
using PackReader = std::function<std::optional<std::string>(uint64_t offset, std::size_t length)>;
std::vector<std::string> list_pack_entries(uint64_t size, const PackReader& read);

}  // namespace zibble
