#pragma once

// The real zibble program started as a room server on a free loopback port,
// and WebSocket clients that speak the protocol to it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/protocol/client_messages.h"
#include "platform/ws/ws_client.h"
#include "server_messages.h"

extern char** environ;

#ifndef ZIBBLE_BINARY
#error "a test that starts the zibble program is declared with zibble_test(... RUNS_PROGRAM)"
#endif

namespace zibble::test {

using SteadyClock = std::chrono::steady_clock;

// A port that was free a moment ago.
inline int free_loopback_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// One zibble process; its standard output is collected line by line.
class ServerProcess {
  public:
    // `program` is the zibble program of this build unless given.
    ServerProcess(const std::vector<std::string>& args,
                  const std::vector<std::string>& env_add = {},
                  const std::string& program = ZIBBLE_BINARY) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> argv_s = {program};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv_s)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_s;
        auto given = [&](const std::string& v) {  // env_add sets it instead
            for (const std::string& a : env_add) {
                const std::size_t name_end = a.find('=');
                if (name_end != std::string::npos &&
                    v.compare(0, name_end + 1, a, 0, name_end + 1) == 0)
                    return true;
            }
            return false;
        };
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                v.rfind("ZIBBLE_", 0) == 0 || given(v))
                continue;
            env_s.push_back(v);
        }
        env_s.insert(env_s.end(), env_add.begin(), env_add.end());
        std::vector<char*> envp;
        for (auto& e : env_s)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_fd_ = fds[0];
        ::fcntl(out_fd_, F_SETFL, O_NONBLOCK);
    }
    ~ServerProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_fd_ >= 0) ::close(out_fd_);
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Reads whatever output is there.
    void read_output() {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(out_fd_, buf, sizeof buf);
            if (n <= 0) break;
            partial_.append(buf, static_cast<std::size_t>(n));
        }
        std::size_t nl;
        while ((nl = partial_.find('\n')) != std::string::npos) {
            lines_.push_back(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
        }
    }
    bool has_line(const std::string& needle) {
        read_output();
        for (const auto& l : lines_)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
    const std::vector<std::string>& lines() {
        read_output();
        return lines_;
    }
    std::string all_output() {
        std::string s;
        for (const auto& l : lines())
            s += l + "\n";
        return s;
    }

    // Polls the output until a line holds `needle`, the process ends or the
    // time runs out; true when the line came.
    bool wait_for_line(const std::string& needle, double seconds = 10.0) {
        const auto until =
            SteadyClock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!has_line(needle)) {
            if (exit_code() || SteadyClock::now() >= until) return has_line(needle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // The startup line of a server bound to loopback on `port`.
    bool wait_listening(int port, double seconds = 10.0) {
        return wait_for_line("listening on 127.0.0.1:" + std::to_string(port), seconds);
    }

    // Exit code once the process has ended, else nothing.
    std::optional<int> exit_code() {
        if (!exited_ && pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        if (!exited_) return std::nullopt;
        return code_;
    }

  private:
    pid_t pid_ = -1;
    int out_fd_ = -1;
    bool exited_ = false;
    int code_ = 0;
    std::string partial_;
    std::vector<std::string> lines_;
};

// A protocol client over a real WebSocket connection.
struct WsTestClient {
    WsClient ws;
    ServerMessages got;
    bool open = false;
    bool closed = false;

    explicit WsTestClient(WsIo& io, const WsLimits& limits = ws_client_limits())
        : ws(limits, &io) {}
    void drain() {
        WsEvent e;
        while (ws.next_event(e)) {
            if (e.kind == WsEvent::Kind::Connected) open = true;
            if (e.kind == WsEvent::Kind::Disconnected) closed = true;
            if (e.kind == WsEvent::Kind::Packet) got.take(e.data);
        }
    }
    void send(const Protocol::Bytes& b) { ws.send(b); }
    void join(int action, const std::string& code, const std::string& name, uint32_t token = 0,
              int version = Protocol::VERSION) {
        send(Protocol::make_join(action, code, 0, name, 1, -1, -1, token, "", "", version));
    }
    void input(int seq) {
        send(Protocol::make_input(seq, 0.3 * seq, false, 70, got.snapshot.head.tick));
    }
};

// Pumps an I/O context until a condition holds or the time runs out.
inline bool pump_until(WsIo& io, std::vector<WsTestClient*> clients,
                       const std::function<bool()>& done, double seconds = 5.0) {
    const auto until =
        SteadyClock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (SteadyClock::now() < until) {
        io.poll();
        for (auto* c : clients)
            c->drain();
        if (done()) return true;
        io.wait(0.002);
    }
    return done();
}

}  // namespace zibble::test
