/*
 * Tests the encoding of game events and the chunks that carry them. one_of_each supplies an event
 * of every kind in the order of the kind numbers, and the tests compare its encoded sizes, its
 * exact bytes and the result of decoding. A chunk is a four-byte tick, a two-byte entry count and
 * the entries; EventChunkWriter builds chunks between begin and finish, EventReader walks one
 * entry by entry, and decode_events collects the entries into a message. Entries carry no length,
 * so reading cannot go on past one that is not understood.
 */
#include <gtest/gtest.h>

#include "net/protocol/protocol.h"
#include "protocol_test_util.h"

namespace zibble::Protocol {
namespace {

using test::bytes;

// The values survive the trip exactly: positions are multiples of 0.5 and the mass fits a float,
// so the decoded record can be compared with ==. has_punch_hits is set because decoding a spawn
// sets it too.
WireSnake spawn_record() {
    WireSnake s;
    s.wire_id = 12;
    s.skin = 3;
    s.alive = true;
    s.name = "Ann";
    s.mass = 10.0;
    s.body = {{0.0, 0.0}, {-8.0, 0.0}};
    s.powers.has_punch_hits = true;
    return s;
}

// The order matters: the event at index i must have kind i + 1, which the size and byte tables
// below rely on.
std::vector<Event> one_of_each() {
    return {
        EvPelletAdd{{9, {1.5, -2.0}, 5.0, 255, 200, 20}},
        EvPelletEat{9, -1},
        EvPelletRemove{10},
        EvSnakeSpawn{spawn_record()},
        EvSnakeDie{12, 7, DeathCause::HEAD_ON, {100.0, 200.5}, 88.5, 4, 2, -1},
        EvSnakeRemove{12},
        EvRevenge{7, 12},
        EvNemesis{12, -1},
        EvRound{RoundState::ENDED, 0.0, 8.0, {{7, "Bo", 300.0, 1}, {12, "Ann", 0.0, 3}}},
        EvPickupAdd{{4, {-50.0, 60.0}, PowerUp::SPEED}},
        EvPickupTake{4, 7},
        EvPickupRemove{5},
        EvPowerStart{7, PowerUp::SPEED, 12.0},
        EvPowerEnd{7, PowerUp::SPEED},
        EvPunch{7, 12, 6.5, {3.0, 4.0}, 9},
        EvNuke{7, {12, 13, 14}},
    };
}

// Counts the kind byte as well as the fields.
std::size_t entry_size(const Event& e) {
    ByteWriter w;
    put_event(w, e);
    return w.size();
}

TEST(ProtocolEvents, EntrySizes) {
    const std::vector<Event> all = one_of_each();
    // The spawn record adds a 3-byte name and two body points; the ranking two entries.
    const std::size_t after_kind[] = {15,           6, 4, 21 + 3 + 6, 17, 2, 4,  4,
                                      10 + 10 + 11, 9, 6, 4,          4,  3, 13, 4 + 6};
    // The two lists are walked with one index, so a kind added to one of them alone has to stop
    // the test here.
    ASSERT_EQ(all.size(), std::size(after_kind));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(event_kind(all[i]), i + 1);
        // The first size, for example, is 4 bytes of pellet id, 4 of position, a 4-byte float and
        // three single bytes: 15, and 16 with the kind.
        EXPECT_EQ(entry_size(all[i]), 1 + after_kind[i]) << "kind " << i + 1;
    }
}

TEST(ProtocolEvents, GoldenEntries) {
    ByteWriter nuke;
    // The two halves of 0x0203 differ, so a swapped byte order would show. An empty victim list
    // still writes its count.
    put_event(nuke, EvNuke{0x0203, {}});
    EXPECT_EQ(nuke.bytes(), bytes({16, 3, 2, 0, 0}));

    ByteWriter round;
    // 90.0 as a float is 0x42B40000, written from its low byte up.
    put_event(round, EvRound{RoundState::PLAYING, 90.0, 0.0, {}});
    EXPECT_EQ(round.bytes(), bytes({9, 1, 0, 0, 0xB4, 0x42, 0, 0, 0, 0, 0}));

    ByteWriter power;
    // 40 s would be 400 tenths, so the byte stops at 255.
    put_event(power, EvPowerStart{5, PowerUp::MAGNET, 40.0});
    EXPECT_EQ(power.bytes(), bytes({13, 5, 0, 2, 255}));

    ByteWriter die;
    // No killer is written as 0xFFFF. 70000 is capped at 65535 instead of wrapping to 4464, and in
    // the last two bytes both -1 and 300 end up as 255.
    put_event(die, EvSnakeDie{1, -1, DeathCause::NUKE, {0.0, 0.0}, 0.0, 70000, -1, 300});
    EXPECT_EQ(die.bytes(),
              bytes({5, 1, 0, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 255, 255}));

    ByteWriter punch;
    put_event(punch, EvPunch{1, 2, 1.0, {0.0, 0.0}, 999});
    EXPECT_EQ(punch.bytes().back(), 255);
}

// Every kind byte for byte, assembled by hand from the entry layouts: a field
// order or width that encoder and decoder got wrong together shows up here.
TEST(ProtocolEvents, EveryKindByteForByte) {
    // In the first row 1.5 is 3 half units, -2.0 is -4 or 0xFFFC, and 5.0 is the float 0x40A00000.
    // In the spawn row the step of -8 units to the second body point is -16, the single byte 0xF0.
    const Bytes expected[] = {
        bytes({1, 9, 0, 0, 0, 3, 0, 0xFC, 0xFF, 0, 0, 0xA0, 0x40, 255, 200, 20}),
        bytes({2, 9, 0, 0, 0, 0xFF, 0xFF}),
        bytes({3, 10, 0, 0, 0}),
        bytes({4, 12,   0,    3, 2, 3,    'A',  'n', 'n', 0, 0, 0, 0, 0x20, 0x41, 0,
               0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 2,   0,   0, 0, 0, 0, 0xF0, 0}),
        bytes({5, 12, 0, 7, 0, 1, 200, 0, 0x91, 0x01, 0, 0, 0xB1, 0x42, 4, 0, 2, 0xFF}),
        bytes({6, 12, 0}),
        bytes({7, 7, 0, 12, 0}),
        bytes({8, 12, 0, 0xFF, 0xFF}),
        bytes({9,    2,    0, 0,   0,   0,  0, 0, 0, 0x41, 2, 7, 0, 1,   0,   0,
               0x96, 0x43, 2, 'B', 'o', 12, 0, 3, 0, 0,    0, 0, 3, 'A', 'n', 'n'}),
        bytes({10, 4, 0, 0, 0, 0x9C, 0xFF, 120, 0, 3}),
        bytes({11, 4, 0, 0, 0, 7, 0}),
        bytes({12, 5, 0, 0, 0}),
        bytes({13, 7, 0, 3, 120}),
        bytes({14, 7, 0, 3}),
        bytes({15, 7, 0, 12, 0, 0, 0, 0xD0, 0x40, 6, 0, 8, 0, 9}),
        bytes({16, 7, 0, 3, 0, 12, 0, 13, 0, 14, 0}),
    };
    const std::vector<Event> all = one_of_each();
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        ByteWriter w;
        put_event(w, all[i]);
        EXPECT_EQ(w.bytes(), expected[i]) << "kind " << i + 1;
        // Decoding starts from the handmade bytes, not from the encoder's output, so each
        // direction is checked on its own.
        ByteReader r(expected[i]);
        Event back;
        ASSERT_TRUE(get_event(r, back)) << "kind " << i + 1;
        EXPECT_EQ(back, all[i]) << "kind " << i + 1;
        EXPECT_TRUE(r.empty());
    }
}

