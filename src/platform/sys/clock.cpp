/*
 * Turns the steady clock into elapsed time counted from one shared origin, and the system clock
 * into Unix seconds and fixed-layout UTC text.
 */
#include "platform/sys/clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace zibble {
namespace {

std::chrono::steady_clock::time_point clock_origin() {
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    return origin;
}

}  // namespace

uint64_t monotonic_usec() {
    // The origin is taken before the second reading; in the other order the first call could give
    // a negative difference, which would wrap to a huge unsigned value.
    const auto origin = clock_origin();
    const auto d = std::chrono::steady_clock::now() - origin;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

int64_t monotonic_msec() {
    return static_cast<int64_t>(monotonic_usec() / 1000u);
}

double monotonic_seconds() {
    return static_cast<double>(monotonic_usec()) / 1e6;
}

double utc_now_seconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

std::string utc_datetime(double unix_seconds) {
    if (!std::isfinite(unix_seconds)) unix_seconds = 0.0;
    // Rounds down, not toward zero, so that times before 1970 fall in the right second: -0.5
    // becomes -1 and prints as 1969-12-31T23:59:59.
    const auto t = static_cast<std::time_t>(std::floor(unix_seconds));
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return "1970-01-01T00:00:00";
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string utc_datetime_now() {
    return utc_datetime(utc_now_seconds());
}

}  // namespace zibble
