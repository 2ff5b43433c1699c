// S_EVENTS bodies: raw bytes, and well-formed chunks whole and damaged.
#include "fuzz_support.h"

using namespace zibble;
using namespace zibble::Protocol;
using zibble::Protocol::fuzz::valid_utf8;

namespace {

// Takes any body, valid or not. Whatever was decoded is written again, and the new chunks must
// decode in full, carry the same tick and add up to the same number of events.
void check(ByteSpan body) {
    EventsMessage m;
    const bool ok = decode_events(body, m);
    // Entries before a bad one are kept; each one re-encodes to a readable entry.
    EventChunkWriter w;
    w.begin(m.tick);
    for (const Event& e : m.events)
        w.add(e);
    std::size_t count = 0;
    for (const Bytes& chunk : w.finish()) {
        EventsMessage again;
        FUZZ_CHECK(decode_events(chunk, again));
        FUZZ_CHECK(again.tick == m.tick);
        count += again.events.size();
    }
    FUZZ_CHECK(count == m.events.size());
    if (!ok) return;
    // Only a body that decoded completely has to open in the reader with a matching count.
    EventReader r;
    FUZZ_CHECK(r.open(body));
    FUZZ_CHECK(static_cast<std::size_t>(r.count()) == m.events.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(ByteSpan(data, size));

    // The same bytes are used again, now as choices for building valid events.
    FuzzedDataProvider p(data, size);
    EventChunkWriter w;
    const uint32_t tick = p.ConsumeIntegral<uint32_t>();
    w.begin(tick);
    std::vector<Event> events(p.ConsumeIntegralInRange(0, 40));
    for (Event& e : events) {
        e = fuzz::any_event(p);
        w.add(e);
    }
    std::vector<Bytes> chunks = w.finish();
    FUZZ_CHECK(events.empty() == chunks.empty());
    std::size_t count = 0;
    for (const Bytes& chunk : chunks) {
        EventsMessage m;
        FUZZ_CHECK(decode_events(chunk, m));
        FUZZ_CHECK(m.tick == tick);
        // count runs on across chunks, so this checks order as well as kind; the other fields are
        // not compared.
        for (const Event& e : m.events)
            FUZZ_CHECK(event_kind(e) == event_kind(events[count++]));
    }
    FUZZ_CHECK(count == events.size());
    // The damaged chunk may fail to decode; check() still holds for the entries that were kept.
    if (!chunks.empty()) check(fuzz::damage(p, chunks.front()));
    return 0;
}
