/*
 * Counts lines per kind and source in one-second windows and turns the excess into periodic
 * summaries. Allow decides on each line and records what was left out; flush reports those counts
 * and erases idle entries, so it has to be called regularly for the map to shrink.
 */
#include "net/server/log_throttle.h"

#include <cmath>

#include "net/server/room_log.h"

namespace zibble::net {

// Drops the digits and what stands between the quotes, but keeps the quotes: "[room ABCD] 'Ann'
// joined (2/12 players)" becomes "[room] '' joined (/ players)".
std::string LogThrottle::kind_of(std::string_view line) {
    std::string kind;
    kind.reserve(line.size());
    std::size_t i = 0;
    if (line.rfind("[room ", 0) == 0) {
        const auto close = line.find(']');
        if (close != std::string_view::npos) {
            kind = "[room]";
            i = close + 1;
        }
    }
    // A quoted name runs to the last quote of the line: a name may hold quotes.
    const auto first_quote = line.find('\'', i);
    const auto last_quote = line.rfind('\'');
    for (; i < line.size(); ++i) {
        if (first_quote != std::string_view::npos && i > first_quote && i < last_quote) continue;
        const char c = line[i];
        if (c >= '0' && c <= '9') continue;
        kind += c;
    }
    return kind;
}

bool LogThrottle::allow(std::string_view line, const std::string& source, double now) {
    if (source.empty()) return true;
    std::string key = kind_of(line);
    key += '\n';
    key += source;
    auto [it, fresh] = counts_.try_emplace(std::move(key));
    Count& c = it->second;
    if (fresh) {
        c.source = source;
        c.second = now;
        c.since = now;
    }
    c.last_seen = now;
    if (now - c.second >= 1.0) {
        c.second = now;
        c.in_second = 0;
    }
    if (c.in_second < LINES_PER_SECOND) {
        ++c.in_second;
        return true;
    }
    // The interval starts at the first line left out, so the summary's seconds cover the
    // suppressed stretch and not the quiet time before it.
    if (c.left_out == 0) c.since = now;
    ++c.left_out;
    c.example.assign(line);
    return false;
}

void LogThrottle::flush(double now, const std::function<void(const std::string&)>& write,
                        bool all) {
    for (auto it = counts_.begin(); it != counts_.end();) {
        Count& c = it->second;
        if (c.left_out > 0 && (all || now - c.since >= SUMMARY_INTERVAL)) {
            write(strprintf("%d more lines like \"%s\" from %s left out in the last %d s",
                            c.left_out, c.example.c_str(), c.source.c_str(),
                            static_cast<int>(std::lround(now - c.since))));
            c.left_out = 0;
            c.since = now;
        }
        // An entry with lines still to report stays until its summary is written, however long its
        // source has been silent.
        if (c.left_out == 0 && now - c.last_seen >= SUMMARY_INTERVAL) {
            it = counts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace zibble::net
