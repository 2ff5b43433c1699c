/*
 * Pins the byte layout of the messages a client sends (input, one-byte requests and join) and how
 * the decoders treat short, long or altered ones. The make functions clean and clamp their
 * arguments before writing, so a decoded message holds the cleaned values, not the ones passed in.
 * decode_input returns an optional, while decode_join returns a status and fills a JoinRequest,
 * part of which is usable even after some failures.
 */
#include <gtest/gtest.h>

#include "net/protocol/protocol.h"
#include "protocol_test_util.h"

namespace zibble::Protocol {
namespace {

using test::bytes;

TEST(ProtocolInput, TenBytesAtFixedOffsets) {
    // Sequence and ack keep their low 16 bits: 65536 + 258 becomes 258, or 0x0102, sent low byte
    // first. The angle 1.0 times 32767/pi is about 10430.06, hence 10430.
    const Bytes m = make_input(65536 + 258, 1.0, true, 70.4, 0x12345);
    EXPECT_EQ(m.size(), INPUT_BYTES);
    // id, seq 258, angle 10430 (0x28BE), boost, delay 70, ack 0x2345
    EXPECT_EQ(m, bytes({2, 0x02, 0x01, 0xBE, 0x28, 1, 70, 0, 0x45, 0x23}));

    const auto in = decode_input(m);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->seq, 258);
    EXPECT_EQ(in->angle_q, 10430);
    EXPECT_TRUE(in->boost);
    EXPECT_EQ(in->render_delay_ms, 70);
    EXPECT_EQ(in->snapshot_ack, 0x2345);

