/*
 * Wraps a Boost.Asio UDP socket in direct, non-blocking calls; the io_context is needed to build
 * the socket but is never run. bind opens and configures the socket, and sending and receiving
 * refuse to work until it has succeeded. Failures are reported through error codes and, where the
 * caller passes one, an error string.
 */
#include "platform/udp/udp_socket.h"

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

namespace zibble::udp {

namespace asio = boost::asio;
using asio::ip::udp;

struct UdpSocket::Impl {
    asio::io_context io{1};
    udp::socket socket{io};
    // Larger than any UDP payload over IPv4 (65507 bytes), so a datagram is never cut short.
    std::array<char, 65536> buffer{};
};

namespace {

// Returns false in every case, so that a caller can write the reason and leave in one statement. A
// null error pointer just drops the text.
bool fail(std::string* error, std::string_view what, const boost::system::error_code& ec = {}) {
    if (error) {
        *error = std::string(what);
        if (ec) *error += ": " + ec.message();
    }
    return false;
}

}  // namespace

UdpSocket::UdpSocket() : impl_(std::make_unique<Impl>()) {}

UdpSocket::~UdpSocket() {
    close();
}

bool UdpSocket::bind(uint16_t port, std::string* error, std::string_view address) {
    if (is_bound()) return fail(error, "socket already bound");
    boost::system::error_code ec;
    asio::ip::address_v4 local = asio::ip::address_v4::any();
    if (!address.empty()) {
        local = asio::ip::make_address_v4(std::string(address), ec);
        if (ec) return fail(error, "not an IPv4 address: " + std::string(address));
    }
    udp::socket& s = impl_->socket;
    s.open(udp::v4(), ec);
    if (!ec) s.set_option(asio::socket_base::broadcast(false), ec);
    // Set before the socket is bound, so that no receive can ever block the caller.
    if (!ec) s.non_blocking(true, ec);
    if (ec) {
        s.close(ec);
        return fail(error, "cannot open a UDP socket", ec);
    }
    s.bind(udp::endpoint(local, port), ec);
    if (ec) {
        // Closing reports into its own code, so ec still holds the reason the bind failed. The
        // close itself keeps is_bound false and allows another try.
        boost::system::error_code ignored;
        s.close(ignored);
        return fail(error, "cannot bind UDP port " + std::to_string(port), ec);
    }
    return true;
}

// Open stands for bound, because bind closes the socket again whenever one of its steps fails.
bool UdpSocket::is_bound() const {
    return impl_->socket.is_open();
}

// Asks the socket rather than remembering the request, so after a bind to port 0 this gives the
// port the system chose.
uint16_t UdpSocket::local_port() const {
    if (!is_bound()) return 0;
    boost::system::error_code ec;
    const udp::endpoint ep = impl_->socket.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

void UdpSocket::close() {
    boost::system::error_code ignored;
    if (impl_->socket.is_open()) impl_->socket.close(ignored);
}

bool UdpSocket::send_to(std::string_view address, uint16_t port, std::string_view data,
                        std::string* error) {
    if (!is_bound()) return fail(error, "socket not bound");
    boost::system::error_code ec;
    // Takes address literals only; a host name fails here and is not resolved.
    const asio::ip::address_v4 to = asio::ip::make_address_v4(std::string(address), ec);
    if (ec) return fail(error, "not an IPv4 address: " + std::string(address));
    impl_->socket.send_to(asio::buffer(data.data(), data.size()), udp::endpoint(to, port), 0, ec);
    if (ec) return fail(error, "send to " + std::string(address) + " failed", ec);
    return true;
}

std::optional<Datagram> UdpSocket::receive() {
    if (!is_bound()) return std::nullopt;
    udp::endpoint from;
    boost::system::error_code ec;
    const std::size_t n = impl_->socket.receive_from(asio::buffer(impl_->buffer), from, 0, ec);
    // Nothing waiting, or an error the socket reports (such as a refusal an
    // earlier send caused): either way there is no datagram now.
    if (ec) return std::nullopt;
    Datagram d;
    // Copies exactly the n bytes received, since the next call overwrites the buffer. An empty
    // datagram still yields a Datagram, with empty data.
    d.data.assign(impl_->buffer.data(), n);
    d.address = from.address().to_string();
    d.port = from.port();
    return d;
}

}  // namespace zibble::udp
