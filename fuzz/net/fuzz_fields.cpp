// The field decoders on their own: str, code4, body and ranking.
#include <algorithm>

#include "fuzz_support.h"

using namespace zibble;
using namespace zibble::Protocol;
using zibble::Protocol::fuzz::valid_utf8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no selector byte, and size - 1 would wrap around to a huge length.
    if (size == 0) return 0;
    const ByteSpan bytes(data + 1, size - 1);
    ByteReader r(bytes);
    // The first byte picks the decoder and the rest is its input: a first byte of 6 gives 6 % 4 =
    // 2, the body case.
    switch (data[0] % 4) {
        case 0: {
            std::string s;
            if (get_str(r, s)) {
                FUZZ_CHECK(valid_utf8(s));
                // 765 bytes leave room for 255 bytes that each grow to three.
                FUZZ_CHECK(s.size() <= 3 * 255u);
            }
            break;
        }
        case 1: {
            std::string code;
            if (read_code(r, code)) FUZZ_CHECK(valid_utf8(code) && code.size() <= 8);
            break;
        }
        case 2: {
            std::vector<Vec2> pts;
            const int n = get_body(r, pts);
            // -1 is the refusal; from 0 upwards the result is the number of points placed in pts.
            FUZZ_CHECK(n >= -1 && n <= 2 * MAX_BODY_POINTS);
            if (n >= 0) {
                FUZZ_CHECK(pts.size() == static_cast<std::size_t>(n));
                ByteWriter w;
                put_body(w, pts);
                ByteReader again(w.span());
                std::vector<Vec2> back;
                // The call inside the check also fills back, which the loop below indexes up to n,
                // so the equal count has to be established first.
                FUZZ_CHECK(get_body(again, back) == n);
                // Deltas may carry a point past the writable range; writing clamps it.
                for (int i = 0; i < n; ++i) {
                    // A decoded x of 16400 is expected back as 16383.5, give or take the 0.5
                    // allowed for rounding.
                    const float x = std::clamp(pts[i].x, -16383.5f, 16383.5f);
                    FUZZ_CHECK(std::abs(back[i].x - x) <= 0.5f);
                }
            }
            break;
        }
        default: {
            std::vector<LeaderboardEntry> ranking;
            if (get_ranking(r, ranking)) {
                ByteWriter w;
                put_ranking(w, ranking, 255);
                ByteReader again(w.span());
                std::vector<LeaderboardEntry> back;
                FUZZ_CHECK(get_ranking(again, back) && back.size() == ranking.size());
            }
            break;
        }
    }
    // Holds for whichever decoder ran, and after a refusal too: none may move the reader beyond
    // its bytes.
    FUZZ_CHECK(r.position() <= bytes.size());
    return 0;
}
