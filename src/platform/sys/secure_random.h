#pragma once

#include <cstdint>

namespace zibble {

// A non-zero number from the operating system's secure random source, for
// credentials such as reconnect tokens (never from a seeded generator).
uint32_t secure_random_u32();

}  // namespace zibble
