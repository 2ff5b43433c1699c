// Two real WebSocket clients in one room of a real room-server process: each
// keeps its own picture of the room from the welcome, the pellet chunks, the
// events and the snapshots, and the two pictures must agree tick for tick on
// snakes, pellets, deaths and leaderboards.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <unordered_set>

#include "net/protocol/events.h"
#include "server_process.h"

namespace zibble::test {
namespace {

// One client's picture of the room, built only from what it received.
struct RoomPicture {
    // A picture frozen at one snapshot. Pellets are kept as a count and a sum of ids, so ticks
    // compare cheaply without a copy of the set: {3, 8} and {3, 9} both count 2, but sum to 11 and
    // 12.
    struct AtTick {
        std::vector<Protocol::SnapshotEntry> snakes;
        std::size_t pellet_count = 0;
        uint64_t pellet_sum = 0;
    };

    int your_id = -1;
    std::string code;
    uint32_t welcome_tick = 0;
    int welcomes = 0;
    int chunks_expected = 0;
    int chunks_got = 0;
    std::map<int, std::string> names;  // wire id to name, while the snake exists
    std::unordered_set<uint32_t> pellets;
    // Changes only together with `pellets`, through add_pellet, drop_pellet and the reset on a
    // welcome.
    uint64_t pellet_sum = 0;
    std::map<uint32_t, AtTick> at;              // snapshot tick to the picture then
    // Ordered by tick first, so the last element is a latest death; a death reported twice for the
    // same tick and snake counts once.
    std::set<std::pair<uint32_t, int>> deaths;  // (tick, wire id)
    std::vector<Protocol::Leaderboard> boards;
    Protocol::Snapshot last;
    int bad = 0;

    // The check on welcomes matters: before anything arrives both chunk counts are 0 and would
    // compare equal.
    bool ready() const { return welcomes > 0 && chunks_got == chunks_expected; }

    // Looks in the latest snapshot only. The pointer goes into `last`, so it must not be kept
    // across a take() that decodes another snapshot.
    const Protocol::SnapshotEntry* entry(int wire_id) const {
        for (const auto& e : last.snakes)
            if (e.wire_id == wire_id) return &e;
        return nullptr;
    }

    // insert() tells whether the id is new, so a repeat leaves the sum alone: adding 5, 7 and 5
    // again gives 12.
    void add_pellet(uint32_t id) {
        if (pellets.insert(id).second) pellet_sum += id;
    }
    // An id that is not held is not subtracted, which keeps the unsigned sum from wrapping.
    void drop_pellet(uint32_t id) {
        if (pellets.erase(id)) pellet_sum -= id;
    }

    // Packets must be taken in the order they arrived: a snapshot freezes the pellets as the
    // events before it left them.
    void take(Protocol::ByteSpan packet) {
        auto head = Protocol::read_server_header(packet);
        if (!head) {
            ++bad;
            return;
        }
        switch (head->type) {
            case Protocol::S_WELCOME: {
                Protocol::Welcome w;
                if (!Protocol::decode_welcome(head->body, w)) {
                    ++bad;
                    return;
                }
                ++welcomes;
                your_id = w.your_id;
                code = w.code;
                welcome_tick = w.tick;
                // The welcome says how many chunks follow, and ready() stays false until that many
                // have been counted. Names and pellets start over here, while frozen ticks, deaths
                // and boards are kept.
                chunks_expected = w.pellet_chunks;
                chunks_got = 0;
                names.clear();
                for (const auto& s : w.snakes)
                    names[s.wire_id] = s.name;
                pellets.clear();
                pellet_sum = 0;
                break;
            }
            case Protocol::S_PELLETS: {
                std::vector<Protocol::WirePellet> got;
                if (!Protocol::decode_pellet_chunk(head->body, got)) ++bad;
                for (const auto& p : got)
                    add_pellet(p.id);
                // Counted even when decoding failed, so the fault shows up in `bad` and not as a
                // timeout while waiting for ready().
                ++chunks_got;
                break;
            }
            case Protocol::S_EVENTS: {
                Protocol::EventsMessage m;
                if (!Protocol::decode_events(head->body, m)) ++bad;
                for (const auto& e : m.events)
                    apply(m.tick, e);
                break;
            }
            case Protocol::S_SNAPSHOT: {
                if (Protocol::decode_snapshot(head->body, last) != Protocol::SnapshotRead::Complete)
                    ++bad;
                // Ticks seen before the last pellet chunk are left out, since their pellet totals
                // would be partial.
                if (ready()) at[last.head.tick] = AtTick{last.snakes, pellets.size(), pellet_sum};
                break;
            }
            case Protocol::S_LEADERBOARD: {
                Protocol::Leaderboard lb;
                if (!Protocol::decode_leaderboard(head->body, lb)) ++bad;
                boards.push_back(lb);
                break;
            }
            default:
                ++bad;  // no errors or restarts are expected here
                break;
        }
    }

