/*
 * Gives each address a token bucket that is refilled on demand from the time passed since it was
 * last counted.
 */
#include "net/server/creation_rate.h"

#include <algorithm>

namespace zibble::net {

double CreationRate::refilled(const Bucket& b, double now) const {
    return std::min(per_minute_, b.tokens + std::max(0.0, now - b.at) * per_minute_ / 60.0);
}

bool CreationRate::take(const std::string& address, double now) {
    if (per_minute_ <= 0 || address.empty()) return true;
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{per_minute_, now});
    Bucket& b = it->second;
    if (!fresh) {
        b.tokens = refilled(b, now);
        b.at = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

void CreationRate::forget_idle(double now) {
    // A bucket that would be full now equals a new address's first one, so erasing it changes no
    // later answer.
    std::erase_if(buckets_,
                  [&](const auto& entry) { return refilled(entry.second, now) >= per_minute_; });
}

}  // namespace zibble::net
