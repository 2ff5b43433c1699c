#pragma once
// Internal to the ws library: the flushes due after a frame's sends.

#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <vector>

namespace zibble {

// A server sends a frame's messages to many connections, and each
// connection's gathered bytes are to go out once the sends are done. One
// handler posted for all of them, which flushes each in the order they
// joined, costs less than one posted per connection. Connections that join
// while the round runs wait for the next one, posted behind what is
// queued by then.
class FlushRound {
  public:
    class Member {
      public:
        virtual ~Member() = default;
        // The round has come: flush what is gathered.
        virtual void flush_due() = 0;

      private:
        friend class FlushRound;
        std::size_t slot_ = NOT_DUE;
    };

    explicit FlushRound(boost::asio::io_context& io) : io_(io) {}
    FlushRound(const FlushRound&) = delete;
    FlushRound& operator=(const FlushRound&) = delete;

    // `member` is flushed in the coming round (joining twice is once).
    void add(Member& member);
    // `member` is going away: its turn, if due, is skipped.
    void forget(Member& member);

    std::size_t due() const { return due_.size(); }

  private:
    static constexpr std::size_t NOT_DUE = static_cast<std::size_t>(-1);
    void run();

    boost::asio::io_context& io_;
    std::vector<Member*> due_;  // null where a member was forgotten
    bool posted_ = false;
};

}  // namespace zibble
