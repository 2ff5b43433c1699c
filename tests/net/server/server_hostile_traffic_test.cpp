// The room server as a process under traffic meant to wear it down: control
// frame floods, sockets held silent, rooms made and dropped in a loop, names
// that carry line breaks of other kinds. Honest players beside the attack keep
// their stream, get in, and see nothing forged.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "live_clients_fixture.h"
#include "net/protocol/codecs.h"
#include "raw_ws_client.h"

namespace zibble::test {
namespace {

using std::chrono::milliseconds;

class HostileTraffic : public LiveClientsTest {
  protected:
    void launch(std::vector<std::string> extra = {}) {
        port_ = free_loopback_port();
        std::vector<std::string> args{"--server", "--port=" + std::to_string(port_),
                                      "--bind=127.0.0.1"};
        args.insert(args.end(), extra.begin(), extra.end());
        server_ = std::make_unique<ServerProcess>(args);
        ASSERT_TRUE(server_->started());
        ASSERT_TRUE(server_->wait_listening(port_)) << server_->all_output();
    }

    WsTestClient& client(bool wait = true) { return connect_client(port_, wait); }

    // Two players in one room, both streaming.
    void start_room(WsTestClient*& a, WsTestClient*& b) {
        a = &client();
        a->join(Protocol::ACTION_CREATE, "", "Alice");
        ASSERT_TRUE(play({a}, [&] { return a->got.welcomes == 1; }));
        b = &client();
        b->join(Protocol::ACTION_JOIN, a->got.welcome.code, "Bob");
        ASSERT_TRUE(play({a, b}, [&] { return b->got.welcomes == 1; }));
    }

    // Plays `active` for `seconds`, and answers the longest time any of them
    // went without a snapshot.
    SteadyClock::duration longest_snapshot_gap(const std::vector<WsTestClient*>& active,
                                               double seconds) {
        std::vector<int> seen;
        std::vector<SteadyClock::time_point> last;
        for (auto* c : active) {
            seen.push_back(c->got.snapshots);
            last.push_back(SteadyClock::now());
        }
        SteadyClock::duration longest{};
        const auto until = SteadyClock::now() + milliseconds(static_cast<int>(seconds * 1000));
        play(
            active, [&] { return SteadyClock::now() >= until; }, seconds + 1,
            [&] {
                for (std::size_t i = 0; i < active.size(); ++i) {
                    const auto now = SteadyClock::now();
                    if (active[i]->got.snapshots != seen[i]) {
                        seen[i] = active[i]->got.snapshots;
                        last[i] = now;
                    }
                    longest = std::max(longest, now - last[i]);
                }
            });
        return longest;
    }

