// An online world view joining through nginx with "wss://", as deployed:
// the certificate and the host name are checked, and a client that cannot
// check them does not connect.
#include "live_view_fixture.h"
#include "net/client/ws_client_transport.h"
#include "nginx_front.h"

namespace zibble::test {
namespace {

NetWorldView::TransportFactory trusting(const std::string& ca_file) {
    return [ca_file](const std::string& url) -> std::shared_ptr<Protocol::PacketTransport> {
        auto t = std::make_shared<net::WsClientTransport>(net::client_ws_limits(), nullptr,
                                                          WsTlsOptions{ca_file});
        if (!t->connect(url, NetWorldView::CONNECT_TIMEOUT)) return nullptr;
        return t;
    };
}

TEST_F(LiveViewTest, APlayerJoinsThroughTheTlsFrontWithWss) {
    const int port = free_loopback_port();
    const int tls_port = free_loopback_port();
    auto server = launch(port);
    NginxFront front(dir_, tls_port, port);
    ASSERT_TRUE(front.ready()) << front.log();
    const std::string url = "wss://localhost:" + std::to_string(tls_port) + "/ws";

    LivePlayer a;
    a.view->transport_factory = trusting(front.cert());
    a.view->connect_to(url, "create", "", Mode::ENDLESS, "Alice", 1);
    ASSERT_TRUE(run(
        {&a}, [&] { return a.joined || !a.lost.empty(); }, 8.0))
        << front.log();
    ASSERT_TRUE(a.joined) << a.view->last_reason() << "\n" << front.log();
    ASSERT_TRUE(run(
        {&a}, [&] { return a.view->snapshots_received() > 30; }, 3.0));
    EXPECT_NE(a.view->get_snake(a.view->local_id), nullptr);
    EXPECT_GT(a.view->pellet_count, 0);
    a.view->close();

    // The same server under a name its certificate does not carry, and a
    // client that trusts only the system's authorities: neither connects.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"wss://127.0.0.1:" + std::to_string(tls_port) + "/ws", front.cert()},
        {url, ""},
    };
    for (const auto& [address, ca] : refused) {
        SCOPED_TRACE(address + " " + ca);
        LivePlayer p;
        p.view->transport_factory = trusting(ca);
        p.view->connect_to(address, "create", "", Mode::ENDLESS, "Mallory", 1);
        ASSERT_TRUE(run(
            {&p}, [&] { return !p.lost.empty(); }, 8.0));
        EXPECT_EQ(p.lost.front(), "unreachable");
        EXPECT_FALSE(p.joined);
    }
}

}  // namespace
}  // namespace zibble::test
