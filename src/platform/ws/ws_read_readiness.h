#pragma once
// Internal to the ws library: reads that wait for data at the next poll.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace zibble {

// A connection whose last read took everything the socket had does not ask
// the socket again at once (that read would only find it empty). It waits
// here; an edge-triggered epoll set of its own, beside the I/O context's,
// tells at each poll which sockets received something (or hung up) since,
// and their reads go on then. One call a poll for all of them instead of a
// failed read per message.
class ReadReadiness {
  public:
    // A read held until its socket has data.
    struct Waiter {
        virtual ~Waiter() = default;
        // Issue the held read now.
        virtual void resume() = 0;
        // The socket was closed under the held read (a stream timeout, say).
        virtual bool socket_closed() const = 0;
    };

    ReadReadiness();
    ~ReadReadiness();
    ReadReadiness(const ReadReadiness&) = delete;
    ReadReadiness& operator=(const ReadReadiness&) = delete;

    // Watches `fd` for `waiter` until `forget`. False if it cannot (the
    // waiter then reads as usual).
    bool watch(int fd, Waiter& waiter);
    void forget(Waiter& waiter);
    // The waiter's read waits for data from here on.
    void hold(Waiter& waiter);

    // Resumes every held read whose socket received something since the
    // last call, and those whose socket is gone. Returns how many.
    std::size_t resume_ready();

    std::size_t held() const { return held_; }

  private:
    struct Entry {
        Waiter* waiter = nullptr;
        std::uint64_t key = 0;
        bool held = false;
    };
    Entry* find(Waiter& waiter);

    int epoll_fd_ = -1;
    std::uint64_t next_key_ = 1;
    std::size_t held_ = 0;
    std::unordered_map<std::uint64_t, Entry> by_key_;
    std::unordered_map<const Waiter*, std::uint64_t> keys_;
};

}  // namespace zibble
