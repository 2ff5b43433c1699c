#pragma once

// A TCP connection to a server on loopback, driven by hand, for clients that
// do what a WebSocket library never would: connect from a chosen loopback
// address, send an upgrade of their choice or none, write any frame (unmasked,
// reserved bits set), stay silent. It gathers what the server sends, past the
// upgrade's answer, and notices when the server closes.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace zibble::test {

// A blocking TCP connection from `source` (any 127.x.y.z address) to
// 127.0.0.1:`port`; `connected` tells whether the connect succeeded.
inline int connect_from_loopback(int port, const std::string& source, bool* connected = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (connected) *connected = ok;
    return fd;
}

class RawWsSocket {
  public:
    // Opens a non-blocking connection from `source` (any 127.x.y.z address)
    // to 127.0.0.1:`port`.
    explicit RawWsSocket(int port, const std::string& source = "127.0.0.1") {
        fd_ = connect_from_loopback(port, source, &connected_);
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    virtual ~RawWsSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawWsSocket(const RawWsSocket&) = delete;
    RawWsSocket& operator=(const RawWsSocket&) = delete;

    bool connected() const { return connected_; }

    // Sends the upgrade request, `extra_headers` ("Name: value\r\n" each) among it.
    void send_upgrade(const std::string& extra_headers = "") {
        write_all(
            "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
            "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            "Sec-WebSocket-Version: 13\r\n" +
            extra_headers + "\r\n");
    }
    // True once the server's 101 answer has arrived.
    bool upgraded() {
        read_some();
        return upgraded_;
    }

    // One frame; `first` is its first byte (FIN, reserved bits, opcode).
    // Masked unless asked otherwise, as a client's must be.
    static std::string frame(uint8_t first, std::string_view payload, bool masked = true) {
        std::string f;
        f.push_back(static_cast<char>(first));
        const char mask_bit = masked ? char(0x80) : char(0);
        const std::size_t n = payload.size();
        if (n < 126) {
            f.push_back(static_cast<char>(mask_bit | n));
        } else {
            f.push_back(static_cast<char>(mask_bit | 126));
            f.push_back(static_cast<char>(n >> 8));
            f.push_back(static_cast<char>(n & 0xFF));
        }
        const uint8_t key[4] = {0x37, 0xFA, 0x21, 0x3D};
        if (masked)
            for (uint8_t k : key)
                f.push_back(static_cast<char>(k));
        for (std::size_t i = 0; i < n; ++i)
            f.push_back(masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i]);
        return f;
    }

    // Writes what the socket takes of `bytes` without waiting; the count written.
    std::size_t write_some(std::string_view bytes) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) closed_ = true;
            return 0;
        }
        return static_cast<std::size_t>(n);
    }
    // Writes all of `bytes`, waiting for the socket while it is full (at most
    // 2 s); false when not all of it went.
    bool write_all(std::string_view bytes) {
        std::size_t at = 0;
        for (int spins = 0; at < bytes.size() && !closed_ && spins < 2000; ++spins) {
            at += write_some(bytes.substr(at));
            if (at < bytes.size()) {
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 1);
            }
        }
        return at == bytes.size();
    }

    // Reads whatever has arrived (the 101 answer, then what follows it, into
    // in()); false once the server has closed its side (this side closes too
    // then).
    bool read_some() {
        char buf[65536];
        while (!closed_) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n == 0) {
                closed_ = true;
                ::shutdown(fd_, SHUT_WR);
                break;
            }
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK) closed_ = true;
                break;
            }
            in_.append(buf, static_cast<std::size_t>(n));
        }
        if (!answered_) {
            const auto end = in_.find("\r\n\r\n");
            if (end != std::string::npos) {
                answered_ = true;
                upgraded_ = in_.rfind("HTTP/1.1 101", 0) == 0;
                in_.erase(0, end + 4);
            }
        }
        if (answered_) took(in_);
        return !closed_;
    }
    // True once the server has closed the connection.
    bool closed() {
        read_some();
        return closed_;
    }

    // Whether the upgrade's answer (of any status) has arrived.
    bool answered() const { return answered_; }
    // What the server sent past the upgrade's answer, not yet taken.
    std::string& in() { return in_; }

  protected:
    // Called by each read once the upgrade's answer is in, with what follows
    // it; a reader of frames takes the whole ones from the front.
    virtual void took(std::string& bytes) { (void)bytes; }

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool answered_ = false;
    bool upgraded_ = false;
    bool closed_ = false;
    std::string in_;
};

}  // namespace zibble::test
