#include "platform/ws/ws_connection_ids.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace zibble {
namespace {

// Near the wrap, with ids still open on both sides of it: the sequence
// passes INT_MAX, goes back to 1 and skips every id in use.
TEST(ConnectionIds, WrapAtTheTopAndSkipIdsStillInUse) {
    const std::set<int> open = {INT_MAX, 1, 2, 4};
    ConnectionIds ids(INT_MAX - 1);
    std::vector<int> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(ids.take([&](int id) { return open.count(id) > 0; }));
    EXPECT_EQ(got, (std::vector<int>{INT_MAX - 1, 3, 5, 6}));

    ConnectionIds fresh;
    EXPECT_EQ(fresh.take([](int) { return false; }), 1);
    EXPECT_EQ(fresh.take([](int) { return false; }), 2);
}

}  // namespace
}  // namespace zibble
