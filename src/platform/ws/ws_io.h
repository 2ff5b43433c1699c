#pragma once

#include <memory>

namespace zibble {

// The one I/O context that WebSocket servers and clients of a thread share.
// Nothing runs by itself: `poll` runs the handlers that are ready now, `wait`
// lets I/O progress for a while (for frame pacing). Neither delivers events to
// the program; each server and client hands them out from its own `poll`.
// A server connection whose last read emptied its socket waits for more data
// without asking the socket again: `poll`, `pause` and `wait` start by letting
// those that received something read on, so what such a connection receives
// during a `wait` is read at the next poll.
class WsIo {
  public:
    WsIo();
    ~WsIo();
    WsIo(const WsIo&) = delete;
    WsIo& operator=(const WsIo&) = delete;

    // Runs every ready handler; returns how many ran.
    std::size_t poll();
    // Runs ready handlers until none is left, `max_handlers` ran or
    // `max_seconds` passed, whichever comes first; returns how many ran. A
    // peer that keeps the context busy cannot hold its caller here.
    std::size_t poll(std::size_t max_handlers, double max_seconds);
    // Runs handlers as they become ready for up to `seconds`, then returns.
    // Sleeps the rest of the time when there is nothing to wait for.
    void wait(double seconds);
    // Runs the handlers that are ready now, and those they make ready, until
    // none is left or `seconds` passed; then sleeps the rest of the time.
    // I/O that arrives meanwhile does not wake the thread: it is read at the
    // next poll, many sockets in one go. For a loop that hands out events
    // only once per frame anyway.
    void pause(double seconds);

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zibble
