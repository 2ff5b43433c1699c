#pragma once

#include <cstdint>
#include <string>

namespace zibble {

// Microseconds of a monotonic clock, counted from the first call in this
// process (so the first answer is near 0). Never goes backwards.
uint64_t monotonic_usec();
// The same clock in whole milliseconds.
int64_t monotonic_msec();
// The same clock in seconds.
double monotonic_seconds();

// The UTC wall clock: seconds since 1970-01-01 00:00:00 UTC (with fraction).
double utc_now_seconds();
// A UTC time as "YYYY-MM-DDTHH:MM:SS" (date, "T", time to the second).
std::string utc_datetime(double unix_seconds);
// The current UTC time in that form.
std::string utc_datetime_now();

}  // namespace zibble
