#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zibble {

// The benchmark match without a screen: new_bench(seed) driven at a fixed
// simulated frame rate, as fast as the machine allows. The once-a-second
// "BENCHV " window runs on simulated time, so every line covers the same
// ticks whatever the machine's speed; the times inside a line are measured.
struct HeadlessBenchOptions {
    double fps = 60.0;
    double seconds = 10.0;  // simulated
    uint64_t seed = 12345;
};

// Reads "--fps=", "--seconds=" and "--seed=" (each at most once). Returns ""
// on success, else what is wrong, for the user.
std::string parse_headless_bench_args(const std::vector<std::string>& args,
                                      HeadlessBenchOptions& out);

// Runs the match; every BENCHV line goes to `line`. Returns the frames run.
int64_t run_headless_bench(const HeadlessBenchOptions& options,
                           const std::function<void(const std::string&)>& line);

}  // namespace zibble
