/*
 * Turns named effects into vibration calls. Each effect goes through pulse or pattern, which test
 * the player's switch and then choose the native vibrator, the page's function or nothing by the
 * support level. That level is probed on first need and kept in one shared State beside the tap
 * and tick times, until reset clears them.
 */
#include "ui/kit/haptics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/scene_tree.h"
#include "platform/sys/bridges.h"
#include "platform/sys/clock.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_profile.h"

namespace zibble::ui {
namespace {

struct State {
    // -1 means not probed yet, which differs from 0, a settled "none".
    int support = -1;
    // Far enough in the past that the first tick passes even on a clock starting at 0: 0 + 100000
    // is well over the gap.
    int64_t last_tick = -100000;
    int64_t last_tap = -100000;
    std::function<int64_t()> now = [] { return monotonic_msec(); };
};

State& state() {
    static State s;
    return s;
}

void vibrate(int ms, double amplitude) {
    platform_services().vibrator->vibrate(ms, amplitude);
}

// Calls the page's vibrate function with a number or a list of numbers.
void web_vibrate(const std::string& arg) {
    platform_services().web->eval("navigator.vibrate(" + arg + ")");
}

}  // namespace

int Haptics::support() {
    State& s = state();
    if (s.support >= 0) return s.support;
    // Stored before the probe, so a path that finds nothing is remembered too. The web tag is
    // tested first, so a browser on a phone gets the page's function and not the native vibrator.
    s.support = 0;
    const FeatureTags& tags = *platform_services().features;
    if (tags.has("web")) {
        if (tags.has("web_android") || tags.has("web_ios")) {
            const Json answer = platform_services().web->eval(
                "typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function'");
            if (UiAssets::js_truthy(answer)) s.support = 2;
        }
    } else if (tags.has("android") || tags.has("ios")) {
        s.support = 1;
    }
    return s.support;
}

bool Haptics::enabled() {
    return UiProfile::haptics && support() != 0;
}

void Haptics::pulse(int ms, double amplitude) {
    if (!UiProfile::haptics) return;
    switch (support()) {
        case 1:
            vibrate(ms, std::clamp(amplitude, 0.05, 1.0));
            break;
        case 2:
            web_vibrate(std::to_string(ms));
            break;
        default:
            break;
    }
}

void Haptics::pattern(const std::vector<int>& steps, const std::vector<double>& amps) {
    if (!UiProfile::haptics || steps.empty()) return;
    const int level = support();
    if (level == 2) {
        // The page takes the whole rhythm in one call, so {22, 60, 22} is sent as "[22,60,22]" and
        // the amplitudes are dropped.
        std::string list = "[";
        for (size_t i = 0; i < steps.size(); ++i)
            list += (i ? "," : "") + std::to_string(steps[i]);
        web_vibrate(list + "]");
        return;
    }
    if (level != 1) return;
    SceneTree* tree = SceneTree::main();
    if (!tree) return;
    // t is the start of the current step in seconds, and k counts on-steps only. For {180, 60,
    // 120, 50, 260} the on-steps start at 0, 0.24 and 0.41 s with amplitudes 0, 1 and 2 of the
    // list. Delayed steps copy their values because they run after this loop has ended.
    double t = 0.0;
    bool on = true;
    size_t k = 0;
    for (int d : steps) {
        if (on) {
            const double amp = k < amps.size() ? amps[k] : 0.6;
            ++k;
            if (t == 0.0)
                vibrate(d, amp);
            else
                tree->call_after(
                    t, [d, amp] { vibrate(d, amp); }, true);
        }
        t += d / 1000.0;
        on = !on;
    }
}

void Haptics::tap() {
    State& s = state();
    const int64_t now = s.now();
    if (now - s.last_tap < TAP_GAP_MS) return;
    // The time is taken before pulse tests the switch, so a silent tap also starts the gap. Ticks
    // keep a separate time and do not hold taps back.
    s.last_tap = now;
    pulse(10, 0.25);
}

void Haptics::light() {
    pulse(14, 0.35);
}

void Haptics::tick() {
    State& s = state();
    const int64_t now = s.now();
    if (now - s.last_tick < TICK_GAP_MS) return;
    s.last_tick = now;
    pulse(8, 0.15);
}

void Haptics::kill() {
    pattern({22, 60, 22}, {0.6, 0.6});
}

void Haptics::death() {
    pulse(90, 1.0);
}

void Haptics::celebrate() {
    pattern({20, 50, 20, 50, 30, 70, 60}, {0.4, 0.6, 0.8, 1.0});
}

void Haptics::punch() {
    pulse(34, 0.8);
}

void Haptics::nuke() {
    pattern({180, 60, 120, 50, 260}, {1.0, 0.8, 1.0});
}

void Haptics::rising(double step) {
    // NaN would pass through clamp and make the integer cast undefined, so non-finite steps,
    // infinity included, count as 0. A step of 0.5 gives 18 ms at 0.475.
    const double s = std::isfinite(step) ? std::clamp(step, 0.0, 1.0) : 0.0;
    pulse(static_cast<int>(10.0 + 16.0 * s), 0.2 + 0.55 * s);
}

void Haptics::reset(std::function<int64_t()> now_ms) {
    State& s = state();
    // The fresh State brings back the monotonic clock, so the given clock must be set after it.
    s = State{};
    if (now_ms) s.now = std::move(now_ms);
}

}  // namespace zibble::ui
