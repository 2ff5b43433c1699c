#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string_view>

#include "core/color.h"

namespace zibble {

// Seconds per power kind, indexed by the PowerUp value (index 0, NONE, is unused).
struct PowerDurations {
    std::array<double, 5> seconds{};
    constexpr bool operator==(const PowerDurations&) const = default;
};

// Every tunable rule value: name, default, minimum, maximum (both inclusive).
// REAL values are doubles, WHOLE values 64-bit integers, LIST values three doubles
// (each clamped to the range), MAP the seconds of each power kind.
// clang-format off
#define ZIBBLE_TUNABLES(REAL, WHOLE, LIST, MAP)                          \
    REAL(BASE_SPEED, 281.0, 50.0, 1500.0)                                \
    REAL(BOOST_SPEED, 562.0, 50.0, 3000.0)                               \
    REAL(TURN_RATE_SMALL, 12.0, 0.5, 40.0)                               \
    REAL(TURN_RATE_LARGE, 6.5, 0.5, 40.0)                                \
    REAL(START_MASS, 10.0, 1.0, 1000.0)                                  \
    REAL(MIN_RADIUS, 11.0, 2.0, 100.0)                                   \
    REAL(MAX_RADIUS, 38.0, 3.0, 200.0)                                   \
    REAL(RADIUS_PER_SQRT_MASS, 0.6, 0.0, 5.0)                            \
    REAL(BASE_LENGTH, 120.0, 0.0, 2000.0)                                \
    REAL(LENGTH_PER_MASS, 11.0, 0.0, 200.0)                              \
    REAL(LENGTH_EXPONENT, 0.85, 0.1, 1.5)                                \
    REAL(SEGMENT_SPACING_FACTOR, 0.6, 0.2, 2.0)                          \
    REAL(PATH_MIN_STEP, 3.0, 0.5, 30.0)                                  \
    REAL(MAGNET_RANGE, 16.0, 0.0, 500.0)                                 \
    REAL(PELLET_DENSITY, 1.0 / 14000.0, 0.0, 0.0002)                     \
    LIST(PELLET_VALUES, (1.0, 2.0, 5.0), 0.1, 100.0)                     \
    LIST(PELLET_WEIGHTS, (0.8, 0.15, 0.05), 0.0, 1.0)                    \
    WHOLE(MAX_AMBIENT_SPAWN_PER_TICK, 40, 1, 200)                        \
    LIST(PELLET_DRAW_SIZE, (26.0, 30.0, 38.0), 4.0, 200.0)               \
    MAP(POWER_DURATION, (0.0, 12.0, 20.0, 12.0, 15.0), 0.5, 120.0)       \
    REAL(POWER_PICKUP_RADIUS, 40.0, 5.0, 300.0)                          \
    REAL(POWER_PICKUPS_PER_SNAKE, 0.25, 0.0, 5.0)                        \
    REAL(POWER_RESPAWN_TIME, 8.0, 0.5, 600.0)                            \
    REAL(MAGNET_POWER_RANGE, 220.0, 0.0, 2000.0)                         \
    REAL(SPEED_POWER_MULT, 1.45, 0.5, 4.0)                               \
    REAL(PUNCH_SPAWN_CHANCE, 0.04, 0.0, 1.0)                             \
    WHOLE(PUNCH_MAX_ON_FLOOR, 1, 0, 10)                                  \
    REAL(PUNCH_REACH, 2.2, 0.5, 10.0)                                    \
    REAL(PUNCH_COOLDOWN, 0.3, 0.05, 5.0)                                 \
    WHOLE(PUNCH_MAX_HITS, 10, 1, 100)                                    \
    REAL(PUNCH_STEAL_FRACTION, 0.06, 0.0, 0.5)                           \
    REAL(PUNCH_STEAL_MIN, 2.0, 0.0, 100.0)                               \
    REAL(PUNCH_TO_PUNCHER, 0.8, 0.0, 1.0)                                \
    REAL(NUKE_MIN_MASS, 5000.0, 10.0, 1000000.0)                         \
    REAL(NUKE_COOLDOWN_SEC, 300.0, 0.0, 3600.0)                          \
    REAL(NUKE_RESPAWN_KEEP, 0.5, 0.0, 1.0)                               \
    REAL(LAG_COMP_MAX, 0.25, 0.0, 0.5)                                   \
    REAL(BOOST_MIN_MASS, 15.0, 0.0, 10000.0)                             \
    REAL(BOOST_DRAIN_PER_SEC, 6.0, 0.0, 200.0)                           \
    REAL(BOOST_DROP_INTERVAL, 0.1, 0.01, 5.0)                            \
    REAL(BOOST_DROP_EFFICIENCY, 0.75, 0.0, 1.0)                          \
    REAL(HITBOX_FACTOR, 0.85, 0.2, 2.0)                                  \
    REAL(HEAD_ON_TIE_RATIO, 0.05, 0.0, 1.0)                              \
    REAL(DEATH_DROP_EFFICIENCY, 0.8, 0.0, 2.0)                           \
    REAL(DEATH_PELLET_MAX_VALUE, 6.0, 0.5, 100.0)                        \
    REAL(SPAWN_SHIELD_TIME, 2.0, 0.0, 30.0)                              \
    REAL(RESPAWN_DELAY_RUSH, 3.0, 0.0, 60.0)                             \
    REAL(REVENGE_BONUS, 0.5, 0.0, 5.0)                                   \
    REAL(ARENA_BASE_RADIUS, 1500.0, 500.0, 5000.0)                       \
    REAL(ARENA_PER_SQRT_SNAKE, 420.0, 0.0, 1500.0)                       \
    REAL(ARENA_RESIZE_SPEED, 60.0, 0.0, 2000.0)                          \
    REAL(ARENA_WALL_MARGIN, 4.0, 0.0, 200.0)                             \
    REAL(RUSH_DURATION, 180.0, 20.0, 3600.0)                             \
    REAL(RUSH_SHRINK_START, 45.0, 0.0, 3600.0)                           \
    REAL(RUSH_SHRINK_TO, 0.55, 0.1, 1.0)                                 \
    REAL(ROUND_END_PAUSE, 8.0, 1.0, 120.0)                               \
    WHOLE(BOT_MIN_SNAKES, 8, 0, 40)                                      \
    WHOLE(BOT_PER_HUMAN, 4, 0, 10)                                       \
    REAL(BOT_THINK_RATE, 5.0, 0.5, 60.0)                                 \
    REAL(INTERP_DELAY, 0.07, 0.0, 1.0)
// clang-format on

#define ZIBBLE_TUNABLE_ARGS(...) __VA_ARGS__

// The rulebook: enumerations, fixed constants, the tunables and the size formulas.
// Never instantiated. The tunables are process-wide plain variables, read live
// wherever they are used (GameConfig::BASE_SPEED); remote tuning changes them
// only through apply_remote / apply_overrides / reset_overrides.
struct GameConfig {
    GameConfig() = delete;