    // An event holds one alternative, so at most one of these tests matches. Other kinds pass
    // without effect and are not counted as bad.
    void apply(uint32_t tick, const Protocol::Event& e) {
        if (const auto* add = std::get_if<Protocol::EvPelletAdd>(&e)) add_pellet(add->pellet.id);
        if (const auto* eat = std::get_if<Protocol::EvPelletEat>(&e)) drop_pellet(eat->id);
        if (const auto* rem = std::get_if<Protocol::EvPelletRemove>(&e)) drop_pellet(rem->id);
        if (const auto* spawn = std::get_if<Protocol::EvSnakeSpawn>(&e))
            names[spawn->snake.wire_id] = spawn->snake.name;
        // A death leaves the name in place; only the removal event erases it.
        if (const auto* die = std::get_if<Protocol::EvSnakeDie>(&e))
            deaths.insert({tick, die->snake});
        if (const auto* gone = std::get_if<Protocol::EvSnakeRemove>(&e)) names.erase(gone->snake);
    }
};

struct PictureClient {
    WsClient ws;
    RoomPicture pic;
    bool open = false;
    bool closed = false;
    int seq = 0;

    explicit PictureClient(WsIo& io) : ws(ws_client_limits(), &io) {}
    // Empties the whole event queue. `open` and `closed` are never reset, so a predicate that runs
    // later still sees what happened.
    void drain() {
        WsEvent e;
        while (ws.next_event(e)) {
            if (e.kind == WsEvent::Kind::Connected) open = true;
            if (e.kind == WsEvent::Kind::Disconnected) closed = true;
            if (e.kind == WsEvent::Kind::Packet) pic.take(e.data);
        }
    }
    // Sequence numbers start at 1 and rise with each input, and the tick of the latest decoded
    // snapshot goes along.
    void steer(double angle) {
        ws.send(Protocol::make_input(++seq, angle, false, 70, pic.last.head.tick));
    }
};

class TwoClients : public ::testing::Test {
  protected:
    void SetUp() override {
        port_ = free_loopback_port();
        server_ = std::make_unique<ServerProcess>(std::vector<std::string>{
            "--server", "--port=" + std::to_string(port_), "--bind=127.0.0.1",
            "--remote-config=" + std::string(ZIBBLE_SOURCE_DIR) +
                "/server/static/config/remote.json"});
        // A fatal failure in SetUp keeps the test body from running against a server that is not
        // there.
        ASSERT_TRUE(server_->started());
        ASSERT_TRUE(server_->wait_listening(port_)) << server_->all_output();
    }

    // Clients are held by pointer, so the returned reference stays valid when others connect. A
    // connection that closes also ends the wait, without using up the 5 seconds.
    PictureClient& connect() {
        clients_.push_back(std::make_unique<PictureClient>(io_));
        PictureClient& c = *clients_.back();
        EXPECT_TRUE(c.ws.connect("ws://127.0.0.1:" + std::to_string(port_) + "/ws"));
        EXPECT_TRUE(run([&] { return c.open || c.closed; }, 5.0));
        return c;
    }

    // Pumps the connections; every 33 ms `steer` runs (inputs keep players active).
    bool run(const std::function<bool()>& done, double seconds,
             const std::function<void()>& steer = {}) {
        // Each pass polls and drains before asking `done`, so the predicate judges what has just
        // arrived.
        const auto until =
            SteadyClock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        auto next = SteadyClock::now();
        while (SteadyClock::now() < until) {
            io_.poll();
            for (auto& c : clients_)
                c->drain();
            if (done()) return true;
            if (steer && SteadyClock::now() >= next) {
                steer();
                // Stepping from the planned time, not from now, keeps the average pace: after a
                // slow pass the missed calls are made up, one per pass.
                next += std::chrono::milliseconds(33);
            }
            io_.wait(0.002);
        }
        return done();
    }

