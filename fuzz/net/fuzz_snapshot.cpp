// S_SNAPSHOT bodies: raw bytes, and well-formed snapshots whole and damaged.
#include "fuzz_support.h"

using namespace zibble;
using namespace zibble::Protocol;
using zibble::Protocol::fuzz::valid_utf8;

namespace {

// An ignored body promises nothing. A truncated one may hold fewer snakes than its head announces
// but never more, and any other result must hold exactly that number.
void check(ByteSpan body) {
    Snapshot s;
    const SnapshotRead read = decode_snapshot(body, s);
    if (read == SnapshotRead::Ignored) return;
    FUZZ_CHECK(s.snakes.size() <= static_cast<std::size_t>(s.snake_count));
    FUZZ_CHECK(read == SnapshotRead::Truncated ||
               s.snakes.size() == static_cast<std::size_t>(s.snake_count));
    for (const SnapshotEntry& e : s.snakes)
        FUZZ_CHECK(e.powers.count <= MAX_POWERS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(ByteSpan(data, size));

    FuzzedDataProvider p(data, size);
    SnapshotHead head;
    head.tick = p.ConsumeIntegral<uint32_t>();
    head.your_id = p.ConsumeIntegralInRange(-1, 32000);
    head.input_ack = p.ConsumeIntegral<uint32_t>();
    head.nemesis = p.ConsumeIntegralInRange(-1, 32000);
    head.respawn_wait = p.ConsumeFloatingPointInRange(-1.0, 40.0);
    head.local_flags = p.ConsumeIntegral<uint8_t>();
    // Only the number of hunters varies, from 0 to 20; each of them has id 7.
    head.hunters.resize(p.ConsumeIntegralInRange(0, 20), 7);
    SnapshotCommon c;
    // The range starts below zero, so the encoder meets a negative radius too, and the result must
    // still decode as complete.
    c.arena_radius = p.ConsumeFloatingPointInRange(-10.0, 40000.0);
    c.round_state = static_cast<RoundState>(p.ConsumeIntegralInRange(0, 2));
    c.time_left = p.ConsumeFloatingPointInRange(0.0, 7000.0);
    c.pause_left = p.ConsumeFloatingPointInRange(0.0, 10.0);
    const int snakes = p.ConsumeIntegralInRange(0, 30);
    for (int i = 0; i < snakes; ++i) {
        SnapshotEntry e;
        e.wire_id = p.ConsumeIntegralInRange(1, 32000);
        e.alive = p.ConsumeBool();
        e.boosting = p.ConsumeBool();
        e.shielded = p.ConsumeBool();
        e.pos = fuzz::any_pos(p);
        // Any finite double can come up here, far beyond one turn, but no NaN or infinity.
        e.angle = p.ConsumeFloatingPoint<double>();
        e.mass = p.ConsumeFloatingPointInRange(0.0, 1e5);
        e.powers = fuzz::any_powers(p);
        c.snakes.push_back(e);
    }
    // The arena state and the snakes are encoded first and then joined with the head into one
    // message, which the decoder reads as a whole.
    const Bytes m = encode_snapshot(head, encode_snapshot_common(c));
    const auto h = read_server_header(m);
    FUZZ_CHECK(h && !h->sequenced);
    Snapshot s;
    FUZZ_CHECK(decode_snapshot(h->body, s) == SnapshotRead::Complete);
    FUZZ_CHECK(s.snakes.size() == c.snakes.size());
    // With 20 hunters drawn, the list comes back cut to MAX_HUNTERS, or whole if that limit is not
    // exceeded.
    FUZZ_CHECK(s.head.hunters.size() == std::min<std::size_t>(head.hunters.size(), MAX_HUNTERS));
    // Only the body is damaged: it is copied out without its header, since damage works on its own
    // Bytes.
    check(fuzz::damage(p, Bytes(h->body.begin(), h->body.end())));
    return 0;
}
