// S_WELCOME bodies: raw bytes, and well-formed welcomes whole and damaged.
#include "fuzz_support.h"

using namespace zibble;
using namespace zibble::Protocol;
using zibble::Protocol::fuzz::valid_utf8;

namespace {

// A refused body ends the check. For an accepted one, the fields must keep their limits and the
// whole must survive another encode and decode.
void check(ByteSpan body) {
    Welcome w;
    if (!decode_welcome(body, w)) return;
    // The version can be read on its own, ahead of a full decode, and both ways must give the same
    // number.
    FUZZ_CHECK(peek_welcome_version(body) == w.version);
    FUZZ_CHECK(valid_utf8(w.code));
    for (const WireSnake& s : w.snakes) {
        FUZZ_CHECK(valid_utf8(s.name));
        // The same ceiling that get_body is held to for a single body.
        FUZZ_CHECK(s.body.size() <= 2 * MAX_BODY_POINTS);
        FUZZ_CHECK(s.powers.count <= MAX_POWERS);
    }
    for (const LeaderboardEntry& e : w.final_ranking)
        FUZZ_CHECK(valid_utf8(e.name));
    // What a reader accepted, a writer can say again.
    Welcome again;
    FUZZ_CHECK(decode_welcome(encode_welcome_body(w), again));
    // Only the number of snakes is compared, not their values.
    FUZZ_CHECK(again.snakes.size() == w.snakes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(ByteSpan(data, size));

    FuzzedDataProvider p(data, size);
    Welcome w;
    // Any 16-bit version may come up and the decode below must still succeed, so decode_welcome
    // must not refuse a body for its version.
    w.version = p.ConsumeIntegral<uint16_t>();
    w.your_id = p.ConsumeIntegralInRange(-1, 32000);
    w.token = p.ConsumeIntegral<uint32_t>();
    w.code = normalize_code(p.ConsumeRandomLengthString(6));
    w.mode = static_cast<Mode>(p.ConsumeIntegralInRange(0, 1));
    w.tick = p.ConsumeIntegral<uint32_t>();
    w.arena_radius = p.ConsumeFloatingPointInRange(0.0, 20000.0);
    w.round_state = static_cast<RoundState>(p.ConsumeIntegralInRange(0, 2));
    w.time_left = p.ConsumeFloatingPointInRange(0.0, 200.0);
    w.pause_left = p.ConsumeFloatingPointInRange(0.0, 10.0);
    // Just an announced number: no pellet chunks are built to go with it.
    w.pellet_chunks = p.ConsumeIntegralInRange(0, 20);
    const int snakes = p.ConsumeIntegralInRange(0, 8);
    // Each snake brings its own name, powers and up to 40 body points, so the body's length varies
    // widely.
    for (int i = 0; i < snakes; ++i)
        w.snakes.push_back(fuzz::any_snake(p));
    const int pickups = p.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < pickups; ++i) {
        w.pickups.push_back({p.ConsumeIntegral<uint32_t>(), fuzz::any_pos(p),
                             static_cast<PowerUp>(p.ConsumeIntegralInRange(0, 4))});
    }
    w.final_ranking = fuzz::any_ranking(p);
    const Bytes body = encode_welcome_body(w);
    Welcome out;
    FUZZ_CHECK(decode_welcome(body, out));
    // Neither list may lose entries; up to 8 of each are drawn.
    FUZZ_CHECK(out.snakes.size() == w.snakes.size() && out.pickups.size() == w.pickups.size());
    // A damaged body may be refused, but if it is accepted it must meet the same rules as raw
    // input.
    check(fuzz::damage(p, body));
    return 0;
}
