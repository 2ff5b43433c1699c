// S_LEADERBOARD bodies: raw bytes, and well-formed ones whole and damaged.
#include "fuzz_support.h"

using namespace zibble;
using namespace zibble::Protocol;
using zibble::Protocol::fuzz::valid_utf8;

namespace {

// Refusing a body is a valid outcome. An accepted one must have clean UTF-8 names and must decode
// again after being re-encoded.
void check(ByteSpan body) {
    Leaderboard lb;
    if (!decode_leaderboard(body, lb)) return;
    for (const LeaderboardEntry& e : lb.top)
        FUZZ_CHECK(valid_utf8(e.name));
    Leaderboard again;
    FUZZ_CHECK(decode_leaderboard(encode_leaderboard_body(lb), again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(ByteSpan(data, size));
    FuzzedDataProvider p(data, size);
    Leaderboard lb{p.ConsumeIntegral<int>(), p.ConsumeIntegral<int>(), fuzz::any_ranking(p)};
    const Bytes body = encode_leaderboard_body(lb);
    Leaderboard out;
    FUZZ_CHECK(decode_leaderboard(body, out));
    // any_ranking makes up to 20 entries; those above MAX_RANKING are cut on the way through.
    FUZZ_CHECK(out.top.size() == std::min<std::size_t>(lb.top.size(), MAX_RANKING));
    // Damage can leave a body decodable, so success is not ruled out here.
    check(fuzz::damage(p, body));
    return 0;
}
