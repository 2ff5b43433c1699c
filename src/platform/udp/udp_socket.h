#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zibble::udp {

// One datagram as it arrived, with the address and port it came from.
struct Datagram {
    std::string data;
    std::string address;  // dotted IPv4
    uint16_t port = 0;
};

// A non-blocking IPv4 UDP socket for the frame loop: nothing waits, nothing
// runs by itself. Broadcast stays switched off, so a datagram only ever goes
// to the one address it names.
class UdpSocket {
  public:
    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to `port` (0: any free port) on all interfaces, or on `address`
    // when given. False with the reason in *error when the port is taken, the
    // address is not a local IPv4 address, or the socket is bound already.
    bool bind(uint16_t port, std::string* error = nullptr, std::string_view address = {});
    bool is_bound() const;
    // The bound port (0 when unbound).
    uint16_t local_port() const;
    void close();

    // Sends one datagram at once; false with the reason in *error when the
    // socket is unbound, the address is not an IPv4 address, or the system
    // refuses the send. Nothing is queued or retried.
    bool send_to(std::string_view address, uint16_t port, std::string_view data,
                 std::string* error = nullptr);
    // The next waiting datagram, or nothing when none waits.
    std::optional<Datagram> receive();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zibble::udp
