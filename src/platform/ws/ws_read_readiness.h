#pragma once
// Internal to the ws library: reads that wait for data at the next poll.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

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
    class Waiter {
      public:
        virtual ~Waiter() = default;
        // Issue the held read now.
        virtual void resume() = 0;
        // The socket was closed under the held read (a stream timeout, say).
        virtual bool socket_closed() const = 0;

      private:
        friend class ReadReadiness;
        std::uint64_t key_ = 0;  // 0: not watched
        bool held_ = false;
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
    // last call, and now and then those whose socket is gone. Returns how
    // many.
    std::size_t resume_ready();

    std::size_t held() const { return held_; }

    // How often held reads are checked for a socket closed under them.
    static constexpr std::chrono::milliseconds CLOSED_CHECK_PERIOD{250};

  private:
    // Keys name a slot and its generation, so that a key reported after its
    // waiter was forgotten finds nothing.
    struct Slot {
        Waiter* waiter = nullptr;
        std::uint32_t generation = 1;
    };
    void resume(Waiter& waiter);

    int epoll_fd_ = -1;
    std::size_t held_ = 0;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    std::chrono::steady_clock::time_point next_closed_check_{};
};

}  // namespace zibble
