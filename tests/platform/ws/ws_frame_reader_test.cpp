/*
 * Feeds hand-encoded client frames to a WsFrameReader and compares the items it yields. The
 * helpers encode single frames and join them into a stream; read_all then plays the socket, asking
 * for items until the reader needs more, copying a slice into its space and reporting how much
 * arrived. Varying the slice size moves the points where headers, keys and payloads are cut, which
 * must not change the result. The failure cases run under a limit of 1000 bytes and check the
 * close code.
 */
#include "platform/ws/ws_frame_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zibble {
namespace {

using Bytes = std::vector<uint8_t>;
using Kind = WsFrameReader::Kind;

constexpr uint8_t FIN = 0x80;

// A client's frame: `first` is the FIN bit, reserved bits and opcode;
// `wide` forces the 16-bit (126) or 64-bit (127) length form.
Bytes frame(uint8_t first, const Bytes& payload, bool masked = true, int wide = 0) {
    Bytes out{first};
    const std::uint64_t n = payload.size();
    const uint8_t mask_bit = masked ? 0x80 : 0;
    // The payload's size wins over `wide` when the asked form is too small for it. A masked
    // 20-byte payload with `wide` 126 starts its length with FE 00 14, a form longer than needed.
    if (wide == 127 || n > 0xFFFF) {
        out.push_back(mask_bit | 127);
        // Lengths go most significant byte first: 70000 becomes 00 00 00 00 00 01 11 70.
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(n >> shift));
    } else if (wide == 126 || n > 125) {
        out.push_back(mask_bit | 126);
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(n));
    } else {
        // Up to 125 the length fits beside the mask bit; 126 and 127 are taken as markers for the
        // wider forms.
        out.push_back(static_cast<uint8_t>(mask_bit | n));
    }
    const uint8_t key[4] = {0x37, 0xfa, 0x21, 0x3d};
    if (masked) out.insert(out.end(), key, key + 4);
    // The four key bytes repeat over the payload, counted from its first byte, so each frame
    // starts again at key[0].
    for (std::size_t i = 0; i < payload.size(); ++i)
        out.push_back(masked ? payload[i] ^ key[i & 3] : payload[i]);
    return out;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Bytes depend on their position, so lost, repeated or shifted data shows up in a comparison. Seed
// 5 gives 5, 18, 31 and so on, modulo 256.
Bytes pattern(std::size_t n, uint8_t seed) {
    Bytes v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 13);
    return v;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Seen {
    Kind kind;
    // A copy of its own, so it can be compared after the reader has taken in more bytes.
    Bytes payload;
    bool text = false;
    std::uint16_t code = 0;
};

// Feeds `bytes` in receives of at most `chunk` and collects every item, up
// to and including a failure.
std::vector<Seen> read_all(WsFrameReader& reader, const Bytes& bytes, std::size_t chunk) {
    std::vector<Seen> seen;
    std::size_t at = 0;
    for (;;) {
        // Items are drained before more is fed, as one receive can complete several frames.
        const auto item = reader.next();
        if (item.kind == Kind::NeedMore) {
            // Bytes of an unfinished frame at the end yield no item; the caller sees only what was
            // complete.
            if (at == bytes.size()) return seen;
            auto room = reader.space();
            EXPECT_GE(room.size(), WsFrameReader::MIN_RECEIVE);
            // `chunk` must be at least 1, or the loop would make no progress.
            const std::size_t n = std::min({chunk, room.size(), bytes.size() - at});
            std::memcpy(room.data(), bytes.data() + at, n);
            reader.received(n);
            at += n;
            continue;
        }
        seen.push_back(
            {item.kind, Bytes(item.payload.begin(), item.payload.end()), item.text, item.code});
        // A failed reader keeps answering Failed, so without this return the loop would not end.
        if (item.kind == Kind::Failed) return seen;
    }
}

