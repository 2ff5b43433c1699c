/*
 * Reads the benchmark's command line and runs its match against a simulated clock. The parser
 * fills an options struct or returns a message; the runner creates a bench view, gives it the
 * clock and the output callback, and steps it frame by frame without waiting. Each frame moves the
 * clock first and then updates the view, so both advance by the same simulated time.
 */
#include "view/headless_bench.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include "core/number_text.h"
#include "view/local_world_view.h"

namespace zibble {

namespace {

constexpr double kMaxFps = 1000.0;
constexpr double kMaxSeconds = 86400.0;

bool parse_number(std::string_view text, double& out) {
    return parse_decimal(text, out);
}

// The whole text has to be used up, so "12x" fails, as do "-1", "+1" and a number too large for 64
// bits.
bool parse_seed(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// Joins the parts of a message (appending keeps GCC's string warnings quiet).
std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts)
        out.append(p);
    return out;
}

}  // namespace

std::string parse_headless_bench_args(const std::vector<std::string>& args,
                                      HeadlessBenchOptions& out) {
    bool seen_fps = false, seen_seconds = false, seen_seed = false;
    for (const std::string& arg : args) {
        const std::string_view a = arg;
        const std::size_t eq = a.find('=');
        // The key keeps its '=': "--fps=30" splits into "--fps=" and "30", while a bare "--fps"
        // matches no key and is reported as unknown.
        const std::string_view key = a.substr(0, eq == std::string_view::npos ? a.size() : eq + 1);
        const std::string_view value = eq == std::string_view::npos ? "" : a.substr(eq + 1);
        bool* seen = key == "--fps="       ? &seen_fps
                     : key == "--seconds=" ? &seen_seconds
                     : key == "--seed="    ? &seen_seed
                                           : nullptr;
        if (!seen) return join({"unknown argument \"", arg, "\""});
        if (*seen) return join({"\"", key, "\" given twice"});
        *seen = true;
        // Values are written to `out` as they are parsed, so after an error it may hold a mix of
        // old and new ones. Options not given keep what the caller put there.
        if (seen == &seen_fps) {
            if (!parse_number(value, out.fps) || out.fps <= 0.0 || out.fps > kMaxFps)
                return join(
                    {"--fps= wants a frame rate above 0 and at most 1000, got \"", value, "\""});
        } else if (seen == &seen_seconds) {
            if (!parse_number(value, out.seconds) || out.seconds <= 0.0 ||
                out.seconds > kMaxSeconds)
                return join(
                    {"--seconds= wants a duration above 0 and at most 86400, got \"", value, "\""});
        } else if (!parse_seed(value, out.seed)) {
            return join({"--seed= wants a whole number of 0 or more, got \"", value, "\""});
        }
    }
    return {};
}

int64_t run_headless_bench(const HeadlessBenchOptions& options,
                           const std::function<void(const std::string&)>& line) {
    std::shared_ptr<LocalWorldView> view = LocalWorldView::new_bench(options.seed);
    int64_t now_us = 0;
    // The clock reads a local variable by reference, so it must not be called once this function
    // has returned.
    view->bench_clock = [&now_us] { return now_us; };
    view->bench_output = line;

    // A first frame of no time starts the measurement window at simulated
    // time 0, so each line covers exactly one simulated second of ticks.
    view->update(0.0);
    const double delta = 1.0 / options.fps;
    // 10 seconds at 60 frames per second make 600 frames.
    const auto frames = static_cast<int64_t>(std::llround(options.seconds * options.fps));
    for (int64_t f = 1; f <= frames; ++f) {
        // Worked out from the frame number instead of summed, so rounding does not build up: frame
        // 1 is at 16667 µs and frame 60 at exactly 1000000, where adding 16667 sixty times would
        // give 1000020.
        now_us = std::llround(static_cast<double>(f) * 1e6 / options.fps);
        view->update(delta);
    }
    view->close();
    return frames;
}

}  // namespace zibble
