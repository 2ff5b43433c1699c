// Load on a live room server over loopback: many full rooms of WebSocket
// clients that join, steer 30 times a second and acknowledge snapshots like
// the game does. Reports per-client bytes per second, snapshot gap
// percentiles over all clients and the worst client, and the server's own
// tick figures from its log.
//
//   bench_room_load [--rooms=50] [--seconds=35] [--warmup=5] [--server-cpu=N]
//                   [--server-program=PATH]
// --server-cpu pins the server to one CPU; --server-program runs another
// build's zibble (to compare two builds with the same clients).
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench_server.h"
#include "net/server/server_process.h"
#include "platform/sys/files.h"

using namespace zibble;
using namespace zibble::test;
using zibble::bench::pct;

namespace {

// One simulated player. The socket keeps using the WsIo it was built with, so that object must
// outlive the client. The flags and counters are filled by drain and read directly by main.
struct LoadClient {
    explicit LoadClient(WsIo& io) : ws(ws_client_limits(), &io) {}
    WsClient ws;
    ServerMessages got;  // used for its decoders; counters are kept below
    bool open = false;
    bool closed = false;
    int welcomes = 0;
    std::string code;
    // Tick of the newest snapshot received, sent back with every input; 0 until the first one
    // arrives.
    uint32_t last_tick = 0;
    int seq = 0;
    bool measuring = false;
    int64_t bytes = 0;
    // Arrival time of the previous snapshot in seconds since the program's start point. Negative
    // means there is none, so the next snapshot sets a starting point and records no gap.
    double last_snap = -1;
    std::vector<double> gaps_ms;