TEST(WsFrameReader, MessagesAndControlFramesComeOutWholeInOrderHoweverTheBytesArrive) {
    // Large enough to need the 64-bit length form; the 300-byte part uses the 16-bit one and the
    // small frames the short one.
    const Bytes big = pattern(70000, 5);
    const Bytes stream = join({
        frame(FIN | 0x2, pattern(10, 1)),
        frame(FIN | 0x1, text("h\xc3\xa9llo")),
        frame(0x2, pattern(300, 2)),        // a message in three frames,
        frame(FIN | 0x9, text("are you")),  // a ping between them,
        frame(0x0, {}),                     // an empty continuation
        frame(FIN | 0x0, pattern(5, 3)),    // and the last part
        frame(FIN | 0x2, {}),
        frame(FIN | 0xA, {}),
        frame(FIN | 0x2, big),
        frame(FIN | 0x8, join({{0x03, 0xE8}, text("bye")})),
    });
    // What the fragmented message must add up to: 300 + 0 + 5 = 305 bytes, with the ping's payload
    // left out.
    Bytes three_parts = pattern(300, 2);
    const Bytes last = pattern(5, 3);
    three_parts.insert(three_parts.end(), last.begin(), last.end());

    // One byte at a time cuts inside every header and key; the last size offers the whole stream,
    // bounded only by the reader's space.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, stream.size()}) {
        WsFrameReader reader(1 << 20);
        const auto seen = read_all(reader, stream, chunk);
        // Ten frames give eight items, because the three fragments become one message.
        ASSERT_EQ(seen.size(), 8u) << "chunk " << chunk;
        EXPECT_EQ(seen[0].kind, Kind::Message);
        EXPECT_EQ(seen[0].payload, pattern(10, 1));
        EXPECT_FALSE(seen[0].text);
        EXPECT_TRUE(seen[1].text);
        EXPECT_EQ(seen[1].payload, text("h\xc3\xa9llo"));
        // The ping comes before the message it interrupted, since that message is complete only
        // with its last part.
        EXPECT_EQ(seen[2].kind, Kind::Ping);
        EXPECT_EQ(seen[2].payload, text("are you"));
        EXPECT_EQ(seen[3].kind, Kind::Message);
        EXPECT_EQ(seen[3].payload, three_parts);
        EXPECT_EQ(seen[4].kind, Kind::Message);
        EXPECT_TRUE(seen[4].payload.empty());
        EXPECT_EQ(seen[5].kind, Kind::Pong);
        EXPECT_EQ(seen[6].payload, big);
        EXPECT_EQ(seen[7].kind, Kind::Close);
        // The payload's first two bytes are the code, high byte first: 0x03E8 is 1000.
        EXPECT_EQ(seen[7].code, 1000);
        EXPECT_EQ(reader.buffered(), 0u);
    }
}

TEST(WsFrameReader, ACloseWithoutACodeAndAMessageAtTheLimitAreTaken) {
    WsFrameReader reader(1000);
    const auto seen = read_all(reader,
                               join({frame(0x2, pattern(600, 1)), frame(FIN | 0x0, pattern(400, 2)),
                                     frame(FIN | 0x8, {})}),
                               100);
    ASSERT_EQ(seen.size(), 2u);
    // 600 + 400 meets the limit exactly and passes; the failure cases below go one byte over it.
    EXPECT_EQ(seen[0].payload.size(), 1000u);
    EXPECT_EQ(seen[1].kind, Kind::Close);
    // Zero stands for an absent code.
    EXPECT_EQ(seen[1].code, 0);
}

