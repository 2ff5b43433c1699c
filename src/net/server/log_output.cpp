/*
 * Buffers log lines and writes them out in chunks, each one preceded by a poll. Every line first
 * flushes to make room, then is queued behind any pending drop notice, then flushed again. Once
 * the descriptor has failed, the buffer is emptied and later lines are just counted.
 */
#include "net/server/log_output.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>

#include "net/server/room_log.h"

namespace zibble {

LogOutput::LogOutput(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // With a blocking descriptor, a pipe write larger than PIPE_BUF could wait even after poll
    // reports room. A failed fstat also gets this smaller size.
    chunk_ = regular ? capacity : PIPE_BUF;
}

void LogOutput::append(std::string_view line) {
    buf_.append(line);
    buf_.push_back('\n');
}

void LogOutput::write_line(std::string_view line) {
    if (broken_) {
        ++dropped_total_;
        return;
    }
    flush();
    if (dropped_ > 0) {
        const std::string notice =
            format_log_line(static_cast<int64_t>(std::time(nullptr)),
                            strprintf("log: %lld lines dropped, the output did not keep up",
                                      static_cast<long long>(dropped_)));
        // The 2 counts both newlines. Notice and line go in together or not at all; otherwise this
        // line joins the count that a later notice reports.
        if (!fits(notice.size() + line.size() + 2)) {
            ++dropped_;
            ++dropped_total_;
            return;
        }
        append(notice);
        dropped_ = 0;
    }
    if (!fits(line.size() + 1)) {
        ++dropped_;
        ++dropped_total_;
        return;
    }
    append(line);
    flush();
}

void LogOutput::flush(double wait_seconds) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(wait_seconds));
    while (pending_bytes() > 0 && !broken_) {
        int timeout_ms = 0;
        if (wait_seconds > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0) break;
            timeout_ms = static_cast<int>(left.count());
        }
        pollfd p{fd_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, timeout_ms);
        // A signal cut the wait short; the next round works out the time left from the fixed
        // deadline.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        if ((p.revents & POLLOUT) == 0) {
            broken_ = (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
            break;
        }
        const std::size_t n = std::min(pending_bytes(), chunk_);
        const ssize_t wrote = ::write(fd_, buf_.data() + head_, n);
        if (wrote > 0) {
            head_ += static_cast<std::size_t>(wrote);
        } else if (wrote < 0 && errno != EINTR && errno != EAGAIN) {
            broken_ = true;  // the reader went away (EPIPE) or the descriptor is gone
        }
    }
    if (broken_) {
        buf_.clear();
        head_ = 0;
    } else if (head_ == buf_.size()) {
        buf_.clear();
        head_ = 0;
    } else if (head_ > capacity_ / 2) {
        // Written bytes are cut off only once they pass half the capacity, 524288 by default, so a
        // slow reader does not cause a move of the remainder on every flush.
        buf_.erase(0, head_);
        head_ = 0;
    }
}

LogOutput& stdout_log() {
    static LogOutput out(STDOUT_FILENO);
    return out;
}

}  // namespace zibble
