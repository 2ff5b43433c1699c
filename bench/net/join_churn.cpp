// A soak of a live room server with join, leave and token-rejoin churn. Each
// room keeps one host who plays throughout; beside it churners join by code,
// play a few seconds, then leave, or drop and come back with their token.
// Reports the server's resident memory against the joins so far (its growth
// per thousand joins, after a warm-up), and for the hosts every snapshot
// that did not come (a tick step other than 2) and the server's "download
// stalled" lines.
//
//   bench_join_churn [--rooms=20] [--churners=5] [--seconds=600] [--sample=10]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_server.h"
#include "platform/sys/files.h"

using namespace zibble;
using namespace zibble::test;
using zibble::bench::arg_int;
using zibble::bench::pct;

namespace {

double rss_mb(int pid) {
    const std::string s = read_file("/proc/" + std::to_string(pid) + "/status").value_or("");
    const auto at = s.find("VmRSS:");
    if (at == std::string::npos) return 0;
    return std::stod(s.substr(at + 6)) / 1024.0;
}

// One connection of a player, with what the bench needs of what it got.
struct Player {
    Player(WsIo& io) : c(io) {}
    WsTestClient c;
    std::size_t ticks_seen = 0;  // of c.got.snapshot_ticks, already checked
    uint32_t last_tick = 0;
    int seq = 0;
};

struct Churner {
    std::unique_ptr<Player> p;
    enum class State { Waiting, Connecting, Joining, Playing } state = State::Waiting;
    double until = 0;  // end of the wait or of the play
    uint32_t token = 0;
    bool rejoin = false;  // the next join is a rejoin with `token`
    int room = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int rooms = arg_int(argc, argv, "--rooms=", 20);
    const int churners_per_room = arg_int(argc, argv, "--churners=", 5);
    const int seconds = arg_int(argc, argv, "--seconds=", 600);
    const int sample = arg_int(argc, argv, "--sample=", 10);
    int port = 0;
    const auto server_process = zibble::bench::start_room_server(port);
    if (!server_process) return 1;
    test::ServerProcess& server = *server_process;
    const auto t0 = SteadyClock::now();
    auto now = [&] { return std::chrono::duration<double>(SteadyClock::now() - t0).count(); };
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/ws";
    std::mt19937 rng(4711);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };

    WsIo io;
    std::deque<std::unique_ptr<Player>> hosts;
    std::vector<std::string> codes;
    std::vector<Churner> churners;
    double next_input = 0;
    auto steer = [](Player& p) {
        ++p.seq;
        p.c.send(Protocol::make_input(p.seq, 0.05 * p.seq, p.seq % 50 == 0, 70,
                                      p.c.got.snapshot.head.tick));
    };
    auto pump = [&] {
        io.poll();
        for (auto& h : hosts)
            h->c.drain();
        for (auto& ch : churners)
            if (ch.p) ch.p->c.drain();
        if (now() >= next_input) {
            next_input = now() + 1.0 / 30.0;
            for (auto& h : hosts)
                if (h->c.got.welcomes > 0) steer(*h);
            for (auto& ch : churners)
                if (ch.state == Churner::State::Playing) steer(*ch.p);
        }
        io.wait(0.001);
    };

    for (int r = 0; r < rooms; ++r) {
        auto& h = hosts.emplace_back(std::make_unique<Player>(io));
        h->c.ws.connect(url);
        while (!h->c.open && !h->c.closed && now() < 30)
            pump();
        h->c.join(Protocol::ACTION_CREATE, "", "Host" + std::to_string(r));
        while (h->c.got.welcomes == 0 && !h->c.closed && now() < 30)
            pump();
        if (h->c.got.welcomes == 0) {
            std::fprintf(stderr, "room %d was not made\n%s", r, server.all_output().c_str());
            return 1;
        }
        codes.push_back(h->c.got.welcome.code);
        for (int k = 0; k < churners_per_room; ++k) {
            Churner ch;
            ch.room = r;
            ch.until = uniform(0, 2);
            churners.push_back(std::move(ch));
        }
    }

