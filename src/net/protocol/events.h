#pragma once

// S_EVENTS: one chunk of event entries of one room tick. Body: uint32 tick,
// uint16 count, then entries, each a kind byte and that kind's fields. Snake
// ids are wire ids; -1 stands for "none" where a field may name no snake.

#include <cstdint>
#include <variant>
#include <vector>

#include "net/protocol/buffer.h"
#include "net/protocol/constants.h"
#include "net/protocol/records.h"
#include "net/protocol/types.h"

namespace zibble::Protocol {

struct EvPelletAdd {
    WirePellet pellet;
    friend bool operator==(const EvPelletAdd&, const EvPelletAdd&) = default;
};
struct EvPelletEat {
    uint32_t id = 0;
    int eater = -1;
    friend bool operator==(const EvPelletEat&, const EvPelletEat&) = default;
};
struct EvPelletRemove {
    uint32_t id = 0;
    friend bool operator==(const EvPelletRemove&, const EvPelletRemove&) = default;
};
struct EvSnakeSpawn {
    WireSnake snake;
    friend bool operator==(const EvSnakeSpawn&, const EvSnakeSpawn&) = default;
};
struct EvSnakeDie {
    int snake = 0;
    int killer = -1;
    DeathCause cause = DeathCause::BODY;
    Vec2 pos;
    double mass = 0.0;
    int killer_kills = 0;  // clamped to 0..65535
    int killer_emote = -1;
    int killer_quip = -1;
    friend bool operator==(const EvSnakeDie&, const EvSnakeDie&) = default;
};
struct EvSnakeRemove {
    int snake = 0;
    friend bool operator==(const EvSnakeRemove&, const EvSnakeRemove&) = default;
};
struct EvRevenge {
    int avenger = 0;
    int target = 0;
    friend bool operator==(const EvRevenge&, const EvRevenge&) = default;
};
struct EvNemesis {
    int victim = 0;
    int nemesis = -1;  // -1 when cleared
    friend bool operator==(const EvNemesis&, const EvNemesis&) = default;
};
struct EvRound {
    RoundState state = RoundState::PLAYING;
    double time_left = 0.0;
    double pause_left = 0.0;
    std::vector<LeaderboardEntry> ranking;  // the final ranking while ENDED; at most 255
    friend bool operator==(const EvRound&, const EvRound&) = default;
};
struct EvPickupAdd {
    WirePickup pickup;
    friend bool operator==(const EvPickupAdd&, const EvPickupAdd&) = default;
};
struct EvPickupTake {
    uint32_t id = 0;
    int taker = -1;
    friend bool operator==(const EvPickupTake&, const EvPickupTake&) = default;
};
struct EvPickupRemove {
    uint32_t id = 0;
    friend bool operator==(const EvPickupRemove&, const EvPickupRemove&) = default;
};
struct EvPowerStart {
    int snake = 0;
    PowerUp kind = PowerUp::NONE;
    double duration = 0.0;  // seconds; one byte of tenths, so at most 25.5 s
    friend bool operator==(const EvPowerStart&, const EvPowerStart&) = default;
};
struct EvPowerEnd {
    int snake = 0;
    PowerUp kind = PowerUp::NONE;
    friend bool operator==(const EvPowerEnd&, const EvPowerEnd&) = default;
};
struct EvPunch {
    int puncher = 0;
    int victim = 0;
    double amount = 0.0;
    Vec2 pos;
    int hits_left = 0;  // clamped to 0..255
    friend bool operator==(const EvPunch&, const EvPunch&) = default;
};
struct EvNuke {
    int nuker = 0;
    std::vector<int> victims;
    friend bool operator==(const EvNuke&, const EvNuke&) = default;
};

// One event entry. The alternatives stand in kind order: index + 1 is the kind.
using Event = std::variant<EvPelletAdd, EvPelletEat, EvPelletRemove, EvSnakeSpawn, EvSnakeDie,
                           EvSnakeRemove, EvRevenge, EvNemesis, EvRound, EvPickupAdd, EvPickupTake,
                           EvPickupRemove, EvPowerStart, EvPowerEnd, EvPunch, EvNuke>;

inline uint8_t event_kind(const Event& e) {
    return static_cast<uint8_t>(e.index() + 1);
}

// Entry writers: the kind byte, then the fields.
void put_event(ByteWriter& w, const EvPelletAdd& e);
void put_event(ByteWriter& w, const EvPelletEat& e);
void put_event(ByteWriter& w, const EvPelletRemove& e);
void put_event(ByteWriter& w, const EvSnakeSpawn& e);
// The spawn entry of a record the caller keeps (no copy into an EvSnakeSpawn).
void put_snake_spawn(ByteWriter& w, const WireSnake& snake);
void put_event(ByteWriter& w, const EvSnakeDie& e);
void put_event(ByteWriter& w, const EvSnakeRemove& e);
void put_event(ByteWriter& w, const EvRevenge& e);
void put_event(ByteWriter& w, const EvNemesis& e);
void put_event(ByteWriter& w, const EvRound& e);
void put_event(ByteWriter& w, const EvPickupAdd& e);
void put_event(ByteWriter& w, const EvPickupTake& e);
void put_event(ByteWriter& w, const EvPickupRemove& e);
void put_event(ByteWriter& w, const EvPowerStart& e);
void put_event(ByteWriter& w, const EvPowerEnd& e);
void put_event(ByteWriter& w, const EvPunch& e);
void put_event(ByteWriter& w, const EvNuke& e);
void put_event(ByteWriter& w, const Event& e);

// Reads one entry, kind byte included. False for an unknown kind or short bytes.
bool get_event(ByteReader& r, Event& out);

// Packs the entries of one tick into S_EVENTS bodies. A chunk is closed once
// its body (from the tick field on) has reached EVENTS_CHUNK bytes or holds
// EVENTS_PER_CHUNK entries, and the next one carries the same tick; chunks
// without entries are dropped.
class EventChunkWriter {
  public:
    // Starts the chunk list of one tick (whatever was not finished is dropped).
    void begin(uint32_t tick);

    template <typename E>
    void add(const E& e) {
        put_event(chunk_, e);
        done();
    }

    // For entries written by hand: write one whole entry into writer(), then call done().
    ByteWriter& writer() { return chunk_; }
    void done();

    // Closes the open chunk and hands over the bodies (possibly none).
    std::vector<Bytes> finish();
    // The same, appended to `out` (the writer keeps its list's room).
    void finish_into(std::vector<Bytes>& out);

    uint32_t tick() const { return tick_; }

  private:
    static constexpr std::size_t CHUNK_START_BYTES = 1024;

    void open();
    void close();

    ByteWriter chunk_;
    uint32_t tick_ = 0;
    int count_ = 0;
    std::vector<Bytes> done_;
};

// Reads the entries of one body one at a time, so that entries before a bad
// one can take effect. Never allocates by the announced count.
class EventReader {
  public:
    // False when the body is shorter than its tick and count.
    bool open(ByteSpan body);
    uint32_t tick() const { return tick_; }
    int count() const { return count_; }

    enum class Next { Entry, End, Malformed };
    // End after `count` entries; Malformed at an unknown kind or a shortfall
    // (and from then on).
    Next next(Event& out);

  private:
    ByteReader r_;
    uint32_t tick_ = 0;
    int count_ = 0;
    int read_ = 0;
    bool failed_ = false;
};

struct EventsMessage {
    uint32_t tick = 0;
    std::vector<Event> events;
};
// The whole body at once: false when anything is malformed (`out` then holds
// the entries before the bad one).
bool decode_events(ByteSpan body, EventsMessage& out);

}  // namespace zibble::Protocol
