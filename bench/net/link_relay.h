#pragma once

// A relay between a client and a server on loopback that plays a network:
// each direction of the byte stream is held back by a latency plus a random
// share of a jitter (order kept), optionally delivered in bursts, and stalled
// for a while on request. It only ever connects to the loopback address and
// changes nothing of the machine's network settings. Single-threaded: the
// owner calls pump() often (every millisecond or so).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace zibble::bench {

struct LinkProfile {
    double latency = 0.0;  // seconds, each way
    double jitter = 0.0;   // seconds: a uniform share of it is added
    double burst = 0.0;    // seconds: bytes leave only at multiples of it (0: at once)
};

class LinkRelay {
  public:
    LinkRelay(int upstream_port, LinkProfile profile, uint32_t seed = 1)
        : upstream_port_(upstream_port), profile_(profile), rng_(seed) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = loopback(0);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        set_nonblocking(listen_fd_);
    }
    ~LinkRelay() {
        close_pair();
        if (listen_fd_ >= 0) ::close(listen_fd_);
    }
    LinkRelay(const LinkRelay&) = delete;
    LinkRelay& operator=(const LinkRelay&) = delete;

    int port() const { return port_; }
    // Holds everything sent toward the client until `until` (seconds, the pump's clock).
    void stall_down(double until) { down_.stall_until = std::max(down_.stall_until, until); }
    void stall_up(double until) { up_.stall_until = std::max(up_.stall_until, until); }

    // Accepts, reads, and writes what is due at `now`.
    void pump(double now) {
        accept_new();
        if (client_fd_ < 0) return;
        read_side(client_fd_, up_, now);
        read_side(server_fd_, down_, now);
        write_side(server_fd_, up_, now);
        write_side(client_fd_, down_, now);
        if (closed_ && up_.queue.empty() && down_.queue.empty()) close_pair();
    }

  private:
    struct Chunk {
        double release = 0.0;
        std::vector<uint8_t> bytes;
        std::size_t sent = 0;
    };
    struct Direction {
        std::deque<Chunk> queue;
        double last_release = 0.0;
        double stall_until = 0.0;
    };

    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        return a;
    }
    static void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }
    static void no_delay(int fd) {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }

    void accept_new() {
        if (client_fd_ >= 0) return;
        const int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) return;
        const int up = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(upstream_port_);
        if (::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(up);
            ::close(fd);
            return;
        }
        client_fd_ = fd;
        server_fd_ = up;
        for (int s : {client_fd_, server_fd_}) {
            set_nonblocking(s);
            no_delay(s);
        }
        closed_ = false;
    }

    double release_time(Direction& d, double now) {
        std::uniform_real_distribution<double> share(0.0, 1.0);
        double t = std::max({d.last_release, d.stall_until,
                             now + profile_.latency + share(rng_) * profile_.jitter});
        if (profile_.burst > 0.0) t = std::ceil(t / profile_.burst) * profile_.burst;
        d.last_release = t;
        return t;
    }

    void read_side(int fd, Direction& d, double now) {
        uint8_t buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                d.queue.push_back(Chunk{release_time(d, now), {buf, buf + n}, 0});
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) closed_ = true;
            return;
        }
    }

    void write_side(int fd, Direction& d, double now) {
        while (!d.queue.empty() && d.queue.front().release <= now && now >= d.stall_until) {
            Chunk& c = d.queue.front();
            const ssize_t n =
                ::send(fd, c.bytes.data() + c.sent, c.bytes.size() - c.sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            c.sent += static_cast<std::size_t>(n);
            if (c.sent < c.bytes.size()) return;
            d.queue.pop_front();
        }
    }

    void close_pair() {
        if (client_fd_ >= 0) ::close(client_fd_);
        if (server_fd_ >= 0) ::close(server_fd_);
        client_fd_ = server_fd_ = -1;
        up_ = {};
        down_ = {};
    }

    int upstream_port_;
    LinkProfile profile_;
    std::mt19937 rng_;
    int listen_fd_ = -1;
    int port_ = 0;
    int client_fd_ = -1;
    int server_fd_ = -1;
    bool closed_ = false;
    Direction up_;    // client to server
    Direction down_;  // server to client
};

}  // namespace zibble::bench
