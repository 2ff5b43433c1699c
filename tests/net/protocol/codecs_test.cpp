/*
 * Tests the building blocks the messages share: quantised numbers, strings, names, room codes,
 * snake bodies and rankings, along with the error texts and the send rates. Writers append to a
 * ByteWriter and clip or mend what does not fit, while readers take bytes from a ByteReader and
 * report short or malformed input through false or -1. Several tests therefore build bad input
 * byte by byte, since the writers would not produce it. The rates are state shared by the whole
 * process, and override_rates changes them for later calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "net/protocol/protocol.h"
#include "protocol_test_util.h"

namespace zibble::Protocol {
namespace {

using test::bytes;
constexpr double kPi = std::numbers::pi;

TEST(ProtocolQuant, PositionsClampAndRoundHalvesAway) {
    // Positions travel in half units, so 32767 stands for 16383.5. The lower end stops at -32767,
    // which keeps the range symmetric.
    EXPECT_EQ(q_pos(20000.0), 32767);
    EXPECT_EQ(q_pos(-20000.0), -32767);
    // A quarter unit is half a step, the tie case: 0.25 x 2 = 0.5 goes to 1, and its negative to
    // -1.
    EXPECT_EQ(q_pos(0.25), 1);
    EXPECT_EQ(q_pos(-0.25), -1);
    EXPECT_EQ(q_pos(16383.5), 32767);
    // NaN needs its own answer, since clamping does not reliably remove it and converting it to an
    // integer is undefined in C++.
    EXPECT_EQ(q_pos(NAN), 0);
    EXPECT_EQ(q_pos(INFINITY), 32767);
    EXPECT_DOUBLE_EQ(dq_pos(1), 0.5);
}

TEST(ProtocolQuant, AnglesWrapIntoMinusPiToPi) {
    // The range is half open: pi is the same direction as -pi and takes its value, so one
    // direction never has two encodings.
    EXPECT_EQ(q_angle(kPi), -32767);
    EXPECT_EQ(q_angle(-kPi), -32767);
    EXPECT_EQ(q_angle(3 * kPi / 2), q_angle(-kPi / 2));
    EXPECT_EQ(q_angle(0.0), 0);
    // pi/2 falls on 16383.5, between two steps, and adding a hundred turns costs some low bits, so
    // either neighbour is accepted.
    EXPECT_NEAR(q_angle(kPi / 2 + 200 * kPi), 16384, 1);
    EXPECT_EQ(q_angle(NAN), 0);
    // A huge angle wraps to its remainder of a full turn, not half a turn beside it.
    EXPECT_EQ(q_angle(1e300), q_angle(std::remainder(1e300, 2 * kPi)));
    EXPECT_NEAR(dq_angle(q_angle(1.0)), 1.0, 1.0 / ANGLE_SCALE);
}

// Inside [-pi, pi) the angle is quantised as it is: round(a x ANGLE_SCALE),
// halves away from zero. Halfway between two steps is where any arithmetic on
// the angle before the product shows up as the neighbouring value.
TEST(ProtocolQuant, AnglesInsideTheRangeRoundTheirPlainProduct) {
    // The product here is about -11906.5, so the smallest disturbance of the angle would give
    // -11906.
    EXPECT_EQ(q_angle(-1.1415562282164029), -11907);
    int wrong = 0;
    // Runs through the midpoints between neighbouring steps over the whole range. Mismatches are
    // counted, so a failure prints one number instead of thousands of lines.
    for (int k = -32767; k < 32767; ++k) {
        const double a = (k + 0.5) / ANGLE_SCALE;
        const double expected = std::clamp(std::round(a * ANGLE_SCALE), -32767.0, 32767.0);
        if (q_angle(a) != static_cast<int>(expected)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ProtocolQuant, Durations) {
    // Durations are tenths in one byte, so anything above 25.5 s saturates: 30.0 would be 300. A
    // tie rounds up, 22.5 to 23. The 16-bit form below saturates in the same way, at 6553.5 s.
    EXPECT_EQ(q_tenths(30.0), 255);
    EXPECT_EQ(q_tenths(-1.0), 0);
    EXPECT_EQ(q_tenths(2.25), 23);
    EXPECT_EQ(q_deci16(7000.0), 65535);
    EXPECT_EQ(q_deci16(12.0), 120);
}

TEST(ProtocolQuant, SequenceDistance) {
    // The difference is taken modulo 2^16 and read as signed, so a counter that has just wrapped
    // to 0 is one ahead of 65535.
    EXPECT_EQ(seq_diff(0, 65535), 1);
    EXPECT_EQ(seq_diff(65535, 0), -1);
    // Exactly half the range apart, neither number is clearly the newer one; the result is then
    // the negative extreme.
    EXPECT_EQ(seq_diff(32768, 0), -32768);
    EXPECT_EQ(seq_diff(5, 5), 0);
    EXPECT_EQ(seq_diff(65536 + 3, 1), 2);  // only the low 16 bits count
}

std::string repeat(std::string_view piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

// Returns the text as put_str wrote it, without its length byte, after checking that this byte
// matches what follows.
std::string written_str(std::string_view text, int limit) {
    ByteWriter w;
    put_str(w, text, limit);
    const Bytes& b = w.bytes();
    EXPECT_EQ(b.size(), 1u + b[0]);
    return std::string(b.begin() + 1, b.end());
}

TEST(ProtocolStr, CutKeepsWholeCharactersAndFittingTextsWhole) {
    const std::string four = "\xF0\x9F\x90\x8D";  // a four-byte character
    // The limit counts bytes, but a cut falls between characters. Twelve four-byte characters need
    // 48, so a limit of 47 keeps eleven, which is 44 bytes; in the two-byte case a limit of 5
    // keeps 4. A negative limit acts as 0.
    struct Case {
        std::string text;
        int limit;
        std::string expected;
    } cases[] = {
        {repeat("a", 48), 48, repeat("a", 48)},
        {repeat("a", 50), 48, repeat("a", 48)},
        {repeat(four, 12), 48, repeat(four, 12)},  // fits exactly: written whole
        {repeat(four, 13), 48, repeat(four, 12)},  // ends exactly at the limit: kept
        {repeat(four, 12), 47, repeat(four, 11)},
        {"ab" + repeat("\xC3\xA9", 3), 5, "ab\xC3\xA9"},
        {"", 48, ""},
        {repeat("x", 300), 1000, repeat("x", 255)},  // the length byte caps the limit
        {"abc", -3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written_str(c.text, c.limit), c.expected) << c.text;
}

TEST(ProtocolStr, WritesIllFormedTextAsReplacementCharacters) {
    // The byte 0xFF cannot occur in UTF-8 and turns into U+FFFD, three bytes long. The literal is
    // split because b is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(written_str("a\xFF"
                          "b",
                          255),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(ProtocolStr, ReadsAndFailsWhenShort) {
    std::string s;
    // A reader without bytes cannot supply even the length.
    ByteReader empty;
    EXPECT_FALSE(get_str(empty, s));
    Bytes b = bytes({3, 'a', 'b'});
    ByteReader r(b);
    EXPECT_FALSE(get_str(r, s));
    // A zero length is a valid empty string, and the 7 behind it must be left for the next field.
    Bytes z = bytes({0, 7});
    ByteReader rz(z);
    ASSERT_TRUE(get_str(rz, s));
    EXPECT_EQ(s, "");
    EXPECT_EQ(rz.remaining(), 1u);
}

TEST(ProtocolStr, IllFormedUtf8DecodesWithReplacement) {
    const std::string R = "\xEF\xBF\xBD";
    // A sequence that starts well and breaks off yields one replacement, as for E2 82. Bytes that
    // can never begin or continue a valid sequence yield one each, so the surrogate ED A0 80 gives
    // three. A valid byte after a broken start is kept, like the bracket in E2 28 A1.
    struct Case {
        std::string wire;
        std::string expected;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\x80", R},                          // stray continuation byte
        {"a\xC3", "a" + R},                   // truncated at the end
        {"\xE2\x82", R},                      // truncated three-byte sequence: one replacement
        {"\xC0\xAF", R + R},                  // overlong form
        {"\xED\xA0\x80", R + R + R},          // surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
        {"\xE2\x28\xA1", R + "(" + R},
        {"\xFE\xFF", R + R},
    };
    for (const Case& c : cases) {
        ByteWriter w;
        // Length and bytes are written raw, because put_str would mend the text before the reader
        // saw it.
        w.put_u8(static_cast<uint8_t>(c.wire.size()));
        w.put_bytes(test::span_of(c.wire));
        ByteReader r(w.span());
        std::string out;
        ASSERT_TRUE(get_str(r, out));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(ProtocolNames, CleanName) {
    // Unwanted characters are dropped, the rest is cut to 16 characters and trimmed, and a name
    // with nothing left becomes Player. Trimming has to follow the cut, since the cut can leave a
    // blank at the end. Ill-formed bytes are replaced, not dropped.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"  ", "Player"},
        {"\xE2\x80\x8B\xE2\x80\x8F", "Player"},  // only zero-width characters and marks
        {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
        {"Bob\xE2\x80\xAE"
         "evil",
         "Bobevil"},  // right-to-left override removed
        {"  Ann  ", "Ann"},
        {"a\tb\x7F"
         "c\n",
         "abc"},
        {"abcdefghijklmno  xyz", "abcdefghijklmno"},  // cut, then trailing space trimmed
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\xFFok", "\xEF\xBF\xBDok"},
        {"", "Player"},
        // C1 controls (NEL among them), line and paragraph separators, the
        // byte-order mark and the direction isolates are dropped as well.
        {"x\xC2\x85y\xC2\x80\xC2\x9Fz", "xyz"},
        {"x\xE2\x80\xA8[stats] rooms=", "x[stats] rooms="},
        {"a\xE2\x80\xA9"
         "b\xEF\xBB\xBF"
         "c",
         "abc"},
        {"\xE2\x81\xA6L\xE2\x81\xA7R\xE2\x81\xA8"
         "F\xE2\x81\xA9",
         "LRF"},
        {"\xC2\xA0\xC2\xA1\xE2\x81\xA5\xE2\x81\xAA",
         "\xC2\xA0\xC2\xA1\xE2\x81\xA5\xE2\x81\xAA"},  // neighbours stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(clean_name(c.in), c.out) << c.in;
}

TEST(ProtocolCodes, NormalizeAndRead) {
    // Letters are capitalised, and characters that codes do not use, such as I, O, 0 and 1, are
    // dropped rather than swapped for similar ones. The result can therefore be shorter than four
    // letters or empty, which callers have to expect.
    EXPECT_EQ(normalize_code("ab-c1d"), "ABCD");
    EXPECT_EQ(normalize_code("io01"), "");
    EXPECT_EQ(normalize_code(" xy z9 "), "XYZ9");
    EXPECT_EQ(normalize_code("\xC3\xA0"
                             "b\xC5\xBF\xFF"),
              "BS");  // accents dropped, long s capitalised
    // A code field is always four bytes. The zero inside it is skipped and leaves ABC, whereas
    // three bytes in total are a failed read.
    Bytes b = bytes({65, 0, 66, 67});
    ByteReader r(b);
    std::string code;
    ASSERT_TRUE(read_code(r, code));
    EXPECT_EQ(code, "ABC");
    Bytes short_code = bytes({65, 66, 67});
    ByteReader rs(short_code);
    EXPECT_FALSE(read_code(rs, code));

    ByteWriter w;
    put_code(w, "AB");
    EXPECT_EQ(w.bytes(), bytes({'A', 'B', 0, 0}));
}

TEST(ProtocolOpt8, NoneIs255) {
    ByteWriter w;
    // 255 is the mark for none, so 254 is the largest value that can be sent. Larger numbers turn
    // into none instead of wrapping; 1000 would otherwise arrive as 232.
    for (int v : {-1, 0, 7, 254, 255, 1000})
        put_opt_u8(w, v);
    EXPECT_EQ(w.bytes(), bytes({255, 0, 7, 254, 255, 255}));
    EXPECT_EQ(opt_u8(255), -1);
    EXPECT_EQ(opt_u8(254), 254);
}

TEST(ProtocolBody, EscapeForLongSteps) {
    ByteWriter w;
    const Vec2 pts[] = {{10.0, 20.0}, {110.0, 20.0}};
    put_body(w, pts);
    // A two-byte count, then the first point in half units: 20 and 40. The next point is 200 half
    // units further on, too far for a signed byte, so 0x80 announces an absolute point, 220 and
    // 40.
    EXPECT_EQ(w.bytes(), bytes({2, 0, 20, 0, 40, 0, 0x80, 220, 0, 40, 0}));
    ByteWriter empty;
    put_body(empty, {});
    EXPECT_EQ(empty.bytes(), bytes({0, 0}));
}

TEST(ProtocolBody, RoundTripDoesNotAccumulateRounding) {
    // Each step has to be measured from the previous point as it was rounded. Measured from the
    // exact one, the errors of 500 steps of 0.3 would add up, and the quarter-unit bound below
    // would not hold.
    std::vector<Vec2> pts;
    for (int i = 0; i < 500; ++i)
        pts.push_back(Vec2::of(i * 0.3 - 40.0, std::sin(i * 0.1) * 90.0));
    pts.push_back({-16000.0, 16000.0});  // escaped
    // Only about 10 units from the escaped point, so this one goes back to a short step, counted
    // from the absolute position.
    pts.push_back({-15990.2, 15990.7});
    ByteWriter w;
    put_body(w, pts);
    ByteReader r(w.span());
    std::vector<Vec2> out;
    ASSERT_EQ(get_body(r, out), static_cast<int>(pts.size()));
    EXPECT_TRUE(r.empty());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(out[i].x, pts[i].x, 0.25 + 1e-9);
        EXPECT_NEAR(out[i].y, pts[i].y, 0.25 + 1e-9);
    }
}

TEST(ProtocolBody, ReaderBounds) {
    std::vector<Vec2> out;
    // The 10,000 extra bytes are more than 2401 points need, so the count itself has to be what is
    // refused.
    Bytes over = bytes({0x61, 0x09});  // 2401
    over.resize(over.size() + 10000, 0);
    ByteReader r1(over);
    EXPECT_EQ(get_body(r1, out), -1);

    // One point and no steps: 4 half units are 2.0, and 0xFFFC is -4, hence -2.0.
    Bytes one = bytes({1, 0, 4, 0, 0xFC, 0xFF});
    ByteReader r2(one);
    ASSERT_EQ(get_body(r2, out), 1);
    EXPECT_EQ(out[0], (Vec2{2.0, -2.0}));

    Bytes no_count = bytes({1});
    ByteReader r3(no_count);
    EXPECT_EQ(get_body(r3, out), -1);

    // Two escaped points need 4 + 5 bytes; the size check alone would pass at 4 + 2.
    Bytes cut_escape = bytes({2, 0, 0, 0, 0, 0, 0x80, 1, 0});
    ByteReader r4(cut_escape);
    EXPECT_EQ(get_body(r4, out), -1);
    // The points read before the cut are not handed over.
    EXPECT_TRUE(out.empty());
}

TEST(ProtocolRanking, LimitsAndRoundTrip) {
    // The count is one byte, so 255 is the most a ranking can hold. Without an explicit limit 12
    // entries are written.
    std::vector<LeaderboardEntry> many(300, LeaderboardEntry{7, "x", 12.5, 3});
    ByteWriter w255;
    put_ranking(w255, many, 255);
    EXPECT_EQ(w255.bytes()[0], 255);
    ByteWriter w12;
    put_ranking(w12, many);
    EXPECT_EQ(w12.bytes()[0], 12);
    // An entry is 2 bytes of id, 1 of skin, 4 of mass and 1 of name length, plus the name, here a
    // single letter.
    EXPECT_EQ(w12.size(), 1u + 12 * (7 + 2));

    const std::vector<LeaderboardEntry> top = {{1, "Ann", 123.25, 4}, {32000, "", 10.0, 300}};
    ByteWriter w;
    put_ranking(w, top);
    ByteReader r(w.span());
    std::vector<LeaderboardEntry> out;
    ASSERT_TRUE(get_ranking(r, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], top[0]);
    EXPECT_EQ(out[1].skin, 300 % 256);  // the low 8 bits travel

    // Tries every proper prefix, so a cut inside any field has to be noticed.
    for (std::size_t n = 0; n < w.size(); ++n) {
        ByteReader cut(w.span().subspan(0, n));
        EXPECT_FALSE(get_ranking(cut, out)) << n;
    }
}

TEST(ProtocolRanking, NonFiniteMassIsMalformed) {
    // The entry is complete and has the right length, so the mass value alone makes it malformed.
    ByteWriter w;
    w.put_u8(1);
    w.put_u16(1);
    w.put_u8(0);
    w.put_u32(0x7FC00000);  // NaN
    w.put_u8(0);
    ByteReader r(w.span());
    std::vector<LeaderboardEntry> out;
    EXPECT_FALSE(get_ranking(r, out));
}

TEST(ProtocolText, ReasonsAndErrors) {
    // For codes 6 and 99 the server's own text is shown if there is one, while code 2 has a fixed
    // text that wins over it.
    EXPECT_EQ(error_text(6, "Disconnected: bad data."), "Disconnected: bad data.");
    EXPECT_EQ(error_text(6), "Disconnected by the server.");
    EXPECT_EQ(error_text(4), "Could not join the room.");
    EXPECT_EQ(error_text(99, "odd"), "odd");
    EXPECT_EQ(error_text(2, "ignored"), "That room is full (12 players).");
    EXPECT_EQ(error_text(3), UPDATE_TEXT);
    EXPECT_EQ(error_text(7),
              "You were away for a while, so you left the room. Tap Rejoin to hop back in!");
    EXPECT_EQ(error_text(9), "The game server is restarting for an update. Reconnecting...");
    // A reason without an entry of its own comes back unchanged.
    EXPECT_EQ(reason_text("lan_host"), "lan_host");
    EXPECT_EQ(reason_text("room_closed"), "That room was closed.");
    EXPECT_EQ(reason_for_error(8), "room_closed");
    EXPECT_EQ(reason_for_error(0), "bad_request");
    EXPECT_EQ(reason_for_error(3), "version");
}

// Each test runs in its own process, so the lazily read rates start fresh here.
TEST(ProtocolRates, DefaultsFromTheRules) {
    // The simulation runs 60 ticks a second, so 30 messages a second means one every 2 ticks.
    EXPECT_EQ(snapshot_rate(), 30);
    EXPECT_EQ(input_rate(), 30);
    EXPECT_EQ(ticks_per_snapshot(), 2);
    EXPECT_EQ(ticks_per_input(), 2);
}

TEST(ProtocolRates, OverrideClamps) {
    // Both rates are held between 1 and 60. A rate of 0 would otherwise end in a division by zero,
    // and one above 60 would leave less than a tick between messages.
    override_rates(0, 1000);
    EXPECT_EQ(snapshot_rate(), 1);
    EXPECT_EQ(input_rate(), 60);
    EXPECT_EQ(ticks_per_snapshot(), 60);
    EXPECT_EQ(ticks_per_input(), 1);
    override_rates(25, 40);
    EXPECT_EQ(ticks_per_snapshot(), 2);  // 2.4 rounds to 2
    EXPECT_EQ(ticks_per_input(), 2);     // 1.5 rounds to 2
}

}  // namespace
}  // namespace zibble::Protocol
