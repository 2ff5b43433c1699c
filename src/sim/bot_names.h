#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/rng.h"

namespace zibble {

inline constexpr std::size_t BOT_NAME_COUNT = 157;

// The fixed table of bot names.
extern const std::array<std::string_view, BOT_NAME_COUNT> NAMES;

// Picks a bot name with the world's generator into `out` (whose buffer is
// reused, so a warmed-up caller allocates nothing). `taken(name)` tells
// whether another snake already bears a name. Up to 16 draws look for a free
// name that is not `avoid`; after that one more drawn name gets the smallest
// free number from 2 up ("Pickle 2"), whatever `avoid` says. `avoid` must not
// view `out`.
template <typename Taken>
void pick_bot_name(Rng& rng, std::string_view avoid, Taken&& taken, std::string& out) {
    constexpr int kTries = 16;
    const auto last = static_cast<int64_t>(BOT_NAME_COUNT) - 1;
    for (int i = 0; i < kTries; ++i) {
        std::string_view name = NAMES[static_cast<std::size_t>(rng.randi_range(0, last))];
        if (name != avoid && !taken(name)) {
            out.assign(name);
            return;
        }
    }
    const std::string_view base = NAMES[static_cast<std::size_t>(rng.randi_range(0, last))];
    char digits[24];
    for (int64_t k = 2;; ++k) {
        // The number's digits, written backwards from the end of the buffer.
        char* end = digits + sizeof(digits);
        char* p = end;
        for (int64_t v = k; v > 0; v /= 10)
            *--p = static_cast<char>('0' + v % 10);
        out.assign(base);
        out += ' ';
        out.append(p, static_cast<std::size_t>(end - p));
        if (!taken(std::string_view(out))) return;
    }
}

template <typename Taken>
std::string pick_bot_name(Rng& rng, std::string_view avoid, Taken&& taken) {
    std::string out;
    pick_bot_name(rng, avoid, std::forward<Taken>(taken), out);
    return out;
}

}  // namespace zibble
