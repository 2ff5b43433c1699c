/*
 * Connects transports within one process by letting each end push notices into the other's inbox.
 * The ends share a Hub, which finds the listening server, and one Link per connection, which holds
 * the close flags and the queued byte and packet counts. connect(), sending and closing only queue
 * notices; signals are emitted solely from poll(), so each end learns of events when it polls
 * itself. Status can change earlier, as when an end closes.
 */
#include "net/protocol/memory_transport.h"

#include <utility>

namespace zibble::Protocol {

// Held by the network and by each transport. The weak pointer lets a dropped server expire instead
// of being kept alive by the hub it holds itself.
struct MemoryNetwork::Hub {
    std::weak_ptr<MemoryTransport> server;
    // Starts past SERVER_PEER, which is 1, and only counts up, so a peer id is not given out
    // again.
    int next_peer = 2;
};

// One connection. Each direction counts what was queued and not yet polled.
struct MemoryTransport::Link {
    int server_side_id = 0;
    // Both ends own the link through links_, so it refers back to them weakly; shared pointers
    // here would form a cycle.
    std::weak_ptr<MemoryTransport> server;
    std::weak_ptr<MemoryTransport> client;
    bool closed_by_server = false;
    bool closed_by_client = false;
    bool server_announced = false;  // peer_connected was emitted on that end
    bool client_announced = false;
    std::size_t bytes_to_server = 0, packets_to_server = 0;
    std::size_t bytes_to_client = 0, packets_to_client = 0;

