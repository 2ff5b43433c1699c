#pragma once

// A hand-driven WebSocket client over a plain socket, for clients that do what
// a well-behaved library never would: connect from a chosen loopback address,
// send headers of their choice, flood control frames, stay silent. It reads
// the server's frames (binary messages into `got`, pongs counted) and notices
// when the server closes.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "server_messages.h"

namespace zibble::test {

class RawWsClient {
  public:
    // Opens a TCP connection from `source` (any 127.x.y.z address) to the
    // server on 127.0.0.1:`port`.
    RawWsClient(int port, const std::string& source = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~RawWsClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawWsClient(const RawWsClient&) = delete;
    RawWsClient& operator=(const RawWsClient&) = delete;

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

    // One masked frame with `opcode` (0x2 binary, 0x9 ping, 0xA pong).
    static std::string frame(uint8_t opcode, const std::vector<uint8_t>& payload) {
        std::string f;
        f.push_back(static_cast<char>(0x80 | opcode));
        const std::size_t n = payload.size();
        if (n < 126) {
            f.push_back(static_cast<char>(0x80 | n));
        } else {
            f.push_back(static_cast<char>(0x80 | 126));
            f.push_back(static_cast<char>(n >> 8));
            f.push_back(static_cast<char>(n & 0xFF));
        }
        const uint8_t mask[4] = {0x37, 0xFA, 0x21, 0x3D};
        for (uint8_t m : mask)
            f.push_back(static_cast<char>(m));
        for (std::size_t i = 0; i < n; ++i)
            f.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
        return f;
    }
    void send_binary(const std::vector<uint8_t>& message) { write_all(frame(0x2, message)); }

    // Writes what the socket takes of `bytes` without waiting; the count written.
    std::size_t write_some(const std::string& bytes) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) closed_ = true;
            return 0;
        }
        return static_cast<std::size_t>(n);
    }
    // Writes all of `bytes`, waiting for the socket while it is full (at most 2 s).
    void write_all(const std::string& bytes) {
        std::size_t at = 0;
        for (int spins = 0; at < bytes.size() && !closed_ && spins < 2000; ++spins) {
            at += write_some(bytes.substr(at));
            if (at < bytes.size()) {
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 1);
            }
        }
    }

    // Reads whatever has arrived: the 101 answer, then frames.
    void read_some() {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n == 0) {
                closed_ = true;
                break;
            }
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK) closed_ = true;
                break;
            }
            in_.append(buf, static_cast<std::size_t>(n));
        }
        if (!upgraded_) {
            const auto end = in_.find("\r\n\r\n");
            if (end == std::string::npos) return;
            upgraded_ = in_.rfind("HTTP/1.1 101", 0) == 0;
            in_.erase(0, end + 4);
        }
        parse_frames();
    }
    // True once the server has closed the connection.
    bool closed() {
        read_some();
        return closed_;
    }

    ServerMessages got;
    int pongs = 0;
    bool close_frame = false;

  private:
    void parse_frames() {
        std::size_t at = 0;
        for (;;) {
            if (in_.size() - at < 2) break;
            const auto b0 = static_cast<uint8_t>(in_[at]);
            const auto b1 = static_cast<uint8_t>(in_[at + 1]);
            std::size_t len = b1 & 0x7F;
            std::size_t head = 2;
            if (len == 126) {
                if (in_.size() - at < 4) break;
                len = (static_cast<uint8_t>(in_[at + 2]) << 8) | static_cast<uint8_t>(in_[at + 3]);
                head = 4;
            } else if (len == 127) {
                if (in_.size() - at < 10) break;
                len = 0;
                for (int i = 0; i < 8; ++i)
                    len = (len << 8) | static_cast<uint8_t>(in_[at + 2 + i]);
                head = 10;
            }
            if (in_.size() - at < head + len) break;
            const auto* p = reinterpret_cast<const uint8_t*>(in_.data() + at + head);
            const int opcode = b0 & 0x0F;
            if (opcode == 0x2) got.take(Protocol::ByteSpan(p, len));
            if (opcode == 0xA) ++pongs;
            if (opcode == 0x8) close_frame = true;
            at += head + len;
        }
        in_.erase(0, at);
    }

    int fd_ = -1;
    bool connected_ = false;
    bool upgraded_ = false;
    bool closed_ = false;
    std::string in_;
};

}  // namespace zibble::test
