/*
 * Draws from getrandom, turning to std::random_device when that fails, and repeats until the
 * number is not zero.
 */
#include "platform/sys/secure_random.h"

#include <cstddef>  // before sys/random.h, which needs size_t
#include <sys/random.h>

#include <cerrno>
#include <random>

namespace zibble {

uint32_t secure_random_u32() {
    uint32_t v = 0;
    while (v == 0) {
        const ssize_t n = ::getrandom(&v, sizeof v, 0);
        if (n != static_cast<ssize_t>(sizeof v)) {
            // An interrupted call leaves v at zero, so the loop tries again.
            if (n < 0 && errno == EINTR) continue;
            v = std::random_device{}();
        }
    }
    return v;
}

}  // namespace zibble
