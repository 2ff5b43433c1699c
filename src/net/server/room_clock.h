#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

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

class RealServerClock final : public ServerClock {
  public:
    int64_t monotonic_usec() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - origin_)
            .count();
    }
    int64_t unix_seconds() override { return static_cast<int64_t>(std::time(nullptr)); }

  private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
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

}  // namespace zibble
