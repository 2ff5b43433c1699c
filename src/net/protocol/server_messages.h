#pragma once

// The server's messages. Every one but S_SNAPSHOT is sequenced: type byte,
// uint16 reliable sequence number, then the body. Writers here produce
// bodies (or append them to a writer); frame_reliable() adds the head.
// Readers take the body that read_server_header() found.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/buffer.h"
#include "net/protocol/constants.h"
#include "net/protocol/records.h"
#include "net/protocol/types.h"

namespace zibble::Protocol {

// --- Framing ----------------------------------------------------------------------------------

// Appends the head of a sequenced message: the type and the low 16 bits of seq.
void put_reliable_head(ByteWriter& w, uint8_t type, uint32_t seq);
// A whole sequenced message.
Bytes frame_reliable(uint8_t type, uint32_t seq, ByteSpan body);

struct ServerHeader {
    uint8_t type = 0;
    bool sequenced = false;  // every type but S_SNAPSHOT
    uint16_t seq = 0;
    ByteSpan body;
};
// Nothing for an empty packet or a sequenced one shorter than its head.
// Unknown types are returned as sequenced messages.
std::optional<ServerHeader> read_server_header(ByteSpan packet);

// --- S_WELCOME --------------------------------------------------------------------------------

struct Welcome {
    int version = VERSION;
    int your_id = -1;  // wire id, -1 none
    uint32_t token = 0;
    std::string code;
    Mode mode = Mode::ENDLESS;
    uint32_t tick = 0;
    double arena_radius = 0.0;
    RoundState round_state = RoundState::PLAYING;
    double time_left = 0.0;
    double pause_left = 0.0;
    int pellet_chunks = 0;  // S_PELLETS messages that follow
    std::vector<WireSnake> snakes;
    std::vector<WirePickup> pickups;
    std::vector<LeaderboardEntry> final_ranking;  // while ENDED, else empty; at most 255
    friend bool operator==(const Welcome&, const Welcome&) = default;
};

// The fixed part (34 bytes), then count and records for snakes and pickups,
// then the final ranking. The server streams snake records itself by
// writing put_welcome_fixed(), then put_welcome_snakes() with the records it
// wrote with put_snake_record(), then put_welcome_tail().
void put_welcome_fixed(ByteWriter& w, const Welcome& m);
// The snake count (at most 65535) and that many records, already encoded.
void put_welcome_snakes(ByteWriter& w, std::size_t count, ByteSpan records);
void put_welcome_tail(ByteWriter& w, const Welcome& m);
Bytes encode_welcome_body(const Welcome& m);

// The version field, for checking before the rest is read: nothing when the
// body is shorter than its fixed part.
std::optional<int> peek_welcome_version(ByteSpan body);
// Reads the whole body; false on any shortfall or a count larger than the bytes allow.
bool decode_welcome(ByteSpan body, Welcome& out);

// --- S_PELLETS --------------------------------------------------------------------------------

// The number of chunks `pellets` pellets take: ceil(pellets / 1500).
int pellet_chunk_count(std::size_t pellets);

// Builds S_PELLETS bodies: uint16 count, then that many pellet records.
// Every chunk but the last holds exactly PELLETS_PER_CHUNK pellets.
class PelletChunkWriter {
  public:
    void add(const WirePellet& p);
    // The closed chunk bodies, the last one included when it is not empty.
    std::vector<Bytes> finish();

  private:
    void close();
    ByteWriter chunk_;
    int count_ = 0;
    std::vector<Bytes> done_;
};
std::vector<Bytes> encode_pellet_chunks(std::span<const WirePellet> pellets);

// False when the count's bytes are missing; the whole chunk is checked
// before any pellet is taken.
bool decode_pellet_chunk(ByteSpan body, std::vector<WirePellet>& out);

// --- S_SNAPSHOT -------------------------------------------------------------------------------

// The per-player head, written after the type byte.
struct SnapshotHead {
    uint32_t tick = 0;
    int your_id = -1;           // wire id, -1 none
    uint32_t input_ack = 0;     // low 16 bits travel
    int nemesis = -1;           // wire id, -1 none
    double respawn_wait = 0.0;  // seconds; q_tenths on the wire
    uint8_t local_flags = 0;
    std::vector<int> hunters;  // wire ids; the first MAX_HUNTERS are written
    friend bool operator==(const SnapshotHead&, const SnapshotHead&) = default;
};

// The part shared by every receiver of one tick.
struct SnapshotCommon {
    double arena_radius = 0.0;  // half units on the wire
    RoundState round_state = RoundState::PLAYING;
    double time_left = 0.0;
    double pause_left = 0.0;  // the round clock sends this while ENDED, else time_left
    std::vector<SnapshotEntry> snakes;
};

// The shared part, once per tick: arena, round state, round clock, snake
// count and entries. The server may stream it itself with
// put_snapshot_common_head() and put_snapshot_entry().
void put_snapshot_common_head(ByteWriter& w, const SnapshotCommon& m, std::size_t snake_count);
Bytes encode_snapshot_common(const SnapshotCommon& m);
// A whole S_SNAPSHOT: type, the player's head, then the shared part as encoded.
void put_snapshot(ByteWriter& w, const SnapshotHead& head, ByteSpan common);
Bytes encode_snapshot(const SnapshotHead& head, ByteSpan common);

struct Snapshot {
    SnapshotHead head;
    double arena_radius = 0.0;
    RoundState round_state = RoundState::PLAYING;
    double round_clock = 0.0;           // seconds
    int snake_count = 0;                // as announced
    std::vector<SnapshotEntry> snakes;  // the entries that could be read
};

enum class SnapshotRead {
    Ignored,    // head or hunter list short: nothing is usable
    Complete,   // every announced entry was read
    Truncated,  // the entries before the first short or malformed one were read
};
SnapshotRead decode_snapshot(ByteSpan body, Snapshot& out);

// --- S_LEADERBOARD ----------------------------------------------------------------------------

struct Leaderboard {
    int your_rank = 0;  // 1-based, 0 when dead or absent
    int total = 0;      // live snakes ranked
    std::vector<LeaderboardEntry> top;
    friend bool operator==(const Leaderboard&, const Leaderboard&) = default;
};
// The ranking bytes are shared by every player of a room: encode them once
// with put_ranking() and give each player its own rank and total.
Bytes encode_leaderboard_body(int your_rank, int total, ByteSpan ranking);
Bytes encode_leaderboard_body(const Leaderboard& m);
bool decode_leaderboard(ByteSpan body, Leaderboard& out);

// --- S_ERROR and S_SERVER_RESTART -------------------------------------------------------------

struct ErrorMessage {
    int code = 0;
    std::string message;
    friend bool operator==(const ErrorMessage&, const ErrorMessage&) = default;
};
Bytes encode_error_body(int code, std::string_view message);
// Fails only without a code byte (the code is what a client acts on); a
// missing or cut text reads as empty.
bool decode_error(ByteSpan body, ErrorMessage& out);

// S_SERVER_RESTART has no body: frame_reliable(S_SERVER_RESTART, seq, {}).

}  // namespace zibble::Protocol
