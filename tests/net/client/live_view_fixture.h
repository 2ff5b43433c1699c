#pragma once

// Online world views on the real clock against the real room server process
// on a free loopback port, driven the way the match session and the game
// screen drive them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/client/net_world_view.h"
#include "net/server/server_process.h"

namespace zibble::test {

// One player: a view, polled until it joins, then fed inputs and updated.
struct LivePlayer {
    std::shared_ptr<NetWorldView> view = std::make_shared<NetWorldView>();
    bool joined = false;
    std::vector<std::string> lost;
    std::vector<std::string> reconnected;
    double steer = 0.0;

    LivePlayer() {
        view->joined.connect([this](const std::string&) { joined = true; });
        view->connection_lost.connect([this](const std::string& r) { lost.push_back(r); });
        view->reconnected.connect([this](const std::string& c) { reconnected.push_back(c); });
    }
    void frame() {
        if (!joined) {
            view->poll();
            return;
        }
        steer += 0.02;  // a slow circle keeps the snake in the open
        view->send_input(steer, false);
        view->update(1.0 / 60.0);
    }
};

class LiveViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zibble_view_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        shutdown_file_ = (dir_ / "shutdown").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::unique_ptr<ServerProcess> launch(int port) {
        auto p = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--server", "--port=" + std::to_string(port),
                                     "--bind=127.0.0.1", "--shutdown-file=" + shutdown_file_});
        EXPECT_TRUE(p->started());
        EXPECT_TRUE(p->wait_listening(port)) << p->all_output();
        return p;
    }

    // Runs frames of every player at about 60 a second until `done` or the time is up.
    bool run(std::vector<LivePlayer*> players, const std::function<bool()>& done, double seconds) {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < until) {
            for (auto* p : players)
                p->frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return done();
    }

    std::filesystem::path dir_;
    std::string shutdown_file_;
};

}  // namespace zibble::test
