#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zibble {

// The bucket of a histogram below and at which a fraction `q` of its counts
// lies (the smallest bucket whose running total reaches ceil(q * total)); 0
// without counts.
template <class Count>
std::size_t histogram_percentile(std::span<const Count> h, double q) {
    uint64_t total = 0;
    for (Count c : h)
        total += static_cast<uint64_t>(c);
    if (total == 0) return 0;
    const auto want = static_cast<uint64_t>(std::ceil(q * static_cast<double>(total)));
    uint64_t run = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        run += static_cast<uint64_t>(h[i]);
        if (run >= want) return i;
    }
    return h.size() - 1;
}

}  // namespace zibble
