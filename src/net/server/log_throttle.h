#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zibble::net {

// Keeps the log from growing with abuse. Lines of one kind from one source
// (a client's address) beyond a few per second are not written but counted,
// and each such count is told in one summary line per interval. A line's
// kind is its text without the room code, the quoted names and the numbers,
// so "[room ABCD] 'Ann' joined (2/12 players)" and "[room WXYZ] 'Bo' joined
// (5/12 players)" are one kind.
class LogThrottle {
  public:
    static constexpr int LINES_PER_SECOND = 5;
    static constexpr double SUMMARY_INTERVAL = 10.0;

    // Whether `line` from `source` is written at `now` (seconds). Lines
    // without a source always are.
    bool allow(std::string_view line, const std::string& source, double now);
    // Writes the summary of every count whose interval is over (of every
    // count, with `all`), and forgets kinds gone quiet.
    void flush(double now, const std::function<void(const std::string&)>& write, bool all = false);

    static std::string kind_of(std::string_view line);

  private:
    struct Count {
        std::string source;
        double second = 0.0;  // start of the current one-second window
        int in_second = 0;
        double since = 0.0;  // start of the summary interval
        int left_out = 0;
        std::string example;  // the last line left out
        double last_seen = 0.0;
    };
    std::unordered_map<std::string, Count> counts_;  // by kind and source
};

}  // namespace zibble::net
