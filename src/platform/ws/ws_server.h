#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ws/ws_io.h"
#include "platform/ws/ws_types.h"

namespace zibble {

// A WebSocket server, single-threaded and polled. It accepts the upgrade on
// "/" and "/ws", numbers connections from 1 upwards, and hands out their
// events (opened, message, closed) in arrival order from `poll`. Every
// connection has its own outbound queue bounded by the limits' bytes and
// messages; a send that does not fit fails at once and sends nothing.
class WsServer {
  public:
    explicit WsServer(const WsLimits& limits = {}, WsIo* io = nullptr);
    ~WsServer();
    WsServer(const WsServer&) = delete;
    WsServer& operator=(const WsServer&) = delete;

    // Listens on `bind_address` ("*" = every interface) and `port` (0 = any
    // free one, see `port()`). On failure returns false with the error text.
    bool listen(const std::string& bind_address, int port, std::string* error = nullptr);
    bool listening() const;
    int port() const;

    // Once per frame: `poll` runs the ready I/O handlers, then `next_event`
    // hands out the queued events one by one in arrival order:
    //     server.poll();  while (server.next_event(e)) handle(e);
    // Handlers may send and close from inside that loop. One poll does a
    // bounded amount of work (what is left runs at the next poll or wait), so
    // busy peers cannot keep the caller's frame from going on.
    void poll();
    static constexpr std::size_t POLL_MAX_HANDLERS = 4096;
    static constexpr double POLL_MAX_SECONDS = 0.004;
    bool next_event(WsEvent& out);

    // Copies one binary message into the connection's queue. Sending to a
    // connection whose peer has already gone answers Ok and drops the bytes:
    // its closed event is on its way.
    WsError send(int peer, std::span<const uint8_t> bytes);
    // Closes the connection once everything queued has been written. It then
    // takes no more messages and its packets are no longer delivered.
    void close(int peer);
    // Closes every connection and the listener at once; nothing more is sent
    // and no further events are delivered.
    void stop();

    // Proxies whose X-Forwarded-For names the client (address literals);
    // none by default. False, with the bad entry in `error`, for text that is
    // not an address.
    bool set_trusted_proxies(const std::vector<std::string>& addresses,
                             std::string* error = nullptr);
    // The address the connection's client is known by (see TrustedProxies),
    // "" for no such connection.
    std::string peer_address(int peer) const;

    // Bytes accepted for sending on the connection and not yet written.
    std::size_t backlog_bytes(int peer) const;
    bool has_peer(int peer) const;
    // Open WebSocket connections (upgrades still pending are not counted).
    std::size_t connection_count() const;
    std::size_t pending_upgrades() const;

    WsIo& io();

    struct Impl;

  private:
    std::unique_ptr<WsIo> own_io_;
    WsIo* io_ = nullptr;
    std::shared_ptr<Impl> impl_;
};

}  // namespace zibble
