/*
 * Holds a snake's received states as parallel arrays, in which one index means the same sample
 * everywhere. Ticks rise strictly, which both binary searches rely on. Old samples leave from the
 * front, and all arrays must be cut together to stay aligned.
 */
#include "net/client/net_snake.h"

#include <algorithm>

namespace zibble {

namespace {
constexpr int TRIM_BATCH = 8;
constexpr int TRIM_ANY_ABOVE = 48;
}  // namespace

void NetSnake::push(int64_t tick, Vec2 pos, double angle, double mass, uint32_t flags, double ptime,
                    double pt2) {
    // Late and repeated ticks are dropped, so the first sample stored for a tick stands.
    if (!h_tick.empty() && tick <= h_tick.back()) return;
    h_tick.push_back(static_cast<int32_t>(tick));
    h_pos.push_back(pos);
    h_angle.push_back(static_cast<float>(angle));
    h_mass.push_back(static_cast<float>(mass));
    h_flags.push_back(flags);
    h_ptime.push_back(static_cast<float>(ptime));
    h_pt2.push_back(static_cast<float>(pt2));
}

void NetSnake::trim_before(int64_t tick) {
    const int n = size();
    int k = 0;
    // Keeps the newest sample at or before `tick`: for ticks 10, 20, 30, 40 and a limit of 25,
    // only 10 may go.
    while (k < n - 2 && h_tick[k + 1] <= tick)
        ++k;
    // Waits for 8 removable samples, unless more than 48 are held.
    if (k >= TRIM_BATCH || (k > 0 && n > TRIM_ANY_ABOVE)) erase_front(k);
}

void NetSnake::drop_before_tick(int64_t tick) {
    int k = 0;
    while (k < size() && h_tick[k] < tick)
        ++k;
    if (k > 0) erase_front(k);
}

int NetSnake::find_tick(int64_t tick) const {
    auto it = std::lower_bound(h_tick.begin(), h_tick.end(), tick);
    if (it == h_tick.end() || *it != tick) return -1;
    return static_cast<int>(it - h_tick.begin());
}

int NetSnake::newest_at_or_before(double rt) const {
    // Ticks rise strictly: the first tick above rt, minus one.
    auto it = std::upper_bound(h_tick.begin(), h_tick.end(), rt,
                               [](double v, int32_t t) { return v < static_cast<double>(t); });
    // For ticks 10, 20, 30, a time of 25 gives index 1; a time before 10, or an empty history,
    // gives -1.
    return static_cast<int>(it - h_tick.begin()) - 1;
}

void NetSnake::erase_front(int k) {
    h_tick.erase(h_tick.begin(), h_tick.begin() + k);
    h_pos.erase(h_pos.begin(), h_pos.begin() + k);
    h_angle.erase(h_angle.begin(), h_angle.begin() + k);
    h_mass.erase(h_mass.begin(), h_mass.begin() + k);
    h_flags.erase(h_flags.begin(), h_flags.begin() + k);
    h_ptime.erase(h_ptime.begin(), h_ptime.begin() + k);
    h_pt2.erase(h_pt2.begin(), h_pt2.begin() + k);
}

}  // namespace zibble
