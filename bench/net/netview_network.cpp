// The online world view over a played network: the real room server on
// loopback, a relay that adds latency, jitter, bursts and a stall, and one
// view that plays like a player. For each profile it prints the render
// clock's starvation (episodes and milliseconds per minute, the time remote
// snakes spend extrapolated past the newest snapshot), how evenly a remote
// head moves (its per-frame displacement against its true speed), the local
// prediction error (each reconciliation's miss: the shown prediction against
// the server's state replayed to the same client tick) and corrections per
// minute.
//
//   bench_netview_network [--seconds=40] [--profile=NAME]
// With NETVIEW_TRACE set, every starvation episode is described on stderr.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link_relay.h"
#include "net/client/net_world_view.h"
#include "net/server/server_process.h"

using namespace zibble;
using namespace zibble::test;

namespace {

struct Profile {
    const char* name;
    bench::LinkProfile link;
    double stall_at = -1.0;  // seconds into the run; the downstream stalls 1 s
};

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

double mean(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v)
        s += x;
    return v.empty() ? 0.0 : s / static_cast<double>(v.size());
}

double wall() {
    using clock = std::chrono::steady_clock;
    static const auto start = clock::now();
    return std::chrono::duration<double>(clock::now() - start).count();
}

struct Figures {
    double minutes = 0.0;
    int starve_episodes = 0;
    double starve_ms = 0.0;
    std::vector<double> ratio;  // remote head: displacement / (true speed x frame time)
    std::vector<double> miss;   // local: reconciliation misses
    int corrections = 0;        // misses above 2 units
    int teleports = 0;
    double rtt_ms = 0.0;
    double buffer_ms = 0.0;
    int reconnects = 0;
};

