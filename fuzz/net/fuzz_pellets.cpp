// S_PELLETS bodies: raw bytes, and well-formed chunks whole and damaged.
#include "fuzz_support.h"

using namespace zibble;
using namespace zibble::Protocol;
using zibble::Protocol::fuzz::valid_utf8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<WirePellet> out;
    if (decode_pellet_chunk(ByteSpan(data, size), out)) {
        // Two bytes of head, then PELLET_BYTES for each pellet; the chunk may be longer than that,
        // never shorter.
        FUZZ_CHECK(2 + out.size() * PELLET_BYTES <= size);
    } else {
        FUZZ_CHECK(out.empty());  // a chunk is taken whole or not at all
    }

    FuzzedDataProvider p(data, size);
    std::vector<WirePellet> pellets(p.ConsumeIntegralInRange(0, 1600));
    for (WirePellet& pellet : pellets)
        pellet = fuzz::any_pellet(p);
    const std::vector<Bytes> chunks = encode_pellet_chunks(pellets);
    // The count worked out from the number of pellets must agree with what the encoder produces,
    // also for zero pellets.
    FUZZ_CHECK(static_cast<int>(chunks.size()) == pellet_chunk_count(pellets.size()));
    std::size_t total = 0;
    for (const Bytes& c : chunks) {
        // out is reused for each chunk, so the total only adds up if decoding replaces its
        // contents and does not append.
        FUZZ_CHECK(decode_pellet_chunk(c, out));
        total += out.size();
    }
    FUZZ_CHECK(total == pellets.size());
    if (!chunks.empty()) {
        const Bytes bad = fuzz::damage(p, chunks.back());
        // out still holds the last good chunk, so this shows that a refusal clears old pellets.
        if (!decode_pellet_chunk(bad, out)) FUZZ_CHECK(out.empty());
    }
    return 0;
}
