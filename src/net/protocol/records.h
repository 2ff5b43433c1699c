#pragma once

// Records shared by several server messages: the 15-byte pellet record, the
// 9-byte pickup record, the powers block in its two forms, the full snake
// record and the snapshot entry. Snake ids here are wire ids.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/color.h"
#include "net/protocol/buffer.h"
#include "net/protocol/constants.h"
#include "net/protocol/types.h"

namespace zibble::Protocol {

struct WirePellet {
    uint32_t id = 0;
    Vec2 pos;
    double value = 0.0;  // float32 on the wire
    uint8_t r = 0, g = 0, b = 0;

    // Colour channels travel as round(channel x 255), clamped to 0..255.
    void set_color(const Color& c);
    Color color() const;  // opaque
    friend bool operator==(const WirePellet&, const WirePellet&) = default;
};
void put_pellet(ByteWriter& w, const WirePellet& p);
bool get_pellet(ByteReader& r, WirePellet& out);

struct WirePickup {
    uint32_t id = 0;
    Vec2 pos;
    PowerUp kind = PowerUp::NONE;
    friend bool operator==(const WirePickup&, const WirePickup&) = default;
};
void put_pickup(ByteWriter& w, const WirePickup& p);
bool get_pickup(ByteReader& r, WirePickup& out);

// A snake's active powers as they travel: at most MAX_POWERS, in the
// simulation's order, each with its kind, seconds left and (in snake records)
// full duration, and the punches left. Times travel in tenths of a second
// (q_deci16).
struct PowerBlock {
    std::array<PowerEntry, MAX_POWERS> items{};
    int count = 0;
    int punch_hits_left = 0;
    // Whether the punches-left byte was on the wire (decoded blocks only).
    bool has_punch_hits = false;

    // Appends a power; powers beyond MAX_POWERS are not sent.
    void add(const PowerEntry& p) {
        if (count < MAX_POWERS) items[count++] = p;
    }
    // A simulation snake's powers and punches left.
    static PowerBlock of(const PowerList& powers, int punch_hits_left);
    bool holds_punch() const;
    friend bool operator==(const PowerBlock&, const PowerBlock&) = default;
};

// Powers block: uint8 count, per power uint8 kind (low 8 bits), uint16 time
// left, with durations also uint16 duration; then the punches left (clamped
// to 0..255) always with durations, and without durations only when one of
// the listed kinds is PUNCH.
void put_powers(ByteWriter& w, const PowerBlock& powers, bool with_durations);
// Fails on a count above MAX_POWERS or short bytes. Only the low four bits of
// a kind byte are the kind.
bool get_powers(ByteReader& r, PowerBlock& out, bool with_durations);

// The full description of one snake (welcomes and spawn events).
struct WireSnake {
    int wire_id = 0;
    int skin = 0;  // written as the non-negative remainder modulo 256
    bool is_bot = false;
    bool alive = false;
    bool boosting = false;
    bool shielded = false;  // spawn shield running
    std::string name;       // at most MAX_NAME_BYTES on the wire
    double angle = 0.0;
    double mass = 0.0;
    int kills = 0;      // clamped to 0..65535
    int nemesis = -1;   // wire id, -1 none
    PowerBlock powers;  // always with durations
    int emote = -1;
    int quip = -1;
    // Alive: the head first, then trail points toward the tail. A dead
    // snake's body is written as count 0 whatever this holds.
    std::vector<Vec2> body;

    uint8_t bits() const;
    friend bool operator==(const WireSnake&, const WireSnake&) = default;
};
void put_snake_record(ByteWriter& w, const WireSnake& s);
bool get_snake_record(ByteReader& r, WireSnake& out);

// One snake in a snapshot.
struct SnapshotEntry {
    int wire_id = 0;
    bool alive = false;
    bool boosting = false;
    bool shielded = false;  // spawn shield, not the SHIELD power-up
    Vec2 pos;               // head
    double angle = 0.0;
    double mass = 0.0;  // tenths below COARSE_MASS, whole units from it on
    PowerBlock powers;  // without durations
    // The flags byte as read (decoded entries only; writers derive it).
    uint8_t flags = 0;

    // The flags a writer puts on the wire for this entry.
    uint8_t wire_flags() const;
    friend bool operator==(const SnapshotEntry&, const SnapshotEntry&) = default;
};
// Three bytes for a dead snake; eleven for a live one, plus its powers block.
void put_snapshot_entry(ByteWriter& w, const SnapshotEntry& e);
bool get_snapshot_entry(ByteReader& r, SnapshotEntry& out);

}  // namespace zibble::Protocol
