/*
 * Builds and parses the bodies of the server's messages and the heads in front of them. Bodies are
 * meant for frame_reliable(), except that put_snapshot() writes its own type byte and has no
 * sequence number. Work shared between players is done once: snapshot entries and ranking bytes
 * are encoded separately, then appended behind each player's own fields. Decoders reset their
 * output and check lengths before sizing vectors from a count. They differ in what survives a
 * short body: a snapshot keeps its whole entries and an error its code, while a false from the
 * others means the output must not be used.
 */
#include "net/protocol/server_messages.h"

#include <algorithm>

#include "core/game_config.h"
#include "net/protocol/codecs.h"
#include "net/protocol/quant.h"

namespace zibble::Protocol {

namespace {
uint16_t clamp_u16(int64_t v) {
    return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535));
}
}  // namespace

// --- Framing ----------------------------------------------------------------------------------

void put_reliable_head(ByteWriter& w, uint8_t type, uint32_t seq) {
    w.put_u8(type);
    w.put_u16(static_cast<uint16_t>(seq & 0xFFFF));
}

Bytes frame_reliable(uint8_t type, uint32_t seq, ByteSpan body) {
    ByteWriter w;
    w.reserve(RELIABLE_HEAD_BYTES + body.size());
    put_reliable_head(w, type, seq);
    w.put_bytes(body);
    return w.take();
}

// The body is a view into the packet, so the packet's bytes must outlive the header.
std::optional<ServerHeader> read_server_header(ByteSpan packet) {
    if (packet.empty()) return std::nullopt;
    ServerHeader h;
    h.type = packet[0];
    // Snapshots are told apart first because they carry no sequence number: a packet of just the
    // type byte still yields a header, with an empty body.
    if (h.type == S_SNAPSHOT) {
        h.body = packet.subspan(1);
        return h;
    }
    if (packet.size() < RELIABLE_HEAD_BYTES) return std::nullopt;
    h.sequenced = true;
    h.seq = static_cast<uint16_t>(packet[1] | (packet[2] << 8));
    h.body = packet.subspan(RELIABLE_HEAD_BYTES);
    return h;
}

// --- S_WELCOME --------------------------------------------------------------------------------

void put_welcome_fixed(ByteWriter& w, const Welcome& m) {
    w.put_u16(static_cast<uint16_t>(m.version));
    w.put_i16(static_cast<int16_t>(m.your_id));
    w.put_u32(m.token);
    put_code(w, m.code);
    w.put_u8(static_cast<uint8_t>(static_cast<int>(m.mode)));
    w.put_u32(m.tick);
    w.put_f32(m.arena_radius);
    w.put_u8(static_cast<uint8_t>(static_cast<int>(m.round_state)));
    w.put_f32(m.time_left);
    w.put_f32(m.pause_left);
    w.put_u16(clamp_u16(m.pellet_chunks));
}

// The records are appended as they are, so count must be the number of records in them;
// decode_welcome() relies on it to find where the pickups start.
void put_welcome_snakes(ByteWriter& w, std::size_t count, ByteSpan records) {
    w.put_u16(static_cast<uint16_t>(std::min<std::size_t>(count, 65535)));
    w.put_bytes(records);
}

