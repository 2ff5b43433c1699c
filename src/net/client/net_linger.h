#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/signal.h"
#include "net/protocol/packets.h"

namespace zibble {

// Closed links that are still polled for a moment, so that the last message
// (the leave) leaves the socket. One process-wide list, polled once a frame
// by its own poller, independent of the views that closed the links.
class LingerList {
  public:
    static LingerList& instance();

    // The once-a-frame notification that drives the list (the scene tree's
    // frame signal); null when no frame loop runs, and links then close at once.
    void set_frame_signal(Signal<double>* frame);

    // Keeps the link polled until `until_ms` on the monotonic clock or until
    // its socket disconnects; then detaches the socket and closes it.
    void add(std::shared_ptr<Protocol::PacketLayer> mp,
             std::shared_ptr<Protocol::PacketTransport> ws, int64_t until_ms);
    // One frame: ticks every lingering link and drops the finished ones.
    void tick();
    std::size_t size() const { return links_.size(); }
    // Closes every lingering link now.
    void clear();

  private:
    struct Linger {
        std::shared_ptr<Protocol::PacketLayer> mp;
        std::shared_ptr<Protocol::PacketTransport> ws;
        int64_t until_ms = 0;
        // Polls; true once the link is done and closed.
        bool tick(int64_t now_ms);
        void finish();
    };

    void attach();
    void detach();

    std::vector<std::shared_ptr<Linger>> links_;
    Signal<double>* frame_ = nullptr;
    uint64_t conn_ = 0;
    bool attached_ = false;
};

}  // namespace zibble