    int joins = 0, rejoins = 0, failed = 0;
    struct Sample {
        double t;
        int joins;
        double rss;
    };
    std::vector<Sample> samples;
    const double start = now();
    double next_sample = start;
    double next_read = start;
    const double rss_start = rss_mb(server.pid());
    while (now() < start + seconds) {
        pump();
        const double t = now();
        for (auto& ch : churners) {
            switch (ch.state) {
                case Churner::State::Waiting:
                    if (t < ch.until) break;
                    ch.p = std::make_unique<Player>(io);
                    ch.p->c.ws.connect(url);
                    ch.state = Churner::State::Connecting;
                    break;
                case Churner::State::Connecting:
                    if (ch.p->c.closed) {
                        ++failed;
                        ch.state = Churner::State::Waiting;
                        ch.until = t + 1;
                    } else if (ch.p->c.open) {
                        const std::string& code = codes[static_cast<std::size_t>(ch.room)];
                        if (ch.rejoin) {
                            ch.p->c.join(Protocol::ACTION_REJOIN, code, "Back", ch.token);
                        } else {
                            ch.p->c.join(Protocol::ACTION_JOIN, code, "Churn");
                        }
                        ch.state = Churner::State::Joining;
                    }
                    break;
                case Churner::State::Joining:
                    if (ch.p->c.got.welcomes > 0) {
                        (ch.rejoin ? rejoins : joins) += 1;
                        ch.token = ch.p->c.got.welcome.token;
                        ch.state = Churner::State::Playing;
                        ch.until = t + uniform(1, 4);
                    } else if (ch.p->c.closed) {
                        ++failed;
                        ch.rejoin = false;
                        ch.state = Churner::State::Waiting;
                        ch.until = t + 1;
                    }
                    break;
                case Churner::State::Playing:
                    if (t < ch.until && !ch.p->c.closed) break;
                    // Half leave for good; half drop and come back with their token.
                    ch.rejoin = uniform(0, 1) < 0.5;
                    if (!ch.rejoin) ch.p->c.send(Protocol::make_simple(Protocol::C_LEAVE));
                    ch.p->c.ws.close();
                    ch.state = Churner::State::Waiting;
                    ch.until = t + uniform(0.2, 1.5);
                    break;
            }
        }
        // Dropped connections are let go once their close is through.
        for (auto& ch : churners)
            if (ch.state == Churner::State::Waiting && ch.p && ch.p->c.closed) ch.p.reset();
        if (t >= next_read) {
            next_read = t + 0.25;
            server.read_output();  // a full pipe would stop the server at its next line
        }
        if (t >= next_sample) {
            next_sample += sample;
            samples.push_back({t - start, joins + rejoins, rss_mb(server.pid())});
            std::printf("t=%4.0fs joins=%d rejoins=%d failed=%d rss=%.1fMB\n", t - start, joins,
                        rejoins, failed, samples.back().rss);
            std::fflush(stdout);
        }
    }

    // Growth per thousand joins: least squares over the samples after the
    // first fifth of the run (allocator pools fill up at first).
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (const Sample& s : samples) {
        if (s.t < seconds / 5.0) continue;
        sx += s.joins;
        sy += s.rss;
        sxx += static_cast<double>(s.joins) * s.joins;
        sxy += s.joins * s.rss;
        ++n;
    }
    const double denom = n * sxx - sx * sx;
    const double slope = n > 1 && denom > 0 ? (n * sxy - sx * sy) / denom : 0;

    int snapshots = 0, skipped = 0;
    for (auto& h : hosts) {
        const auto& ticks = h->c.got.snapshot_ticks;
        snapshots += static_cast<int>(ticks.size());
        for (std::size_t i = 1; i < ticks.size(); ++i)
            if (ticks[i] - ticks[i - 1] != 2) ++skipped;
    }
    int stalled = 0;
    int shown = 0;
    for (const auto& line : server.lines()) {
        if (line.find("download stalled") != std::string::npos) ++stalled;
        // The server's own account of a few players who missed snapshots.
        bool skips = false;
        for (auto at = line.find(" skipped "); at != std::string::npos;
             at = line.find(" skipped ", at + 1))
            skips = skips || (at + 9 < line.size() && line[at + 9] != '0');
        if (skips && line.find("] net: ") != std::string::npos && shown < 6) {
            std::printf("%s\n", line.c_str());
            ++shown;
        }
    }
    std::printf(
        "CHURN rooms=%d churners=%d seconds=%d joins=%d rejoins=%d failed=%d rss_start=%.1fMB "
        "rss_end=%.1fMB growth=%.1fKB/1000joins host_snapshots=%d skipped=%d stalled_lines=%d\n",
        rooms, churners_per_room, seconds, joins, rejoins, failed, rss_start,
        samples.empty() ? 0.0 : samples.back().rss, slope * 1024.0 * 1000.0, snapshots, skipped,
        stalled);
    return 0;
}