    // Bytes 6 and 7 are the low and high half of the delay.
    EXPECT_EQ(make_input(1, 0.0, false, -5.0)[6], 0);    // delay clamped at 0
    EXPECT_EQ(make_input(1, 0.0, false, 1e9)[6], 0xFF);  // ... and at 65535
    EXPECT_EQ(make_input(1, 0.0, false, 1e9)[7], 0xFF);
}

TEST(ProtocolInput, OnlyTheExactSizeAndIdDecode) {
    Bytes m = make_input(1, 0.0, false);
    Bytes longer = m;
    longer.push_back(0);
    EXPECT_FALSE(decode_input(longer));
    EXPECT_FALSE(decode_input(ByteSpan(m).subspan(0, 9)));
    // The size is still right here, so the id alone has to cause the refusal.
    m[0] = C_JOIN;
    EXPECT_FALSE(decode_input(m));
    Bytes boost = make_input(1, 0.0, false);
    boost[5] = 7;
    EXPECT_TRUE(decode_input(boost)->boost);  // any non-zero byte
}

TEST(ProtocolSimple, OneByte) {
    EXPECT_EQ(make_simple(C_RESYNC), bytes({5}));
    EXPECT_EQ(make_simple(C_NUKE), bytes({6}));
}

TEST(ProtocolJoin, LayoutAndRoundTrip) {
    // The arguments need cleaning: the code loses its dash, is capitalised and cut to four
    // letters, the name loses its blanks and a direction override, skin -3 wraps to 253 and quip
    // -1 becomes 255. The version takes two bytes and the token four, low byte first.
    const Bytes m = make_join(ACTION_REJOIN, "ab-cd9", 1, "  Zed\xE2\x80\xAE ", -3, 4, -1,
                              0xDEADBEEF, "pid", "tok");
    const Bytes head =
        bytes({1, 4,   0,    2,    1,    253,  'A', 'B', 'C', 'D', 3, 'Z', 'e', 'd',
               4, 255, 0xEF, 0xBE, 0xAD, 0xDE, 3,   'p', 'i', 'd', 3, 't', 'o', 'k'});
    EXPECT_EQ(m, head);

    JoinRequest j;
    ASSERT_EQ(decode_join(m, j), JoinParse::Ok);
    EXPECT_EQ(j.version, 4);
    EXPECT_EQ(j.action, ACTION_REJOIN);
    EXPECT_EQ(j.mode, 1);
    EXPECT_EQ(j.skin, 253);
    EXPECT_EQ(j.code, "ABCD");
    EXPECT_EQ(j.name, "Zed");
    EXPECT_EQ(j.emote, 4);
    EXPECT_EQ(j.quip, -1);
    EXPECT_EQ(j.token, 0xDEADBEEFu);
    EXPECT_TRUE(j.has_identity);
    EXPECT_EQ(j.player_id, "pid");
    EXPECT_EQ(j.player_token, "tok");
}

TEST(ProtocolJoin, LongestJoinIs291Bytes) {
    std::string name;
    for (int i = 0; i < 16; ++i)
        name += "\xF0\x9F\x90\x8D";  // 64 bytes, cut to 48
    const std::string id(100, 'i');
    const std::string token(300, 't');
    const Bytes m = make_join(ACTION_CREATE, "", 0, name, 0, 1, 2, 0, id, token);
    // Head 10, name 1 + 48, emote and quip 2, token 4, id 1 + 64 and token 1 + 160 add up to 291.
    EXPECT_EQ(m.size(), MAX_JOIN_BYTES);
    JoinRequest j;
    ASSERT_EQ(decode_join(m, j), JoinParse::Ok);
    EXPECT_EQ(j.name, name.substr(0, 48));
    EXPECT_EQ(j.player_id.size(), 64u);
    EXPECT_EQ(j.player_token.size(), 160u);
    EXPECT_EQ(j.code, "");
}

TEST(ProtocolJoin, OldVersionsCarryNoIdentity) {
    // The last argument is the version. At 2 the id and token passed in are left out, so the
    // message ends after the four-byte token number.
    const Bytes m = make_join(ACTION_JOIN, "WXYZ", 0, "a", 0, -1, -1, 0, "pid", "tok", 2);
    EXPECT_EQ(m.size(), 1 + 9 + 2 + 2 + 4u);
    JoinRequest j;
    ASSERT_EQ(decode_join(m, j), JoinParse::Ok);
    EXPECT_EQ(j.version, 2);
    EXPECT_FALSE(j.has_identity);
}

TEST(ProtocolJoin, ShortHeadBadNameAndMissingTail) {
    const Bytes full = make_join(ACTION_JOIN, "WXYZ", 1, "Bo", 5, 3, 4, 77, "p", "t");
    JoinRequest j;
    // Head: id + 9 bytes; name: 3 bytes; emote, quip: 2; token: 4; identity: 2 + 2.
    struct Case {
        std::size_t len;
        JoinParse parse;
        int emote;
        uint32_t token;
        bool identity;
    } cases[] = {
        {0, JoinParse::ShortHead, -1, 0, false}, {9, JoinParse::ShortHead, -1, 0, false},
        {10, JoinParse::BadName, -1, 0, false},  {12, JoinParse::BadName, -1, 0, false},
        {13, JoinParse::Ok, -1, 0, false},       {14, JoinParse::Ok, -1, 0, false},
        {15, JoinParse::Ok, 3, 0, false},        {18, JoinParse::Ok, 3, 0, false},
        {19, JoinParse::Ok, 3, 77, false},       {22, JoinParse::Ok, 3, 77, false},
        {23, JoinParse::Ok, 3, 77, true},
    };
    ASSERT_EQ(full.size(), 23u);
    // A trailing group counts when all its bytes are there. With 14 bytes the emote has arrived
    // but the quip has not, so emote stays -1; with 18 the token lacks one byte and stays 0; with
    // 22 the identity is cut and is reported as absent. None of these is an error, unlike a cut
    // head or name.
    for (const Case& c : cases) {
        EXPECT_EQ(decode_join(ByteSpan(full).subspan(0, c.len), j), c.parse) << c.len;
        EXPECT_EQ(j.emote, c.emote) << c.len;
        EXPECT_EQ(j.token, c.token) << c.len;
        EXPECT_EQ(j.has_identity, c.identity) << c.len;
        if (c.parse == JoinParse::BadName) {
            EXPECT_EQ(j.version, 4);  // the head is read, so the version can be checked first
            EXPECT_EQ(j.code, "WXYZ");
        }
    }
}

}  // namespace
}  // namespace zibble::Protocol
