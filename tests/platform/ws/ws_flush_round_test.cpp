#include "platform/ws/ws_flush_round.h"

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>
#include <functional>
#include <string>

namespace zibble {
namespace {

struct Recorder : FlushRound::Member {
    Recorder(std::string n, std::string& l) : name(std::move(n)), log(l) {}
    void flush_due() override {
        log += name;
        if (then) then();
    }
    std::string name;
    std::string& log;
    std::function<void()> then;
};

// Members are flushed once each, in the order they joined, by one handler;
// a forgotten member is skipped.
TEST(FlushRound, FlushesEachMemberOnceInJoiningOrderInOneHandler) {
    boost::asio::io_context io;
    FlushRound round(io);
    std::string log;
    Recorder a("a", log), b("b", log), c("c", log);
    round.add(b);
    round.add(a);
    round.add(b);
    round.add(c);
    round.forget(a);
    round.forget(a);
    EXPECT_EQ(io.poll(), 1u);
    EXPECT_EQ(log, "bc");
    EXPECT_EQ(io.poll(), 0u);
    round.add(a);  // a member can come again in a later round
    io.restart();
    io.poll();
    EXPECT_EQ(log, "bca");
}

// A member joining while the round runs (itself or another) goes behind
// the handlers queued by then; one forgotten meanwhile is skipped.
TEST(FlushRound, ThoseWhoJoinDuringTheRoundWaitBehindWhatIsQueued) {
    boost::asio::io_context io;
    FlushRound round(io);
    std::string log;
    Recorder a("a", log), b("b", log), c("c", log), d("d", log);
    a.then = [&] {
        boost::asio::post(io, [&] { log += "|"; });
        round.add(a);
        round.add(c);
        a.then = nullptr;
    };
    b.then = [&] { round.forget(d); };
    round.add(a);
    round.add(b);
    round.add(d);
    io.poll();
    EXPECT_EQ(log, "ab|ac");
    EXPECT_EQ(round.due(), 0u);
}

}  // namespace
}  // namespace zibble