    // Handles every waiting event with the one time the caller passes in. Two snapshots found in
    // the same call therefore give a gap of 0, and gaps are only as fine as the polling rounds.
    void drain(double now) {
        WsEvent e;
        while (ws.next_event(e)) {
            if (e.kind == WsEvent::Kind::Connected) open = true;
            if (e.kind == WsEvent::Kind::Disconnected) closed = true;
            // Connection events stop here once their flag is set. Empty packets stop here too,
            // which makes reading the type from data[0] valid.
            if (e.kind != WsEvent::Kind::Packet || e.data.empty()) continue;
            if (measuring) bytes += static_cast<int64_t>(e.data.size());
            const uint8_t type = e.data[0];
            // The tick is bytes 1 to 4, lowest byte first: 2C 01 00 00 reads as 0x12C, which is
            // 300. The top byte is made unsigned before the shift, as it could otherwise reach the
            // sign bit of an int.
            if (type == Protocol::S_SNAPSHOT) {
                // Only the head matters here: the tick to acknowledge.
                if (e.data.size() >= 5)
                    last_tick = e.data[1] | (e.data[2] << 8) | (e.data[3] << 16) |
                                (static_cast<uint32_t>(e.data[4]) << 24);
                if (measuring && last_snap >= 0) gaps_ms.push_back((now - last_snap) * 1000.0);
                last_snap = now;
            } else if (type == Protocol::S_WELCOME) {
                Protocol::Welcome w;
                auto head = Protocol::read_server_header(e.data);
                if (head && Protocol::decode_welcome(head->body, w)) code = w.code;
                // Counts the message itself, whether or not it decoded; code changes only after a
                // successful decode.
                ++welcomes;
            }
        }
    }
    // The sequence number starts at 1. The steering value grows by 0.05 per input, and the flag is
    // true on every 40th input, about once in 1.3 seconds at 30 inputs a second.
    void input() {
        ++seq;
        ws.send(Protocol::make_input(seq, 0.05 * seq, seq % 40 == 0, 70, last_tick));
    }
};

// "P7" and the like. (Built by appending: GCC 12 at -O3 warns falsely on
// a one-letter literal + std::string.)
std::string player_name(char letter, int n) {
    std::string s(1, letter);
    s += std::to_string(n);
    return s;
}

// User plus system time the process has used since it started, so callers subtract two readings.
// Gives 0 when the stat file cannot be read, as after the process has gone.
double cpu_seconds(int pid) {
    const std::string s = read_file("/proc/" + std::to_string(pid) + "/stat").value_or("");
    // The program name stands in parentheses and may itself hold spaces or parentheses, so fields
    // are counted from the last closing one.
    const auto close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream in(s.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // The text after the name begins with field 3. Fields 14 and 15 are user and system time in
    // clock ticks: 250 and 50 at 100 ticks a second make 3.0 seconds.
    for (int i = 3; i <= 15; ++i) {
        in >> field;
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The process's resident memory in MiB (VmRSS of /proc/<pid>/status).
double resident_mib(int pid) {
    const std::string s = read_file("/proc/" + std::to_string(pid) + "/status").value_or("");
    const auto at = s.find("VmRSS:");
    if (at == std::string::npos) return 0;
    // The 6 skips the label, strtod skips the blanks after it, and the figure is in kB: 20480
    // becomes 20.0.
    return std::strtod(s.c_str() + at + 6, nullptr) / 1024.0;
}

// User plus system time of this whole process so far; main takes a reading at the start of
// measuring and subtracts it.
double own_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

constexpr const char* USAGE =
    "usage: bench_room_load [--rooms=N] [--seconds=N] [--warmup=N] [--server-cpu=N]\n"
    "                       [--server-program=PATH]\n"
    "  --rooms=N            full rooms of 12 clients (default 50)\n"
    "  --seconds=N          seconds measured after the warm-up (default 35)\n"
    "  --warmup=N           seconds of play before measuring (default 5)\n"
    "  --server-cpu=N       pin the server to CPU N\n"
    "  --server-program=P   run this zibble program as the server\n";

struct Options {
    int rooms = 50;
    int seconds = 35;
    int warmup = 5;
    // -1 leaves the server unpinned. It can only come from this default, since parse_count accepts
    // no sign.
    int server_cpu = -1;
    std::string program = ZIBBLE_BINARY;
};

// A whole non-negative number, nothing after it.
bool parse_count(std::string_view text, int& out) {
    // Nine digits at most keep v within 999999999, so the multiplication cannot overflow an int.
    // On failure out keeps its old value: "12x" is refused at the x, before anything is stored.
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// -1 to go on; else the exit code (0 after --help, 2 for an option that is
// unknown or has a bad value, with the usage on standard error).
int parse_options(int argc, char** argv, Options& opt) {
    struct Numeric {
        std::string_view name;
        int* value;
    };
    // The names include the equals sign, so "--rooms" alone counts as unknown. Values are written
    // straight into opt, and a repeated option overwrites the earlier one.
    const Numeric numeric[] = {{"--rooms=", &opt.rooms},
                               {"--seconds=", &opt.seconds},
                               {"--warmup=", &opt.warmup},
                               {"--server-cpu=", &opt.server_cpu}};
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        bool known = false;
        bool valid = true;
        for (const Numeric& n : numeric) {
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            if (a.rfind(n.name, 0) != 0) continue;
            known = true;
            valid = parse_count(a.substr(n.name.size()), *n.value);
        }
        constexpr std::string_view program_option = "--server-program=";
        if (a.rfind(program_option, 0) == 0) {
            known = true;
            opt.program = std::string(a.substr(program_option.size()));
            valid = !opt.program.empty();
        }
        // The first bad argument ends parsing. Options before it are already stored in opt, but
        // the caller exits on the returned code and does not use them.
        if (!known || !valid) {
            std::fprintf(stderr, "bench_room_load: %s option: %s\n%s",
                         known ? "bad value in" : "unknown", argv[i], USAGE);
            return 2;
        }
    }
    return -1;
}

}  // namespace

// Starts the server, fills the rooms, plays through the warm-up and the measured time, then prints
// the report. Returns 1 if the server does not come up or ends before the report.
int main(int argc, char** argv) {
    Options opt;
    if (const int code = parse_options(argc, argv, opt); code >= 0) return code;
    const int rooms = opt.rooms;
    const int seconds = opt.seconds;
    const int warmup = opt.warmup;
    const int server_cpu = opt.server_cpu;
    const std::string program = opt.program;
    const int port = free_loopback_port();
    // Every room is made from this one address.
    ServerProcess server({"--server", "--port=" + std::to_string(port), "--bind=127.0.0.1",
                          "--room-creates-per-minute=0"},
                         {}, program);
    // Done before waiting for the server to listen, because threads inherit the CPU mask of the
    // thread that starts them. A failed pin only prints a warning and the run goes on.
    if (server_cpu >= 0 && server.started()) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(server_cpu, &set);
        if (sched_setaffinity(server.pid(), sizeof set, &set) != 0)
            std::fprintf(stderr, "cannot pin the server to cpu %d\n", server_cpu);
    }
    // All times below are seconds since this point. The limit of 60 in the filling loops also
    // counts from here, so all rooms share it.
    const auto t_start = SteadyClock::now();
    auto now = [&] { return std::chrono::duration<double>(SteadyClock::now() - t_start).count(); };
    if (!server.wait_for_line("listening on")) {
        std::fprintf(stderr, "server did not start\n%s", server.all_output().c_str());
        return 1;
    }

    // Declared before the clients so that it is destroyed after them; each client's socket holds a
    // pointer to it.
    WsIo io;
    // A deque keeps references valid when elements are added at the end; host is still used after
    // eleven more clients have been added.
    std::deque<LoadClient> clients;
    // While rooms are being filled, the players already in keep steering, so
    // their streams do not pause as quiet ones.
    double next_setup_input = 0;
    double next_log_read = 0;
    // Runs at least one round even for a time of 0, which is how the play loop calls it. Each
    // round polls the sockets once and then drains every client with the same time stamp.
    auto pump = [&](double s) {
        const double until = now() + s;
        do {
            io.poll();
            const double t = now();
            // The server's log is read as it comes: a pipe left full would
            // cost the server its log lines (and an older server its loop).
            if (t >= next_log_read) {
                next_log_read = t + 0.1;
                server.read_output();
            }
            for (auto& c : clients)
                c.drain(t);
            if (t >= next_setup_input) {
                next_setup_input = t + 1.0 / 30.0;
                for (auto& c : clients)
                    if (c.welcomes > 0 && !c.closed) c.input();
            }
            io.wait(0.0005);
        } while (now() < until);
    };
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/ws";

    // Rooms one after another: the first player creates, eleven join by code.
    for (int r = 0; r < rooms; ++r) {
        LoadClient& host = clients.emplace_back(io);
        host.ws.connect(url);
        // The join can be sent only on an open connection. The second wait, for the welcome, is
        // needed because that message brings the room code the other eleven join with.
        while (!host.open && !host.closed && now() < 60)
            pump(0.001);
        host.ws.send(Protocol::make_join(Protocol::ACTION_CREATE, "", 0, player_name('H', r), r));
        while (host.welcomes == 0 && !host.closed && now() < 60)
            pump(0.001);
        for (int i = 1; i < 12; ++i) {
            LoadClient& c = clients.emplace_back(io);
            c.ws.connect(url);
        }
        // Index of the room's first joining client: 1 for the first room (12 - 11), 13 for the
        // second (24 - 11). Using the index in the names keeps them different across rooms.
        const std::size_t first = clients.size() - 11;
        auto all_open = [&] {
            // A closed client counts as settled, so one failed connection does not hold up the
            // room until the time limit.
            for (std::size_t i = first; i < clients.size(); ++i)
                if (!clients[i].open && !clients[i].closed) return false;
            return true;
        };
        while (!all_open() && now() < 60)
            pump(0.001);
        // Nothing waits for these welcomes; they are picked up by later pump calls, while the next
        // room fills or play begins.
        for (std::size_t i = first; i < clients.size(); ++i)
            clients[i].ws.send(Protocol::make_join(Protocol::ACTION_JOIN, host.code, 0,
                                                   player_name('C', static_cast<int>(i)),
                                                   static_cast<int>(i)));
    }

    next_setup_input = 1e30;  // from here on the play loop steers
    // Play: inputs at 30 Hz, staggered over the clients.
    const double play_start = now();
    double next_input = play_start;
    int phase = 0;
    bool measuring = false;
    double measure_start = 0;
    double cpu0 = 0;
    double own0 = 0;
    std::size_t log_mark = 0;
    const int pid = server.pid();
    while (now() < play_start + warmup + seconds) {
        // All baselines are taken in the same pass so the rates cover one window. Clearing
        // last_snap keeps a gap that began in the warm-up out of the figures, and log_mark does
        // the same for log lines.
        if (!measuring && now() >= play_start + warmup) {
            measuring = true;
            measure_start = now();
            cpu0 = cpu_seconds(pid);
            own0 = own_cpu_seconds();
            log_mark = server.lines().size();
            for (auto& c : clients) {
                c.measuring = true;
                c.last_snap = -1;
            }
        }
        if (now() >= next_input) {
            // A tenth of the clients every 3.3 ms: each sends 30 inputs a second.
            for (std::size_t i = static_cast<std::size_t>(phase); i < clients.size(); i += 10)
                if (clients[i].open && !clients[i].closed) clients[i].input();
            phase = (phase + 1) % 10;
            // Advances by a fixed step from the planned time, not from now, so a late round is
            // made up in the following passes and the average rate holds.
            next_input += 1.0 / 300.0;
        }
        pump(0.0);
    }
    // The time that really passed, which the rates divide by; the last round can carry it a little
    // past the requested seconds.
    const double measured = now() - measure_start;
    if (auto code = server.exit_code()) {
        std::fprintf(stderr, "server ended early with code %d; its last lines:\n", *code);
        const auto& l = server.lines();
        // Starts 20 lines from the end. The size check comes first because the subtraction is
        // unsigned and would wrap on a shorter log.
        for (std::size_t i = l.size() > 20 ? l.size() - 20 : 0; i < l.size(); ++i)
            std::fprintf(stderr, "%s\n", l[i].c_str());
        return 1;
    }
    const double cpu = cpu_seconds(pid) - cpu0;

    std::vector<double> all_gaps, bytes_per_s, client_p95;
    int open = 0, joined = 0, over40 = 0;
    for (auto& c : clients) {
        if (c.open && !c.closed) ++open;
        if (c.welcomes > 0) ++joined;
        all_gaps.insert(all_gaps.end(), c.gaps_ms.begin(), c.gaps_ms.end());
        // Clients that closed early stay in the figures: their bytes up to that moment are divided
        // by the full window.
        bytes_per_s.push_back(static_cast<double>(c.bytes) / measured);
        const double p = pct(c.gaps_ms, 0.95);
        client_p95.push_back(p);
        if (p > 40.0) ++over40;
    }
    std::printf("rooms %d, clients %zu (open %d, joined %d), measured %.1f s\n", rooms,
                clients.size(), open, joined, measured);
    // The empty checks matter with --rooms=0, where there is no smallest or largest element to
    // read and the mean would divide by zero.
    std::printf("per-client bytes/s: mean %.0f  min %.0f  max %.0f\n",
                bytes_per_s.empty() ? 0.0 : [&] {
                    double s = 0;
                    for (double b : bytes_per_s) s += b;
                    return s / static_cast<double>(bytes_per_s.size());
                }(),
                bytes_per_s.empty() ? 0.0 : *std::min_element(bytes_per_s.begin(), bytes_per_s.end()),
                bytes_per_s.empty() ? 0.0 : *std::max_element(bytes_per_s.begin(), bytes_per_s.end()));
    std::printf("snapshot gap ms, all clients: p50 %.1f  p95 %.1f  p99 %.1f  max %.1f\n",
                pct(all_gaps, 0.5), pct(all_gaps, 0.95), pct(all_gaps, 0.99), pct(all_gaps, 1.0));
    std::printf("snapshot gap p95 per client: worst %.1f ms, clients above 40 ms: %d\n",
                pct(client_p95, 1.0), over40);
    // 17.5 CPU seconds in a window of 35 print as 50 %. A server busy on several threads can pass
    // 100.
    std::printf("server cpu: %.1f %% of one core\n", 100.0 * cpu / measured);
    const double rss = resident_mib(pid);
    // Divides the whole process's memory, its fixed part included, so the figure per room falls as
    // rooms are added. The lower bound of 1 avoids dividing by zero.
    std::printf("server resident memory: %.1f MiB, %.2f MiB per room\n", rss,
                rss / std::max(1, rooms));
    const auto& lines = server.lines();
    for (std::size_t i = log_mark; i < lines.size(); ++i) {
        if (lines[i].find("[stats]") != std::string::npos)
            std::printf("server: %s\n", lines[i].c_str());
    }
    // The rooms' own view: tick time and the gaps between snapshot sends.
    std::vector<double> tick_p95, gap_p95;
    for (std::size_t i = log_mark; i < lines.size(); ++i) {
        const auto p = lines[i].find("] net: tick p95 ");
        if (p == std::string::npos) continue;
        // 16 is the length of the marker just found, and 17 below is that of the second one. atof
        // reads the number that follows and stops at the first character that cannot belong to it.
        tick_p95.push_back(std::atof(lines[i].c_str() + p + 16));
        // Searches from the first marker onward. A line without this part still adds its tick
        // figure, so the two lists can differ in length.
        const auto g = lines[i].find("snapshot gap p95 ", p);
        if (g != std::string::npos) gap_p95.push_back(std::atof(lines[i].c_str() + g + 17));
    }
    if (!tick_p95.empty()) {
        std::printf("server rooms' net lines: %zu; room tick p95: median %.1f worst %.1f ms\n",
                    tick_p95.size(), pct(tick_p95, 0.5), pct(tick_p95, 1.0));
        std::printf("server-side snapshot gap p95: median %.0f worst %.0f ms\n", pct(gap_p95, 0.5),
                    pct(gap_p95, 1.0));
    }
    std::map<std::string, int> close_reasons;
    for (auto& c : clients)
        if (c.closed) close_reasons[c.ws.error()] += 1;
    for (const auto& [why, n] : close_reasons)
        std::printf("clients closed: %d (%s)\n", n, why.c_str());
    // Why clients were lost, from the server's own lines.
    int quiet = 0, cannot_keep_up = 0, kicked = 0, dropped = 0;
    // Goes through the whole log, filling and warm-up included, unlike the figures above that
    // start at log_mark. Each comparison adds 0 or 1, and one line can count under several
    // headings.
    for (const auto& l : lines) {
        quiet += l.find("went quiet") != std::string::npos;
        cannot_keep_up += l.find("cannot keep up") != std::string::npos;
        kicked += l.find("' kicked (") != std::string::npos;
        dropped += l.find("' dropped") != std::string::npos;
    }
    std::printf("server lines: went quiet %d, cannot keep up %d, kicked %d, dropped %d\n", quiet,
                cannot_keep_up, kicked, dropped);
    // One loop drives all the clients, so a value near 100 means this program may itself be
    // delaying the snapshots it times. The reading includes the work of the report above.
    std::printf("load program cpu: %.1f %% of one core\n",
                100.0 * (own_cpu_seconds() - own0) / measured);
    return 0;
}
