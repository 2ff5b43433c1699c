// S_ERROR bodies, and the server header every server message starts with.
#include "fuzz_support.h"

using namespace zibble;
using namespace zibble::Protocol;
using zibble::Protocol::fuzz::valid_utf8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteSpan bytes(data, size);
    if (const auto h = read_server_header(bytes)) {
        // Head and body must account for every input byte; an unsequenced head is a single byte.
        FUZZ_CHECK(h->body.size() + (h->sequenced ? RELIABLE_HEAD_BYTES : 1) == size);
        ErrorMessage e;
        if (decode_error(h->body, e)) {
            FUZZ_CHECK(valid_utf8(e.message));
            FUZZ_CHECK(!reason_for_error(e.code).empty());
            FUZZ_CHECK(!error_text(e.code).empty());
        }
    } else {
        // Refusal is accepted only for input shorter than a reliable head.
        FUZZ_CHECK(size < RELIABLE_HEAD_BYTES);
    }
    // The whole input is also tried as a bare body, reaching the decoder without a valid header.
    // Only the code is compared after the round trip.
    ErrorMessage e;
    if (decode_error(bytes, e)) {
        ErrorMessage again;
        FUZZ_CHECK(decode_error(encode_error_body(e.code, e.message), again));
        FUZZ_CHECK(again.code == e.code);
    }
    return 0;
}
