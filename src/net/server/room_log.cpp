#include "net/server/room_log.h"

#include <cstdarg>
#include <cstdio>

#include "core/utf8.h"
#include "net/server/log_output.h"
#include "platform/sys/clock.h"

namespace zibble {

std::string format_log_line(int64_t unix_seconds, std::string_view message) {
    std::string line = "[";
    line += utc_datetime(static_cast<double>(unix_seconds));
    line += "] ";
    // Names and ids in messages come from clients: a control character (C0,
    // DEL, C1 with NEL) or a line or paragraph separator would split the line
    // for some reader and forge another one.
    std::size_t i = 0;
    while (i < message.size()) {
        const char32_t cp = next_code_point(message, i);
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
            line += '?';
        } else {
            append_utf8(line, cp);
        }
    }
    return line;
}

void stdout_log_sink(const std::string& line) {
    stdout_log().write_line(line);
}

std::string strprintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, fmt, ap2);
    }
    va_end(ap2);
    return out;
}

}  // namespace zibble
