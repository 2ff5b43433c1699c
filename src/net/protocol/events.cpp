/*
 * Turns game events into bytes and back. put_event writes a kind byte and then that kind's fields;
 * get_event checks the kind and passes the rest to the read overload of the matching Event
 * alternative, so a writer, its read overload and the variant's order must change together.
 * EventChunkWriter gathers one tick's entries into bodies: begin() first, then the entries, then
 * finish() or finish_into(). EventReader walks such a body entry by entry, and decode_events runs
 * it to the end to collect them all.
 */
#include "net/protocol/events.h"

#include <algorithm>

#include "net/protocol/codecs.h"
#include "net/protocol/quant.h"

namespace zibble::Protocol {

namespace {

// Ids from 0 to 65535 come back from get_wire unchanged. Others are cut to 16 bits, so -1 would
// arrive as 65535; fields that may name no snake go through put_wire_or_none instead.
void put_wire(ByteWriter& w, int id) {
    w.put_u16(static_cast<uint16_t>(id));
}
void put_wire_or_none(ByteWriter& w, int id) {
    w.put_i16(static_cast<int16_t>(id));
}

bool get_wire(ByteReader& r, int& out) {
    uint16_t v = 0;
    if (!r.get_u16(v)) return false;
    out = v;
    return true;
}

// The signed read brings -1 back as -1; in exchange, ids keep their value only up to 32767.
bool get_wire_or_none(ByteReader& r, int& out) {
    int16_t v = 0;
    if (!r.get_i16(v)) return false;
    out = v;
    return true;
}

bool get_small(ByteReader& r, int& out) {
    uint8_t v = 0;
    if (!r.get_u8(v)) return false;
    out = v;
    return true;
}

// A byte that holds one of the rules' enumerations; other values are kept as they are.
template <typename Enum>
bool get_enum(ByteReader& r, Enum& out) {
    uint8_t v = 0;
    if (!r.get_u8(v)) return false;
    out = static_cast<Enum>(v);
    return true;
}

template <typename Enum>
uint8_t enum_byte(Enum e) {
    return static_cast<uint8_t>(static_cast<int>(e));
}

bool get_opt(ByteReader& r, int& out) {
    uint8_t v = 0;
    if (!r.get_u8(v)) return false;
    out = opt_u8(v);
    return true;
}

// The decoders of each kind, after its kind byte.
bool read(ByteReader& r, EvPelletAdd& e) {
    return get_pellet(r, e.pellet);
}
bool read(ByteReader& r, EvPelletEat& e) {
    return r.get_u32(e.id) && get_wire_or_none(r, e.eater);
}
bool read(ByteReader& r, EvPelletRemove& e) {
    return r.get_u32(e.id);
}
bool read(ByteReader& r, EvSnakeSpawn& e) {
    return get_snake_record(r, e.snake);
}
// Field order must mirror the EvSnakeDie writer. The chain stops at the first field that fails;
// what was filled in by then is dropped by read_kind.
bool read(ByteReader& r, EvSnakeDie& e) {
    uint16_t kills = 0;
    if (!get_wire(r, e.snake) || !get_wire_or_none(r, e.killer) || !get_enum(r, e.cause) ||
        !get_pos(r, e.pos) || !r.get_f32_finite(e.mass) || !r.get_u16(kills))
        return false;
    e.killer_kills = kills;
    return get_opt(r, e.killer_emote) && get_opt(r, e.killer_quip);
}
bool read(ByteReader& r, EvSnakeRemove& e) {
    return get_wire(r, e.snake);
}
bool read(ByteReader& r, EvRevenge& e) {
    return get_wire(r, e.avenger) && get_wire(r, e.target);
}
bool read(ByteReader& r, EvNemesis& e) {
    return get_wire(r, e.victim) && get_wire_or_none(r, e.nemesis);
}
bool read(ByteReader& r, EvRound& e) {
    return get_enum(r, e.state) && r.get_f32_finite(e.time_left) &&
           r.get_f32_finite(e.pause_left) && get_ranking(r, e.ranking);
}
bool read(ByteReader& r, EvPickupAdd& e) {
    return get_pickup(r, e.pickup);
}
bool read(ByteReader& r, EvPickupTake& e) {
    return r.get_u32(e.id) && get_wire_or_none(r, e.taker);
}
bool read(ByteReader& r, EvPickupRemove& e) {
    return r.get_u32(e.id);
}
bool read(ByteReader& r, EvPowerStart& e) {
    int tenths = 0;
    if (!get_wire(r, e.snake) || !get_enum(r, e.kind) || !get_small(r, tenths)) return false;
    // A byte of 37 gives 3.7 seconds; the largest, 255, gives 25.5.
    e.duration = tenths / 10.0;
    return true;
}
bool read(ByteReader& r, EvPowerEnd& e) {
    return get_wire(r, e.snake) && get_enum(r, e.kind);
}
bool read(ByteReader& r, EvPunch& e) {
    return get_wire(r, e.puncher) && get_wire(r, e.victim) && r.get_f32_finite(e.amount) &&
           get_pos(r, e.pos) && get_small(r, e.hits_left);
}
bool read(ByteReader& r, EvNuke& e) {
    uint16_t n = 0;
    // Each victim takes two bytes, so a count of 300 needs 600 unread bytes. Checking before the
    // resize keeps the announced count from allocating more than the body can fill, and is why the
    // get_wire results below can be ignored.
    if (!get_wire(r, e.nuker) || !r.get_u16(n) || r.remaining() < 2 * std::size_t{n}) return false;
    e.victims.resize(n);
    for (int& v : e.victims)
        get_wire(r, v);
    return true;
}

// Turns the runtime index into a compile-time type by trying I = 0, 1, 2 and so on until it
// matches; past the last alternative it answers false. The read overloads have to be declared
// above this template, because argument-dependent lookup does not reach into the unnamed
// namespace.
template <std::size_t I = 0>
bool read_kind(ByteReader& r, std::size_t index, Event& out) {
    if constexpr (I < std::variant_size_v<Event>) {
        if (index == I) {
            // Decoding into a local leaves out unchanged when the entry turns out to be malformed.
            std::variant_alternative_t<I, Event> e;
            if (!read(r, e)) return false;
            out = std::move(e);
            return true;
        }
        return read_kind<I + 1>(r, index, out);
    } else {
        return false;
    }
}

}  // namespace

void put_event(ByteWriter& w, const EvPelletAdd& e) {
    w.put_u8(EV_PELLET_ADD);
    put_pellet(w, e.pellet);
}

void put_event(ByteWriter& w, const EvPelletEat& e) {
    w.put_u8(EV_PELLET_EAT);
    w.put_u32(e.id);
    put_wire_or_none(w, e.eater);
}

void put_event(ByteWriter& w, const EvPelletRemove& e) {
    w.put_u8(EV_PELLET_REMOVE);
    w.put_u32(e.id);
}

// Delegates so that both ways of writing a spawn produce the same bytes.
void put_event(ByteWriter& w, const EvSnakeSpawn& e) {
    put_snake_spawn(w, e.snake);
}

void put_snake_spawn(ByteWriter& w, const WireSnake& snake) {
    w.put_u8(EV_SNAKE_SPAWN);
    put_snake_record(w, snake);
}

void put_event(ByteWriter& w, const EvSnakeDie& e) {
    w.put_u8(EV_SNAKE_DIE);
    put_wire(w, e.snake);
    put_wire_or_none(w, e.killer);
    w.put_u8(enum_byte(e.cause));
    put_pos(w, e.pos);
    w.put_f32(e.mass);
    // Without the clamp the cast would wrap: 70000 kills would be sent as 4464 instead of 65535.
    w.put_u16(static_cast<uint16_t>(std::clamp(e.killer_kills, 0, 65535)));
    put_opt_u8(w, e.killer_emote);
    put_opt_u8(w, e.killer_quip);
}

void put_event(ByteWriter& w, const EvSnakeRemove& e) {
    w.put_u8(EV_SNAKE_REMOVE);
    put_wire(w, e.snake);
}

void put_event(ByteWriter& w, const EvRevenge& e) {
    w.put_u8(EV_REVENGE);
    put_wire(w, e.avenger);
    put_wire(w, e.target);
}

void put_event(ByteWriter& w, const EvNemesis& e) {
    w.put_u8(EV_NEMESIS);
    put_wire(w, e.victim);
    put_wire_or_none(w, e.nemesis);
}

void put_event(ByteWriter& w, const EvRound& e) {
    w.put_u8(EV_ROUND);
    w.put_u8(enum_byte(e.state));
    w.put_f32(e.time_left);
    w.put_f32(e.pause_left);
    put_ranking(w, e.ranking, MAX_FINAL_RANKING);
}

void put_event(ByteWriter& w, const EvPickupAdd& e) {
    w.put_u8(EV_PICKUP_ADD);
    put_pickup(w, e.pickup);
}

void put_event(ByteWriter& w, const EvPickupTake& e) {
    w.put_u8(EV_PICKUP_TAKE);
    w.put_u32(e.id);
    put_wire_or_none(w, e.taker);
}

void put_event(ByteWriter& w, const EvPickupRemove& e) {
    w.put_u8(EV_PICKUP_REMOVE);
    w.put_u32(e.id);
}

void put_event(ByteWriter& w, const EvPowerStart& e) {
    w.put_u8(EV_POWER_START);
    put_wire(w, e.snake);
    w.put_u8(enum_byte(e.kind));
    w.put_u8(q_tenths(e.duration));
}

void put_event(ByteWriter& w, const EvPowerEnd& e) {
    w.put_u8(EV_POWER_END);
    put_wire(w, e.snake);
    w.put_u8(enum_byte(e.kind));
}

void put_event(ByteWriter& w, const EvPunch& e) {
    w.put_u8(EV_PUNCH);
    put_wire(w, e.puncher);
    put_wire(w, e.victim);
    w.put_f32(e.amount);
    put_pos(w, e.pos);
    w.put_u8(static_cast<uint8_t>(std::clamp(e.hits_left, 0, 255)));
}

void put_event(ByteWriter& w, const EvNuke& e) {
    // The same capped n goes into the count field and bounds the loop, so the count always matches
    // the ids that follow, even when victims beyond 65535 are left out.
    const std::size_t n = std::min<std::size_t>(e.victims.size(), 65535);
    w.put_u8(EV_NUKE);
    put_wire(w, e.nuker);
    w.put_u16(static_cast<uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        put_wire(w, e.victims[i]);
}

// Each alternative has its own exact overload, which wins over this one. An alternative without an
// overload would convert back to Event and recurse here without end.
void put_event(ByteWriter& w, const Event& e) {
    std::visit([&w](const auto& alt) { put_event(w, alt); }, e);
}

bool get_event(ByteReader& r, Event& out) {
    uint8_t kind = 0;
    // Zero has to be refused before the subtraction, as kind - 1u would wrap. Kind 5, for example,
    // becomes index 4, EvSnakeDie.
    if (!r.get_u8(kind) || kind < 1 || kind > std::variant_size_v<Event>) return false;
    return read_kind(r, kind - 1u, out);
}

// --- Chunks -----------------------------------------------------------------------------------

void EventChunkWriter::begin(uint32_t tick) {
    // Must be set before open(), which writes it into the new chunk's header.
    tick_ = tick;
    done_.clear();
    open();
}

void EventChunkWriter::open() {
    chunk_.clear();
    // A chunk handed over took its buffer along: the next one starts with
    // room for a tick's usual events instead of growing to it step by step.
    chunk_.reserve(CHUNK_START_BYTES);
    chunk_.put_u32(tick_);
    // Placeholder for the count, which is known only when close() patches it in.
    chunk_.put_u16(0);
    count_ = 0;
}

// Leaves count_ and chunk_ as they are, so open() has to follow before another entry is written.
// An empty chunk is not queued; that open() simply clears it.
void EventChunkWriter::close() {
    if (count_ == 0) return;
    // Offset 4 is just past the four-byte tick. The count fits its two bytes as long as
    // EVENTS_PER_CHUNK is at most 65535.
    chunk_.patch_u16(4, static_cast<uint16_t>(count_));
    done_.push_back(chunk_.take());
}

// Runs after the entry is written, so an entry is never split and a body can pass EVENTS_CHUNK by
// up to its last entry.
void EventChunkWriter::done() {
    ++count_;
    if (chunk_.size() >= EVENTS_CHUNK || count_ >= EVENTS_PER_CHUNK) {
        close();
        open();
    }
}

std::vector<Bytes> EventChunkWriter::finish() {
    std::vector<Bytes> out;
    finish_into(out);
    return out;
}

void EventChunkWriter::finish_into(std::vector<Bytes>& out) {
    close();
    for (Bytes& chunk : done_)
        out.push_back(std::move(chunk));
    done_.clear();
    // Reopens with the same tick_: entries added before the next begin() still belong to the old
    // tick.
    open();
}

bool EventReader::open(ByteSpan body) {
    r_ = ByteReader(body);
    tick_ = 0;
    count_ = 0;
    read_ = 0;
    failed_ = false;
    uint16_t count = 0;
    // Four bytes of tick and two of count; with these present, the two reads below cannot run
    // short. After a refusal failed_ makes next() answer Malformed.
    if (body.size() < 6) {
        failed_ = true;
        return false;
    }
    r_.get_u32(tick_);
    r_.get_u16(count);
    count_ = count;
    return true;
}

// The end is decided by the count alone, so bytes after the last counted entry are not looked at.
// A failure is remembered because the reader's position no longer marks the start of an entry.
EventReader::Next EventReader::next(Event& out) {
    if (failed_) return Next::Malformed;
    if (read_ >= count_) return Next::End;
    if (!get_event(r_, out)) {
        failed_ = true;
        return Next::Malformed;
    }
    ++read_;
    return Next::Entry;
}

bool decode_events(ByteSpan body, EventsMessage& out) {
    // Clears entries left from an earlier call, since the loop only appends.
    out = EventsMessage{};
    EventReader reader;
    if (!reader.open(body)) return false;
    out.tick = reader.tick();
    Event e;
    for (;;) {
        switch (reader.next(e)) {
            case EventReader::Next::Entry:
                out.events.push_back(std::move(e));
                break;
            case EventReader::Next::End:
                return true;
            case EventReader::Next::Malformed:
                return false;
        }
    }
}

}  // namespace zibble::Protocol
