#pragma once

// A test fixture holding the real WebSocket clients of a server process:
// connects them, pumps them together and keeps them playing while it waits.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server_process.h"

namespace zibble::test {

class LiveClientsTest : public ::testing::Test {
  protected:
    // Starts a connection to the server on `port`; `wait` pumps until it is
    // open (or closed).
    WsTestClient& connect_client(int port, bool wait = true,
                                 const WsLimits& limits = ws_client_limits()) {
        clients_.push_back(std::make_unique<WsTestClient>(io_, limits));
        WsTestClient& c = *clients_.back();
        EXPECT_TRUE(c.ws.connect("ws://127.0.0.1:" + std::to_string(port) + "/ws"));
        if (wait) {
            EXPECT_TRUE(pump([&] { return c.open || c.closed; }));
        }
        return c;
    }

    bool pump(const std::function<bool()>& done, double seconds = 5.0) {
        std::vector<WsTestClient*> all;
        for (auto& c : clients_)
            all.push_back(c.get());
        return pump_until(io_, all, done, seconds);
    }

    // Keeps the `active` clients sending inputs 30 times a second while
    // waiting; `each` runs on every pass of `pass_seconds_`.
    bool play(std::vector<WsTestClient*> active, const std::function<bool()>& done,
              double seconds = 5.0, const std::function<void()>& each = {}) {
        const auto until = SteadyClock::now() + std::chrono::milliseconds(int(seconds * 1000));
        auto next = SteadyClock::now();
        while (SteadyClock::now() < until) {
            if (SteadyClock::now() >= next) {
                for (auto* c : active)
                    if (c->open && !c->closed) c->input(++seq_);
                next += std::chrono::milliseconds(33);
            }
            if (each) each();
            if (pump(done, pass_seconds_)) return true;
        }
        return done();
    }

    double pass_seconds_ = 0.01;
    WsIo io_;
    std::deque<std::unique_ptr<WsTestClient>> clients_;
    int seq_ = 0;
};

}  // namespace zibble::test
