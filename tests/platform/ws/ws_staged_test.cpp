#include "platform/ws/ws_staged.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <utility>

namespace zibble {
namespace {

// Against a plain queue of (end, size), through growth, wrap-around and
// partial and whole settles: the same messages are forgotten, the same
// bytes freed.
TEST(StagedMessages, ForgetsWhatAQueueOfEndsWouldForget) {
    StagedMessages staged;
    std::deque<std::pair<std::uint64_t, std::size_t>> model;
    std::uint64_t appended = 0;
    std::uint64_t written = 0;
    std::uint32_t rng = 12345;
    auto next = [&rng](std::uint32_t below) {
        rng = rng * 1664525u + 1013904223u;
        return (rng >> 8) % below;
    };
    for (int step = 0; step < 20000; ++step) {
        if (next(3) != 0 || model.empty()) {
            // Bursts of up to 40 messages make the ring grow past its start.
            for (std::uint32_t n = next(40) + 1; n > 0; --n) {
                const std::size_t size = next(300);
                appended += size + 2 + next(3);  // a frame is its payload and a header
                staged.push(appended, size);
                model.emplace_back(appended, size);
            }
            continue;
        }
        // Written up to somewhere inside the staged frames, or past all.
        written += next(static_cast<std::uint32_t>(appended - written) + 1);
        std::size_t freed = 0;
        while (!model.empty() && model.front().first <= written) {
            freed += model.front().second;
            model.pop_front();
        }
        ASSERT_EQ(staged.settle(written), freed) << "step " << step;
        ASSERT_EQ(staged.size(), model.size()) << "step " << step;
        std::size_t left = 0;
        for (const auto& m : model)
            left += m.second;
        ASSERT_EQ(staged.bytes(), left) << "step " << step;
    }
}

TEST(StagedMessages, SettlesNothingBeforeItsFrameEndsAndAllAfterAClear) {
    StagedMessages staged;
    EXPECT_EQ(staged.settle(100), 0u);  // nothing staged
    staged.push(10, 6);
    staged.push(25, 11);
    EXPECT_EQ(staged.settle(9), 0u);  // the first frame's last byte is not out
    EXPECT_EQ(staged.settle(10), 6u);
    EXPECT_EQ(staged.settle(24), 0u);
    staged.clear();  // the socket went away
    EXPECT_EQ(staged.size(), 0u);
    EXPECT_EQ(staged.bytes(), 0u);
    EXPECT_EQ(staged.settle(1000), 0u);
    staged.push(40, 3);
    EXPECT_EQ(staged.settle(39), 0u);
    EXPECT_EQ(staged.settle(40), 3u);
}

}  // namespace
}  // namespace zibble
