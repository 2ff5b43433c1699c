#pragma once

// An in-memory network for tests: one listening server end and any number of
// client ends. Packets arrive whole and in order when the receiving end
// polls, like a WebSocket connection polled once per frame: no unreliable
// channel, per-connection outbound byte and packet limits, and bytes count
// as pending until the receiver has polled them.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>

#include "net/protocol/constants.h"
#include "net/protocol/packets.h"

namespace zibble::Protocol {

struct MemoryLimits {
    std::size_t outbound_bytes = 0;  // per connection, queued and not yet polled
    std::size_t max_queued = 0;      // packets per connection
};
inline constexpr MemoryLimits MEMORY_SERVER_LIMITS{SERVER_OUTBOUND_BUFFER, SERVER_MAX_QUEUED};
inline constexpr MemoryLimits MEMORY_CLIENT_LIMITS{CLIENT_OUTBOUND_BUFFER, CLIENT_MAX_QUEUED};

class MemoryTransport;

class MemoryNetwork {
  public:
    MemoryNetwork();

    // A server end. Only one listens at a time: a second call while one
    // listens answers nullptr. Server peer ids start at 2.
    std::shared_ptr<MemoryTransport> listen(MemoryLimits limits = MEMORY_SERVER_LIMITS);
    // A client end, connecting at once: peer_connected(SERVER_PEER) on its
    // next poll, or connection_failed when no server listens.
    std::shared_ptr<MemoryTransport> connect(MemoryLimits limits = MEMORY_CLIENT_LIMITS);

    struct Hub;

  private:
    std::shared_ptr<Hub> hub_;
};

class MemoryTransport final : public PacketTransport,
                              public std::enable_shared_from_this<MemoryTransport> {
  public:
    struct Link;
    struct Notice;

    MemoryTransport(std::shared_ptr<MemoryNetwork::Hub> hub, PeerRole role, MemoryLimits limits);
    ~MemoryTransport() override;

    PeerRole role() const override { return role_; }
    Status status() const override { return status_; }
    void poll() override;
    SendError send_packet(int peer, ByteSpan packet, int channel, bool reliable) override;
    std::size_t pending_bytes(int peer) const override;
    void disconnect_peer(int peer) override;
    void close() override;

    // Open connections (server) or 0/1 (client).
    std::size_t connection_count() const;

  private:
    friend class MemoryNetwork;

    Link* find_link(int peer) const;
    void deliver(const std::shared_ptr<Link>& link, Notice n);
    void close_link(const std::shared_ptr<Link>& link);

    std::shared_ptr<MemoryNetwork::Hub> hub_;
    PeerRole role_;
    MemoryLimits limits_;
    Status status_ = Status::Disconnected;
    std::deque<Notice> inbox_;
    std::map<int, std::shared_ptr<Link>> links_;  // server: by peer id; client: SERVER_PEER
    bool polling_ = false;
};

}  // namespace zibble::Protocol
