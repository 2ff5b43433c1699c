#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zibble {

// One room-server log line: "[<utc_datetime>] <message>", control characters
// and line or paragraph separators of the message shown as "?", ill-formed
// UTF-8 as U+FFFD.
std::string format_log_line(int64_t unix_seconds, std::string_view message);

// Where log lines go; the default hands each to standard output without ever
// blocking (see LogOutput).
using LogSink = std::function<void(const std::string& line)>;
void stdout_log_sink(const std::string& line);

// printf into a std::string.
std::string strprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zibble