    int port_ = 0;
    std::unique_ptr<ServerProcess> server_;
    // Declared before the clients, which hold a pointer to it, so it is destroyed after them.
    WsIo io_;
    std::deque<std::unique_ptr<PictureClient>> clients_;
};

TEST_F(TwoClients, SeeTheSameSnakesPelletsDeathsAndLeaderboards) {
    PictureClient& a = connect();
    a.ws.send(Protocol::make_join(Protocol::ACTION_CREATE, "", 0, "Alice", 2));
    ASSERT_TRUE(run([&] { return a.pic.ready(); }, 5.0));
    const std::string code = a.pic.code;
    ASSERT_EQ(code.size(), 4u) << server_->all_output();

    PictureClient& b = connect();
    b.ws.send(Protocol::make_join(Protocol::ACTION_JOIN, code, 0, "Bob", 5));

    // Bob coils on the spot; Alice heads for Bob's head and runs into his body.
    const auto steer = [&] {
        // Both snakes are looked up in Alice's picture by the wire ids from the two welcomes;
        // until Bob shows up there, she steers straight along angle 0.
        const Protocol::SnapshotEntry* bob = a.pic.entry(b.pic.your_id);
        const Protocol::SnapshotEntry* alice = a.pic.entry(a.pic.your_id);
        if (alice && bob && alice->alive && bob->alive)
            a.steer(std::atan2(bob->pos.y - alice->pos.y, bob->pos.x - alice->pos.x));
        else
            a.steer(0.0);
        const Protocol::SnapshotEntry* own = b.pic.entry(b.pic.your_id);
        // The target stays 2 radians ahead of his current heading, so he never reaches it and
        // keeps turning.
        b.steer(own ? own->angle + 2.0 : 0.0);
    };
    ASSERT_TRUE(run([&] { return b.pic.ready(); }, 5.0, steer));
    EXPECT_EQ(a.pic.welcomes, 1);
    EXPECT_EQ(b.pic.welcomes, 1);

    // Play until both saw a death after Bob's welcome, then a little longer.
    const auto death_after_welcome = [&](const RoomPicture& p) {
        // The latest death is enough to check: if it is not after the welcome, no earlier one is.
        return !p.deaths.empty() && p.deaths.rbegin()->first > b.pic.welcome_tick;
    };
    ASSERT_TRUE(
        run([&] { return death_after_welcome(a.pic) && death_after_welcome(b.pic); }, 60.0, steer))
        << server_->all_output();
    // The predicate never holds, so this is a plain wait of 2.5 s with steering. It lets snapshots
    // pass the tick of the death and more leaderboards arrive.
    run([] { return false; }, 2.5, steer);

    for (PictureClient* c : {&a, &b}) {
        EXPECT_EQ(c->pic.bad, 0);
        EXPECT_FALSE(c->closed);
    }

    // Each sees the other by name.
    EXPECT_EQ(a.pic.names[b.pic.your_id], "Bob");
    EXPECT_EQ(b.pic.names[a.pic.your_id], "Alice");

    // Snapshot by snapshot: the same snakes and the same pellets.
    int common = 0;
    uint32_t last_common = 0;
    // Walks Bob's ticks, as he joined later; a tick that only one client recorded is skipped.
    for (const auto& [tick, seen_b] : b.pic.at) {
        auto it = a.pic.at.find(tick);
        if (it == a.pic.at.end()) continue;
        ++common;
        // The map is walked in rising order, so this ends as the highest tick both have.
        last_common = tick;
        EXPECT_EQ(it->second.snakes, seen_b.snakes) << "tick " << tick;
        EXPECT_EQ(it->second.pellet_count, seen_b.pellet_count) << "tick " << tick;
        EXPECT_EQ(it->second.pellet_sum, seen_b.pellet_sum) << "tick " << tick;
    }
    // Guards against passing with hardly anything compared: at 30 snapshots a second this is a
    // little over two seconds of shared play.
    EXPECT_GT(common, 60);
    EXPECT_GT(b.pic.at.rbegin()->second.pellet_count, 0u);

    // The same deaths, once each, between Bob's welcome and the last common snapshot.
    const auto window = [&](const RoomPicture& p) {
        std::set<std::pair<uint32_t, int>> out;
        // Leaves out what Bob joined too late to see and the tail that perhaps only one client has
        // received. With a welcome at 200 and a last common tick of 500, deaths at 201 and 500
        // count, those at 200 and 502 do not.
        for (const auto& d : p.deaths)
            if (d.first > b.pic.welcome_tick && d.first <= last_common) out.insert(d);
        return out;
    };
    EXPECT_FALSE(window(b.pic).empty());
    EXPECT_EQ(window(a.pic), window(b.pic));

    // Bob's leaderboards are Alice's of the same seconds: same totals and tops.
    ASSERT_GE(b.pic.boards.size(), 2u);
    const auto& ab = a.pic.boards;
    const auto& bb = b.pic.boards;
    // The size stands for "not found". The loop stops at the first of Alice's boards that equals
    // Bob's first, which lines the two lists up.
    std::size_t start = ab.size();
    for (std::size_t i = 0; i < ab.size() && start == ab.size(); ++i)
        if (ab[i].top == bb[0].top && ab[i].total == bb[0].total) start = i;
    ASSERT_LT(start, ab.size());
    // Compares up to the end of the shorter list: with 6 boards for Alice, 3 for Bob and a match
    // at index 2, min(4, 3) gives 3 pairs. Ranks are not compared, since `your_rank` belongs to
    // the receiver.
    const std::size_t n = std::min(ab.size() - start, bb.size());
    EXPECT_GE(n, 2u);
    for (std::size_t k = 0; k < n; ++k) {
        EXPECT_EQ(ab[start + k].top, bb[k].top) << "board " << k;
        EXPECT_EQ(ab[start + k].total, bb[k].total) << "board " << k;
    }
}

}  // namespace
}  // namespace zibble::test
