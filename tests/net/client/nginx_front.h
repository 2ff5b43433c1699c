/*
 * Starts a real nginx as a child process for as long as a NginxFront object lives. The constructor
 * makes the certificate, writes the configuration, spawns nginx and polls its port; the destructor
 * stops the child. Setup failures do not throw: they leave ready() false, so a test checks that
 * first and can read log() for the reason. All generated files go into the directory the caller
 * passes in, which must already exist.
 */
#pragma once

// nginx on loopback in front of a room server, set up as the deployment
// example sets it up: TLS ends at nginx and "/ws" goes to the room server.
// The certificate is made for the test ("localhost", valid for two days)
// and is the only one the test's client trusts.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zibble::test {

// Runs a program with arguments (no shell) and waits for it; its exit code.
inline int run_program(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // posix_spawnp takes mutable char pointers, so they point into this copy; it must not change
    // until the spawn is done.
    std::vector<std::string> copy = args;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, the same as a failed spawn.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only the TCP connection is tried, with no TLS handshake, so true means that something is
// listening there.
inline bool loopback_port_open(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

class NginxFront {
  public:
    // Listens with TLS on `tls_port` and hands "/ws" to 127.0.0.1:`room_port`.
    NginxFront(const std::filesystem::path& dir, int tls_port, int room_port) : dir_(dir) {
        cert_ = (dir / "cert.pem").string();
        const std::string key = (dir / "key.pem").string();
        // "-nodes" leaves the key without a passphrase, so nginx can load it unattended. On
        // failure pid_ stays -1 and ready_ false.
        if (run_program({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                         "-out", cert_, "-days", "2", "-subj", "/CN=localhost", "-addext",
                         "subjectAltName=DNS:localhost"}) != 0)
            return;
        const std::string proxy =
            std::string(ZIBBLE_SOURCE_DIR) + "/server/deploy/nginx/zibble-ws-proxy.conf";
        std::ofstream conf(dir / "nginx.conf");
        const std::string d = dir.string();
        // With no daemon and no master process, the spawned pid is the serving nginx itself, which
        // the destructor can signal and wait for.
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "pid " << d << "/nginx.pid;\nerror_log " << d << "/error.log;\n"
             << "events { worker_connections 64; }\n"
             << "http {\n  access_log off;\n"
             << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d << "/proxy;\n"
             << "  fastcgi_temp_path " << d << "/fcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n"
             << "  scgi_temp_path " << d << "/scgi;\n"
             << "  upstream zibble_room { server 127.0.0.1:" << room_port << "; }\n"
             << "  server {\n    listen 127.0.0.1:" << tls_port << " ssl;\n"
             << "    server_name localhost;\n"
             << "    ssl_certificate " << cert_ << ";\n    ssl_certificate_key " << key << ";\n"
             << "    location = /ws { include " << proxy << "; }\n"
             << "    location / { return 404; }\n  }\n}\n";
        // Flushes the text to disk before nginx reads it; conf itself lives until the constructor
        // ends.
        conf.close();
        std::vector<std::string> args = {"nginx", "-p", d, "-c", d + "/nginx.conf"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "nginx", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Tries every 20 ms for up to 5 s, and not at all if the spawn failed.
        while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
            if (loopback_port_open(tls_port)) {
                ready_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~NginxFront() {
        // The check matters: kill() with -1 would signal every process this one may signal.
        // Waiting afterwards reaps the child.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Settled in the constructor and not checked again later.
    bool ready() const { return ready_; }
    const std::string& cert() const { return cert_; }
    // Reads the file afresh on each call; empty if it cannot be opened.
    std::string log() const {
        std::ifstream in(dir_ / "error.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path dir_;
    std::string cert_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace zibble::test
