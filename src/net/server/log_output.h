#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zibble {

// A line log written to a file descriptor without ever blocking its writer:
// lines wait in a bounded buffer and go out as fast as the descriptor takes
// them. A line that does not fit is dropped and counted; once there is room
// again, one line tells how many were dropped.
class LogOutput {
  public:
    static constexpr std::size_t BUFFER_BYTES = 1 << 20;

    explicit LogOutput(int fd, std::size_t capacity = BUFFER_BYTES);

    // Queues the line (a newline is added) and writes what the descriptor takes now.
    void write_line(std::string_view line);
    // Writes what the descriptor takes now; with a wait, keeps trying that
    // many seconds while anything is left (at exit).
    void flush(double wait_seconds = 0.0);

    std::size_t pending_bytes() const { return buf_.size() - head_; }
    int64_t dropped_total() const { return dropped_total_; }

  private:
    bool fits(std::size_t n) const { return pending_bytes() + n <= capacity_; }
    void append(std::string_view line);

    int fd_;
    std::size_t capacity_;
    std::size_t chunk_;  // bytes per write: what a pipe takes whole once it reports room
    std::string buf_;
    std::size_t head_ = 0;  // first byte not written yet
    int64_t dropped_ = 0;   // since the last notice
    int64_t dropped_total_ = 0;
    bool broken_ = false;  // the descriptor failed for good: lines are dropped
};

// Standard output as the room server's log.
LogOutput& stdout_log();

}  // namespace zibble
