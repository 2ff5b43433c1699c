#include "sim/head_pairs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace zibble {
namespace {

// A float's bits turned so that unsigned order is the order of the values
// (-0 just before +0, which the sweep treats alike).
uint32_t ordered_bits(float x) {
    if (!std::isfinite(x)) x = std::numeric_limits<float>::infinity();
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return (u & 0x80000000u) != 0 ? ~u : u | 0x80000000u;
}

float value_of(uint32_t ordered) {
    const uint32_t u = (ordered & 0x80000000u) != 0 ? ordered & 0x7fffffffu : ~ordered;
    float x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

double x_of(uint64_t key) {
    return static_cast<double>(value_of(static_cast<uint32_t>(key >> 32)));
}

int index_of(uint64_t key) {
    return static_cast<int>(static_cast<uint32_t>(key));
}

}  // namespace

// Orders order_ by its x bits (the upper half of each key). Small sets go to
// std::sort; larger ones take three counting passes over 11, 11 and 10 bits.
void HeadPairFinder::sort_by_x() {
    const std::size_t n = order_.size();
    if (n < 256) {
        std::sort(order_.begin(), order_.end());
        return;
    }
    spare_.resize(n);
    constexpr int kShift[3] = {32, 43, 54};
    constexpr uint32_t kMask[3] = {0x7ff, 0x7ff, 0x3ff};
    std::array<uint32_t, 2048> count;
    for (int pass = 0; pass < 3; ++pass) {
        count.fill(0);
        for (uint64_t k : order_)
            ++count[(k >> kShift[pass]) & kMask[pass]];
        uint32_t at = 0;
        for (uint32_t& c : count) {
            const uint32_t here = c;
            c = at;
            at += here;
        }
        for (uint64_t k : order_)
            spare_[count[(k >> kShift[pass]) & kMask[pass]]++] = k;
        order_.swap(spare_);
    }
}

void HeadPairFinder::find(const std::vector<Vec2>& centres, const std::vector<double>& radii,
                          std::vector<std::pair<int, int>>& out) {
    out.clear();
    const std::size_t n = centres.size();
    if (n < 2) return;
    double max_r = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        max_r = std::max(max_r, radii[i]);
    // Centres that are not finite never overlap: they sort last and the sweep
    // test (a difference that is not a number) never lets them pair.
    // Any order by x finds the same pairs (the output is sorted at the end).
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        order_[i] = static_cast<uint64_t>(ordered_bits(centres[i].x)) << 32 | i;
    sort_by_x();
    // Overlapping centres lie less than r_i + r_j <= 2 max_r apart in x, and
    // in y: a pair at least that far apart in y cannot pass the exact test
    // (its rounded squared distance is at least the rounded squared sum), so
    // it is passed over on the sorted copy, before the centres are read.
    const double reach = 2.0 * max_r;
    sorted_.resize(n);
    for (std::size_t a = 0; a < n; ++a)
        sorted_[a] = {x_of(order_[a]), centres[static_cast<std::size_t>(index_of(order_[a]))].y};
    for (std::size_t a = 0; a < n; ++a) {
        const Point pa = sorted_[a];
        for (std::size_t b = a + 1; b < n && sorted_[b].x - pa.x < reach; ++b) {
            if (!(std::abs(sorted_[b].y - pa.y) < reach)) continue;  // also not a number: no pair
            const int i = std::min(index_of(order_[a]), index_of(order_[b]));
            const int j = std::max(index_of(order_[a]), index_of(order_[b]));
            const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
            const double sum = radii[ui] + radii[uj];
            if (centres[ui].distance_squared_to(centres[uj]) < sum * sum) out.emplace_back(i, j);
        }
    }
    std::sort(out.begin(), out.end());
}

}  // namespace zibble
