// C_INPUT packets as the server receives them.
#include "fuzz_support.h"

using namespace zibble;
using namespace zibble::Protocol;
using zibble::Protocol::fuzz::valid_utf8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteSpan bytes(data, size);
    const auto in = decode_input(bytes);
    FUZZ_CHECK(in.has_value() == (size == INPUT_BYTES && data[0] == C_INPUT));
    if (!in) return 0;
    const Bytes again =
        make_input(in->seq, in->angle, in->boost, in->render_delay_ms, in->snapshot_ack);
    FUZZ_CHECK(again.size() == INPUT_BYTES);
    // Everything but the angle and a non-canonical boost byte comes back as it was.
    for (std::size_t i : {0u, 1u, 2u, 6u, 7u, 8u, 9u})
        FUZZ_CHECK(again[i] == data[i]);
    FUZZ_CHECK(again[5] == (data[5] != 0 ? 1 : 0));
    return 0;
}
