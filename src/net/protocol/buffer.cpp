/*
 * Builds and takes apart multi-byte fields with shifts, so the wire order does not depend on the
 * machine's own byte order. Signed and float fields go through the unsigned put or get of the same
 * width and inherit its length check. The reads share one cursor, pos_, which moves only once that
 * check has passed.
 */
#include "net/protocol/buffer.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zibble::Protocol {

void ByteWriter::put_u16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::put_u32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes_.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

void ByteWriter::put_f32(double v) {
    // The limits are compared as doubles because converting a double beyond float's range to float
    // is undefined. 1e39 and infinity both end at the largest float.
    constexpr double kMax = std::numeric_limits<float>::max();
    float f = 0.0f;
    if (std::isnan(v)) {
        f = 0.0f;
    } else if (v > kMax) {
        f = std::numeric_limits<float>::max();
    } else if (v < -kMax) {
        f = -std::numeric_limits<float>::max();
    } else {
        f = static_cast<float>(v);
    }
    uint32_t bits = 0;  // memcpy: the web build's C++ library has no std::bit_cast
    std::memcpy(&bits, &f, sizeof bits);
    put_u32(bits);
}

void ByteWriter::patch_u16(std::size_t at, uint16_t v) {
    // Only bytes already written can be patched: with two bytes in the buffer, at = 0 works and at
    // = 1 changes nothing.
    if (at + 2 > bytes_.size()) return;
    bytes_[at] = static_cast<uint8_t>(v & 0xFF);
    bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
}

bool ByteReader::get_u8(uint8_t& out) {
    if (remaining() < 1) return false;
    out = data_[pos_++];
    return true;
}

bool ByteReader::get_i8(int8_t& out) {
    uint8_t v = 0;
    if (!get_u8(v)) return false;
    out = static_cast<int8_t>(v);
    return true;
}

bool ByteReader::get_u16(uint16_t& out) {
    if (remaining() < 2) return false;
    out = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
}

bool ByteReader::get_i16(int16_t& out) {
    uint16_t v = 0;
    if (!get_u16(v)) return false;
    out = static_cast<int16_t>(v);
    return true;
}

bool ByteReader::get_u32(uint32_t& out) {
    if (remaining() < 4) return false;
    uint32_t v = 0;
    // Each byte is widened to uint32_t before its shift; as a plain int, a byte of 128 or more
    // moved up by 24 would reach the sign bit.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    out = v;
    return true;
}

bool ByteReader::get_f32(float& out) {
    uint32_t v = 0;
    if (!get_u32(v)) return false;
    std::memcpy(&out, &v, sizeof out);
    return true;
}

bool ByteReader::get_f32_finite(double& out) {
    if (remaining() < 4) return false;
    // get_f32 has already moved the cursor by four when the value proves not finite, so the start
    // is kept to step back to.
    const std::size_t start = pos_;
    float f = 0.0f;
    get_f32(f);
    if (!std::isfinite(f)) {
        pos_ = start;
        return false;
    }
    out = f;
    return true;
}

bool ByteReader::get_bytes(std::size_t n, ByteSpan& out) {
    if (remaining() < n) return false;
    // A view into the reader's data, not a copy: it is valid only as long as those bytes are.
    out = data_.subspan(pos_, n);
    pos_ += n;
    return true;
}

bool ByteReader::skip(std::size_t n) {
    if (remaining() < n) return false;
    pos_ += n;
    return true;
}

}  // namespace zibble::Protocol
