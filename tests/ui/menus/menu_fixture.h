#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "net/lan/lan_room_info.h"
#include "net/lan/lan_scan.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/sys/files.h"
#include "services/player_service.h"
#include "services/session_api.h"
#include "ui/kit/ui_profile.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/ui_invites.h"

namespace zibble::ui::test {

// A match session that records what the menu asks of it.
class RecordingSession final : public SessionApi {
  public:
    RecordingSession() : previous_(SessionApi::set_current(this)) {}
    ~RecordingSession() override { SessionApi::set_current(previous_); }

    std::vector<std::string> calls;
    bool lan_ok = true;
    std::shared_ptr<WorldView> current_view;

    std::shared_ptr<WorldView> view() const override { return current_view; }
    void start_bench() override { calls.push_back("bench"); }
    void start_offline(Mode m) override {
        calls.push_back(m == Mode::RUSH ? "offline rush" : "offline endless");
    }
    void create_room(Mode m) override {
        calls.push_back(m == Mode::RUSH ? "create rush" : "create endless");
        status.emit("Connecting…");
    }
    void join_room(const std::string& code) override {
        calls.push_back("join " + code);
        status.emit("Connecting…");
    }
    void rejoin_room(const std::string& code) override {
        calls.push_back("rejoin " + code);
        status.emit("Connecting…");
    }
    bool create_lan_room(Mode m) override {
        calls.push_back(m == Mode::RUSH ? "lan rush" : "lan endless");
        if (lan_ok) status.emit("Connecting…");
        return lan_ok;
    }
    void join_lan_room(const LanRoomInfo& room) override {
        calls.push_back("lan join " + room.code + " " + room.ip);
        status.emit("Connecting…");
    }
    bool is_hosting_lan() const override { return false; }
    void leave() override { calls.push_back("leave"); }
    void cancel_connect() override { calls.push_back("cancel"); }
    std::string api_base() const override { return base; }
    std::string base;

  private:
    SessionApi* previous_;
};

// A scanner that probes none of the machine's networks (a test's own
// targets only).
inline void no_networks(LanScan& scan) {
    scan.interfaces = [] { return std::vector<udp::InterfaceAddress>{}; };
}

// The menu in a tree that is the app's, on a stepped clock, with a profile
// in a folder of its own (and a GL context for its images).
class MenuTest : public gfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        previous_ = SceneTree::set_main(&tree);
        dir_ = ::testing::TempDir() + "menus_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        set_user_data_dir(dir_);
        remove_file(user_data_path("profile.cfg"));
        UiProfile::reset();
        UiInvites::reset();
        tree.viewport().set_window_size(1280, 720);
    }
    void TearDown() override {
        tree.change_scene_to(nullptr);
        tree.iteration(0.0);
        for (std::size_t i = tree.root()->child_count(); i-- > 0;)
            tree.root()->remove_child(tree.root()->child(i));
        UiInvites::reset();
        SceneTree::set_main(previous_);
        set_user_data_dir("");
        GlTest::TearDown();
    }
    // Makes the menu the current scene and runs its first frame.
    MainMenu* open_menu() {
        auto m = std::make_unique<MainMenu>();
        MainMenu* raw = m.get();
        raw->lan_scan_setup = scan_setup;
        tree.change_scene_to(std::move(m));
        tree.iteration(1.0 / 60);
        tree.iteration(1.0 / 60);
        return raw;
    }
    void step(double seconds, double dt = 1.0 / 60) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i)
            tree.iteration(dt);
    }
    void key(Key k, bool echo = false) {
        InputEvent e = InputEvent::key_event(k, PhysicalKey::Unknown, true, echo);
        tree.dispatch_input(e);
    }
    // A tap in the middle of a control, as the pointer does it.
    void click(controls::Control* c) {
        ASSERT_NE(c, nullptr);
        const auto r = c->global_rect();
        const ScreenPoint at{r.pos.x + r.size.x * 0.5f, r.pos.y + r.size.y * 0.5f};
        InputEvent down = InputEvent::mouse_button(MouseButton::Left, true, at);
        tree.dispatch_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::Left, false, at);
        tree.dispatch_input(up);
    }

    // A widget on a layer of the tree, for the tests of one piece.
    template <typename T>
    T* layer_for_test(std::unique_ptr<T> w) {
        if (!test_layer_) test_layer_ = tree.root()->add_child(std::make_unique<ScreenLayer>());
        return test_layer_->add_child(std::move(w));
    }
    bool profile_saved() const { return file_exists(user_data_path("profile.cfg")); }

    SceneTree tree;
    RecordingSession session;
    // The party room's scanner sees no network of the machine's: tests probe
    // nothing beyond what they name.
    std::function<void(LanScan&)> scan_setup = no_networks;

  private:
    SceneTree* previous_ = nullptr;
    std::string dir_;
    ScreenLayer* test_layer_ = nullptr;
};

}  // namespace zibble::ui::test
