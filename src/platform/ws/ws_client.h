#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/ws/ws_io.h"
#include "platform/ws/ws_types.h"

namespace zibble {

// Limits of a game client's connection: large inbound messages (welcomes),
// a small outbound queue (inputs and requests).
inline WsLimits ws_client_limits() {
    WsLimits l;
    l.inbound_buffer = 4 * 1024 * 1024;
    l.outbound_buffer = 64 * 1024;
    l.max_queued = 16384;
    return l;
}

// How a "wss://" connection checks its server: the certificate chain against
// the system's trust store, or against `ca_file` (PEM) when it is set, and
// always the host name. There is no way to switch the checks off.
struct WsTlsOptions {
    std::string ca_file;
};

// A WebSocket client connection, single-threaded and polled like WsServer.
// Its events carry peer id 1: Connected once the upgrade is done, Packet per
// message, Disconnected once (also when connecting fails).
class WsClient {
  public:
    enum class State { Idle, Connecting, Open, Closing, Closed };

    explicit WsClient(const WsLimits& limits = ws_client_limits(), WsIo* io = nullptr,
                      const WsTlsOptions& tls = {});
    ~WsClient();
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    // Starts connecting to "ws://host[:port][/path]" or, over TLS,
    // "wss://host[:port][/path]" (port 80 or 443 and "/" when missing).
    // Answers false for a URL it cannot use; one connect per client.
    bool connect(const std::string& url, double timeout_seconds = 5.0);

    void poll();
    bool next_event(WsEvent& out);

    // Queues one message (binary unless `text`). Before the connection is
    // open it answers Unconfigured.
    WsError send(std::span<const uint8_t> bytes, bool text = false);
    // Closes after everything queued has been written.
    void close();

    State state() const;
    std::size_t backlog_bytes() const;
    // Why the connection closed or failed, empty while none.
    std::string error() const;

    WsIo& io();

    struct Impl;

  private:
    std::unique_ptr<WsIo> own_io_;
    WsIo* io_ = nullptr;
    std::shared_ptr<Impl> impl_;
};

}  // namespace zibble
