#pragma once

#include <cstdint>
#include <ctime>

#include "platform/sys/clock.h"

namespace zibble {

// The room server's clocks: a monotonic one in microseconds since the clock
// was made (the process start for the real one) and the wall clock in Unix
// seconds. Tests hand the server a clock they move by hand.
class ServerClock {
  public:
    virtual ~ServerClock() = default;
    virtual int64_t monotonic_usec() = 0;
    virtual int64_t unix_seconds() = 0;
};

// The process's monotonic clock, counted from when this clock was made.
class RealServerClock final : public ServerClock {
  public:
    int64_t monotonic_usec() override {
        return static_cast<int64_t>(zibble::monotonic_usec() - origin_);
    }
    int64_t unix_seconds() override { return static_cast<int64_t>(std::time(nullptr)); }

  private:
    uint64_t origin_ = zibble::monotonic_usec();
};

// A clock that moves only when told to.
class ManualServerClock final : public ServerClock {
  public:
    int64_t monotonic_usec() override { return usec; }
    int64_t unix_seconds() override { return unix_base + usec / 1000000; }
    void advance(double seconds) { usec += static_cast<int64_t>(seconds * 1e6 + 0.5); }

    int64_t usec = 0;
    int64_t unix_base = 1700000000;
};

// Server time as every part of the room server reads it: seconds since the
// clock began, to the millisecond, and the wall clock. Reads 0 until a clock
// is given.
class ServerTime {
  public:
    void use(ServerClock* clock) { clock_ = clock; }
    ServerClock* clock() const { return clock_; }
    double now() const {
        const int64_t usec = clock_ ? clock_->monotonic_usec() : 0;
        return static_cast<double>(usec / 1000) / 1000.0;
    }
    int64_t usec() const { return clock_ ? clock_->monotonic_usec() : 0; }
    int64_t unix_seconds() const { return clock_ ? clock_->unix_seconds() : 0; }

  private:
    ServerClock* clock_ = nullptr;
};

}  // namespace zibble
