/*
 * Turns one FuzzedDataProvider into protocol values, with each draw using up input that later
 * draws no longer see. The builders nest: an event can hold a whole snake, pellet or ranking, and
 * a snake draws its own powers and positions. Once the input runs out, draws do not fail but give
 * the low end of their range, false or an empty string, so a short input still yields complete
 * values. The targets encode such a value, require it to decode, and then pass the bytes and the
 * same provider to damage. Adding or moving a draw changes what saved inputs mean from that point
 * on.
 */
#pragma once

// Shared pieces of the protocol fuzz targets: a hard check, a UTF-8 check,
// and builders that turn fuzz input into well-formed values, so that the
// decoders also meet valid messages and lightly damaged ones.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../fuzz_check.h"
#include "core/utf8.h"
#include "net/protocol/protocol.h"

namespace zibble::Protocol::fuzz {

// The check is exactly as strict as sanitize_utf8: a string counts as valid when sanitizing leaves
// it unchanged.
inline bool valid_utf8(const std::string& s) {
    return sanitize_utf8(s) == s;
}

// Reaches past the ±16383.5 that a body can carry, so writers also meet points they have to clamp,
// such as x = 17000.
inline Vec2 any_pos(FuzzedDataProvider& p) {
    return Vec2::of(p.ConsumeFloatingPointInRange(-17000.0, 17000.0),
                    p.ConsumeFloatingPointInRange(-17000.0, 17000.0));
}

inline PowerBlock any_powers(FuzzedDataProvider& p) {
    PowerBlock b;
    // Never more than MAX_POWERS, so each add below has a place; zero gives an empty block.
    const int n = p.ConsumeIntegralInRange(0, MAX_POWERS);
    for (int i = 0; i < n; ++i) {
        // Runs up to 20, while any_event keeps its power-ups within 0 to 4, so blocks also carry
        // values outside that narrower range.
        b.add({static_cast<PowerUp>(p.ConsumeIntegralInRange(0, 20)),
               p.ConsumeFloatingPointInRange(-5.0, 7000.0),
               p.ConsumeFloatingPointInRange(0.0, 60.0)});
    }
    // Goes below 0 and above 255, past both ends of a byte.
    b.punch_hits_left = p.ConsumeIntegralInRange(-5, 300);
    return b;
}

inline WireSnake any_snake(FuzzedDataProvider& p) {
    WireSnake s;
    s.wire_id = p.ConsumeIntegralInRange(1, 32000);
    s.skin = p.ConsumeIntegral<int>();
    s.is_bot = p.ConsumeBool();
    s.alive = p.ConsumeBool();
    s.boosting = p.ConsumeBool();
    s.shielded = p.ConsumeBool();
    // Arbitrary bytes, often not UTF-8, which gives the valid_utf8 checks on decoded names
    // something to catch.
    s.name = p.ConsumeRandomLengthString(80);
    s.angle = p.ConsumeFloatingPoint<double>();
    s.mass = p.ConsumeFloatingPointInRange(0.0, 1e6);
    s.kills = p.ConsumeIntegral<int>();
    s.nemesis = p.ConsumeIntegralInRange(-1, 32000);
    s.powers = any_powers(p);
    s.emote = p.ConsumeIntegralInRange(-1, 300);
    s.quip = p.ConsumeIntegralInRange(-1, 300);
    // Zero is possible, so a snake may have no body points at all.
    const int points = p.ConsumeIntegralInRange(0, 40);
    for (int i = 0; i < points; ++i)
        s.body.push_back(any_pos(p));
    return s;
}

inline std::vector<LeaderboardEntry> any_ranking(FuzzedDataProvider& p) {
    // Creates the entries first and fills them in place. Up to 20 are made so that the cut at
    // MAX_RANKING can be tested.
    std::vector<LeaderboardEntry> out(p.ConsumeIntegralInRange(0, 20));
    for (LeaderboardEntry& e : out) {
        e.id = p.ConsumeIntegralInRange(0, 32000);
        e.name = p.ConsumeRandomLengthString(60);
        e.mass = p.ConsumeFloatingPointInRange(0.0, 1e6);
        e.skin = p.ConsumeIntegralInRange(0, 255);
    }
    return out;
}

inline WirePellet any_pellet(FuzzedDataProvider& p) {
    // The values in a braced list are evaluated from left to right, so the fields are drawn in the
    // order written.
    return {p.ConsumeIntegral<uint32_t>(),
            any_pos(p),
            p.ConsumeFloatingPointInRange(0.0, 100.0),
            p.ConsumeIntegral<uint8_t>(),
            p.ConsumeIntegral<uint8_t>(),
            p.ConsumeIntegral<uint8_t>()};
}

inline Event any_event(FuzzedDataProvider& p) {
    // Both ids are drawn before the kind is known, even for events that use neither. Drawing them
    // inside the cases would shift the bytes of every other field.
    const int id = p.ConsumeIntegralInRange(1, 32000);
    // Unlike id, this one can be -1.
    const int other = p.ConsumeIntegralInRange(-1, 32000);
    // The fifteen kinds named below leave the default to build an EvNuke, so every drawn number
    // yields an event.
    switch (p.ConsumeIntegralInRange(1, 16)) {
        case EV_PELLET_ADD:
            return EvPelletAdd{any_pellet(p)};
        case EV_PELLET_EAT:
            return EvPelletEat{p.ConsumeIntegral<uint32_t>(), other};
        case EV_PELLET_REMOVE:
            return EvPelletRemove{p.ConsumeIntegral<uint32_t>()};
        case EV_SNAKE_SPAWN:
            return EvSnakeSpawn{any_snake(p)};
        case EV_SNAKE_DIE:
            return EvSnakeDie{id,
                              other,
                              static_cast<DeathCause>(p.ConsumeIntegralInRange(0, 2)),
                              any_pos(p),
                              p.ConsumeFloatingPointInRange(0.0, 1e6),
                              p.ConsumeIntegral<int>(),
                              p.ConsumeIntegralInRange(-1, 300),
                              p.ConsumeIntegralInRange(-1, 300)};
        case EV_SNAKE_REMOVE:
            return EvSnakeRemove{id};
        case EV_REVENGE:
            return EvRevenge{id, p.ConsumeIntegralInRange(1, 32000)};
        case EV_NEMESIS:
            return EvNemesis{id, other};
        case EV_ROUND:
            return EvRound{static_cast<RoundState>(p.ConsumeIntegralInRange(0, 2)),
                           p.ConsumeFloatingPointInRange(0.0, 200.0),
                           p.ConsumeFloatingPointInRange(0.0, 10.0), any_ranking(p)};
        case EV_PICKUP_ADD:
            return EvPickupAdd{{p.ConsumeIntegral<uint32_t>(), any_pos(p),
                                static_cast<PowerUp>(p.ConsumeIntegralInRange(0, 4))}};
        case EV_PICKUP_TAKE:
            return EvPickupTake{p.ConsumeIntegral<uint32_t>(), other};
        case EV_PICKUP_REMOVE:
            return EvPickupRemove{p.ConsumeIntegral<uint32_t>()};
        case EV_POWER_START:
            return EvPowerStart{id, static_cast<PowerUp>(p.ConsumeIntegralInRange(0, 4)),
                                p.ConsumeFloatingPointInRange(0.0, 60.0)};
        case EV_POWER_END:
            return EvPowerEnd{id, static_cast<PowerUp>(p.ConsumeIntegralInRange(0, 4))};
        case EV_PUNCH:
            return EvPunch{id, p.ConsumeIntegralInRange(1, 32000),
                           p.ConsumeFloatingPointInRange(0.0, 1e4), any_pos(p),
                           p.ConsumeIntegral<int>()};
        default: {
            // The victims are drawn independently: the list may be empty, repeat an id or contain
            // the event's own id.
            EvNuke e{id, {}};
            const int n = p.ConsumeIntegralInRange(0, 30);
            for (int i = 0; i < n; ++i)
                e.victims.push_back(p.ConsumeIntegralInRange(1, 32000));
            return e;
        }
    }
}

// Damages well-formed bytes the way a bad peer might: a cut, a flipped byte or both.
inline Bytes damage(FuzzedDataProvider& p, Bytes b) {
    // Has to come first: with no bytes, b.size() - 1 would wrap and the index below would fall
    // outside the vector.
    if (b.empty()) return b;
    // The drawn mask flips bits: 0x41 ^ 0x03 gives 0x42. A mask of 0 changes nothing, so a caller
    // cannot count on the result being different or refused.
    if (p.ConsumeBool())
        b[p.ConsumeIntegralInRange<std::size_t>(0, b.size() - 1)] ^= p.ConsumeIntegral<uint8_t>();
    // The new size is at most the old one, so this only shortens, possibly down to nothing.
    if (p.ConsumeBool()) b.resize(p.ConsumeIntegralInRange<std::size_t>(0, b.size()));
    return b;
}

}  // namespace zibble::Protocol::fuzz