    int port_ = 0;
    std::unique_ptr<ServerProcess> server_;
};

// Connections that never join and send nothing but pings as fast as the
// socket takes them (the pongs read, so the server's writes never back up).
TEST_F(HostileTraffic, APingFloodStallsNoRoomAndItsSendersAreClosedWithinASecond) {
    launch();
    WsTestClient* a = nullptr;
    WsTestClient* b = nullptr;
    start_room(a, b);

    constexpr int kFlooders = 4;
    constexpr double kFloodSeconds = 3.0;
    std::vector<std::unique_ptr<RawWsClient>> flooders;
    for (int i = 0; i < kFlooders; ++i) {
        flooders.push_back(
            std::make_unique<RawWsClient>(port_, "127.0.0." + std::to_string(2 + i)));
        ASSERT_TRUE(flooders.back()->connected());
        flooders.back()->send_upgrade();
    }
    ASSERT_TRUE(play({a, b}, [&] {
        return std::all_of(flooders.begin(), flooders.end(), [](auto& f) { return f->upgraded(); });
    }));

    std::string pings;
    for (int k = 0; k < 500; ++k)
        pings += RawWsClient::frame(0x9, std::vector<uint8_t>(125, 'p'));
    std::atomic<bool> stop{false};
    std::vector<double> closed_after(kFlooders, -1.0);
    std::vector<long> sent(kFlooders, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kFlooders; ++i) {
        threads.emplace_back([&, i] {
            RawWsClient& f = *flooders[static_cast<std::size_t>(i)];
            const auto t0 = SteadyClock::now();
            std::size_t at = 0;
            while (!stop && SteadyClock::now() - t0 < milliseconds(int(kFloodSeconds * 1000))) {
                const std::size_t n = f.write_some(pings.substr(at, 65536));
                sent[static_cast<std::size_t>(i)] += static_cast<long>(n);
                at = (at + n) % pings.size();
                if (f.closed()) {
                    closed_after[static_cast<std::size_t>(i)] =
                        std::chrono::duration<double>(SteadyClock::now() - t0).count();
                    break;
                }
            }
        });
    }
    const auto gap = longest_snapshot_gap({a, b}, kFloodSeconds);
    stop = true;
    for (auto& t : threads)
        t.join();

    // Before, the whole flood (3 s); a loaded machine may stretch a gap, not that far.
    EXPECT_LT(gap, milliseconds(1000))
        << "longest snapshot gap during the flood: " << std::chrono::duration<double>(gap).count()
        << " s";
    for (int i = 0; i < kFlooders; ++i) {
        EXPECT_GE(sent[static_cast<std::size_t>(i)], 65000)
            << "flooder " << i;  // hundreds of pings
        EXPECT_GE(closed_after[static_cast<std::size_t>(i)], 0.0) << "flooder " << i;
        EXPECT_LT(closed_after[static_cast<std::size_t>(i)], 1.5) << "flooder " << i;
    }
    EXPECT_FALSE(a->closed || b->closed);
    EXPECT_EQ(a->got.seq_gaps + b->got.seq_gaps, 0);
}

// Healthy loopback players in a busy room (bots dying, pellets dropped and
// regrown, players joining) get every snapshot, the first one after their
// welcome included: a tick's events queued for a player a moment before its
// snapshot are not a backlog.
TEST_F(HostileTraffic, NoSnapshotIsSkippedOnAHealthyLink) {
    launch();
    WsTestClient& host = client();
    host.join(Protocol::ACTION_CREATE, "", "Host");
    ASSERT_TRUE(play({&host}, [&] { return host.got.welcomes == 1; }));
    std::vector<WsTestClient*> players{&host};
    for (int i = 0; i < 6; ++i) {
        WsTestClient& p = client();
        p.join(Protocol::ACTION_JOIN, host.got.welcome.code, "P" + std::to_string(i));
        players.push_back(&p);
        ASSERT_TRUE(play(players, [&] { return p.got.snapshots > 0; }));
    }
    longest_snapshot_gap(players, 3.0);
    for (auto* p : players) {
        const auto& ticks = p->got.snapshot_ticks;
        ASSERT_EQ(p->got.welcomes, 1);
        ASSERT_GT(ticks.size(), 60u);
        EXPECT_EQ(ticks.front(), p->got.welcome.tick + 2) << "the first snapshot after the welcome";
        int skipped = 0;
        for (std::size_t i = 1; i < ticks.size(); ++i)
            if (ticks[i] - ticks[i - 1] != 2) ++skipped;
        EXPECT_EQ(skipped, 0) << "of " << ticks.size() << " snapshots";
    }
    EXPECT_FALSE(server_->has_line("download stalled")) << server_->all_output();
}

// Plain TCP connections that never send a byte, from many loopback
// addresses, each reopened as soon as the server closes it: the pending
// upgrades are kept as full as a client can keep them.
class SilentCrowd {
  public:
    SilentCrowd(int port, int addresses, int per_address) : port_(port) {
        for (int a = 0; a < addresses; ++a)
            for (int k = 0; k < per_address; ++k)
                sources_.push_back("127.0." + std::to_string(10 + a / 200) + "." +
                                   std::to_string(1 + a % 200));
        fds_.assign(sources_.size(), -1);
    }
    ~SilentCrowd() {
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    // Opens what is closed; answers how many were (re)opened.
    int keep_open() {
        int opened = 0;
        for (std::size_t i = 0; i < fds_.size(); ++i) {
            if (fds_[i] >= 0) {
                char c;
                const ssize_t n = ::recv(fds_[i], &c, 1, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    ::close(fds_[i]);
                    fds_[i] = -1;
                }
            }
            if (fds_[i] < 0) {
                fds_[i] = open(sources_[i]);
                ++opened;
            }
        }
        return opened;
    }

  private:
    int open(const std::string& source) const { return connect_from_loopback(port_, source); }

    int port_;
    std::vector<std::string> sources_;
    std::vector<int> fds_;
};

// 256 silent sockets, whether from one address or spread over many, do not
// keep an honest newcomer out: one address holds only a few pending
// upgrades, and silent ones are cut short while the table is nearly full.
TEST_F(HostileTraffic, SilentSocketsDoNotLockOutNewcomers) {
    launch();
    struct Case {
        int addresses;
        int per_address;
    };
    for (const Case c : {Case{1, 256}, Case{64, 4}}) {
        SCOPED_TRACE(std::to_string(c.addresses) + " addresses");
        SilentCrowd crowd(port_, c.addresses, c.per_address);
        std::atomic<bool> stop{false};
        std::atomic<int> reopened{0};
        std::thread attacker([&] {
            while (!stop) {
                reopened += crowd.keep_open();
                std::this_thread::sleep_for(milliseconds(15));
            }
        });
        std::this_thread::sleep_for(milliseconds(300));  // the crowd is in
        const auto t0 = SteadyClock::now();
        WsTestClient& honest = client(false);
        bool asked = false;
        const bool in = play(
            {&honest}, [&] { return honest.got.welcomes == 1 || honest.closed; }, 6.0,
            [&] {
                if (honest.open && !asked) {
                    honest.join(Protocol::ACTION_CREATE, "", "Honest");
                    asked = true;
                }
            });
        const auto took = SteadyClock::now() - t0;
        stop = true;
        attacker.join();
        EXPECT_TRUE(in && honest.got.welcomes == 1) << "closed: " << honest.closed;
        EXPECT_LT(took, std::chrono::seconds(3));
        EXPECT_GT(reopened.load(), 256);  // the server did close silent sockets
        honest.ws.close();
    }
}

// A reconnect storm: 400 players (through the proxy, so from one address)
// upgrade at once, more than the table of pending upgrades holds; all get in.
TEST_F(HostileTraffic, FourHundredSimultaneousUpgradesAllGetThrough) {
    launch();
    for (int i = 0; i < 400; ++i)
        client(false);
    ASSERT_TRUE(pump(
        [&] {
            return std::all_of(clients_.begin(), clients_.end(),
                               [](auto& c) { return c->open || c->closed; });
        },
        10.0));
    const auto refused =
        std::count_if(clients_.begin(), clients_.end(), [](auto& c) { return c->closed; });
    EXPECT_EQ(refused, 0);
}

// One create-and-drop: a connection from `source` (with `headers` in its
// upgrade) asks for a new room and goes as soon as it has the answer. The
// error code it got, or 0 for a welcome.
int create_and_drop(int port, const std::string& source, const std::string& headers = "") {
    RawWsClient c(port, source);
    c.send_upgrade(headers);
    const auto until = SteadyClock::now() + std::chrono::seconds(5);
    while (!c.upgraded() && !c.closed() && SteadyClock::now() < until)
        std::this_thread::sleep_for(milliseconds(1));
    c.send_binary(
        Protocol::make_join(Protocol::ACTION_CREATE, "", 0, "Churn", 1, -1, -1, 0, "", ""));
    while (c.got.welcomes == 0 && c.got.errors.empty() && !c.closed() && SteadyClock::now() < until)
        std::this_thread::sleep_for(milliseconds(1));
    return c.got.welcomes > 0 ? 0 : c.got.last_error() > 0 ? c.got.last_error() : -1;
}

// The room table cannot be held full by creating rooms and dropping them:
// one source gets a few creates, then the server-busy error. The source is
// the connecting address, or the one a trusted proxy (loopback) forwards;
// the header from anyone else counts for nothing.
TEST_F(HostileTraffic, CreatingAndDroppingRoomsInALoopIsStoppedPerSource) {
    launch();
    const int allowed = 10;  // the default creates per minute per source
    struct Case {
        std::string name;
        std::string source;
        std::function<std::string(int)> headers;  // for the n-th attempt
    };
    const std::vector<Case> cases = {
        {"direct", "127.0.0.2", [](int) { return std::string(); }},
        {"through the proxy", "127.0.0.1",
         [](int) { return std::string("X-Forwarded-For: 203.0.113.50\r\n"); }},
        {"forging the header", "127.0.0.3",
         [](int n) { return "X-Forwarded-For: 203.0.113." + std::to_string(100 + n) + "\r\n"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < allowed; ++n)
            ASSERT_EQ(create_and_drop(port_, c.source, c.headers(n)), 0) << n;
        EXPECT_EQ(create_and_drop(port_, c.source, c.headers(allowed)), Protocol::E_SERVER_FULL);
    }
    // Everyone else still creates: a player on its own address, and another
    // client of the proxy.
    EXPECT_EQ(create_and_drop(port_, "127.0.0.4"), 0);
    EXPECT_EQ(create_and_drop(port_, "127.0.0.1", "X-Forwarded-For: 203.0.113.51\r\n"), 0);
    EXPECT_TRUE(server_->wait_for_line("creates rooms too fast")) << server_->all_output();
}

// One source's stream of refused joins writes a few lines a second, and the
// rest is told in one summary line (at the latest when the server stops).
TEST_F(HostileTraffic, TheLogDoesNotGrowWithTheAbuse) {
    const std::string stop_file =
        ::testing::TempDir() + "zibble_stop_" + std::to_string(::getpid());
    launch({"--shutdown-file=" + stop_file});
    constexpr int kTries = 60;
    for (int i = 0; i < kTries; ++i)
        client(false);
    ASSERT_TRUE(pump([&] {
        for (auto& c : clients_)
            if (!c->open && !c->closed) return false;
        return true;
    }));
    for (auto& c : clients_)
        c->join(Protocol::ACTION_JOIN, "ZZZZ", "Knock");
    ASSERT_TRUE(pump([&] {
        return std::all_of(clients_.begin(), clients_.end(),
                           [](auto& c) { return !c->got.errors.empty(); });
    }));
    std::ofstream(stop_file) << "stop";
    ASSERT_TRUE(server_->wait_for_line("shutdown complete")) << server_->all_output();
    int refused_lines = 0;
    for (const auto& line : server_->lines())
        if (line.find("join failed: room 'ZZZZ' not found") != std::string::npos) ++refused_lines;
    EXPECT_LE(refused_lines, 15);  // a few a second, over the second or two this took
    EXPECT_TRUE(server_->has_line("more lines like \"join failed: room 'ZZZZ' not found (peer "))
        << server_->all_output();
    EXPECT_TRUE(server_->has_line(" from 127.0.0.1 left out in the last "));
}

// A join as a client that does not clean its name first would send it.
Protocol::Bytes join_with_raw_name(int action, const std::string& code, const std::string& name) {
    Protocol::ByteWriter w;
    w.put_u8(Protocol::C_JOIN);
    w.put_u16(static_cast<uint16_t>(Protocol::VERSION));
    w.put_u8(static_cast<uint8_t>(action));
    w.put_u8(0);  // mode
    w.put_u8(1);  // skin
    Protocol::put_code(w, code);
    Protocol::put_str(w, name, Protocol::MAX_NAME_BYTES);
    Protocol::put_opt_u8(w, -1);
    Protocol::put_opt_u8(w, -1);
    w.put_u32(0);
    return w.take();
}

// Characters that break a line for some reader, or reorder it: NEL and the
// other C1 controls, the line and paragraph separators, the byte-order mark,
// the direction isolates.
bool holds_line_breaker(const std::string& s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        const auto b0 = static_cast<uint8_t>(s[i]);
        const auto b1 = static_cast<uint8_t>(s[i + 1]);
        if (b0 == 0xC2 && b1 >= 0x80 && b1 <= 0x9F) return true;
        if (i + 2 >= s.size()) continue;
        const auto b2 = static_cast<uint8_t>(s[i + 2]);
        if (b0 == 0xE2 && b1 == 0x80 && (b2 == 0xA8 || b2 == 0xA9)) return true;
        if (b0 == 0xE2 && b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9) return true;
        if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) return true;
    }
    return false;
}

TEST_F(HostileTraffic, NamesCarryNoLineBreakersIntoTheLogOrOtherPlayersViews) {
    launch();
    WsTestClient& host = client();
    host.join(Protocol::ACTION_CREATE, "", "Host");
    ASSERT_TRUE(play({&host}, [&] { return host.got.welcomes == 1; }));
    const std::string code = host.got.welcome.code;
    struct Case {
        std::string sent;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"x\xC2\x85[stats] rooms=9", "x[stats] rooms=9"},
        {"a\xC2\x80"
         "b\xC2\x9F"
         "c\xE2\x80\xA8"
         "d\xE2\x80\xA9"
         "e",
         "abcde"},
        {"\xEF\xBB\xBF"
         "f\xE2\x81\xA6"
         "g\xE2\x81\xA7"
         "h\xE2\x81\xA8"
         "i\xE2\x81\xA9"
         "j",
         "fghij"},
    };
    std::vector<WsTestClient*> players{&host};
    for (const Case& c : cases) {
        WsTestClient& p = client();
        p.send(join_with_raw_name(Protocol::ACTION_JOIN, code, c.sent));
        players.push_back(&p);
    }
    ASSERT_TRUE(play(players, [&] {
        return std::all_of(players.begin(), players.end(),
                           [](auto* p) { return p->got.welcomes >= 1; });
    }));
    // A fresh look at the room, as a player who comes in now gets it.
    WsTestClient& late = client();
    late.join(Protocol::ACTION_JOIN, code, "Late");
    players.push_back(&late);
    ASSERT_TRUE(play(players, [&] { return late.got.welcomes == 1; }));
    std::vector<std::string> names;
    for (const auto& s : late.got.welcome.snakes)
        names.push_back(s.name);
    for (const Case& c : cases) {
        EXPECT_NE(std::find(names.begin(), names.end(), c.shown), names.end()) << c.shown;
        EXPECT_TRUE(server_->has_line("'" + c.shown + "' joined")) << c.shown;
    }
    for (const auto& n : names)
        EXPECT_FALSE(holds_line_breaker(n)) << n;
    for (const auto& line : server_->lines())
        EXPECT_FALSE(holds_line_breaker(line)) << line;
}

}  // namespace
}  // namespace zibble::test