    bool closed() const { return closed_by_server || closed_by_client; }
};

struct MemoryTransport::Notice {
    enum class Kind { Connected, Packet, Disconnected, Failed } kind = Kind::Packet;
    // Null for Failed, where no connection was made.
    std::shared_ptr<Link> link;
    Bytes data;
};

MemoryNetwork::MemoryNetwork() : hub_(std::make_shared<Hub>()) {}

std::shared_ptr<MemoryTransport> MemoryNetwork::listen(MemoryLimits limits) {
    if (auto s = hub_->server.lock(); s && s->status() == PacketTransport::Status::Connected)
        return nullptr;
    auto server = std::make_shared<MemoryTransport>(hub_, PeerRole::Server, limits);
    server->status_ = PacketTransport::Status::Connected;
    hub_->server = server;
    return server;
}

std::shared_ptr<MemoryTransport> MemoryNetwork::connect(MemoryLimits limits) {
    auto client = std::make_shared<MemoryTransport>(hub_, PeerRole::Client, limits);
    client->status_ = PacketTransport::Status::Connecting;
    auto server = hub_->server.lock();
    if (!server || server->status() != PacketTransport::Status::Connected) {
        // The failure waits in the inbox, so the caller has time to attach listeners; until that
        // poll the status stays Connecting.
        client->inbox_.push_back({MemoryTransport::Notice::Kind::Failed, nullptr, {}});
        return client;
    }
    auto link = std::make_shared<MemoryTransport::Link>();
    link->server_side_id = hub_->next_peer++;
    link->server = server;
    link->client = client;
    // Both ends know the link at once. The server can already send to the new peer, while the
    // client's sends answer NotConnected until its own poll handles the Connected notice.
    server->links_[link->server_side_id] = link;
    client->links_[SERVER_PEER] = link;
    server->inbox_.push_back({MemoryTransport::Notice::Kind::Connected, link, {}});
    client->inbox_.push_back({MemoryTransport::Notice::Kind::Connected, link, {}});
    return client;
}

MemoryTransport::MemoryTransport(std::shared_ptr<MemoryNetwork::Hub> hub, PeerRole role,
                                 MemoryLimits limits)
    : hub_(std::move(hub)), role_(role), limits_(limits) {}

MemoryTransport::~MemoryTransport() {
    // Tells the other ends through their inboxes. This end's own notices vanish with it, so its
    // listeners hear nothing.
    close();
}

MemoryTransport::Link* MemoryTransport::find_link(int peer) const {
    auto it = links_.find(peer);
    return it == links_.end() ? nullptr : it->second.get();
}

void MemoryTransport::deliver(const std::shared_ptr<Link>& link, Notice n) {
    const bool to_server = role_ == PeerRole::Client;
    std::shared_ptr<MemoryTransport> other = to_server ? link->server.lock() : link->client.lock();
    // Returning before the counters change means only packets that really were queued are counted.
    if (!other) return;
    if (n.kind == Notice::Kind::Packet) {
        (to_server ? link->bytes_to_server : link->bytes_to_client) += n.data.size();
        ++(to_server ? link->packets_to_server : link->packets_to_client);
    }
    other->inbox_.push_back(std::move(n));
}

SendError MemoryTransport::send_packet(int peer, ByteSpan packet, int /*channel*/,
                                       bool /*reliable*/) {
    auto it = links_.find(peer);
    // A client without its link is simply not connected; only a listening server can tell an
    // unknown peer apart.
    if (it == links_.end()) {
        return role_ == PeerRole::Client || status_ != Status::Connected ? SendError::NotConnected
                                                                         : SendError::UnknownPeer;
    }
    const std::shared_ptr<Link>& link = it->second;
    if (link->closed() || status_ != Status::Connected) return SendError::NotConnected;
    const bool to_server = role_ == PeerRole::Client;
    const std::size_t bytes = to_server ? link->bytes_to_server : link->bytes_to_client;
    const std::size_t packets = to_server ? link->packets_to_server : link->packets_to_client;
    // The sender's own limits apply, and filling them exactly is allowed: with 90 of 100 bytes
    // pending, a packet of 10 is accepted and one of 11 gets BufferFull.
    if (bytes + packet.size() > limits_.outbound_bytes || packets + 1 > limits_.max_queued)
        return SendError::BufferFull;
    deliver(link, {Notice::Kind::Packet, link, Bytes(packet.begin(), packet.end())});
    return SendError::Ok;
}

std::size_t MemoryTransport::pending_bytes(int peer) const {
    const Link* link = find_link(peer);
    if (!link) return 0;
    return role_ == PeerRole::Client ? link->bytes_to_server : link->bytes_to_client;
}

// The first close from either end wins and later ones do nothing, so each end gets one
// Disconnected notice. It queues behind packets already sent, which therefore still arrive. The
// entry in links_ stays until poll() handles the notice.
void MemoryTransport::close_link(const std::shared_ptr<Link>& link) {
    if (link->closed()) return;
    (role_ == PeerRole::Server ? link->closed_by_server : link->closed_by_client) = true;
    deliver(link, {Notice::Kind::Disconnected, link, {}});
    inbox_.push_back({Notice::Kind::Disconnected, link, {}});
}

void MemoryTransport::disconnect_peer(int peer) {
    auto it = links_.find(peer);
    if (it == links_.end()) return;
    std::shared_ptr<Link> link = it->second;
    close_link(link);
    if (role_ == PeerRole::Client) status_ = Status::Disconnected;
}

void MemoryTransport::close() {
    std::map<int, std::shared_ptr<Link>> links = links_;
    for (auto& [id, link] : links)
        close_link(link);
    if (role_ == PeerRole::Server && status_ == Status::Connected) {
        // Gives up the listening place only if this end still holds it. During destruction the
        // weak pointer has already expired, so lock() yields null and nothing is reset.
        if (hub_->server.lock().get() == this) hub_->server.reset();
    }
    status_ = Status::Disconnected;
}

std::size_t MemoryTransport::connection_count() const {
    std::size_t n = 0;
    // Closed links remain in the map until their notice is polled, so they must be skipped.
    for (const auto& [id, link] : links_)
        n += link->closed() ? 0 : 1;
    return n;
}

void MemoryTransport::poll() {
    // A listener that calls poll() again returns here at once, which keeps notices in order.
    if (polling_) return;
    polling_ = true;
    // Keeps this end alive while listeners run, whoever drops it meanwhile.
    std::shared_ptr<MemoryTransport> self = shared_from_this();
    const bool server = role_ == PeerRole::Server;
    // Only what arrived before this poll: notices queued by listeners wait for the next one.
    std::size_t n = inbox_.size();
    while (n-- > 0 && !inbox_.empty()) {
        Notice notice = std::move(inbox_.front());
        inbox_.pop_front();
        const std::shared_ptr<Link>& link = notice.link;
        // A Failed notice has no link, hence the null test. A client knows its one peer as
        // SERVER_PEER.
        const int peer = server && link ? link->server_side_id : SERVER_PEER;
        switch (notice.kind) {
            // The counters drop before the closed check, so a discarded packet also gives its room
            // back to the sender.
            case Notice::Kind::Packet: {
                (server ? link->bytes_to_server : link->bytes_to_client) -= notice.data.size();
                --(server ? link->packets_to_server : link->packets_to_client);
                // Once this end closed the connection, nothing more is read from it.
                if (server ? link->closed_by_server : link->closed_by_client) break;
                packet_received.emit(peer, ByteSpan(notice.data));
                break;
            }
            case Notice::Kind::Connected:
                // Closed before this end heard of it: the connection is never announced, and the
                // Disconnected notice that follows deals with it.
                if (link->closed()) break;
                (server ? link->server_announced : link->client_announced) = true;
                // Set before the signal so that a listener can send right away.
                if (!server) status_ = Status::Connected;
                peer_connected.emit(peer);
                break;
            case Notice::Kind::Disconnected: {
                auto it = links_.find(peer);
                if (it == links_.end() || it->second != link) break;
                const bool announced = server ? link->server_announced : link->client_announced;
                // Erased before the signal, so listeners find the peer gone; the notice itself
                // keeps the link alive.
                links_.erase(it);
                if (!server) status_ = Status::Disconnected;
                // A server that never announced the peer stays silent.
                if (announced) {
                    peer_disconnected.emit(peer);
                } else if (!server) {
                    connection_failed.emit();  // closed before it ever opened
                }
                break;
            }
            case Notice::Kind::Failed:
                status_ = Status::Disconnected;
                connection_failed.emit();
                break;
        }
    }
    polling_ = false;
}

}  // namespace zibble::Protocol
