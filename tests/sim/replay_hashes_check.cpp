// The seeded replays and the maths hashes as a plain program, for builds
// without GoogleTest (the web build runs it under node). Exits non-zero when
// any hash differs from its committed figure.
#include <cinttypes>
#include <cstdio>

#include "sim/replay_hashes.h"

int main() {
    using namespace zibble;
    using namespace zibble::replay_hashes;
    int failed = 0;
    auto report = [&failed](const char* what, uint64_t got, uint64_t want) {
        const bool ok = got == want;
        failed += ok ? 0 : 1;
        std::printf("%s %s: 0x%016" PRIx64 " (want 0x%016" PRIx64 ")\n", ok ? "ok  " : "FAIL", what,
                    got, want);
    };
    for (const ReplayCase& c : kReplayCases) {
        char what[64];
        std::snprintf(what, sizeof what, "replay %s seed %" PRIu64,
                      c.mode == Mode::RUSH ? "rush" : "endless", c.seed);
        report(what, replay_hash(c.mode, c.seed, kReplayTicks), c.hash);
    }
    report("maths", maths_hash(), kMathsHash);
    if (failed != 0) std::printf("%d hash(es) differ\n", failed);
    return failed == 0 ? 0 : 1;
}
