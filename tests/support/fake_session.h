#pragma once

#include <memory>
#include <string>

#include "services/session_api.h"
#include "view/world_view.h"

namespace zibble::test {

// A match session for service tests: it starts nothing, answers a fixed API
// base and a view the test sets, and installs itself as the current session
// while it lives.
class FakeSession final : public SessionApi {
  public:
    FakeSession() : previous_(SessionApi::set_current(this)) {}
    ~FakeSession() override { SessionApi::set_current(previous_); }

    std::string base;
    std::shared_ptr<WorldView> current_view;
    int leaves = 0;  // calls of leave()

    std::shared_ptr<WorldView> view() const override { return current_view; }
    void start_bench() override {}
    void start_offline(Mode) override {}
    void create_room(Mode) override {}
    void join_room(const std::string&) override {}
    void rejoin_room(const std::string&) override {}
    bool create_lan_room(Mode) override { return false; }
    void join_lan_room(const LanRoomInfo&) override {}
    bool is_hosting_lan() const override { return false; }
    void leave() override { ++leaves; }
    void cancel_connect() override {}
    std::string api_base() const override { return base; }

  private:
    SessionApi* previous_;
};

// A view of a room with a code, online or on the LAN.
class RoomView final : public WorldView {
  public:
    RoomView(std::string code, bool on_lan) : lan_(on_lan) { room_code = std::move(code); }
    bool has_lan() const override { return true; }
    bool lan() const override { return lan_; }

  private:
    bool lan_;
};

}  // namespace zibble::test
