// The benchmark match without a screen: runs new_bench at a fixed simulated
// frame rate as fast as it can and prints the view's "BENCHV " line once per
// simulated second. Its step_ms per tick is the figure to drive down; its
// ticks and deaths are the same at any frame rate.
//
//   bench_match [--fps=60] [--seconds=10] [--seed=12345]
#include <cstdio>
#include <string>
#include <vector>

#include "view/headless_bench.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    zibble::HeadlessBenchOptions options;
    const std::string error = zibble::parse_headless_bench_args(args, options);
    if (!error.empty()) {
        std::fprintf(stderr,
                     "bench_match: %s\nusage: bench_match [--fps=60] [--seconds=10] "
                     "[--seed=12345]\n",
                     error.c_str());
        return 2;
    }
    zibble::run_headless_bench(options, [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    return 0;
}
