/*
 * Helpers that let protocol tests write packets as number lists and view strings as bytes.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "net/protocol/buffer.h"

namespace zibble::Protocol::test {

inline Bytes bytes(std::initializer_list<int> v) {
    Bytes out;
    for (int b : v)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

// Copies nothing, so s must outlive the span.
inline ByteSpan span_of(const std::string& s) {
    return ByteSpan(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

}  // namespace zibble::Protocol::test
