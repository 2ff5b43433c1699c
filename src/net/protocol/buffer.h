#pragma once

// Byte buffers for the wire: a growable writer that appends little-endian
// fields, and a reader over received bytes whose every read checks the bytes
// left first and reports failure instead of reading past the end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zibble::Protocol {

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

class ByteWriter {
  public:
    ByteWriter() = default;
    // Continues appending after the given bytes.
    explicit ByteWriter(Bytes start) : bytes_(std::move(start)) {}

    void put_u8(uint8_t v) { bytes_.push_back(v); }
    void put_i8(int8_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void put_u16(uint16_t v);
    void put_i16(int16_t v) { put_u16(static_cast<uint16_t>(v)); }
    void put_u32(uint32_t v);
    // IEEE 754 single precision. A NaN is written as 0 and values beyond the
    // float range as the largest finite float, so every written float is finite.
    void put_f32(double v);
    void put_bytes(ByteSpan b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

    // Overwrites two bytes already written at offset `at` (counts filled in later).
    void patch_u16(std::size_t at, uint16_t v);

    std::size_t size() const { return bytes_.size(); }
    const Bytes& bytes() const { return bytes_; }
    ByteSpan span() const { return bytes_; }
    Bytes take() { return std::move(bytes_); }
    void clear() { bytes_.clear(); }
    void reserve(std::size_t n) { bytes_.reserve(n); }

  private:
    Bytes bytes_;
};

// Reads consume from the front. A failed read leaves the cursor where it was
// and the output untouched.
class ByteReader {
  public:
    ByteReader() = default;
    explicit ByteReader(ByteSpan data) : data_(data) {}

    std::size_t remaining() const { return data_.size() - pos_; }
    std::size_t position() const { return pos_; }
    bool empty() const { return remaining() == 0; }
    ByteSpan rest() const { return data_.subspan(pos_); }

    bool get_u8(uint8_t& out);
    bool get_i8(int8_t& out);
    bool get_u16(uint16_t& out);
    bool get_i16(int16_t& out);
    bool get_u32(uint32_t& out);
    // Any float, NaN and infinities included.
    bool get_f32(float& out);
    // A float that must be finite: NaN or an infinity fails the read.
    bool get_f32_finite(double& out);
    bool get_bytes(std::size_t n, ByteSpan& out);
    bool skip(std::size_t n);

  private:
    ByteSpan data_;
    std::size_t pos_ = 0;
};

}  // namespace zibble::Protocol