    // Enumerations; their integer values travel in messages, events and records.
    enum class Mode : int { ENDLESS = 0, RUSH = 1 };
    // WAITING is reserved; no part of the game enters it.
    enum class RoundState : int { WAITING = 0, PLAYING = 1, ENDED = 2 };
    enum class DeathCause : int { BODY = 0, HEAD_ON = 1, NUKE = 2 };
    // A snake's power mask holds bit number kind (1 << kind).
    enum class PowerUp : int { NONE = 0, SHIELD = 1, MAGNET = 2, SPEED = 3, PUNCH = 4 };
    static constexpr int POWER_KIND_COUNT = 5;  // NONE included

    // Fixed constants, never overridden.
    static constexpr int TICK_RATE = 60;
    static constexpr double TICK_DT = 1.0 / TICK_RATE;
    static constexpr int MAX_SEGMENTS = 320;
    static constexpr double SPATIAL_CELL = 96.0;
    static constexpr int MAX_ACTIVE_POWERS = 2;
    static constexpr int NET_PORT = 9080;
    static constexpr int NET_SNAPSHOT_RATE = 30;
    static constexpr int NET_INPUT_RATE = 30;
    static constexpr int ROOM_CODE_LEN = 4;
    // Pellet budget used only by the pellet-density cross-limit.
    static constexpr double MAX_AMBIENT_PELLETS = 12000.0;

