// A ping flood beside good players on a live room server: connections that
// never join send masked 125-byte pings as fast as the socket takes them
// (reading the pongs), while rooms of two players stream. Reports the good
// players' snapshot gaps during the flood and how long each flooder lasted.
//
//   bench_ping_flood [--rooms=5] [--flooders=4] [--seconds=10] [--reopen=0]
//
// With --reopen=1 a closed flooder connects again at once and floods on, so
// the attack lasts the whole run ("lasted" is then the longest connection).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_server.h"
#include "net/server/raw_ws_client.h"

using namespace zibble;
using namespace zibble::test;
using zibble::bench::arg_int;
using zibble::bench::pct;

namespace {}  // namespace

int main(int argc, char** argv) {
    const int rooms = arg_int(argc, argv, "--rooms=", 5);
    const int flooders = arg_int(argc, argv, "--flooders=", 4);
    const int seconds = arg_int(argc, argv, "--seconds=", 10);
    const bool reopen = arg_int(argc, argv, "--reopen=", 0) != 0;
    int port = 0;
    const auto server = zibble::bench::start_room_server(port);
    if (!server) return 1;
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/ws";
    WsIo io;
    std::deque<std::unique_ptr<WsTestClient>> players;
    int seq = 0;
    auto steer_all = [&] {
        ++seq;
        for (auto& p : players)
            if (p->got.welcomes > 0)
                p->send(
                    Protocol::make_input(seq, 0.05 * seq, false, 70, p->got.snapshot.head.tick));
    };
    auto all = [&] {
        std::vector<WsTestClient*> v;
        for (auto& p : players)
            v.push_back(p.get());
        return v;
    };
    for (int r = 0; r < rooms; ++r) {
        auto& host = *players.emplace_back(std::make_unique<WsTestClient>(io));
        host.ws.connect(url);
        pump_until(io, all(), [&] { return host.open; });
        host.join(Protocol::ACTION_CREATE, "", "Host");
        pump_until(io, all(), [&] { return host.got.welcomes > 0; });
        auto& guest = *players.emplace_back(std::make_unique<WsTestClient>(io));
        guest.ws.connect(url);
        pump_until(io, all(), [&] { return guest.open; });
        guest.join(Protocol::ACTION_JOIN, host.got.welcome.code, "Guest");
        pump_until(io, all(), [&] { return guest.got.welcomes > 0; });
    }

    std::vector<std::unique_ptr<RawWsClient>> raw;
    for (int i = 0; i < flooders; ++i) {
        raw.push_back(
            std::make_unique<RawWsClient>(port, "127.0.1." + std::to_string(1 + i % 250)));
        raw.back()->send_upgrade();
    }
    pump_until(io, all(), [&] {
        return std::all_of(raw.begin(), raw.end(), [](auto& f) { return f->upgraded(); });
    });
    std::string pings;
    for (int k = 0; k < 500; ++k)
        pings += RawWsClient::frame(0x9, std::vector<uint8_t>(125, 'p'));

    std::atomic<bool> stop{false};
    std::vector<double> lasted(static_cast<std::size_t>(flooders), -1);
    std::vector<long> sent(static_cast<std::size_t>(flooders), 0);
    std::vector<std::thread> threads;
    const auto t0 = SteadyClock::now();
    for (int i = 0; i < flooders; ++i) {
        threads.emplace_back([&, i] {
            std::unique_ptr<RawWsClient>& f = raw[static_cast<std::size_t>(i)];
            auto since = SteadyClock::now();
            std::size_t at = 0;
            while (!stop) {
                const std::size_t n = f->write_some(pings.substr(at, 65536));
                sent[static_cast<std::size_t>(i)] += static_cast<long>(n);
                at = (at + n) % pings.size();
                if (!f->closed()) continue;
                const auto now = SteadyClock::now();
                double& l = lasted[static_cast<std::size_t>(i)];
                l = std::max(l, std::chrono::duration<double>(now - since).count());
                if (!reopen) break;
                f = std::make_unique<RawWsClient>(port, "127.0.1." + std::to_string(1 + i % 250));
                f->send_upgrade();
                while (!stop && !f->upgraded() && !f->closed())
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                since = SteadyClock::now();
                at = 0;
            }
        });
    }
    std::vector<int> seen;
    std::vector<SteadyClock::time_point> last;
    for (auto& p : players) {
        seen.push_back(p->got.snapshots);
        last.push_back(SteadyClock::now());
    }
    std::vector<double> gaps_ms;
    auto next_input = SteadyClock::now();
    const auto until = t0 + std::chrono::seconds(seconds);
    pump_until(
        io, all(),
        [&] {
            const auto now = SteadyClock::now();
            if (now >= next_input) {
                next_input += std::chrono::milliseconds(33);
                steer_all();
            }
            for (std::size_t i = 0; i < players.size(); ++i) {
                if (players[i]->got.snapshots == seen[i]) continue;
                seen[i] = players[i]->got.snapshots;
                gaps_ms.push_back(std::chrono::duration<double, std::milli>(now - last[i]).count());
                last[i] = now;
            }
            return now >= until;
        },
        seconds + 5.0);
    stop = true;
    for (auto& t : threads)
        t.join();

    double longest_flooder = 0;
    int closed = 0;
    long bytes = 0;
    for (int i = 0; i < flooders; ++i) {
        bytes += sent[static_cast<std::size_t>(i)];
        if (lasted[static_cast<std::size_t>(i)] >= 0) {
            ++closed;
            longest_flooder = std::max(longest_flooder, lasted[static_cast<std::size_t>(i)]);
        }
    }
    std::printf(
        "PINGFLOOD rooms=%d flooders=%d seconds=%d reopen=%d sent=%.0fMB flooders_closed=%d "
        "longest_flooder=%.3fs gap_p50=%.1fms gap_p95=%.1fms gap_p99=%.1fms gap_max=%.1fms\n",
        rooms, flooders, seconds, reopen ? 1 : 0, static_cast<double>(bytes) / 1e6, closed,
        longest_flooder, pct(gaps_ms, 0.5), pct(gaps_ms, 0.95), pct(gaps_ms, 0.99),
        pct(gaps_ms, 1.0));
    return 0;
}