Figures run_profile(int server_port, const Profile& p, double seconds) {
    bench::LinkRelay relay(server_port, p.link, 7);
    auto view = std::make_shared<NetWorldView>();
    view->diag_enabled = false;
    bool joined = false;
    Figures f;
    view->joined.connect([&](const std::string&) { joined = true; });
    view->reconnected.connect([&](const std::string&) { ++f.reconnects; });
    // The first reconciliation after a respawn snaps by design: not a miss.
    bool respawned = false;
    view->snake_spawned.connect([&](int64_t id) { respawned = respawned || id == view->local_id; });
    view->debug_log_corrections = true;
    view->connect_to("ws://127.0.0.1:" + std::to_string(relay.port()) + "/ws", "create", "",
                     Mode::ENDLESS, "Bench", 1);
    const double start = wall();
    double next_frame = start;
    double last_frame = start;
    double measure_from = -1.0;
    bool stalled = false;
    std::map<int64_t, Vec2> last_head;
    std::size_t rows_seen = 0;
    double steer = 0.0;
    while (wall() - start < seconds + 10.0) {
        const double now = wall();
        relay.pump(now);
        if (p.stall_at >= 0 && measure_from >= 0 && !stalled && now - measure_from >= p.stall_at) {
            relay.stall_down(now + 1.0);
            stalled = true;
        }
        if (now < next_frame) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            continue;
        }
        next_frame += 1.0 / 60.0;
        if (next_frame < now) next_frame = now;
        const double dt = now - last_frame;
        last_frame = now;
        if (!joined) {
            view->poll();
            if (joined) measure_from = now + 3.0;  // settle first
            continue;
        }
        // A player weaving through the arena, boosting now and then.
        steer += dt * 1.3 * std::sin(now * 0.7);
        view->send_input(steer, std::fmod(now, 7.0) < 1.0);
        if (view->local_id >= 0) {
            const auto me = view->get_snake(view->local_id);
            if (me && !me->alive) view->request_respawn();
        }
        view->update(dt);
        const bool measuring = measure_from >= 0 && now >= measure_from;
        if (measure_from >= 0 && now >= measure_from + seconds) break;
        const RenderClock& clock = view->debug_render_clock();
        if (measuring) {
            if (clock.starving()) f.starve_ms += dt * 1000.0;
            if (clock.starve_began()) {
                ++f.starve_episodes;
                if (std::getenv("NETVIEW_TRACE"))
                    std::fprintf(
                        stderr,
                        "starve at %.2f dt %.1f ms target %.1f p95 %.1f jitter %.1f rate %.3f\n",
                        now - measure_from, dt * 1000.0, clock.delay_target() * 1000.0,
                        clock.gap_p95() * 1000.0, clock.jitter() * 1000.0, clock.rate());
            }
        }
        for (const auto& s : view->get_snakes()) {
            if (s->id == view->local_id) continue;
            auto it = last_head.find(s->id);
            if (measuring && s->alive && it != last_head.end() && dt > 0.0) {
                double speed = s->boosting ? GameConfig::BOOST_SPEED : GameConfig::BASE_SPEED;
                if (s->power == PowerUp::SPEED ||
                    (s->powers.size() > 1 && s->powers[1].kind == PowerUp::SPEED))
                    speed *= GameConfig::SPEED_POWER_MULT;
                const double d = s->head.distance_to(it->second);
                if (d < 200.0) f.ratio.push_back(d / (speed * dt));
            }
            if (s->alive) {
                last_head[s->id] = s->head;
            } else {
                last_head.erase(s->id);
            }
        }
        const auto& rows = view->debug_corrections;
        for (; rows_seen < rows.size(); ++rows_seen) {
            if (respawned) {
                respawned = false;
                continue;
            }
            if (!measuring) continue;
            const double miss = rows[rows_seen][1];
            if (miss > NetWorldView::TELEPORT_DIST) continue;  // counted as teleports
            f.miss.push_back(miss);
            if (miss > 2.0) ++f.corrections;
        }
        if (measuring) {
            f.rtt_ms = view->net_stats.rtt_ms;
            f.buffer_ms = view->net_stats.buffer_ms;
            f.teleports = static_cast<int>(view->net_stats.teleports);
        }
    }
    f.minutes = seconds / 60.0;
    view->close();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 40.0;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--seconds=", 0) == 0) seconds = std::stod(a.substr(10));
        if (a.rfind("--profile=", 0) == 0) only = a.substr(10);
    }
    const Profile profiles[] = {
        {"0ms", {0.0, 0.0, 0.0}},
        {"50+-10ms", {0.040, 0.020, 0.0}},
        {"150+-40ms+bursts", {0.110, 0.080, 0.050}},
        {"50ms+1s-stall", {0.050, 0.0, 0.0}, 15.0},
    };
    const int port = free_loopback_port();
    ServerProcess server({"--server", "--port=" + std::to_string(port), "--bind=127.0.0.1"});
    if (!server.wait_listening(port)) {
        std::fprintf(stderr, "room server did not start\n%s", server.all_output().c_str());
        return 1;
    }
    std::printf("%-18s %9s %11s %27s %24s %9s %5s %6s %6s\n", "profile", "starve/m", "starve_ms/m",
                "remote step/true p5 p50 p95", "pred err mean p95 max", "corr/m", "tele", "rtt",
                "buffer");
    for (const Profile& p : profiles) {
        if (!only.empty() && only != p.name) continue;
        const Figures f = run_profile(port, p, seconds);
        std::printf(
            "%-18s %9.1f %11.0f %9.2f %5.2f %5.2f %5.2f %8.2f %6.2f %7.1f %9.1f %5d %6.0f %6.0f\n",
            p.name, f.starve_episodes / f.minutes, f.starve_ms / f.minutes,
            percentile(f.ratio, 0.05), percentile(f.ratio, 0.5), percentile(f.ratio, 0.95),
            percentile(f.ratio, 1.0), mean(f.miss), percentile(f.miss, 0.95),
            percentile(f.miss, 1.0), f.corrections / f.minutes, f.teleports, f.rtt_ms, f.buffer_ms);
        std::fflush(stdout);
    }
    return 0;
}