    // The tunables, with their defaults.
#define ZIBBLE_DECLARE_REAL(name, def, lo, hi) static inline double name = def;
#define ZIBBLE_DECLARE_WHOLE(name, def, lo, hi) static inline int64_t name = def;
#define ZIBBLE_DECLARE_LIST(name, def, lo, hi) \
    static inline std::array<double, 3> name = {ZIBBLE_TUNABLE_ARGS def};
#define ZIBBLE_DECLARE_MAP(name, def, lo, hi) \
    static inline PowerDurations name = {{ZIBBLE_TUNABLE_ARGS def}};
    ZIBBLE_TUNABLES(ZIBBLE_DECLARE_REAL, ZIBBLE_DECLARE_WHOLE, ZIBBLE_DECLARE_LIST,
                    ZIBBLE_DECLARE_MAP)
#undef ZIBBLE_DECLARE_REAL
#undef ZIBBLE_DECLARE_WHOLE
#undef ZIBBLE_DECLARE_LIST
#undef ZIBBLE_DECLARE_MAP

    // Version of the remote tuning document in force; 0 means the defaults.
    static inline int64_t CONFIG_VERSION = 0;

    // Seconds a power of this kind lasts; 6.0 for a kind the table has no entry for.
    static double power_duration(PowerUp kind);
    // Fixed power colours and icon paths; NONE has no entry (white, empty path).
    static Color power_color(PowerUp kind);
    static std::string_view power_icon(PowerUp kind);

    // Size and count formulas, reading the tunables at the moment of the call.
    static double radius_for_mass(double mass);
    static double length_for_mass(double mass);
    static double turn_rate_for_radius(double radius);
    static double segment_spacing(double radius);
    static double arena_radius_for(int64_t snake_count);
    static int64_t target_snake_count(int64_t humans);

    // Remote tuning. apply_remote returns the number of tunables set, or -1 when
    // the document has the wrong shape (then nothing changes at all). Entries
    // apply in the order the parsed value keeps them: parse a document as
    // ordered_json so that, where one power kind is named twice, the later
    // entry wins (plain json sorts its keys).
    static int apply_remote(const nlohmann::json& doc);
    static int apply_remote(const nlohmann::ordered_json& doc);
    // Resets to the defaults, applies the entries of an object, restores the
    // cross-limits; returns the number of entries applied (0 for a non-object).
    static int apply_overrides(const nlohmann::json& tuning);
    static int apply_overrides(const nlohmann::ordered_json& tuning);
    static void reset_overrides();
    // A copy of a tunable's default as JSON (POWER_DURATION as an object keyed by
    // kind name); null for a key that names no tunable.
    static nlohmann::json default_value(std::string_view key);

    // Lookup of the tunables by their exact names.
    enum class TunableKind { REAL, WHOLE, LIST, MAP };
    struct TunableInfo {
        std::string_view name;
        TunableKind kind;
        double min;
        double max;
    };
    static std::span<const TunableInfo> tunables();
    static const TunableInfo* find_tunable(std::string_view name);
    // The live value of a tunable as JSON; null for an unknown name.
    static nlohmann::json value_of(std::string_view name);
};

using Mode = GameConfig::Mode;
using RoundState = GameConfig::RoundState;
using DeathCause = GameConfig::DeathCause;
using PowerUp = GameConfig::PowerUp;

}  // namespace zibble
