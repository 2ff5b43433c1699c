/*
 * Pins down the wire format of the messages a server sends, either by comparing encoded bytes with
 * lists written out by hand or by decoding them again and comparing values. Multi-byte numbers go
 * low byte first, positions travel in half units and power times in tenths of a second. The tests
 * move from framing and single records up to whole snapshots, welcomes, pellet chunks,
 * leaderboards and errors. sample_snake feeds sample_welcome, and sample_common supplies the part
 * of a snapshot that does not depend on the player.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "net/protocol/protocol.h"
#include "protocol_test_util.h"

namespace zibble::Protocol {
namespace {

using test::bytes;

// The values survive encoding without loss, for example 95.5 as 191 half units and 4.5 seconds as
// 45 tenths, so that a decoded copy can be compared with ==.
WireSnake sample_snake(int id, bool alive) {
    WireSnake s;
    s.wire_id = id;
    s.skin = 21;
    s.is_bot = id % 2 == 0;
    s.alive = alive;
    s.boosting = alive;
    s.shielded = false;
    s.name = "Snake " + std::to_string(id);
    s.angle = dq_angle(1234);
    s.mass = 321.5;
    s.kills = 3;
    s.nemesis = alive ? -1 : 9;
    s.powers.add({PowerUp::SPEED, 4.5, 12.0});
    s.powers.add({PowerUp::PUNCH, 10.0, 15.0});
    s.powers.punch_hits_left = 7;
    s.powers.has_punch_hits = true;
    s.emote = 2;
    s.quip = -1;
    // Dead snakes send no body, so giving one to a dead sample would make the round trip unequal.
    if (alive) s.body = {{100.0, 50.0}, {95.5, 50.0}, {300.0, -20.0}};
    return s;
}

Welcome sample_welcome() {
    Welcome w;
    w.version = 4;
    w.your_id = 5;
    w.token = 0xA1B2C3D4;
    w.code = "QZ7K";
    w.mode = Mode::RUSH;
    w.tick = 123456;
    w.arena_radius = 2487.5;
    w.round_state = RoundState::ENDED;
    w.time_left = 0.0;
    w.pause_left = 6.5;
    w.pellet_chunks = 3;
    w.snakes = {sample_snake(5, true), sample_snake(6, false)};
    w.pickups = {{77, {10.0, -10.5}, PowerUp::MAGNET}, {78, {0.0, 0.0}, PowerUp::PUNCH}};
    w.final_ranking = {{5, "Snake 5", 321.5, 21}, {6, "Snake 6", 0.0, 21}};
    return w;
}

TEST(ProtocolFraming, SequencedAndSnapshotHeads) {
    // Only the low 16 bits of the sequence number are sent: 65536 + 0x0102 becomes 0x0102, written
    // as 2, 1 after the type byte.
    const Bytes m = frame_reliable(S_LEADERBOARD, 65536 + 0x0102, bytes({9}));
    EXPECT_EQ(m, bytes({14, 0x02, 0x01, 9}));
    auto h = read_server_header(m);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->sequenced);
    EXPECT_EQ(h->seq, 0x0102);
    EXPECT_EQ(h->body.size(), 1u);

    const Bytes restart = frame_reliable(S_SERVER_RESTART, 7, {});
    EXPECT_EQ(restart, bytes({16, 7, 0}));

    // A snapshot has no sequence number, so both bytes after the type belong to the body.
    const Bytes snap = bytes({12, 1, 2});
    h = read_server_header(snap);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->sequenced);
    EXPECT_EQ(h->body.size(), 2u);

    EXPECT_FALSE(read_server_header({}));
    // A sequenced type needs two more bytes for its number; with only one the header is refused.
    EXPECT_FALSE(read_server_header(bytes({13, 1})));
    EXPECT_TRUE(read_server_header(bytes({99, 1, 0})));  // unknown types count as sequenced
}

TEST(ProtocolRecords, SmallestSnakeRecordIs21Bytes) {
    WireSnake s;
    s.wire_id = 3;
    s.alive = false;
    s.body = {{1.0, 1.0}};  // a dead snake sends no body whatever it holds
    ByteWriter w;
    put_snake_record(w, s);
    // Here the name, the powers and the body are all empty, yet their counts are still written and
    // are part of the 21 bytes.
    EXPECT_EQ(w.size(), SNAKE_RECORD_MIN_BYTES);
    ByteReader r(w.span());
    WireSnake out;
    ASSERT_TRUE(get_snake_record(r, out));
    EXPECT_TRUE(out.body.empty());
    EXPECT_TRUE(r.empty());
}

// A live snake record and a live snapshot entry with every bit and field in
// use, byte for byte as laid out on the wire.
TEST(ProtocolRecords, LiveRecordsByteForByte) {
    WireSnake s;
    s.wire_id = 0x0102;
    s.skin = -1;  // 255
    // Together the four flags give the byte 0x0F.
    s.is_bot = s.alive = s.boosting = s.shielded = true;
    s.name = "Zo";
    s.angle = dq_angle(-16384);
    s.mass = 20.0;
    s.kills = 70000;  // clamped
    s.nemesis = 7;
    s.powers.add({PowerUp::PUNCH, 2.0, 15.0});
    s.powers.punch_hits_left = 3;
    s.emote = 254;
    s.quip = 300;                                        // none
    // From 0 to 100 is 200 half units, too much for a signed byte, so the marker 0x80 is followed
    // by 200 and 0 as 16-bit values. The next step, 1.0 and -0.5, fits in two single bytes: 2 and
    // -1 (0xFF).
    s.body = {{0.0, 0.0}, {100.0, 0.0}, {101.0, -0.5}};  // an escape, then a small step
    ByteWriter w;
    put_snake_record(w, s);
    // The kill count is clamped to 65535 (0xFF, 0xFF). The powers block reads: one power, kind 4,
    // 20 tenths left, 150 tenths in full, 3 punch hits. Emote 254 is sent as it is, while quip 300
    // does not fit and becomes 255.
    EXPECT_EQ(w.bytes(),
              bytes({0x02, 0x01, 255, 0x0F, 2, 'Z', 'o',  0x00, 0xC0, 0, 0, 0xA0, 0x41,
                     0xFF, 0xFF, 7,   0,    1, 4,   20,   0,    150,  0, 3, 254,  255,
                     3,    0,    0,   0,    0, 0,   0x80, 200,  0,    0, 0, 2,    0xFF}));

    SnapshotEntry e;
    e.wire_id = 5;
    e.alive = e.boosting = e.shielded = true;
    e.pos = {-1.25, 2.75};  // -2.5 and 5.5 half units round away from zero
    e.angle = std::numbers::pi;
    e.mass = 6500.4;  // coarse: whole units
    e.powers.add({PowerUp::PUNCH, 1.25, 15.0});
    e.powers.punch_hits_left = 300;
    ByteWriter we;
    put_snapshot_entry(we, e);
    // Five flags are set, the three above plus powers and coarse mass, which gives 0x1F. The time
    // 1.25 is 12.5 tenths and rounds up to 13, the 300 punch hits are clamped to 255, and the full
    // duration of 15.0 is not sent in a snapshot.
    EXPECT_EQ(we.bytes(),
              bytes({5, 0, 0x1F, 0xFD, 0xFF, 6, 0, 0x01, 0x80, 0x64, 0x19, 1, 4, 13, 0, 255}));
}

TEST(ProtocolRecords, PelletRecordIs15Bytes) {
    const WirePellet p{0x01020304, {-3.5, 8.0}, 2.0, 255, 128, 1};
    ByteWriter w;
    put_pellet(w, p);
    // Four bytes of id, two 16-bit half-unit coordinates (-3.5 is -7, or 0xFFF9), a 32-bit float
    // and three colour bytes: 4 + 4 + 4 + 3 = 15.
    EXPECT_EQ(w.bytes(), bytes({4, 3, 2, 1, 0xF9, 0xFF, 16, 0, 0, 0, 0, 0x40, 255, 128, 1}));
    ByteReader r(w.span());
    WirePellet out;
    ASSERT_TRUE(get_pellet(r, out));
    EXPECT_EQ(out, p);
}

TEST(ProtocolRecords, PelletColoursAndSimulationPowers) {
    WirePellet p;
    // Channels are scaled to 0..255 and rounded, so 0.5 is 127.5 and becomes 128, while the
    // negative blue is clamped to 0. Alpha is not kept, and color() gives back 1.0 for it.
    p.set_color(Color{1.0f, 0.5f, -0.2f, 0.3f});
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 128);
    EXPECT_EQ(p.b, 0);
    EXPECT_EQ(p.color(), (Color{1.0f, 128 / 255.0f, 0.0f, 1.0f}));

    PowerList held;
    held.push_back({PowerUp::MAGNET, 3.0, 20.0});
    held.push_back({PowerUp::PUNCH, 9.0, 15.0});
    const PowerBlock b = PowerBlock::of(held, 4);
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.items[1].kind, PowerUp::PUNCH);
    EXPECT_EQ(b.punch_hits_left, 4);
    EXPECT_TRUE(b.holds_punch());
}

TEST(ProtocolRecords, PowersBlockForms) {
    PowerBlock speed;
    speed.add({PowerUp::SPEED, 2.0, 12.0});
    PowerBlock punch = speed;
    punch.add({PowerUp::PUNCH, 1.5, 15.0});
    punch.punch_hits_left = 300;  // clamped to 255

    // With durations the punch byte is always there, even for an empty block (0, 0). Without them
    // it follows only when PUNCH is held.
    struct Case {
        // Two cases bind this reference to a temporary PowerBlock. Brace-initialising the
        // aggregate keeps those temporaries alive as long as the array; a constructor taking a
        // reference would not.
        const PowerBlock& powers;
        bool durations;
        Bytes expected;
    } cases[] = {
        {speed, false, bytes({1, 3, 20, 0})},
        {punch, false, bytes({2, 3, 20, 0, 4, 15, 0, 255})},
        {speed, true, bytes({1, 3, 20, 0, 120, 0, 0})},
        {PowerBlock{}, true, bytes({0, 0})},
        {PowerBlock{}, false, bytes({0})},
    };
    for (const Case& c : cases) {
        ByteWriter w;
        put_powers(w, c.powers, c.durations);
        EXPECT_EQ(w.bytes(), c.expected);
        ByteReader r(w.span());
        PowerBlock out;
        // The bytes do not tell which form they are in, so the reader must be given the same
        // durations flag as the writer.
        ASSERT_TRUE(get_powers(r, out, c.durations));
        EXPECT_TRUE(r.empty());
        EXPECT_EQ(out.count, c.powers.count);
    }

    const Bytes five_powers = bytes({5, 1, 0, 0});
    ByteReader five(five_powers);
    PowerBlock out;
    EXPECT_FALSE(get_powers(five, out, false));  // more than MAX_POWERS
    // Only the low four bits are the kind: 0x14 reads as PUNCH and brings its byte.
    const Bytes high = bytes({1, 0x14, 10, 0, 9});
    ByteReader rh(high);
    ASSERT_TRUE(get_powers(rh, out, false));
    EXPECT_EQ(out.items[0].kind, PowerUp::PUNCH);
    EXPECT_EQ(out.punch_hits_left, 9);
}

TEST(ProtocolSnapshot, EntrySizesAndCoarseMass) {
    SnapshotEntry dead;
    dead.wire_id = 300;
    dead.mass = 50.0;
    ByteWriter wd;
    put_snapshot_entry(wd, dead);
    // A dead entry stops after its id (300 is 0x012C) and the flags byte; the mass of 50 is not
    // sent.
    EXPECT_EQ(wd.bytes(), bytes({0x2C, 0x01, 0}));

    // Below 6500 the mass goes out in tenths, so 6499.9 is 64999. From 6500 on it goes out in
    // whole units with the coarse flag set, and 70000 is clamped to 65535. In tenths, 16 bits
    // would run out just above 6553.
    struct Case {
        double mass;
        bool coarse;
        uint16_t value;
    } cases[] = {
        {6499.9, false, 64999}, {6500.0, true, 6500}, {70000.0, true, 65535}, {12.34, false, 123}};
    for (const Case& c : cases) {
        SnapshotEntry e;
        e.wire_id = 1;
        e.alive = true;
        e.mass = c.mass;
        ByteWriter w;
        put_snapshot_entry(w, e);
        ASSERT_EQ(w.size(), 11u);
        EXPECT_EQ(bool(w.bytes()[2] & F_MASS_COARSE), c.coarse) << c.mass;
        // Without powers an entry is id 2, flags 1, position 4, angle 2 and mass 2 bytes, which
        // puts the mass at offsets 9 and 10.
        EXPECT_EQ(w.bytes()[9] | (w.bytes()[10] << 8), c.value) << c.mass;
    }

    // The same two mass bytes, 123 and 0, mean 12.3 or 123 depending on the flag alone.
    SnapshotEntry tenths;
    const Bytes fine = bytes({1, 0, F_ALIVE, 0, 0, 0, 0, 0, 0, 123, 0});
    ByteReader r(fine);
    ASSERT_TRUE(get_snapshot_entry(r, tenths));
    EXPECT_DOUBLE_EQ(tenths.mass, 12.3);
    const Bytes coarse = bytes({1, 0, F_ALIVE | F_MASS_COARSE, 0, 0, 0, 0, 0, 0, 123, 0});
    ByteReader rc(coarse);
    ASSERT_TRUE(get_snapshot_entry(rc, tenths));
    EXPECT_DOUBLE_EQ(tenths.mass, 123.0);
}

TEST(ProtocolSnapshot, PunchByteOnlyWithPunch) {
    SnapshotEntry e;
    e.wire_id = 2;
    e.alive = true;
    e.boosting = true;
    e.shielded = true;
    e.pos = {10.0, -10.0};
    e.mass = 99.9;
    e.powers.add({PowerUp::SPEED, 2.5, 0.0});
    ByteWriter speed;
    put_snapshot_entry(speed, e);
    // A powers block adds a count byte and three bytes per power, its kind and a 16-bit time.
    // SPEED alone makes 15 bytes; adding PUNCH brings three more and the hits byte, 19 in all.
    EXPECT_EQ(speed.size(), 11u + 1 + 3);
    EXPECT_EQ(speed.bytes()[2], F_ALIVE | F_BOOST | F_SHIELD | F_POWERS);

    e.powers.add({PowerUp::PUNCH, 1.0, 0.0});
    e.powers.punch_hits_left = 7;
    ByteWriter punch;
    put_snapshot_entry(punch, e);
    EXPECT_EQ(punch.size(), 11u + 1 + 6 + 1);
    ByteReader r(punch.span());
    SnapshotEntry out;
    ASSERT_TRUE(get_snapshot_entry(r, out));
    EXPECT_TRUE(out.powers.has_punch_hits);
    EXPECT_EQ(out.powers.punch_hits_left, 7);
    EXPECT_EQ(out.powers.items[1].kind, PowerUp::PUNCH);
    EXPECT_TRUE(out.boosting && out.shielded);
    EXPECT_EQ(out.pos, e.pos);
}

// Snakes at index 0, 3, 6 and so on are dead, and the one at index 2 carries a power, so entries
// of different lengths follow each other and a wrong length would shift all later ones.
SnapshotCommon sample_common(int snakes) {
    SnapshotCommon c;
    c.arena_radius = 1812.3;
    c.round_state = RoundState::PLAYING;
    c.time_left = 95.44;
    c.pause_left = 3.0;
    for (int i = 0; i < snakes; ++i) {
        SnapshotEntry e;
        e.wire_id = i + 1;
        e.alive = i % 3 != 0;
        e.pos = Vec2::of(i * 10.0, -i * 5.0);
        e.angle = dq_angle(100 * i);
        e.mass = 10.0 + i;
        if (i == 2) e.powers.add({PowerUp::MAGNET, 5.0, 0.0});
        c.snakes.push_back(e);
    }
    return c;
}

TEST(ProtocolSnapshot, HeadHuntersAndSharedPart) {
    SnapshotHead head;
    head.tick = 1000;
    head.your_id = 4;
    // Only 16 bits of the acknowledgement are sent, so 0x10005 is read back as 5.
    head.input_ack = 0x10005;
    head.nemesis = 9;
    head.respawn_wait = 2.5;
    head.local_flags = LF_NUKE_READY;
    for (int i = 0; i < 17; ++i)
        head.hunters.push_back(100 + i);
    const Bytes common = encode_snapshot_common(sample_common(4));
    const Bytes m = encode_snapshot(head, common);
    // One type byte, the fixed head, two bytes for each of the 16 hunters kept, then the common
    // part, which is appended as already encoded bytes and so can follow any head.
    EXPECT_EQ(m.size(), 1 + SNAPSHOT_HEAD_BYTES + 2 * 16 + common.size());

    auto h = read_server_header(m);
    ASSERT_TRUE(h);
    Snapshot s;
    ASSERT_EQ(decode_snapshot(h->body, s), SnapshotRead::Complete);
    EXPECT_EQ(s.head.tick, 1000u);
    EXPECT_EQ(s.head.your_id, 4);
    EXPECT_EQ(s.head.input_ack, 5u);
    EXPECT_EQ(s.head.nemesis, 9);
    EXPECT_DOUBLE_EQ(s.head.respawn_wait, 2.5);
    EXPECT_EQ(s.head.local_flags, LF_NUKE_READY);
    ASSERT_EQ(s.head.hunters.size(), 16u);  // the first 16 of 17
    EXPECT_EQ(s.head.hunters[15], 115);
    // 1812.3 is 3624.6 half units, which rounds to 3625 and reads back as 1812.5.
    EXPECT_DOUBLE_EQ(s.arena_radius, 1812.5);
    EXPECT_EQ(s.round_state, RoundState::PLAYING);
    EXPECT_DOUBLE_EQ(s.round_clock, 95.4);
    ASSERT_EQ(s.snakes.size(), 4u);
    EXPECT_FALSE(s.snakes[0].alive);
    EXPECT_EQ(s.snakes[2].powers.count, 1);
    EXPECT_EQ(s.snakes[1].pos, (Vec2{10.0, -5.0}));
    EXPECT_DOUBLE_EQ(s.snakes[1].mass, 11.0);
    EXPECT_DOUBLE_EQ(s.snakes[1].angle, dq_angle(100));
}

TEST(ProtocolSnapshot, RoundClockIsThePauseWhileEnded) {
    SnapshotCommon c = sample_common(0);
    // time_left is still 95.44 in this sample but does not appear in the bytes; in the ENDED state
    // the clock field carries pause_left instead.
    c.round_state = RoundState::ENDED;
    const Bytes b = encode_snapshot_common(c);
    EXPECT_EQ(b, bytes({0x29, 0x0E, 2, 30, 0, 0, 0}));  // arena 3625 half units, clock 3.0 s
}

TEST(ProtocolSnapshot, PlayerWithoutSnake) {
    const Bytes m = encode_snapshot(SnapshotHead{}, encode_snapshot_common(sample_common(1)));
    // Offsets count the type byte: tick at 1 to 4, own id at 5 and 6, acknowledgement at 7 and 8,
    // nemesis at 9 and 10. An id of -1 is sent as 0xFFFF.
    EXPECT_EQ(m[5], 0xFF);  // your id -1
    EXPECT_EQ(m[6], 0xFF);
    EXPECT_EQ(m[9], 0xFF);  // nemesis -1
    EXPECT_EQ(m[10], 0xFF);
    EXPECT_EQ(m[11], 0);  // respawn wait
    EXPECT_EQ(m[12], 0);  // local flags
    EXPECT_EQ(m[13], 0);  // hunters
}

TEST(ProtocolSnapshot, ShortAndTruncatedSnapshots) {
    SnapshotHead head;
    head.hunters = {3, 4};
    const Bytes m = encode_snapshot(head, encode_snapshot_common(sample_common(6)));
    const ByteSpan body = ByteSpan(m).subspan(1);
    Snapshot s;
    // The body starts with 13 head bytes, 4 for the two hunters and 7 of common fields ending in
    // the snake count. If any of these 24 is missing, the snapshot is Ignored. Once they are all
    // there, a cut is only Truncated: the count of 6 is known, though no entry could be read.
    EXPECT_EQ(decode_snapshot(body.subspan(0, 12), s), SnapshotRead::Ignored);
    EXPECT_EQ(decode_snapshot(body.subspan(0, 13 + 4 + 6), s), SnapshotRead::Ignored);
    EXPECT_EQ(decode_snapshot(body.subspan(0, 13 + 4 + 7), s), SnapshotRead::Truncated);
    EXPECT_TRUE(s.snakes.empty());
    EXPECT_EQ(s.snake_count, 6);
    // Cutting inside the last entry keeps the five before it.
    EXPECT_EQ(decode_snapshot(body.subspan(0, body.size() - 1), s), SnapshotRead::Truncated);
    EXPECT_EQ(s.snakes.size(), 5u);
    // s is reused throughout; 6 snakes here, and not 11, shows that a decode replaces the earlier
    // entries.
    EXPECT_EQ(decode_snapshot(body, s), SnapshotRead::Complete);
    EXPECT_EQ(s.snakes.size(), 6u);
}

TEST(ProtocolWelcome, FixedPartIs34Bytes) {
    Welcome w = sample_welcome();
    w.snakes.clear();
    w.pickups.clear();
    w.final_ranking.clear();
    const Bytes b = encode_welcome_body(w);
    // The 34 fixed bytes already include the snake count; the 2 and the 1 are the empty pickup and
    // ranking counts.
    EXPECT_EQ(b.size(), WELCOME_FIXED_BYTES + 2 + 1);
    EXPECT_EQ(b, bytes({4,    0,    5,    0,    0xD4, 0xC3, 0xB2, 0xA1, 'Q', 'Z', '7', 'K', 1,
                        0x40, 0xE2, 0x01, 0x00, 0x00, 0x78, 0x1B, 0x45, 2,   0,   0,   0,   0,
                        0,    0,    0xD0, 0x40, 3,    0,    0,    0,    0,   0,   0}));
}

TEST(ProtocolWelcome, RoundTripAndVersionPeek) {
    const Welcome w = sample_welcome();
    const Bytes b = encode_welcome_body(w);
    EXPECT_EQ(peek_welcome_version(b), 4);
    // Peeking needs the whole fixed part, so 33 bytes give no version even though it is stored in
    // the first two.
    EXPECT_FALSE(peek_welcome_version(ByteSpan(b).subspan(0, 33)));
    Welcome out;
    ASSERT_TRUE(decode_welcome(b, out));
    // The sample's values all lie on the wire's grid, so they come back exactly.
    EXPECT_EQ(out, w);
}

TEST(ProtocolWelcome, EveryCutIsMalformed) {
    const Bytes b = encode_welcome_body(sample_welcome());
    Welcome out;
    // Unlike a snapshot, a welcome has no partial result: each shorter prefix, from 0 bytes to one
    // short of the end, has to fail.
    for (std::size_t n = 0; n < b.size(); ++n)
        EXPECT_FALSE(decode_welcome(ByteSpan(b).subspan(0, n), out)) << n;
}

TEST(ProtocolWelcome, CountsBeyondTheBytesFailWithoutAllocating) {
    Welcome w = sample_welcome();
    w.snakes.clear();
    Bytes b = encode_welcome_body(w);
    b[32] = 0xFF;  // snake count 65535 with a few bytes left
    b[33] = 0xFF;
    Welcome out;
    EXPECT_FALSE(decode_welcome(b, out));
    // A decoder that reserved room for the claimed 65535 snakes before checking the remaining
    // bytes would exceed this bound.
    EXPECT_TRUE(out.snakes.capacity() < 100);
}

// A chunk holds up to 1500 pellets and the count rounds up, so 3000 needs two and 3001 needs
// three. No pellets means no chunks at all, not one empty chunk.
TEST(ProtocolPellets, ChunkCounts) {
    EXPECT_EQ(pellet_chunk_count(0), 0);
    EXPECT_EQ(pellet_chunk_count(1500), 1);
    EXPECT_EQ(pellet_chunk_count(3000), 2);
    EXPECT_EQ(pellet_chunk_count(3001), 3);
    EXPECT_TRUE(encode_pellet_chunks({}).empty());

    std::vector<WirePellet> pellets;
    for (uint32_t i = 0; i < 4000; ++i)
        pellets.push_back({i, Vec2::of(i * 0.5, -1.0), 1.0, 1, 2, 3});
    const std::vector<Bytes> chunks = encode_pellet_chunks(pellets);
    ASSERT_EQ(chunks.size(), 3u);
    const std::size_t sizes[] = {1500, 1500, 1000};
    // Runs on across the chunks, so a pellet lost, repeated or out of order makes the comparison
    // fail.
    uint32_t next = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        // A two-byte count comes before the records: 2 + 1500 * 15 = 22502 bytes for a full chunk.
        EXPECT_EQ(chunks[c].size(), 2 + sizes[c] * PELLET_BYTES);
        std::vector<WirePellet> out;
        ASSERT_TRUE(decode_pellet_chunk(chunks[c], out));
        ASSERT_EQ(out.size(), sizes[c]);
        for (const WirePellet& p : out)
            EXPECT_EQ(p, pellets[next++]);
    }
    std::vector<WirePellet> out;
    // One missing byte rejects the whole chunk, and none of its 999 complete pellets are handed
    // out.
    EXPECT_FALSE(decode_pellet_chunk(ByteSpan(chunks[2]).subspan(0, chunks[2].size() - 1), out));
    EXPECT_TRUE(out.empty());
}

TEST(ProtocolLeaderboard, SharedRankingBytes) {
    const std::vector<LeaderboardEntry> top = {{3, "A", 50.0, 1}, {4, "B", 40.0, 2}};
    ByteWriter ranking;
    put_ranking(ranking, top);
    // The ranking is encoded on its own and passed in as bytes, so the same bytes can go with
    // different ranks. The overload taking a Leaderboard must produce identical output.
    const Bytes b = encode_leaderboard_body(2, 9, ranking.span());
    Leaderboard out;
    ASSERT_TRUE(decode_leaderboard(b, out));
    EXPECT_EQ(out, (Leaderboard{2, 9, top}));
    EXPECT_EQ(encode_leaderboard_body(out), b);
    EXPECT_FALSE(decode_leaderboard(ByteSpan(b).subspan(0, 3), out));
    // A cut ranking is malformed, but the rank has already been read.
    EXPECT_FALSE(decode_leaderboard(ByteSpan(b).subspan(0, b.size() - 1), out));
    EXPECT_EQ(out.your_rank, 2);
}

TEST(ProtocolError, CodeAndText) {
    const Bytes b = encode_error_body(E_BAD_REQUEST, "Bad join request.");
    ErrorMessage out;
    ASSERT_TRUE(decode_error(b, out));
    EXPECT_EQ(out, (ErrorMessage{4, "Bad join request."}));
    // Three bytes hold the code but only part of the text. That still decodes, with the text left
    // empty; a message without even the code fails.
    ASSERT_TRUE(decode_error(ByteSpan(b).subspan(0, 3), out));  // the code is what counts
    EXPECT_EQ(out, (ErrorMessage{4, ""}));
    EXPECT_FALSE(decode_error({}, out));
}

}  // namespace
}  // namespace zibble::Protocol
