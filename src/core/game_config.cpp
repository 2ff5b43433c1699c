/*
 * Turns the tunable list into a table that pairs each name, kind and range with the address of the
 * live GameConfig static, so JSON can be matched to values by name. An override call resets every
 * tunable to its default, coerces each JSON entry to its kind and range, writes those that fit,
 * and then repairs limits that span several tunables. The remote entry point checks the document's
 * shape before any of this and records the version last. The size and count formulas read the same
 * statics on each call, so a new value takes effect at the next call.
 */
#include "core/game_config.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/det_math.h"

namespace zibble {

namespace {

using json = nlohmann::json;
using Kind = GameConfig::TunableKind;

// One row of the name table: the public description plus where the value lives.
struct Entry {
    GameConfig::TunableInfo info;
    // Untyped address of the static; info.kind decides the cast in read and write, so the two must
    // agree.
    void* target;
};

// clang-format off
#define ZIBBLE_ENTRY_REAL(name, def, lo, hi) {{#name, Kind::REAL, lo, hi}, &GameConfig::name},
// #name turns the identifier into the lookup string, so a JSON key must spell the member's name
// exactly.
#define ZIBBLE_ENTRY_WHOLE(name, def, lo, hi) {{#name, Kind::WHOLE, lo, hi}, &GameConfig::name},
#define ZIBBLE_ENTRY_LIST(name, def, lo, hi) {{#name, Kind::LIST, lo, hi}, &GameConfig::name},
#define ZIBBLE_ENTRY_MAP(name, def, lo, hi) {{#name, Kind::MAP, lo, hi}, &GameConfig::name},
const Entry kEntries[] = {
    ZIBBLE_TUNABLES(ZIBBLE_ENTRY_REAL, ZIBBLE_ENTRY_WHOLE, ZIBBLE_ENTRY_LIST, ZIBBLE_ENTRY_MAP)
};
#undef ZIBBLE_ENTRY_REAL
#undef ZIBBLE_ENTRY_WHOLE
#undef ZIBBLE_ENTRY_LIST
#undef ZIBBLE_ENTRY_MAP
// clang-format on

constexpr std::size_t kEntryCount = std::size(kEntries);

// Copies the public part in table order, so index i means the same tunable here, in kEntries and
// in defaults(). It stays below kEntries because it is filled from it.
const std::array<GameConfig::TunableInfo, kEntryCount> kInfos = [] {
    std::array<GameConfig::TunableInfo, kEntryCount> out{};
    for (std::size_t i = 0; i < kEntryCount; ++i)
        out[i] = kEntries[i].info;
    return out;
}();

// A tunable's value of any kind; only the member of the entry's kind is used.
struct Value {
    double real = 0.0;
    int64_t whole = 0;
    std::array<double, 3> list{};
    PowerDurations map{};
};

Value read(const Entry& e) {
    Value v;
    switch (e.info.kind) {
        case Kind::REAL:
            v.real = *static_cast<double*>(e.target);
            break;
        case Kind::WHOLE:
            v.whole = *static_cast<int64_t*>(e.target);
            break;
        case Kind::LIST:
            v.list = *static_cast<std::array<double, 3>*>(e.target);
            break;
        case Kind::MAP:
            v.map = *static_cast<PowerDurations*>(e.target);
            break;
    }
    return v;
}

// Stores without any range check; callers pass a coerced value or a default.
void write(const Entry& e, const Value& v) {
    switch (e.info.kind) {
        case Kind::REAL:
            *static_cast<double*>(e.target) = v.real;
            break;
        case Kind::WHOLE:
            *static_cast<int64_t*>(e.target) = v.whole;
            break;
        case Kind::LIST:
            *static_cast<std::array<double, 3>*>(e.target) = v.list;
            break;
        case Kind::MAP:
            *static_cast<PowerDurations*>(e.target) = v.map;
            break;
    }
}

// The defaults, built from the table itself so that nothing written to a live
// value can change them.
const std::vector<Value>& defaults() {
    // Built on the first call and kept. Rows are pushed in table order, which lets callers index
    // it with e - kEntries.
    static const std::vector<Value> d = [] {
        std::vector<Value> out;
        out.reserve(kEntryCount);
        Value v;
// clang-format off
#define ZIBBLE_DEFAULT_REAL(name, def, lo, hi) v = Value{}; v.real = def; out.push_back(v);
#define ZIBBLE_DEFAULT_WHOLE(name, def, lo, hi) v = Value{}; v.whole = def; out.push_back(v);
// A list default arrives in its own parentheses so that its commas do not split the macro
// arguments. Placing ZIBBLE_TUNABLE_ARGS before it strips them: (1.0, 2.0, 5.0) becomes 1.0, 2.0,
// 5.0.
#define ZIBBLE_DEFAULT_LIST(name, def, lo, hi) \
    v = Value{}; v.list = {ZIBBLE_TUNABLE_ARGS def}; out.push_back(v);
#define ZIBBLE_DEFAULT_MAP(name, def, lo, hi) \
    v = Value{}; v.map = PowerDurations{{ZIBBLE_TUNABLE_ARGS def}}; out.push_back(v);
        ZIBBLE_TUNABLES(ZIBBLE_DEFAULT_REAL, ZIBBLE_DEFAULT_WHOLE, ZIBBLE_DEFAULT_LIST,
                        ZIBBLE_DEFAULT_MAP)
#undef ZIBBLE_DEFAULT_REAL
#undef ZIBBLE_DEFAULT_WHOLE
#undef ZIBBLE_DEFAULT_LIST
#undef ZIBBLE_DEFAULT_MAP
        // clang-format on
        return out;
    }();
    return d;
}

// Case-sensitive linear search. The result points into kEntries, so subtracting kEntries gives the
// row index.
const Entry* find_entry(std::string_view name) {
    for (const auto& e : kEntries)
        if (e.info.name == name) return &e;
    return nullptr;
}

// Indexed by the PowerUp value, so the order must follow the enum.
constexpr std::string_view kKindNames[GameConfig::POWER_KIND_COUNT] = {"NONE", "SHIELD", "MAGNET",
                                                                       "SPEED", "PUNCH"};

// A finite JSON number (booleans are not numbers) as a double.
template <class Json>
std::optional<double> finite_number(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    double d = v.template get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// A whole JSON number clamped into [lo, hi] without any out-of-range conversion.
template <class Json>
std::optional<int64_t> whole_number(const Json& v, double lo, double hi) {
    auto lo_i = static_cast<int64_t>(lo);
    auto hi_i = static_cast<int64_t>(hi);
    // Tested before is_number_integer, which is also true for unsigned values. Reading a number
    // above the int64 maximum as signed would turn it negative and clamp it to the wrong end.
    if (v.is_number_unsigned()) {
        uint64_t u = v.template get<uint64_t>();
        if (u > static_cast<uint64_t>(hi_i)) return hi_i;
        return std::clamp(static_cast<int64_t>(u), lo_i, hi_i);
    }
    if (v.is_number_integer()) return std::clamp(v.template get<int64_t>(), lo_i, hi_i);
    if (v.is_number_float()) {
        double d = v.template get<double>();
        // 40.0 counts as whole, while 40.5 is refused rather than rounded.
        if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
        // Clamping comes before the cast, since converting something like 1e300 to int64_t is
        // undefined.
        return static_cast<int64_t>(std::clamp(d, lo, hi));
    }
    return std::nullopt;
}

// Power kind named by a POWER_DURATION key: a member name or a decimal number,
// surrounding blanks ignored, any letter case. Only kinds the map holds count.
std::optional<int> power_kind_of_key(std::string_view key) {
    std::size_t b = 0, e = key.size();
    // The unsigned cast keeps bytes of 128 and above from looking negative and being trimmed as
    // blanks.
    while (b < e && static_cast<unsigned char>(key[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(key[e - 1]) <= 32)
        --e;
    std::string k(key.substr(b, e - b));
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    int kind = -1;
    for (int i = 0; i < GameConfig::POWER_KIND_COUNT; ++i)
        if (k == kKindNames[i]) kind = i;
    // No name matched, so try an optionally signed decimal: "+3" gives 3, which is SPEED.
    if (kind < 0) {
        std::size_t i = 0;
        bool negative = false;
        if (i < k.size() && (k[i] == '+' || k[i] == '-')) negative = k[i++] == '-';
        // Refuses an empty key and a lone sign.
        if (i == k.size()) return std::nullopt;
        int64_t n = 0;
        for (; i < k.size(); ++i) {
            if (k[i] < '0' || k[i] > '9') return std::nullopt;
            n = n * 10 + (k[i] - '0');
            if (n > 1000) n = 1000;  // far beyond every kind; no overflow
        }
        kind = static_cast<int>(negative ? -n : n);
    }
    // Drops kind 0 as well, so "NONE" and "0" are refused along with negative and too large
    // numbers.
    if (kind < static_cast<int>(PowerUp::SHIELD) || kind > static_cast<int>(PowerUp::PUNCH))
        return std::nullopt;
    return kind;
}

// Coerces a JSON value to the entry's kind and range; nullopt when it does not fit.
// Map entries apply in the order the value holds them, so with a document
// parsed in order a later entry for the same kind wins.
template <class Json>
std::optional<Value> coerce(const Entry& e, const Json& v, const Value& def) {
    const double lo = e.info.min, hi = e.info.max;
    // Starts from the default, not the live value, so kinds a map leaves out get their default.
    // {"SPEED": 200} yields 120 for SPEED, the range maximum, and leaves SHIELD at 12.
    Value out = def;
    switch (e.info.kind) {
        case Kind::REAL: {
            auto d = finite_number(v);
            if (!d) return std::nullopt;
            out.real = std::clamp(*d, lo, hi);
            return out;
        }
        case Kind::WHOLE: {
            auto w = whole_number(v, lo, hi);
            if (!w) return std::nullopt;
            out.whole = *w;
            return out;
        }
        case Kind::LIST: {
            // A list is all or nothing: a wrong length or one non-numeric element rejects the
            // whole entry.
            if (!v.is_array() || v.size() != def.list.size()) return std::nullopt;
            for (std::size_t i = 0; i < def.list.size(); ++i) {
                auto d = finite_number(v[i]);
                if (!d) return std::nullopt;
                out.list[i] = std::clamp(*d, lo, hi);
            }
            return out;
        }
        case Kind::MAP: {
            if (!v.is_object()) return std::nullopt;
            for (auto it = v.begin(); it != v.end(); ++it) {
                auto kind = power_kind_of_key(it.key());
                auto d = finite_number(it.value());
                // One unknown kind or bad number discards the whole map, including pairs already
                // copied into out. An empty object passes and equals the default.
                if (!kind || !d) return std::nullopt;
                out.map.seconds[static_cast<std::size_t>(*kind)] = std::clamp(*d, lo, hi);
            }
            return out;
        }
    }
    return std::nullopt;
}

json to_json(const Entry& e, const Value& v) {
    switch (e.info.kind) {
        case Kind::REAL:
            return v.real;
        case Kind::WHOLE:
            return v.whole;
        case Kind::LIST:
            return json::array({v.list[0], v.list[1], v.list[2]});
        case Kind::MAP: {
            json o = json::object();
            for (int k = static_cast<int>(PowerUp::SHIELD); k <= static_cast<int>(PowerUp::PUNCH);
                 ++k)
                o[std::string(kKindNames[k])] = v.map.seconds[static_cast<std::size_t>(k)];
            return o;
        }
    }
    return nullptr;
}

// Each entry is clamped on its own, so pairs can still conflict; this must run after all entries
// are written. With MIN_RADIUS at 100 and MAX_RADIUS left at 38, MAX_RADIUS becomes 101.
void restore_cross_limits() {
    GameConfig::MAX_RADIUS = std::max(GameConfig::MAX_RADIUS, GameConfig::MIN_RADIUS + 1.0);
    GameConfig::BOOST_SPEED = std::max(GameConfig::BOOST_SPEED, GameConfig::BASE_SPEED);
    GameConfig::RUSH_SHRINK_START =
        std::min(GameConfig::RUSH_SHRINK_START, GameConfig::RUSH_DURATION - 1.0);
    // Caps the ambient pellets in a 30-snake arena at the budget. With default arena values r is
    // about 3800 and the cap about 0.00026, above the tunable's 0.0002 maximum, so it bites only
    // in larger arenas.
    const double r = GameConfig::arena_radius_for(30);
    GameConfig::PELLET_DENSITY = std::min(
        GameConfig::PELLET_DENSITY, GameConfig::MAX_AMBIENT_PELLETS / (std::numbers::pi * r * r));
    const auto& w = GameConfig::PELLET_WEIGHTS;
    // Weights are clamped to zero or more, so this holds only when all three are zero; the default
    // weights then replace them.
    if (w[0] + w[1] + w[2] <= 0.0) {
        const Entry* e = find_entry("PELLET_WEIGHTS");
        write(*e, defaults()[static_cast<std::size_t>(e - kEntries)]);
    }
}

template <class Json>
int apply_overrides_of(const Json& tuning) {
    // Starting from the defaults means overrides never pile up: a tunable missing from the new
    // object loses its earlier override.
    GameConfig::reset_overrides();
    int applied = 0;
    if (tuning.is_object()) {
        const auto& d = defaults();
        for (auto it = tuning.begin(); it != tuning.end(); ++it) {
            const Entry* e = find_entry(it.key());
            if (!e) continue;
            auto v = coerce(*e, it.value(), d[static_cast<std::size_t>(e - kEntries)]);
            // An entry that does not fit is skipped and uncounted, leaving the default. One that
            // was merely clamped is applied and counted.
            if (!v) continue;
            write(*e, *v);
            ++applied;
        }
    }
    restore_cross_limits();
    return applied;
}

template <class Json>
int apply_remote_of(const Json& doc) {
    if (!doc.is_object()) return -1;
    auto tuning = doc.find("tuning");
    // A tuning member that is present but not an object, null included, rejects the document; an
    // absent one is allowed.
    if (tuning != doc.end() && !tuning->is_object()) return -1;
    int64_t version = 0;
    auto ver = doc.find("version");
    if (ver != doc.end()) {
        if (ver->is_number_unsigned()) {
            uint64_t u = ver->template get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return -1;
            version = static_cast<int64_t>(u);
        } else if (ver->is_number_integer()) {
            version = ver->template get<int64_t>();
        } else if (ver->is_number_float()) {
            // A fractional version is cut toward zero, so 3.7 becomes 3.
            double d = std::trunc(ver->template get<double>());
            // [-2^63, 2^63) is exactly the range of a 64-bit whole number.
            if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
                return -1;
            version = static_cast<int64_t>(d);
        } else {
            return -1;
        }
    }
    // Every rejection lies above this call, so a -1 result has changed nothing. Without a tuning
    // member an empty object is applied, which restores the defaults and returns 0.
    int n = apply_overrides_of(tuning != doc.end() ? *tuning : Json::object());
    // Must follow the call above, because the reset inside it sets CONFIG_VERSION to 0.
    GameConfig::CONFIG_VERSION = version;
    return n;
}

}  // namespace

double GameConfig::power_duration(PowerUp kind) {
    auto k = static_cast<int>(kind);
    // Guards the array index against values outside the enum, and keeps NONE from reading its
    // unused slot.
    if (k < static_cast<int>(PowerUp::SHIELD) || k > static_cast<int>(PowerUp::PUNCH)) return 6.0;
    return POWER_DURATION.seconds[static_cast<std::size_t>(k)];
}

Color GameConfig::power_color(PowerUp kind) {
    switch (kind) {
        case PowerUp::SHIELD:
            return Color::rgb(0x3fd8ff);
        case PowerUp::MAGNET:
            return Color::rgb(0xaa5aff);
        case PowerUp::SPEED:
            return Color::rgb(0xffcd14);
        case PowerUp::PUNCH:
            return Color::rgb(0xff8a1c);
        default:
            return Color{};
    }
}

std::string_view GameConfig::power_icon(PowerUp kind) {
    switch (kind) {
        case PowerUp::SHIELD:
            return "assets/items/shield.png";
        case PowerUp::MAGNET:
            return "assets/items/magnet.png";
        case PowerUp::SPEED:
            return "assets/items/boost.png";
        case PowerUp::PUNCH:
            return "assets/items/punch.png";
        default:
            return {};
    }
}

// Grows with the square root of mass up to the cap. By default mass 100 gives 11 + 0.6 * 10 = 17,
// and the cap of 38 is reached at mass 2025.
double GameConfig::radius_for_mass(double mass) {
    return std::min(MIN_RADIUS + RADIUS_PER_SQRT_MASS * std::sqrt(std::max(mass, 0.0)), MAX_RADIUS);
}

double GameConfig::length_for_mass(double mass) {
    // A negative mass counts as zero, since a negative base with a fractional exponent gives NaN.
    // dmath::pow keeps the result identical across machines.
    return BASE_LENGTH + LENGTH_PER_MASS * dmath::pow(std::max(mass, 0.0), LENGTH_EXPONENT);
}

double GameConfig::turn_rate_for_radius(double radius) {
    double span = MAX_RADIUS - MIN_RADIUS;
    // Interpolates from the small to the large rate, so radius 24.5 gives t = 0.5 and a rate of
    // 9.25 by default. The span test avoids dividing by zero should the two radii be equal.
    double t = span > 0.0 ? std::clamp((radius - MIN_RADIUS) / span, 0.0, 1.0) : 0.0;
    return TURN_RATE_SMALL + (TURN_RATE_LARGE - TURN_RATE_SMALL) * t;
}

double GameConfig::segment_spacing(double radius) {
    return radius * SEGMENT_SPACING_FACTOR;
}

// Counts below 1 are treated as 1. By default one snake gives 1920 and four give 2340.
double GameConfig::arena_radius_for(int64_t snake_count) {
    return ARENA_BASE_RADIUS +
           ARENA_PER_SQRT_SNAKE * std::sqrt(static_cast<double>(std::max<int64_t>(snake_count, 1)));
}

// By default one human gives the floor of 8 and three give 12.
int64_t GameConfig::target_snake_count(int64_t humans) {
    return std::max(BOT_MIN_SNAKES, humans * BOT_PER_HUMAN);
}

// Skips the cross-limit repair, which the defaults already satisfy.
void GameConfig::reset_overrides() {
    const auto& d = defaults();
    for (std::size_t i = 0; i < kEntryCount; ++i)
        write(kEntries[i], d[i]);
    CONFIG_VERSION = 0;
}

int GameConfig::apply_overrides(const json& tuning) {
    return apply_overrides_of(tuning);
}

int GameConfig::apply_overrides(const nlohmann::ordered_json& tuning) {
    return apply_overrides_of(tuning);
}

int GameConfig::apply_remote(const json& doc) {
    return apply_remote_of(doc);
}

int GameConfig::apply_remote(const nlohmann::ordered_json& doc) {
    return apply_remote_of(doc);
}

json GameConfig::default_value(std::string_view key) {
    const Entry* e = find_entry(key);
    if (!e) return nullptr;
    return to_json(*e, defaults()[static_cast<std::size_t>(e - kEntries)]);
}

std::span<const GameConfig::TunableInfo> GameConfig::tunables() {
    return kInfos;
}

// The pointer refers to the static kInfos array, so it stays valid and must not be freed.
const GameConfig::TunableInfo* GameConfig::find_tunable(std::string_view name) {
    const Entry* e = find_entry(name);
    return e ? &kInfos[static_cast<std::size_t>(e - kEntries)] : nullptr;
}

// Reports the value after clamping and cross-limits, so it can differ from the number a tuning
// document supplied.
json GameConfig::value_of(std::string_view name) {
    const Entry* e = find_entry(name);
    if (!e) return nullptr;
    return to_json(*e, read(*e));
}

}  // namespace zibble
