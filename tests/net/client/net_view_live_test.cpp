// Online world views against the real room server: two players in one room
// see the same room, and a server restart in the middle of a match is
// survived by rejoining with the reconnect token.
#include <algorithm>
#include <fstream>
#include <ostream>
#include <set>

#include "live_view_fixture.h"
#include "net/protocol/constants.h"
#include "net/protocol/events.h"
#include "net/protocol/server_messages.h"

namespace zibble::test {
namespace {

std::set<int64_t> snake_ids(NetWorldView& v) {
    std::set<int64_t> ids;
    for (const auto& s : v.get_snakes())
        ids.insert(s->id);
    return ids;
}

std::set<uint32_t> pellet_set(const NetWorldView& v) {
    return {v.pellet_ids().begin(), v.pellet_ids().end()};
}

std::size_t difference(const std::set<uint32_t>& a, const std::set<uint32_t>& b) {
    std::vector<uint32_t> d;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
    return d.size();
}

// One death, with the tick of the events message that carried it (-1 while
// a shown death is not matched to a received one).
struct Death {
    int64_t tick = -1;
    int64_t id = 0;
    Vec2 pos;
    double mass = 0.0;
    bool operator==(const Death&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Death& d) {
    return os << d.id << "@" << d.tick;
}

// What one player's link carried: its welcome tick, the deaths in arrival
// order and the newest events tick.
struct Received {
    int64_t welcome_tick = -1;
    int64_t newest_events_tick = -1;
    std::vector<Death> deaths;
};

Received read_record(const std::vector<Protocol::Bytes>& record) {
    Received out;
    for (const Protocol::Bytes& packet : record) {
        const auto head = Protocol::read_server_header(packet);
        if (!head) continue;
        Protocol::Welcome w;
        if (head->type == Protocol::S_WELCOME && Protocol::decode_welcome(head->body, w))
            out.welcome_tick = w.tick;
        Protocol::EventReader reader;
        if (head->type != Protocol::S_EVENTS || !reader.open(head->body)) continue;
        out.newest_events_tick = reader.tick();
        Protocol::Event ev;
        while (reader.next(ev) == Protocol::EventReader::Next::Entry)
            if (const auto* die = std::get_if<Protocol::EvSnakeDie>(&ev))
                out.deaths.push_back({reader.tick(), die->snake, die->pos, die->mass});
    }
    return out;
}

// Deaths whose tick lies in (after, until): the newest tick's events may
// still be split between messages.
std::vector<Death> between(const std::vector<Death>& deaths, int64_t after, int64_t until) {
    std::vector<Death> out;
    for (const Death& d : deaths)
        if (d.tick > after && d.tick < until) out.push_back(d);
    return out;
}

// What a player's view promises about the deaths it shows: each received
// death once; the player's own as soon as it arrives, every other one when
// the render clock reaches its tick, in arrival order. So the own death may
// come ahead of others with an earlier tick, never after one with a later.
void expect_shown_as_received(std::vector<Death> shown, const Received& got, int64_t own_id,
                              double render_tick, const char* who) {
    SCOPED_TRACE(who);
    std::vector<bool> used(got.deaths.size(), false);
    for (Death& d : shown) {
        for (std::size_t i = 0; i < got.deaths.size() && d.tick < 0; ++i) {
            const Death& r = got.deaths[i];
            if (used[i] || r.id != d.id || r.pos != d.pos || r.mass != d.mass) continue;
            used[i] = true;
            d.tick = r.tick;
        }
        EXPECT_GE(d.tick, 0) << "shown but never received, or shown twice: " << d;
    }
    std::vector<Death> own_shown, own_got, others_shown, others_due;
    for (const Death& d : shown)
        (d.id == own_id ? own_shown : others_shown).push_back(d);
    for (const Death& d : got.deaths) {
        if (d.id == own_id) {
            own_got.push_back(d);
        } else if (static_cast<double>(d.tick) <= render_tick) {
            others_due.push_back(d);
        }
    }
    EXPECT_EQ(own_shown, own_got);
    // Every other death that came due is shown, in arrival order; more may
    // follow when the clock stepped back after a stall.
    ASSERT_LE(others_due.size(), others_shown.size()) << testing::PrintToString(got.deaths);
    EXPECT_EQ(others_due,
              std::vector<Death>(others_shown.begin(), others_shown.begin() + others_due.size()));
    for (std::size_t j = 0; j < shown.size(); ++j) {
        if (shown[j].id != own_id) continue;
        for (std::size_t i = 0; i < j; ++i)
            EXPECT_LE(shown[i].tick, shown[j].tick)
                << "own death " << shown[j] << " shown after " << shown[i] << " in "
                << testing::PrintToString(shown);
    }
}

TEST_F(LiveViewTest, TwoPlayersInOneRoomSeeTheSameSnakesPelletsAndDeaths) {
    const int port = free_loopback_port();
    auto server = launch(port);
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/ws";
    LivePlayer a, b;
    std::vector<Death> deaths_a, deaths_b;
    for (auto [p, deaths] : {std::pair{&a, &deaths_a}, std::pair{&b, &deaths_b}}) {
        p->view->debug_recording = true;
        p->view->snake_died.connect([deaths](int64_t id, int64_t, Vec2 pos, double mass) {
            deaths->push_back({-1, id, pos, mass});
        });
    }
    a.view->connect_to(url, "create", "", Mode::ENDLESS, "Alice", 1);
    ASSERT_TRUE(run(
        {&a}, [&] { return a.joined; }, 5.0))
        << server->all_output();
    ASSERT_EQ(a.view->room_code.size(), 4u);
    b.view->connect_to(url, "join", a.view->room_code, Mode::ENDLESS, "Bob", 2);
    ASSERT_TRUE(run(
        {&a, &b}, [&] { return b.joined; }, 5.0));
    EXPECT_EQ(b.view->room_code, a.view->room_code);
    EXPECT_NE(a.view->local_id, b.view->local_id);

    // Each sees the other by name, the same snakes and nearly the same
    // pellets (a frame apart, a few events may not have come due yet).
    bool same = false;
    run(
        {&a, &b},
        [&] {
            auto other = a.view->get_snake(b.view->local_id);
            same = other && other->name == "Bob" && snake_ids(*a.view) == snake_ids(*b.view) &&
                   a.view->pellet_count > 100 &&
                   difference(pellet_set(*a.view), pellet_set(*b.view)) <= 4;
            return same;
        },
        6.0);
    EXPECT_TRUE(same);
    EXPECT_EQ(a.view->get_snake(a.view->local_id)->name, "Alice");

    // Playing on: where B shows A's snake is where A shows it, give or take
    // the playback delay and the prediction ahead of the server.
    run(
        {&a, &b}, [] { return false; }, 3.0);
    const auto mine = a.view->get_snake(a.view->local_id);
    const auto seen = b.view->get_snake(a.view->local_id);
    ASSERT_TRUE(mine && seen);
    if (mine->alive && seen->alive) {
        EXPECT_LT(mine->head.distance_to(seen->head), 150.0);
    }
    EXPECT_GT(a.view->snapshots_received(), 60);
    EXPECT_TRUE(a.view->net_stats.filled);
    EXPECT_GT(a.view->net_stats.pkts_s, 20.0);

    // Deaths: the server sends both the same ones, with the same ticks, in
    // the same order, from the later welcome on (B never hears of those
    // before it joined) up to what both have received. Each shows its own
    // death on arrival and the others a playback delay later, so the two
    // lists of shown deaths may legitimately differ in order around a
    // player's own death; each list is checked against what its link carried.
    const Received got_a = read_record(a.view->debug_record);
    const Received got_b = read_record(b.view->debug_record);
    const int64_t from = std::max(got_a.welcome_tick, got_b.welcome_tick);
    const int64_t until = std::min(got_a.newest_events_tick, got_b.newest_events_tick);
    EXPECT_EQ(between(got_a.deaths, from, until), between(got_b.deaths, from, until));
    expect_shown_as_received(deaths_a, got_a, a.view->local_id, a.view->debug_render_tick(), "A");
    expect_shown_as_received(deaths_b, got_b, b.view->local_id, b.view->debug_render_tick(), "B");
    EXPECT_TRUE(a.lost.empty());
    EXPECT_TRUE(b.lost.empty());
    a.view->close();
    b.view->close();
}

TEST_F(LiveViewTest, AServerRestartMidMatchIsSurvivedByRejoiningWithTheToken) {
    const int port = free_loopback_port();
    auto server = launch(port);
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/ws";
    LivePlayer a;
    a.view->connect_to(url, "create", "", Mode::ENDLESS, "Alice", 1);
    ASSERT_TRUE(run(
        {&a}, [&] { return a.joined; }, 5.0))
        << server->all_output();
    const std::string code = a.view->room_code;
    run(
        {&a}, [] { return false; }, 0.5);

    std::ofstream(shutdown_file_) << "restart";
    ASSERT_TRUE(run(
        {&a}, [&] { return !a.lost.empty(); }, 5.0));
    EXPECT_EQ(a.lost.front(), "server_restart");
    EXPECT_TRUE(a.view->reconnecting());
    ASSERT_TRUE(run(
        {&a}, [&] { return server->exit_code().has_value(); }, 6.0));
    EXPECT_EQ(server->exit_code(), 0);
    std::filesystem::remove(shutdown_file_);
    server = launch(port);

    ASSERT_TRUE(run(
        {&a}, [&] { return !a.reconnected.empty(); }, 10.0))
        << a.view->last_reason();
    EXPECT_EQ(a.reconnected.front(), code);
    EXPECT_EQ(a.view->room_code, code);
    EXPECT_FALSE(a.view->reconnecting());
    EXPECT_EQ(a.lost.size(), 1u);
    ASSERT_TRUE(run(
        {&a}, [&] { return a.view->get_snake(a.view->local_id) != nullptr; }, 2.0));
    a.view->close();
}

}  // namespace
}  // namespace zibble::test
