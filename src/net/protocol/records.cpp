/*
 * Writes and reads the records that server messages are built from, with each put function and its
 * get counterpart walking the same fields in the same order. Writers clamp, wrap or quantise
 * numbers to their field widths; readers check the remaining length before unchecked reads and
 * return false on short or malformed bytes. Snake records and snapshot entries nest the powers
 * block, whose layout depends on a with_durations flag that both sides must pass alike. After a
 * failed read the output may be partly filled, so callers should use it only on success.
 */
#include "net/protocol/records.h"

#include <algorithm>
#include <cmath>

#include "core/game_config.h"
#include "net/protocol/codecs.h"
#include "net/protocol/quant.h"

namespace zibble::Protocol {

namespace {

// Adding 256 lifts the negative remainders of C++, and the second modulo undoes it for the others:
// -1 becomes 255 and 300 becomes 44.
uint8_t wrap_u8(int v) {
    return static_cast<uint8_t>(((v % 256) + 256) % 256);
}
uint16_t clamp_u16(int64_t v) {
    return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535));
}
uint8_t clamp_u8(int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

// Only the low four bits of a kind byte name the kind.
bool is_punch(int kind_byte) {
    return (kind_byte & 0x0F) == static_cast<int>(PowerUp::PUNCH);
}
bool is_punch(PowerUp kind) {
    return is_punch(static_cast<int>(kind));
}

uint8_t channel_byte(float c) {
    if (!(c > 0.0f)) return 0;  // NaN too
    if (c >= 1.0f) return 255;
    // Below 1 the product is at most 255, so the rounded value fits a byte: 0.5 gives 127.5,
    // stored as 128.
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

}  // namespace

void WirePellet::set_color(const Color& c) {
    r = channel_byte(c.r);
    g = channel_byte(c.g);
    b = channel_byte(c.b);
}

Color WirePellet::color() const {
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

void put_pellet(ByteWriter& w, const WirePellet& p) {
    w.put_u32(p.id);
    put_pos(w, p.pos);
    w.put_f32(p.value);
    w.put_u8(p.r);
    w.put_u8(p.g);
    w.put_u8(p.b);
}

bool get_pellet(ByteReader& r, WirePellet& out) {
    if (r.remaining() < PELLET_BYTES) return false;
    // Decoded into a local so that a non-finite value leaves the caller's pellet untouched.
    WirePellet p;
    r.get_u32(p.id);
    get_pos(r, p.pos);
    if (!r.get_f32_finite(p.value)) return false;
    r.get_u8(p.r);
    r.get_u8(p.g);
    r.get_u8(p.b);
    out = p;
    return true;
}

void put_pickup(ByteWriter& w, const WirePickup& p) {
    w.put_u32(p.id);
    put_pos(w, p.pos);
    w.put_u8(static_cast<uint8_t>(p.kind));
}

bool get_pickup(ByteReader& r, WirePickup& out) {
    // One length check covers all the reads below, so nothing after it can fail.
    if (r.remaining() < PICKUP_BYTES) return false;
    uint8_t kind = 0;
    r.get_u32(out.id);
    get_pos(r, out.pos);
    r.get_u8(kind);
    out.kind = static_cast<PowerUp>(kind);
    return true;
}

PowerBlock PowerBlock::of(const PowerList& powers, int punch_hits_left) {
    PowerBlock b;
    for (const PowerEntry& p : powers)
        b.add(p);
    b.punch_hits_left = punch_hits_left;
    return b;
}

bool PowerBlock::holds_punch() const {
    for (int i = 0; i < count; ++i)
        if (is_punch(items[i].kind)) return true;
    return false;
}

void put_powers(ByteWriter& w, const PowerBlock& powers, bool with_durations) {
    // The count is a plain public field, so it is bounded here before it indexes items.
    const int n = std::clamp(powers.count, 0, MAX_POWERS);
    w.put_u8(static_cast<uint8_t>(n));
    bool punch = false;
    for (int i = 0; i < n; ++i) {
        const PowerEntry& p = powers.items[i];
        w.put_u8(static_cast<uint8_t>(p.kind));
        w.put_u16(q_deci16(p.time_left));
        if (with_durations) w.put_u16(q_deci16(p.duration));
        punch = punch || is_punch(p.kind);
    }
    // get_powers() applies the same test, so reader and writer agree on whether this byte is
    // present.
    if (with_durations || punch) w.put_u8(clamp_u8(powers.punch_hits_left));
}

bool get_powers(ByteReader& r, PowerBlock& out, bool with_durations) {
    out = PowerBlock{};
    uint8_t n = 0;
    if (!r.get_u8(n) || n > MAX_POWERS) return false;
    // Kind takes 1 byte, time left 2 and the duration 2 more, so two powers with durations need 10
    // bytes.
    const std::size_t entry = with_durations ? 5 : 3;
    if (r.remaining() < n * entry) return false;
    bool punch = false;
    for (int i = 0; i < n; ++i) {
        uint8_t kind = 0;
        uint16_t left = 0, duration = 0;
        r.get_u8(kind);
        r.get_u16(left);
        if (with_durations) r.get_u16(duration);
        // The count check above means add() never drops an entry here. A time of 12.34 s is
        // written as 123 and comes back as 12.3.
        out.add({static_cast<PowerUp>(kind & 0x0F), left / 10.0, duration / 10.0});
        punch = punch || is_punch(kind);
    }
    if (with_durations || punch) {
        uint8_t hits = 0;
        if (!r.get_u8(hits)) return false;
        out.punch_hits_left = hits;
        out.has_punch_hits = true;
    }
    return true;
}

uint8_t WireSnake::bits() const {
    return static_cast<uint8_t>((is_bot ? B_BOT : 0) | (alive ? B_ALIVE : 0) |
                                (boosting ? B_BOOST : 0) | (shielded ? B_SHIELD : 0));
}

void put_snake_record(ByteWriter& w, const WireSnake& s) {
    w.put_u16(static_cast<uint16_t>(s.wire_id));
    w.put_u8(wrap_u8(s.skin));
    w.put_u8(s.bits());
    put_str(w, s.name, MAX_NAME_BYTES);
    w.put_i16(q_angle(s.angle));
    w.put_f32(s.mass);
    w.put_u16(clamp_u16(s.kills));
    // Signed, so that -1 for no nemesis survives the trip.
    w.put_i16(static_cast<int16_t>(s.nemesis));
    put_powers(w, s.powers, true);
    put_opt_u8(w, s.emote);
    put_opt_u8(w, s.quip);
    if (s.alive) {
        put_body(w, s.body);
    } else {
        // The reader calls get_body() for dead snakes too, so an explicit zero count has to stand
        // in the body's place.
        w.put_u16(0);
    }
}

bool get_snake_record(ByteReader& r, WireSnake& out) {
    if (r.remaining() < 4) return false;
    uint16_t id = 0;
    uint8_t skin = 0, bits = 0;
    r.get_u16(id);
    r.get_u8(skin);
    r.get_u8(bits);
    out.wire_id = id;
    out.skin = skin;
    out.is_bot = bits & B_BOT;
    out.alive = bits & B_ALIVE;
    out.boosting = bits & B_BOOST;
    out.shielded = bits & B_SHIELD;
    if (!get_str(r, out.name)) return false;
    int16_t angle = 0, nemesis = 0;
    uint16_t kills = 0;
    if (!r.get_i16(angle) || !r.get_f32_finite(out.mass) || !r.get_u16(kills) ||
        !r.get_i16(nemesis))
        return false;
    out.angle = dq_angle(angle);
    out.kills = kills;
    out.nemesis = nemesis;
    if (!get_powers(r, out.powers, true)) return false;
    uint8_t emote = 0, quip = 0;
    if (!r.get_u8(emote) || !r.get_u8(quip)) return false;
    out.emote = opt_u8(emote);
    out.quip = opt_u8(quip);
    // A negative result is taken as failure; 0 points is a valid body.
    return get_body(r, out.body) >= 0;
}

uint8_t SnapshotEntry::wire_flags() const {
    // A dead snake sends no other flag, since its entry ends after the flags byte.
    if (!alive) return 0;
    uint8_t f = F_ALIVE;
    if (boosting) f |= F_BOOST;
    if (shielded) f |= F_SHIELD;
    if (mass >= COARSE_MASS) f |= F_MASS_COARSE;
    if (powers.count > 0) f |= F_POWERS;
    return f;
}

void put_snapshot_entry(ByteWriter& w, const SnapshotEntry& e) {
    const uint8_t flags = e.wire_flags();
    w.put_u16(static_cast<uint16_t>(e.wire_id));
    w.put_u8(flags);
    if (!(flags & F_ALIVE)) return;
    put_pos(w, e.pos);
    w.put_i16(q_angle(e.angle));
    // The flag already written tells the reader the unit. In tenths, 12.34 becomes 123 and reads
    // back as 12.3; in whole units, 1234.5 becomes 1235 and reads back as 1235.
    const double units = (flags & F_MASS_COARSE) ? e.mass : e.mass * 10.0;
    w.put_u16(static_cast<uint16_t>(detail::round_clamp(units, 0, 65535)));
    if (flags & F_POWERS) put_powers(w, e.powers, false);
}

bool get_snapshot_entry(ByteReader& r, SnapshotEntry& out) {
    out = SnapshotEntry{};
    if (r.remaining() < 3) return false;
    uint16_t id = 0;
    r.get_u16(id);
    r.get_u8(out.flags);
    out.wire_id = id;
    if (!(out.flags & F_ALIVE)) return true;
    // Head position takes 4 bytes, angle 2 and mass 2; a dead entry has already ended above.
    if (r.remaining() < 8) return false;
    int16_t angle = 0;
    uint16_t mass = 0;
    get_pos(r, out.pos);
    r.get_i16(angle);
    r.get_u16(mass);
    out.alive = true;
    out.boosting = out.flags & F_BOOST;
    out.shielded = out.flags & F_SHIELD;
    out.angle = dq_angle(angle);
    out.mass = (out.flags & F_MASS_COARSE) ? mass : mass / 10.0;
    if (out.flags & F_POWERS) return get_powers(r, out.powers, false);
    return true;
}

}  // namespace zibble::Protocol
