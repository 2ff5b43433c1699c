/*
 * Plays a seeded game with scripted input and folds what happens into one 64-bit number, so that
 * two builds can be compared by a single value. A replay builds its world, then on each tick
 * steers, steps, drains the events and hashes them before the snakes' states. A second hash covers
 * dmath alone, which tells a maths difference from a simulation one. The order, width and count of
 * the hashed values are part of the result, so changing them changes the committed figures.
 */
#include "sim/replay_hashes.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "core/det_math.h"

namespace zibble::replay_hashes {
namespace {

// FNV-1a over the bytes of values and texts.
struct ReplayHash {
    uint64_t h = 1469598103934665603ull;
    // The xor comes before the multiply, so the order of the bytes matters as well as their
    // values. Zero bytes leave the hash unchanged.
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    // Hashes the object's bytes as they lie in memory, so the width of T counts, and 0.0 and -0.0
    // differ. Pass plain scalars: padding inside a struct has no fixed content.
    template <class T>
    void value(T v) {
        bytes(&v, sizeof v);
    }
    void text(const std::string& s) { bytes(s.data(), s.size()); }
};

}  // namespace

std::string describe(const SimEvent& e) {
    char buf[768];
    // The arguments must follow the format's order exactly. %a writes a real without rounding: 0.5
    // becomes 0x1p-1.
    std::snprintf(buf, sizeof buf,
                  "%s id=%" PRId64 " n=%s sk=%d b=%d p=%a,%a ang=%a m=%a em=%d q=%d k=%" PRId64
                  " c=%d ke=%d kq=%d v=%" PRId64 " av=%" PRId64 " tg=%" PRId64 " nk=%" PRId64
                  " pu=%" PRId64 " am=%a h=%d sn=%" PRId64
                  " kind=%d d=%a val=%a col=%a,%a,%a"
                  " eat=%" PRId64 " st=%d tl=%a pl=%a",
                  std::string(e.type_name()).c_str(), e.id, e.name.c_str(), e.skin, e.is_bot,
                  static_cast<double>(e.pos.x), static_cast<double>(e.pos.y), e.angle, e.mass,
                  e.emote, e.quip, e.killer, static_cast<int>(e.cause), e.killer_emote,
                  e.killer_quip, e.victim, e.avenger, e.target, e.nuker, e.puncher, e.amount,
                  e.hits_left, e.snake, static_cast<int>(e.kind), e.duration, e.value,
                  static_cast<double>(e.color.r), static_cast<double>(e.color.g),
                  static_cast<double>(e.color.b), e.eater, static_cast<int>(e.state), e.time_left,
                  e.pause_left);
    std::string s = buf;
    // The victims have no fixed number, so they go after the formatted part: 3 and 9 add " 3 9",
    // and an empty list adds nothing.
    for (int64_t v : e.victims)
        s += " " + std::to_string(v);
    return s;
}

void steer(GameSim& w) {
    for (const auto& s : w.snake_list()) {
        if (s->is_bot) continue;
        // Time comes from the tick count at 60 ticks a second, never from a real clock, so a
        // replay repeats.
        const double t = static_cast<double>(w.tick) / 60.0;
        // dmath rather than the standard sine, whose last bits may differ between libraries. The
        // id shifts the phase and the base angle, so the humans take different paths.
        const double a = dmath::sin(t * 0.7 + static_cast<double>(s->id)) * 2.5 +
                         static_cast<double>(s->id) * 0.9 + t * 0.3;
        // Boost lasts 30 ticks out of every 210. For id 1 the sum reaches 7 when tick / 30 is 6,
        // which is ticks 180 to 209.
        w.set_input(s->id, a, (w.tick / 30 + s->id) % 7 == 0);
        // Asked again on each tick while the snake is dead, so a refused request needs no handling
        // here.
        if (!s->alive && !s->is_bot) w.request_respawn(s->id);
    }
}

std::unique_ptr<GameSim> scripted_world(Mode mode, uint64_t seed, bool ticks_cold) {
    auto w = std::make_unique<GameSim>(mode, seed);
    w->set_ticks_cold(ticks_cold);
    for (int i = 0; i < 3; ++i)
        w->add_snake("P" + std::to_string(i), i, false, -1, -1);
    w->set_lag_comp(2, 0.1);
    w->warm_start();
    return w;
}

uint64_t replay_hash(Mode mode, uint64_t seed, int ticks, bool ticks_cold) {
    auto w = scripted_world(mode, seed, ticks_cold);
    ReplayHash hash;
    std::vector<SimEvent> events;
    std::vector<Vec2> body;
    for (int tick = 0; tick < ticks; ++tick) {
        // Input is set before the step, so that this tick already uses it.
        steer(*w);
        w->step();
        w->drain_events(events);
        for (const SimEvent& e : events)
            hash.text(describe(e));
        for (const auto& s : w->snake_list()) {
            hash.value(s->id);
            hash.value(s->alive);
            hash.value(s->mass);
            hash.value(s->angle);
            hash.value(s->boosting);
            hash.value(s->radius);
            hash.value(s->kills);
            hash.value(s->odo);
            hash.value(s->head().x);
            // Both coordinates are hashed one by one, which keeps the result free of the layout of
            // the vector type.
            hash.value(s->head().y);
            // Eight bytes on every target (size_t is four in the web build).
            hash.value(static_cast<uint64_t>(s->path.points.size()));
            hash.value(s->path.total_length);
            // The full body is sampled on every tenth tick only, for living snakes; 3000 ticks
            // give 300 samples.
            if (tick % 10 == 0 && s->alive) {
                // The returned count sets how many entries of the reused buffer are read.
                const int n = s->body_points(body);
                for (int i = 0; i < n; ++i) {
                    hash.value(body[static_cast<std::size_t>(i)].x);
                    hash.value(body[static_cast<std::size_t>(i)].y);
                }
            }
            for (const auto& slot : s->powers) {
                // The cast fixes the width to that of int, whatever type lies under the enum.
                hash.value(static_cast<int>(slot.kind));
                hash.value(slot.time_left);
            }
        }
    }
    return hash.h;
}

uint64_t maths_hash() {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    auto next_unit = [&state] {  // splitmix64, then [0, 1)
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        // The shift keeps the top 53 bits, which a double holds exactly, so the scaling does not
        // round.
        return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53;
    };
    ReplayHash hash;
    for (int i = 0; i < 20000; ++i) {
        // x and y lie in [-8, 8). Each draw has its own statement because the order of the
        // generator's calls decides the values.
        const double x = (next_unit() - 0.5) * 16.0;
        const double y = (next_unit() - 0.5) * 16.0;
        // Up to 2^39 either way, to exercise the reduction of large angles.
        const double big = (next_unit() - 0.5) * 0x1p40;
        double s, c;
        dmath::sincos(big, s, c);
        // The arguments keep the results finite: exp gets at most 640 in size, and fabs spares pow
        // a negative base with a fractional exponent. The braces fix the order of evaluation and
        // hashing.
        for (double v : {dmath::sin(x), dmath::cos(x), s, c, dmath::atan2(y, x),
                         dmath::exp(x * 80.0), dmath::pow(std::fabs(x) * 1000.0, y * 0.25)})
            hash.value(v);
    }
    return hash.h;
}

}  // namespace zibble::replay_hashes
