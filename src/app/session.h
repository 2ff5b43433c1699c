#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/node.h"
#include "services/session_api.h"

namespace zibble {

class LanHost;
class SceneTree;
class NetWorldView;

// The app-wide match session: a node named "Session" directly under the
// tree's root from start-up to exit. It owns the current match's view,
// starts every kind of match, carries an online start through its
// connection phase (polling the pending view every frame until it joins or
// fails), switches between the game screen and the menu, and knows where the
// room server and the player API are.
//
// While it is in a tree it is the current SessionApi.
//
// States: idle (the menu) → pending (an online view connecting; view() is
// null) → in match (view() set, the game screen shows it). Every new start
// first closes the current view and any pending one, so a late join can
// never replace the match the player chose.
class Session final : public Node, public SessionApi {
  public:
    static constexpr std::string_view NAME = "Session";
    static constexpr std::string_view GAME_SCENE = "scenes/game";
    static constexpr std::string_view MENU_SCENE = "scenes/ui/main_menu";
    static constexpr std::string_view CONNECTING = "Connecting…";
    // The public room server; the host is a build setting.
    static const std::string& default_server_url();
    static constexpr uint64_t BENCH_SEED = 12345;

    Session();
    ~Session() override;

    // The session of a tree ("Session" under its root), else the current one.
    static SessionApi* of(const SceneTree* tree);

    // --- SessionApi ---
    std::shared_ptr<WorldView> view() const override { return view_; }
    void start_bench() override;
    void start_offline(Mode mode) override;
    void create_room(Mode mode) override;
    void join_room(const std::string& code) override;
    void rejoin_room(const std::string& code = "") override;
    bool create_lan_room(Mode mode) override;
    void join_lan_room(const LanRoomInfo& room) override;
    bool is_hosting_lan() const override;
    void leave() override;
    void cancel_connect() override;
    std::string api_base() const override;

    // --- beyond the contract ---
    // The online view still connecting, or null.
    const std::shared_ptr<NetWorldView>& pending_view() const { return pending_; }
    // How online views are made (a plain NetWorldView unless a test sets one).
    std::function<std::shared_ptr<NetWorldView>()> make_net_view;
    // The in-app LAN host while this device hosts a LAN room, else null.
    LanHost* lan_host() const;
    // Called with each new LAN host before it starts (tests set its ports).
    std::function<void(LanHost&)> lan_host_setup;

    void on_enter_tree() override;
    void on_exit_tree() override;
    void process(double delta) override;

  private:
    void start_online(std::string_view action, const std::string& code, Mode mode,
                      const std::string& url, bool lan);
    void on_pending_joined(const std::shared_ptr<NetWorldView>& view);
    void on_pending_lost(const std::shared_ptr<NetWorldView>& view, const std::string& reason,
                         bool lan_create);
    // Closes the pending view without a signal and forgets it.
    void drop_pending();
    void disconnect_pending();
    void close_view();
    void stop_lan_host();
    void switch_scene(std::string_view path);

    std::shared_ptr<WorldView> view_;
    std::shared_ptr<NetWorldView> pending_;
    NodeRef<LanHost> lan_host_;
    uint64_t joined_id_ = 0;
    uint64_t lost_id_ = 0;
    SessionApi* replaced_ = nullptr;  // the session current before this one entered
    mutable bool warned_clear_ = false;
};

}  // namespace zibble
