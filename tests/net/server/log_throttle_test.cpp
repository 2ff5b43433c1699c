/*
 * Feeds the throttle lines with hand-set times, so no real clock is involved and the counts are
 * exact. One test compares the kinds of line pairs. The other sends lines through allow() and
 * calls flush() to collect the summaries of what was left out, which depend on both calls seeing
 * the same time line.
 */
#include "net/server/log_throttle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zibble::net {
namespace {

TEST(LogThrottle, LinesOfAKindDifferOnlyInCodesNamesAndNumbers) {
    struct Case {
        std::string a, b;
        bool same;
    };
    // In the fourth pair the name itself holds a quote, so a kind that ended the name at the first
    // closing quote would differ.
    const std::vector<Case> cases = {
        {"[room ABCD] 'Ann' joined (2/12 players)", "[room WXYZ] 'Bo' joined (5/12 players)", true},
        {"[room ABCD] resync for peer 4", "[room QRST] resync for peer 815", true},
        {"join failed: room 'ABCD' not found (peer 3)", "join failed: room 'QQ' not found (peer 9)",
         true},
        {"[room ABCD] 'it's me' left (1/12 players)", "[room ABCD] 'x' left (0/12 players)", true},
        {"[room ABCD] 'Ann' joined (2/12 players)", "[room ABCD] 'Ann' left (2/12 players)", false},
        {"[room ABCD] resync for peer 4", "peer 4 sent too many bad packets, kicking", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogThrottle::kind_of(c.a) == LogThrottle::kind_of(c.b), c.same)
            << c.a << " / " << c.b;
}

TEST(LogThrottle, AFewPerSecondPassThenOneSummaryPerInterval) {
    LogThrottle t;
    std::vector<std::string> summaries;
    auto flush = [&](double now, bool all = false) {
        t.flush(
            now, [&](const std::string& l) { summaries.push_back(l); }, all);
    };
    int written = 0;
    // 40 lines a second from one source for 3 s; another source at 4 a
    // second and the server's own lines beside them.
    for (int i = 0; i < 120; ++i) {
        const double now = i / 40.0;
        if (t.allow("[room ABCD] resync for peer " + std::to_string(i), "203.0.113.9", now))
            ++written;
        if (i % 10 == 0) {
            // Same kind as the flood above; only the source keeps it from being left out.
            EXPECT_TRUE(t.allow("[room WXYZ] resync for peer 1", "198.51.100.1", now));
        }
        // With an empty source even 40 equal lines a second pass.
        EXPECT_TRUE(t.allow("[stats] rooms=1", "", now));
        flush(now);
    }
    EXPECT_EQ(written, 3 * LogThrottle::LINES_PER_SECOND);
    EXPECT_TRUE(summaries.empty());
    // 10.2 s lies just past 0.125 + 10 s, so the summary is due.
    flush(0.2 + LogThrottle::SUMMARY_INTERVAL);  // the first line left out came at 0.125 s
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0],
              "105 more lines like \"[room ABCD] resync for peer 119\" from 203.0.113.9 left out "
              "in the last 10 s");
    // Nothing more to tell: no second summary.
    flush(30.0);
    EXPECT_EQ(summaries.size(), 1u);

    // At the end everything left out is told at once.
    for (int i = 0; i < 8; ++i)
        t.allow("peer 7 sent too many bad packets, kicking", "203.0.113.9", 40.0);
    flush(40.5, true);
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[1].rfind("3 more lines like", 0), 0u) << summaries[1];
}

}  // namespace
}  // namespace zibble::net