TEST(ProtocolEvents, RoundTripEveryKind) {
    EventChunkWriter w;
    w.begin(4242);
    const std::vector<Event> all = one_of_each();
    for (const Event& e : all)
        w.add(e);
    const std::vector<Bytes> chunks = w.finish();
    ASSERT_EQ(chunks.size(), 1u);

    EventsMessage m;
    ASSERT_TRUE(decode_events(chunks[0], m));
    EXPECT_EQ(m.tick, 4242u);
    ASSERT_EQ(m.events.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(m.events[i], all[i]) << "kind " << i + 1;

    // The header promises all 16 entries, so every shorter piece has to fail, even one that ends
    // between two entries.
    for (std::size_t n = 0; n < chunks[0].size(); ++n)
        EXPECT_FALSE(decode_events(ByteSpan(chunks[0]).subspan(0, n), m)) << n;
}

TEST(ProtocolEvents, ChunksCloseAtTheirSizeAndKeepTheTick) {
    EventChunkWriter w;
    w.begin(77);
    EXPECT_TRUE(w.finish().empty());  // an empty chunk is never sent

    w.begin(78);
    for (uint32_t i = 0; i < 3000; ++i)
        w.add(EvPelletAdd{{i, {0.0, 0.0}, 1.0, 0, 0, 0}});
    const std::vector<Bytes> chunks = w.finish();
    // 6 bytes of head, 16 per entry: the 1024th entry takes the body past 16,384 bytes.
    ASSERT_EQ(chunks.size(), 3u);
    // With 1023 entries a chunk holds 6 + 1023 x 16 = 16,374 bytes and stays open; one more makes
    // it 16,390 and closes it. A chunk may thus exceed the limit by part of its last entry. 3000 -
    // 2048 leaves 952.
    const int counts[] = {1024, 1024, 952};
    uint32_t next = 0;
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        EventReader r;
        ASSERT_TRUE(r.open(chunks[c]));
        EXPECT_EQ(r.tick(), 78u);
        EXPECT_EQ(r.count(), counts[c]);
        if (c < 2) {
            EXPECT_EQ(chunks[c].size(), 6u + 1024 * 16);
        }
        Event e;
        // next runs on across the chunks, so a lost, repeated or reordered entry shows up. The
        // loop also ends on a malformed entry, which the total after it would reveal.
        while (r.next(e) == EventReader::Next::Entry)
            EXPECT_EQ(std::get<EvPelletAdd>(e).pellet.id, next++);
    }
    EXPECT_EQ(next, 3000u);
}

