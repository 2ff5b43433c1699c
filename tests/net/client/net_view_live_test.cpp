// Online world views against the real room server: two players in one room
// see the same room, and a server restart in the middle of a match is
// survived by rejoining with the reconnect token.
#include <algorithm>
#include <fstream>
#include <set>

#include "live_view_fixture.h"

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

TEST_F(LiveViewTest, TwoPlayersInOneRoomSeeTheSameSnakesPelletsAndDeaths) {
    const int port = free_loopback_port();
    auto server = launch(port);
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/ws";
    LivePlayer a, b;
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

    std::vector<int64_t> deaths_a, deaths_b;
    a.view->snake_died.connect([&](int64_t id, int64_t, Vec2, double) { deaths_a.push_back(id); });
    b.view->snake_died.connect([&](int64_t id, int64_t, Vec2, double) { deaths_b.push_back(id); });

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
    // Deaths reach both, in the same order (the last one may still be on its way).
    const std::size_t n = std::min(deaths_a.size(), deaths_b.size());
    EXPECT_LE(std::max(deaths_a.size(), deaths_b.size()) - n, 1u);
    // Compared as lists, so that a failure shows both orders.
    EXPECT_EQ(std::vector<int64_t>(deaths_a.begin(), deaths_a.begin() + n),
              std::vector<int64_t>(deaths_b.begin(), deaths_b.begin() + n));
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
