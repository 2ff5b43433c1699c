#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace zibble::ui {

// The game's vibration: named pulses and patterns on whatever the device
// offers, each gated by the player's vibration switch (UiProfile::haptics),
// read at every call. Support, found once per run: 0 none (desktops), 1 the
// device's handheld vibration (native phones, through the platform's
// vibrator), 2 the page's vibrate function (the web build on a phone).
class Haptics {
  public:
    Haptics() = delete;

    static constexpr int TICK_GAP_MS = 120;
    static constexpr int TAP_GAP_MS = 60;

    static bool enabled();
    static int support();

    // One pulse; the amplitude is clamped to [0.05, 1] (the page ignores it).
    static void pulse(int ms, double amplitude = 0.5);
    // Durations alternating on, off, on, ... with the on-steps' amplitudes
    // (0.6 where missing). Native steps after the first run on timers of the
    // app's scene tree that also run while the game is paused.
    static void pattern(const std::vector<int>& steps, const std::vector<double>& amps = {});

    static void tap();    // 10 ms at 0.25, at most one per 60 ms
    static void light();  // 14 ms at 0.35
    static void tick();   // 8 ms at 0.15, at most one per 120 ms
    static void kill();
    static void death();
    static void celebrate();
    static void punch();
    static void nuke();
    // Stronger and longer as `step` goes from 0 to 1 (clamped).
    static void rising(double step);

    // Forgets the support level and the tap and tick times, and sets the
    // clock they are timed by (milliseconds; the monotonic clock when empty).
    static void reset(std::function<int64_t()> now_ms = {});
};

}  // namespace zibble::ui
