#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/rng.h"

namespace zibble {

inline constexpr std::size_t BOT_NAME_COUNT = 157;

// The fixed table of bot names.
extern const std::array<std::string_view, BOT_NAME_COUNT> NAMES;

// Picks a bot name with the world's generator. `taken(name)` tells whether
// another snake already bears a name. Up to 16 draws look for a free name that
// is not `avoid`; after that one more drawn name gets the smallest free number
// from 2 up ("Pickle 2"), whatever `avoid` says.
template <typename Taken>
std::string pick_bot_name(Rng& rng, std::string_view avoid, Taken&& taken) {
    constexpr int kTries = 16;
    const auto last = static_cast<int64_t>(BOT_NAME_COUNT) - 1;
    for (int i = 0; i < kTries; ++i) {
        std::string_view name = NAMES[static_cast<std::size_t>(rng.randi_range(0, last))];
        if (name != avoid && !taken(name)) return std::string(name);
    }
    const std::string_view base = NAMES[static_cast<std::size_t>(rng.randi_range(0, last))];
    std::string out;
    for (int64_t k = 2;; ++k) {
        out.assign(base);
        out += ' ';
        out += std::to_string(k);
        if (!taken(std::string_view(out))) return out;
    }
}

}  // namespace zibble
