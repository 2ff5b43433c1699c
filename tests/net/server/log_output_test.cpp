// The log never blocks its writer: a reader that stops reading costs lines,
// counted and told once it reads again, never the caller's time.
#include "net/server/log_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace zibble {
namespace {

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() {
        EXPECT_EQ(::pipe(fds), 0);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);  // only the reading end
    }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    std::string drain() {
        std::string got;
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
            got.append(buf, static_cast<std::size_t>(n));
        return got;
    }
};

TEST(LogOutput, AReaderThatStopsCostsLinesNotTime) {
    Pipe pipe;
    LogOutput out(pipe.fds[1], 64 * 1024);
    const std::string line(99, 'x');  // 100 bytes with its newline
    // The pipe takes 64 KiB and the buffer 64 KiB more: far more lines than
    // both are written, and every call returns (a blocking write would hang here).
    for (int i = 0; i < 5000; ++i)
        out.write_line(line);
    EXPECT_GT(out.dropped_total(), 3000);
    EXPECT_LE(out.pending_bytes(), 64u * 1024);

    std::string got = pipe.drain();
    EXPECT_EQ(got.find("dropped"), std::string::npos);
    // Once read, the waiting lines go out, then the count, then new lines.
    while (out.pending_bytes() > 0) {
        out.flush();
        got += pipe.drain();
    }
    out.write_line("after");
    got += pipe.drain();
    const std::size_t notice = got.find("] log: ");
    ASSERT_NE(notice, std::string::npos);
    EXPECT_NE(got.find(std::to_string(out.dropped_total()) +
                       " lines dropped, the output did not keep up\nafter\n"),
              std::string::npos);
    const auto lines = static_cast<int64_t>(std::count(got.begin(), got.end(), '\n'));
    EXPECT_EQ(lines, 5000 - out.dropped_total() + 2);  // the kept lines, the notice, "after"
}

TEST(LogOutput, LinesGoOutAtOnceWhileTheReaderKeepsUp) {
    Pipe pipe;
    LogOutput out(pipe.fds[1]);
    out.write_line("one");
    out.write_line("two");
    EXPECT_EQ(pipe.drain(), "one\ntwo\n");
    EXPECT_EQ(out.pending_bytes(), 0u);
    EXPECT_EQ(out.dropped_total(), 0);
}

}  // namespace
}  // namespace zibble
