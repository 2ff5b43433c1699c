#pragma once

// The network rates: snapshots and inputs per second. Read once from the
// rules on first use and kept for the run, unless override_rates() set them
// first. Each is clamped to 1..TICK_RATE.

namespace zibble::Protocol {

int snapshot_rate();
int input_rate();
// Simulation ticks between two snapshots / two inputs: max(1, round(TICK_RATE / rate)).
int ticks_per_snapshot();
int ticks_per_input();
// Replaces both rates for the rest of the run.
void override_rates(int snapshot_hz, int input_hz);

}  // namespace zibble::Protocol