TEST(WsFrameReader, WhatBreaksTheProtocolFailsWithItsCloseCode) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::uint16_t code;
    };
    // 1002 is a protocol error, 1007 is text that is not valid UTF-8 and 1009 is a message too
    // big. The last case declares 2^32 bytes but carries no payload, so the reader must refuse it
    // from the header alone. In the split text, E2 82 is a valid beginning that 41 cannot
    // continue, so the UTF-8 check has to carry over from one frame to the next.
    const Case cases[] = {
        {"unmasked", frame(FIN | 0x2, pattern(4, 1), false), 1002},
        {"reserved bit", frame(FIN | 0x40 | 0x2, pattern(4, 1)), 1002},
        {"unknown data opcode", frame(FIN | 0x3, {}), 1002},
        {"unknown control opcode", frame(FIN | 0xB, {}), 1002},
        {"fragmented ping", frame(0x9, {}), 1002},
        {"long ping", frame(FIN | 0x9, pattern(126, 1)), 1002},
        {"continuation first", frame(FIN | 0x0, pattern(4, 1)), 1002},
        {"new message inside one", join({frame(0x2, pattern(4, 1)), frame(FIN | 0x2, {})}), 1002},
        {"16-bit length of a short frame", frame(FIN | 0x2, pattern(20, 1), true, 126), 1002},
        {"64-bit length of a short frame", frame(FIN | 0x2, pattern(20, 1), true, 127), 1002},
        {"64-bit length's top bit",
         {FIN | 0x2, 0x80 | 127, 0x80, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4},
         1002},
        {"close of one byte", frame(FIN | 0x8, {0x03}), 1002},
        {"reserved close code", frame(FIN | 0x8, {0x03, 0xED}), 1002},  // 1005
        {"close code below 1000", frame(FIN | 0x8, {0x00, 0x10}), 1002},
        {"close reason not UTF-8", frame(FIN | 0x8, {0x03, 0xE8, 0xC0, 0x80}), 1002},
        {"text not UTF-8", frame(FIN | 0x1, {'a', 0xFF}), 1007},
        {"text split before a bad end", join({frame(0x1, {0xE2, 0x82}), frame(FIN | 0x0, {0x41})}),
         1007},
        {"message beyond the limit", frame(FIN | 0x2, pattern(1001, 1)), 1009},
        {"parts beyond the limit",
         join({frame(0x2, pattern(600, 1)), frame(FIN | 0x0, pattern(401, 1))}), 1009},
        {"declared beyond the limit",
         Bytes{FIN | 0x2, 0x80 | 127, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 3, 4}, 1009},
    };
    for (const auto& c : cases) {
        WsFrameReader reader(1000);
        const auto seen = read_all(reader, c.bytes, 3);
        // Stops here when nothing came out, as back() needs an element.
        ASSERT_FALSE(seen.empty()) << c.what;
        EXPECT_EQ(seen.back().kind, Kind::Failed) << c.what;
        EXPECT_EQ(seen.back().code, c.code) << c.what;
        const auto again = reader.next();  // a failure stays
        EXPECT_EQ(again.kind, Kind::Failed) << c.what;
        EXPECT_NE(again.error, nullptr) << c.what;
    }
}

TEST(WsFrameReader, TextSplitInsideACharacterAndTheReplacementCharacterAreValid) {
    WsFrameReader reader(1000);
    // E2 82 AC is one character cut between two frames, so the first part must not be judged
    // incomplete on its own. EF BF BD encodes U+FFFD, which decoders often use to mark an error
    // but which is valid when actually sent.
    const auto seen = read_all(
        reader, join({frame(0x1, {0xE2, 0x82}), frame(FIN | 0x0, {0xAC, 0xEF, 0xBF, 0xBD})}), 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, Kind::Message);
    EXPECT_TRUE(seen[0].text);
    EXPECT_EQ(seen[0].payload, (Bytes{0xE2, 0x82, 0xAC, 0xEF, 0xBF, 0xBD}));
}

// The buffer grows for a large message and is given back after it.
TEST(WsFrameReader, ALargeMessageLeavesNoLargeBufferBehind) {
    WsFrameReader reader(1 << 20);
    const auto seen = read_all(
        reader, join({frame(FIN | 0x2, pattern(200000, 1)), frame(FIN | 0x2, {7})}), 65536);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].payload, pattern(200000, 1));
    // Asked once both messages are read, so room still held for the 200000-byte one would count
    // here.
    EXPECT_LE(reader.space().size(), WsFrameReader::SHRINK_ABOVE);
}

}  // namespace
}  // namespace zibble
