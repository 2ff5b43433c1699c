// C_JOIN packets as the server receives them, and joins built by make_join.
#include "fuzz_support.h"

using namespace zibble;
using namespace zibble::Protocol;
using zibble::Protocol::fuzz::valid_utf8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JoinRequest j;
    const JoinParse parse = decode_join(ByteSpan(data, size), j);
    // This goes one way only: a short head implies fewer than 10 bytes, while nothing is claimed
    // here about what other results need.
    if (parse == JoinParse::ShortHead) FUZZ_CHECK(size < 10);
    // Every result past the head must leave a valid code in j, including the results that refuse
    // the join.
    if (parse != JoinParse::ShortHead) FUZZ_CHECK(valid_utf8(j.code));
    if (parse == JoinParse::Ok) {
        FUZZ_CHECK(valid_utf8(j.name) && valid_utf8(j.player_id) && valid_utf8(j.player_token));
        // The server's own processing of the fields never fails.
        FUZZ_CHECK(!clean_name(j.name).empty());
        FUZZ_CHECK(normalize_code(j.code).size() <= 4);
    }

    // The same bytes serve a second time, now as the source of field values for a well-formed
    // join.
    FuzzedDataProvider p(data, size);
    const int action = p.ConsumeIntegralInRange(0, 3);
    const std::string code = p.ConsumeRandomLengthString(10);
    const int mode = p.ConsumeIntegralInRange(0, 255);
    const std::string name = p.ConsumeRandomLengthString(100);
    const int skin = p.ConsumeIntegral<int>();
    // From -2 to 300 the values pass both ends of a byte, and the packet must still decode.
    const int emote = p.ConsumeIntegralInRange(-2, 300);
    const int quip = p.ConsumeIntegralInRange(-2, 300);
    const uint32_t token = p.ConsumeIntegral<uint32_t>();
    const std::string id = p.ConsumeRandomLengthString(100);
    const std::string tok = p.ConsumeRandomLengthString(200);
    const Bytes m = make_join(action, code, mode, name, skin, emote, quip, token, id, tok);
    FUZZ_CHECK(m.size() <= MAX_JOIN_BYTES);
    // j still holds the fields of the raw parse, so the checks below also show that decoding
    // overwrites them.
    FUZZ_CHECK(decode_join(m, j) == JoinParse::Ok);
    FUZZ_CHECK(j.action == action && j.mode == mode && j.token == token && j.has_identity);
    // Cutting a long name between UTF-8 characters can drop up to three extra bytes, so names that
    // close to the limit need not be stable under clean_name.
    FUZZ_CHECK(j.name == clean_name(j.name) || j.name.size() == MAX_NAME_BYTES ||
               j.name.size() >= MAX_NAME_BYTES - 3);
    // A normalized code of six characters is expected as its first four, a shorter one whole.
    FUZZ_CHECK(j.code == normalize_code(code).substr(
                             0, std::min<std::size_t>(4, normalize_code(code).size())));
    const Bytes bad = fuzz::damage(p, m);
    decode_join(bad, j);
    return 0;
}