TEST(ProtocolEvents, HandWrittenEntries) {
    EventChunkWriter w;
    w.begin(1);
    put_event(w.writer(), EvSnakeRemove{5});
    // An entry written straight through writer has to be reported with done, which accounts for
    // the 1 in the header's count.
    w.done();
    const std::vector<Bytes> chunks = w.finish();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], bytes({1, 0, 0, 0, 1, 0, 6, 5, 0}));
}

TEST(ProtocolEvents, ReaderStopsAtTheFirstBadEntry) {
    ByteWriter body;
    body.put_u32(9);
    // Three entries are announced, but the second has an unknown kind. The valid one after it must
    // not be reached.
    body.put_u16(3);
    put_event(body, EvSnakeRemove{1});
    body.put_u8(17);  // no such kind
    put_event(body, EvSnakeRemove{2});

    EventReader r;
    ASSERT_TRUE(r.open(body.span()));
    Event e;
    ASSERT_EQ(r.next(e), EventReader::Next::Entry);
    EXPECT_EQ(std::get<EvSnakeRemove>(e).snake, 1);
    EXPECT_EQ(r.next(e), EventReader::Next::Malformed);
    // The error sticks: another call must not step over the bad byte and return the entry behind
    // it.
    EXPECT_EQ(r.next(e), EventReader::Next::Malformed);

    EventsMessage m;
    EXPECT_FALSE(decode_events(body.span(), m));
    EXPECT_EQ(m.events.size(), 1u);  // the entries before the bad one

    // A count beyond the entries present is malformed at the shortfall.
    ByteWriter over;
    over.put_u32(9);
    over.put_u16(65535);
    put_event(over, EvSnakeRemove{1});
    EXPECT_FALSE(decode_events(over.span(), m));
    // Still one entry, not two: the message is emptied before it is filled again, so nothing
    // remains from the previous call.
    EXPECT_EQ(m.events.size(), 1u);

    ByteWriter kind_zero;
    kind_zero.put_u32(9);
    kind_zero.put_u16(1);
    // Kinds start at 1, so a zero byte is no event either.
    kind_zero.put_u8(0);
    EXPECT_FALSE(decode_events(kind_zero.span(), m));

    // Five bytes are one short of the header, so open already fails. The full six with a count of
    // 0 make a valid message that ends at once.
    EXPECT_FALSE(r.open(bytes({1, 0, 0, 0, 1})));
    const Bytes no_entries = bytes({1, 0, 0, 0, 0, 0});
    ASSERT_TRUE(r.open(no_entries));
    EXPECT_EQ(r.next(e), EventReader::Next::End);
}

TEST(ProtocolEvents, NukeCountBeyondTheBytesFails) {
    ByteWriter body;
    body.put_u32(1);
    body.put_u16(1);
    body.put_u8(EV_NUKE);
    body.put_u16(3);
    // The first 3 is the snake and this is the number of victims, but a single victim id follows.
    // The count has to be checked against the bytes that are left.
    body.put_u16(60000);  // victims that are not there
    body.put_u16(12);
    EventsMessage m;
    EXPECT_FALSE(decode_events(body.span(), m));
}

}  // namespace
}  // namespace zibble::Protocol