void put_welcome_tail(ByteWriter& w, const Welcome& m) {
    const std::size_t n = std::min<std::size_t>(m.pickups.size(), 65535);
    w.put_u16(static_cast<uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        put_pickup(w, m.pickups[i]);
    put_ranking(w, m.final_ranking, MAX_FINAL_RANKING);
}

Bytes encode_welcome_body(const Welcome& m) {
    ByteWriter w;
    // Only a size hint for the buffer; it does not limit what is written.
    std::size_t estimate = WELCOME_FIXED_BYTES + 5 + m.pickups.size() * PICKUP_BYTES +
                           m.final_ranking.size() * (8 + MAX_NAME_BYTES);
    for (const WireSnake& s : m.snakes)
        estimate += 40 + s.name.size() + 2 * s.body.size();
    w.reserve(estimate);
    put_welcome_fixed(w, m);
    const std::size_t n = std::min<std::size_t>(m.snakes.size(), 65535);
    w.put_u16(static_cast<uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        put_snake_record(w, m.snakes[i]);
    put_welcome_tail(w, m);
    return w.take();
}

std::optional<int> peek_welcome_version(ByteSpan body) {
    if (body.size() < WELCOME_FIXED_BYTES) return std::nullopt;
    // The version is the first field, low byte first, so version 4 arrives as the bytes 4 and 0.
    return body[0] | (body[1] << 8);
}

bool decode_welcome(ByteSpan body, Welcome& out) {
    out = Welcome{};
    if (body.size() < WELCOME_FIXED_BYTES) return false;
    ByteReader r(body);
    uint16_t version = 0, chunks = 0, snakes = 0, pickups = 0;
    int16_t your_id = 0;
    uint8_t mode = 0, round_state = 0;
    // The length check above covers the fixed fields, so only the float reads are tested: they can
    // also fail on a non-finite value.
    r.get_u16(version);
    r.get_i16(your_id);
    r.get_u32(out.token);
    read_code(r, out.code);
    r.get_u8(mode);
    r.get_u32(out.tick);
    if (!r.get_f32_finite(out.arena_radius)) return false;
    r.get_u8(round_state);
    if (!r.get_f32_finite(out.time_left) || !r.get_f32_finite(out.pause_left)) return false;
    r.get_u16(chunks);
    r.get_u16(snakes);
    out.version = version;
    out.your_id = your_id;
    out.mode = static_cast<Mode>(mode);
    out.round_state = static_cast<RoundState>(round_state);
    out.pellet_chunks = chunks;
    // Checked before resize() so that a large count in a short body cannot force a big allocation.
    if (r.remaining() < snakes * SNAKE_RECORD_MIN_BYTES) return false;
    out.snakes.resize(snakes);
    for (WireSnake& s : out.snakes)
        if (!get_snake_record(r, s)) return false;
    // Pickups have a fixed size, so this check covers the whole list and get_pickup() below cannot
    // fail.
    if (!r.get_u16(pickups) || r.remaining() < pickups * PICKUP_BYTES) return false;
    out.pickups.resize(pickups);
    for (WirePickup& p : out.pickups)
        get_pickup(r, p);
    return get_ranking(r, out.final_ranking);
}

// --- S_PELLETS --------------------------------------------------------------------------------

int pellet_chunk_count(std::size_t pellets) {
    // Rounds up: 0 pellets give 0 chunks, 1500 give 2999 / 1500 = 1 and 1501 give 3000 / 1500 = 2.
    // This matches the number of bodies PelletChunkWriter produces, so a welcome can announce it
    // in advance.
    return static_cast<int>((pellets + PELLETS_PER_CHUNK - 1) / PELLETS_PER_CHUNK);
}

void PelletChunkWriter::add(const WirePellet& p) {
    if (count_ == 0) {
        chunk_.reserve(2 + PELLETS_PER_CHUNK * PELLET_BYTES);
        // Placeholder for the count, which is known only at close(), where patch_u16() fills it
        // in.
        chunk_.put_u16(0);
    }
    put_pellet(chunk_, p);
    // Closing a full chunk at once leaves count_ at 0, so finish() adds no empty chunk after
    // exactly 1500 pellets.
    if (++count_ == PELLETS_PER_CHUNK) close();
}

void PelletChunkWriter::close() {
    if (count_ == 0) return;
    chunk_.patch_u16(0, static_cast<uint16_t>(count_));
    done_.push_back(chunk_.take());
    // The writer is emptied so that the next chunk's count sits at offset 0 again, where close()
    // patches it.
    chunk_.clear();
    count_ = 0;
}

std::vector<Bytes> PelletChunkWriter::finish() {
    close();
    return std::move(done_);
}

std::vector<Bytes> encode_pellet_chunks(std::span<const WirePellet> pellets) {
    PelletChunkWriter w;
    for (const WirePellet& p : pellets)
        w.add(p);
    return w.finish();
}

bool decode_pellet_chunk(ByteSpan body, std::vector<WirePellet>& out) {
    out.clear();
    ByteReader r(body);
    uint16_t count = 0;
    // A count of 1500 needs 1500 x 15 = 22500 bytes after it.
    if (!r.get_u16(count) || r.remaining() < count * PELLET_BYTES) return false;
    out.resize(count);
    for (WirePellet& p : out) {
        // With the length already checked, this can fail only on a non-finite value.
        if (!get_pellet(r, p)) {
            out.clear();  // taken whole or not at all
            return false;
        }
    }
    return true;
}

// --- S_SNAPSHOT -------------------------------------------------------------------------------

void put_snapshot_common_head(ByteWriter& w, const SnapshotCommon& m, std::size_t snake_count) {
    // Half units: a radius of 1200.3 becomes 2401 and reads back as 1200.5; 32767.5 is the largest
    // that fits.
    w.put_u16(static_cast<uint16_t>(detail::round_clamp(m.arena_radius * 2.0, 0, 65535)));
    w.put_u8(static_cast<uint8_t>(static_cast<int>(m.round_state)));
    // One clock field serves both phases, so a reader needs round_state to know which time it
    // holds.
    const double clock = m.round_state == RoundState::ENDED ? m.pause_left : m.time_left;
    w.put_u16(static_cast<uint16_t>(detail::round_clamp(clock * 10.0, 0, 65535)));
    w.put_u16(static_cast<uint16_t>(std::min<std::size_t>(snake_count, 65535)));
}

Bytes encode_snapshot_common(const SnapshotCommon& m) {
    ByteWriter w;
    w.reserve(7 + m.snakes.size() * 14);
    const std::size_t n = std::min<std::size_t>(m.snakes.size(), 65535);
    put_snapshot_common_head(w, m, n);
    for (std::size_t i = 0; i < n; ++i)
        put_snapshot_entry(w, m.snakes[i]);
    return w.take();
}

void put_snapshot(ByteWriter& w, const SnapshotHead& head, ByteSpan common) {
    const std::size_t hunters = std::min<std::size_t>(head.hunters.size(), MAX_HUNTERS);
    w.reserve(w.size() + 1 + SNAPSHOT_HEAD_BYTES + 2 * hunters + common.size());
    w.put_u8(S_SNAPSHOT);
    w.put_u32(head.tick);
    w.put_i16(static_cast<int16_t>(head.your_id));
    w.put_u16(static_cast<uint16_t>(head.input_ack & 0xFFFF));
    w.put_i16(static_cast<int16_t>(head.nemesis));
    w.put_u8(q_tenths(head.respawn_wait));
    w.put_u8(head.local_flags);
    w.put_u8(static_cast<uint8_t>(hunters));
    for (std::size_t i = 0; i < hunters; ++i)
        w.put_u16(static_cast<uint16_t>(head.hunters[i]));
    w.put_bytes(common);
}

Bytes encode_snapshot(const SnapshotHead& head, ByteSpan common) {
    ByteWriter w;
    put_snapshot(w, head, common);
    return w.take();
}

SnapshotRead decode_snapshot(ByteSpan body, Snapshot& out) {
    out = Snapshot{};
    if (body.size() < SNAPSHOT_HEAD_BYTES) return SnapshotRead::Ignored;
    ByteReader r(body);
    SnapshotHead& h = out.head;
    int16_t your_id = 0, nemesis = 0;
    uint16_t ack = 0;
    uint8_t wait = 0, hunters = 0;
    r.get_u32(h.tick);
    r.get_i16(your_id);
    r.get_u16(ack);
    r.get_i16(nemesis);
    r.get_u8(wait);
    r.get_u8(h.local_flags);
    r.get_u8(hunters);
    h.your_id = your_id;
    h.input_ack = ack;
    h.nemesis = nemesis;
    h.respawn_wait = wait / 10.0;
    // Two bytes per hunter plus the 7 of the common head (radius 2, state 1, clock 2, count 2): 3
    // hunters need 13.
    if (r.remaining() < 2 * static_cast<std::size_t>(hunters) + 7) return SnapshotRead::Ignored;
    h.hunters.resize(hunters);
    for (int& id : h.hunters) {
        uint16_t v = 0;
        r.get_u16(v);
        id = v;
    }
    uint16_t arena = 0, clock = 0, count = 0;
    uint8_t round_state = 0;
    r.get_u16(arena);
    r.get_u8(round_state);
    r.get_u16(clock);
    r.get_u16(count);
    out.arena_radius = arena / 2.0;
    out.round_state = static_cast<RoundState>(round_state);
    out.round_clock = clock / 10.0;
    out.snake_count = count;
    // An entry takes at least 3 bytes, so the bytes left bound the reservation: a count of 65535
    // with 30 bytes left reserves 10.
    out.snakes.reserve(std::min<std::size_t>(count, r.remaining() / 3));
    for (int i = 0; i < count; ++i) {
        SnapshotEntry e;
        // The entry is read into a local, so a half-read one never joins the list, while
        // snake_count keeps the announced number for comparison.
        if (!get_snapshot_entry(r, e)) return SnapshotRead::Truncated;
        out.snakes.push_back(std::move(e));
    }
    return SnapshotRead::Complete;
}

// --- S_LEADERBOARD ----------------------------------------------------------------------------

Bytes encode_leaderboard_body(int your_rank, int total, ByteSpan ranking) {
    ByteWriter w;
    w.reserve(4 + ranking.size());
    // A negative rank or total is written as 0.
    w.put_u16(clamp_u16(your_rank));
    w.put_u16(clamp_u16(total));
    w.put_bytes(ranking);
    return w.take();
}

Bytes encode_leaderboard_body(const Leaderboard& m) {
    ByteWriter ranking;
    put_ranking(ranking, m.top);
    return encode_leaderboard_body(m.your_rank, m.total, ranking.span());
}

bool decode_leaderboard(ByteSpan body, Leaderboard& out) {
    out = Leaderboard{};
    ByteReader r(body);
    uint16_t rank = 0, total = 0;
    if (!r.get_u16(rank) || !r.get_u16(total)) return false;
    out.your_rank = rank;
    out.total = total;
    return get_ranking(r, out.top);
}

// --- S_ERROR ----------------------------------------------------------------------------------

Bytes encode_error_body(int code, std::string_view message) {
    ByteWriter w;
    // The code goes first so that it survives a body cut inside the text.
    w.put_u8(static_cast<uint8_t>(code));
    put_str(w, message, 255);
    return w.take();
}

bool decode_error(ByteSpan body, ErrorMessage& out) {
    out = ErrorMessage{};
    ByteReader r(body);
    uint8_t code = 0;
    if (!r.get_u8(code)) return false;
    out.code = code;
    if (!get_str(r, out.message)) out.message.clear();
    return true;
}

}  // namespace zibble::Protocol
