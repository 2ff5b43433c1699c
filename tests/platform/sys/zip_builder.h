/*
 * Assembles a zip archive in memory: chained setters collect the entries and the overrides, and
 * build writes each local header with its data, then the central directory, then the end record.
 * Input is not checked, so an override lands in the output as given while the fields around it
 * keep their computed values. Building changes nothing in the builder, so it can be altered and
 * built again.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zibble::testing_support {

// Builds small zip archives with stored (uncompressed) entries, with knobs to
// damage them the ways a pack reader must refuse.
class ZipBuilder {
  public:
    struct Entry {
        std::string name;
        std::string data;
        uint16_t flags = 0;
        uint16_t version_needed = 20;
    };

    ZipBuilder& add(std::string name, std::string data) {
        // Flags and version keep the defaults of Entry; the other overload is the way to set them.
        entries_.push_back({std::move(name), std::move(data)});
        return *this;
    }
    ZipBuilder& add(Entry e) {
        entries_.push_back(std::move(e));
        return *this;
    }
    ZipBuilder& comment(std::string c) {
        comment_ = std::move(c);
        return *this;
    }
    // Overrides the entry count that the end record announces.
    ZipBuilder& announce(uint16_t count) {
        announced_ = count;
        // A separate flag, because 0 is itself a count worth announcing.
        has_announced_ = true;
        return *this;
    }
    ZipBuilder& disk(uint16_t d) {
        disk_ = d;
        return *this;
    }

    std::string build() const {
        std::string out;
        std::string dir;
        for (const Entry& e : entries_) {
            // Taken before the header is appended, since the directory must point at the header's
            // first byte. After a first entry "a" holding "hi", the next offset is 30 + 1 + 2 =
            // 33.
            const uint32_t offset = static_cast<uint32_t>(out.size());
            const uint32_t crc = crc32(e.data);
            put32(out, 0x04034b50);
            put16(out, e.version_needed);
            put16(out, e.flags);
            put16(out, 0);     // stored
            put16(out, 0);     // time
            put16(out, 0x21);  // date: 1980-01-01
            put32(out, crc);
            put32(out, static_cast<uint32_t>(e.data.size()));
            // Compressed and uncompressed size are equal because the data is stored as it is.
            put32(out, static_cast<uint32_t>(e.data.size()));
            put16(out, static_cast<uint16_t>(e.name.size()));
            put16(out, 0);
            out += e.name;
            out += e.data;

            put32(dir, 0x02014b50);
            put16(dir, 20);
            put16(dir, e.version_needed);
            put16(dir, e.flags);
            put16(dir, 0);
            put16(dir, 0);
            put16(dir, 0x21);
            put32(dir, crc);
            put32(dir, static_cast<uint32_t>(e.data.size()));
            put32(dir, static_cast<uint32_t>(e.data.size()));
            put16(dir, static_cast<uint16_t>(e.name.size()));
            put16(dir, 0);  // extra
            put16(dir, 0);  // comment
            put16(dir, 0);  // disk
            put16(dir, 0);  // internal attributes
            put32(dir, 0);  // external attributes
            put32(dir, offset);
            dir += e.name;
        }
        // The directory starts where the last entry's data ends, so this is read before dir is
        // appended.
        const uint32_t dir_at = static_cast<uint32_t>(out.size());
        out += dir;
        const uint16_t count = has_announced_ ? announced_ : static_cast<uint16_t>(entries_.size());
        put32(out, 0x06054b50);
        put16(out, disk_);
        put16(out, disk_);
        put16(out, count);
        put16(out, count);
        put32(out, static_cast<uint32_t>(dir.size()));
        put32(out, dir_at);
        put16(out, static_cast<uint16_t>(comment_.size()));
        out += comment_;
        return out;
    }

    static uint32_t crc32(const std::string& data) {
        uint32_t c = 0xffffffffu;
        for (unsigned char b : data) {
            c ^= b;
            // Subtracting the low bit from 0 gives a mask of all ones or all zeros, which applies
            // the polynomial without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return ~c;
    }

  private:
    // Zip fields are little-endian: 0x04034b50 goes out as 50 4b 03 04.
    static void put16(std::string& s, uint16_t v) {
        s.push_back(static_cast<char>(v & 0xff));
        s.push_back(static_cast<char>(v >> 8));
    }
    static void put32(std::string& s, uint32_t v) {
        put16(s, static_cast<uint16_t>(v & 0xffff));
        put16(s, static_cast<uint16_t>(v >> 16));
    }

    std::vector<Entry> entries_;
    std::string comment_;
    uint16_t announced_ = 0;
    bool has_announced_ = false;
    uint16_t disk_ = 0;
};

}  // namespace zibble::testing_support
