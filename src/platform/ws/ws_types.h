#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zibble {

// Result of handing a message to a WebSocket connection.
enum class WsError {
    Ok = 0,
    Unconfigured,  // no listener or connection exists
    UnknownPeer,   // no connection has that id
    Closing,       // the connection is being closed; it takes nothing more
    BufferFull,    // the message would push the unsent bytes past the outbound buffer
    QueueFull,     // the connection already holds the most queued messages
};

const char* ws_error_text(WsError e);

// Per-connection limits, set before a listener or connection opens.
struct WsLimits {
    // Largest inbound message, and the most received bytes one connection may
    // hold undelivered; reading from it pauses until they are delivered.
    std::size_t inbound_buffer = 65536;
    // Most bytes accepted for sending and not yet written to the socket.
    std::size_t outbound_buffer = 524288;
    // Most messages queued for sending.
    std::size_t max_queued = 4096;
    // Seconds an HTTP upgrade or a close handshake may take.
    double handshake_timeout = 5.0;
    // Seconds without any inbound frame before the connection is dropped; a
    // ping is sent halfway. 0 = never.
    double idle_timeout = 60.0;
    // Control frames (pings, pongs) a connection may send per second, with
    // as many again as a burst; one that sends more is closed. 0 = no bound.
    double max_control_frames_per_second = 0;
    // Server only: open WebSocket connections and pending upgrades together
    // beyond which a new TCP connection is closed at once.
    std::size_t max_connections = 2048;
    // Server only: upgrades in progress at once; while they fill the table,
    // new connections wait in the listen queue until one is through.
    std::size_t max_pending_upgrades = 256;
    // Server only: pending upgrades from one address (a trusted proxy's
    // excepted); one more from there is closed at once.
    std::size_t max_pending_per_address = 16;
    // Server only: once the pending upgrades fill three quarters of their
    // table, a connection that has sent nothing gets this many seconds
    // instead of the handshake timeout.
    double silent_upgrade_timeout = 1.0;
};

struct WsEvent {
    enum class Kind { Connected, Disconnected, Packet };
    Kind kind = Kind::Packet;
    int peer = 0;
    std::vector<uint8_t> data;  // Packet only
    bool text = false;          // Packet only: the peer sent a text frame
};

}  // namespace zibble
