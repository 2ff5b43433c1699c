#pragma once

namespace zibble {

// Connection statistics of an online match, refreshed once a second by the
// online view and shown by the game screen's debug overlay. Empty (never
// filled) offline and before the first refresh.
struct NetStats {
    bool filled = false;

    double rtt_ms = 0.0;
    double rtt_ms_p50 = 0.0;
    double rtt_ms_p95 = 0.0;
    double jitter_ms = 0.0;
    double gap_ms_p95 = 0.0;
    double gap_ms_max = 0.0;
    double starve_count = 0.0;
    double starve_ms = 0.0;
    double corr_max_px = 0.0;
    double teleports = 0.0;
    double buffer_ms = 0.0;
    double target_ms = 0.0;
    double pkts_s = 0.0;
    double kb_s = 0.0;
    double fps = 0.0;
    double rate = 0.0;

    bool empty() const { return !filled; }
    bool operator==(const NetStats&) const = default;
};

}  // namespace zibble
