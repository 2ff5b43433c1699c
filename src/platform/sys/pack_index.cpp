/*
 * Lists the file names in a zip archive from its central directory, reaching the bytes only
 * through a PackReader. The path and in-memory versions each wrap their source in such a reader
 * and pass it to the shared parser. That parser checks the first signature, finds the end record
 * in the file's tail, then reads the directory it points to in one piece and walks its records.
 * The result is all or nothing: one bad record discards the names already collected.
 */
#include "platform/sys/pack_index.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace zibble {
namespace {

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kMaxComment = 65535;
constexpr std::size_t kCentralBytes = 46;
constexpr unsigned kNewestVersion = 45;  // 4.5: what the pack reader knows
constexpr uint16_t kFlagEncrypted = 1u << 0;
constexpr uint16_t kFlagStrongEncryption = 1u << 6;

// Zip fields are little-endian: bytes 0x50 0x4b read as 0x4b50. Going through unsigned char keeps
// bytes above 0x7f from sign-extending. Neither this nor u32 checks bounds, so callers must know
// the bytes are there.
uint16_t u16(std::string_view b, std::size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                                 (static_cast<unsigned char>(b[at + 1]) << 8));
}

uint32_t u32(std::string_view b, std::size_t at) {
    return static_cast<uint32_t>(u16(b, at)) | (static_cast<uint32_t>(u16(b, at + 2)) << 16);
}

}  // namespace

std::vector<std::string> list_pack_entries(uint64_t size, const PackReader& read) {
    if (size < MIN_PACK_BYTES || !read) return {};
    const auto head = read(0, 4);
    if (!head || head->size() != 4 || u32(*head, 0) != kLocalSig) return {};

    // The end record sits in the last 22 bytes plus the archive comment.
    const std::size_t tail_len =
        static_cast<std::size_t>(std::min<uint64_t>(size, kEndBytes + kMaxComment));
    const uint64_t tail_at = size - tail_len;
    const auto tail = read(tail_at, tail_len);
    if (!tail || tail->size() != tail_len) return {};
    std::size_t end = std::string_view::npos;
    // The search runs backwards from the last place a whole end record fits, down to 0. With a
    // tail of 64 bytes, i goes from 42 to 0. The minimum pack size keeps this subtraction from
    // wrapping.
    for (std::size_t i = tail_len - kEndBytes + 1; i-- > 0;) {
        // The signature may also occur by chance inside the comment, so a match alone does not
        // settle it.
        if (u32(*tail, i) != kEndSig) continue;
        // The comment must end where the file does.
        if (i + kEndBytes + u16(*tail, i + 20) == tail_len) {
            end = i;
            break;
        }
    }
    if (end == std::string_view::npos) return {};
    const std::string_view e(*tail);
    // The zip64 locator is 20 bytes long and stands directly before the end record.
    if (end >= 20 && u32(e, end - 20) == kZip64LocatorSig) return {};
    const uint16_t disk = u16(e, end + 4);
    const uint16_t dir_disk = u16(e, end + 6);
    const uint16_t here = u16(e, end + 8);
    const uint16_t total = u16(e, end + 10);
    const uint32_t dir_size = u32(e, end + 12);
    const uint32_t dir_at = u32(e, end + 16);
    if (total == 0xffff || dir_size == 0xffffffffu || dir_at == 0xffffffffu) return {};  // zip64
    if (disk != 0 || dir_disk != 0 || here != total) return {};
    if (static_cast<uint32_t>(total) > MAX_PACK_ENTRIES) return {};
    const uint64_t end_at = tail_at + end;
    // The sum is taken in 64 bits so that two large 32-bit fields cannot wrap past the check. The
    // directory must end no later than the end record begins.
    if (static_cast<uint64_t>(dir_at) + dir_size > end_at) return {};

    const auto dir = read(dir_at, dir_size);
    if (!dir || dir->size() != dir_size) return {};
    const std::string_view d(*dir);
    std::vector<std::string> out;
    out.reserve(total);
    std::size_t at = 0;
    for (uint32_t n = 0; n < total; ++n) {
        // The subtraction cannot wrap, since at only advances over records already found to fit in
        // the directory.
        if (d.size() - at < kCentralBytes || u32(d, at) != kCentralSig) return {};
        // The low byte holds the zip version times ten (45 is 4.5); the high byte does not belong
        // to the version.
        const unsigned needed = u16(d, at + 6) & 0xffu;
        const uint16_t flags = u16(d, at + 8);
        const std::size_t name_len = u16(d, at + 28);
        const std::size_t extra_len = u16(d, at + 30);
        const std::size_t comment_len = u16(d, at + 32);
        if (needed > kNewestVersion) return {};
        if (flags & (kFlagEncrypted | kFlagStrongEncryption)) return {};
        if (name_len > MAX_PACK_PATH) return {};
        // A record with an 8-byte name and no extra field or comment takes 46 + 8 = 54 bytes, so
        // the next one starts 54 bytes on.
        const std::size_t record = kCentralBytes + name_len + extra_len + comment_len;
        if (d.size() - at < record) return {};
        std::string_view name = d.substr(at + kCentralBytes, name_len);
        name = name.substr(0, name.find('\0'));
        if (!name.empty() && name.back() != '/') out.emplace_back(name);
        at += record;
    }
    return out;
}

std::vector<std::string> list_pack_entries_in(std::string_view bytes) {
    return list_pack_entries(
        bytes.size(), [bytes](uint64_t offset, std::size_t length) -> std::optional<std::string> {
            // Testing the offset first keeps the subtraction from wrapping, and subtracting avoids
            // an offset + length that could overflow.
            if (offset > bytes.size() || length > bytes.size() - offset) return std::nullopt;
            return std::string(bytes.substr(static_cast<std::size_t>(offset), length));
        });
}

std::vector<std::string> list_pack_entries(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return {};
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return {};
    const long size = std::ftell(f.get());
    if (size < 0) return {};
    return list_pack_entries(
        static_cast<uint64_t>(size),
        [&f](uint64_t offset, std::size_t length) -> std::optional<std::string> {
            // The parser asks only for offsets within the size, which itself came from a long, so
            // the cast loses nothing.
            if (std::fseek(f.get(), static_cast<long>(offset), SEEK_SET) != 0) return std::nullopt;
            std::string buf(length, '\0');
            if (length > 0 && std::fread(buf.data(), 1, length, f.get()) != length)
                return std::nullopt;
            return buf;
        });
}

}  // namespace zibble
