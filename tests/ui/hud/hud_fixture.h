#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.h"
#include "platform/engine/scene_tree.h"
#include "platform/sys/fakes/bridge_fakes.h"
#include "services/player_service_fixture.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_board.h"
#include "ui/hud/hud_cards.h"
#include "ui/hud/hud_feed.h"
#include "ui/kit/haptics.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_profile.h"
#include "ui/widgets/ui_share.h"
#include "view/world_view.h"

namespace zibble::ui::test {

// A match the test writes by hand: snakes, board and fields are set
// directly, signals are emitted by the test; requests are counted.
class ScriptedView : public WorldView {
  public:
    std::map<int64_t, std::shared_ptr<SnakeView>> snakes;
    Leaderboard board;
    int rank = 0;
    int respawns = 0;
    int nukes = 0;
    int board_fetches = 0;
    bool on_lan = false;
    bool offers_reconnect = false;
    bool is_reconnecting = false;
    int attempt = 0;

    // A snake (alive, at the origin) added or replaced.
    SnakeView& add(int64_t id, const std::string& name, double mass = 10.0, int skin = 0) {
        auto s = std::make_shared<SnakeView>();
        s->id = id;
        s->name = name;
        s->mass = mass;
        s->skin = skin;
        snakes[id] = s;
        list_dirty_ = true;
        return *s;
    }
    SnakeView& at(int64_t id) { return *snakes.at(id); }
    void remove(int64_t id) {
        snakes.erase(id);
        list_dirty_ = true;
    }

    const SnakeList& get_snakes() override {
        if (list_dirty_) {
            list_.clear();
            for (auto& [id, s] : snakes)
                list_.push_back(s);
            list_dirty_ = false;
        }
        return list_;
    }
    std::shared_ptr<const SnakeView> get_snake(int64_t id) override {
        auto it = snakes.find(id);
        return it == snakes.end() ? nullptr : it->second;
    }
    const Leaderboard& get_leaderboard(int top) override {
        ++board_fetches;
        shown_board_.assign(board.begin(),
                            board.begin() + std::min<std::ptrdiff_t>(top, board.size()));
        // The live local snake after the top ones, as the contract says.
        for (std::size_t i = shown_board_.size(); i < board.size(); ++i)
            if (board[i].id == local_id) shown_board_.push_back(board[i]);
        return shown_board_;
    }
    int local_rank() override { return rank; }
    void request_respawn() override { ++respawns; }
    void request_nuke() override { ++nukes; }

    bool has_reconnecting() const override { return offers_reconnect; }
    bool reconnecting() const override { return is_reconnecting; }
    bool has_reconnect_attempt() const override { return offers_reconnect; }
    int reconnect_attempt() const override { return attempt; }
    bool has_lan() const override { return true; }
    bool lan() const override { return on_lan; }

  private:
    SnakeList list_;
    bool list_dirty_ = true;
    Leaderboard shown_board_;
};

// Stands for the game screen: refreshes the overlay once per frame, last, and
// stands still while the game is paused.
class FrameDriver : public Node {
  public:
    FrameDriver() : Node("Game") {}
    Hud* hud = nullptr;
    void process(double delta) override {
        if (hud) hud->refresh(delta);
    }
};

// The overlay in the app's tree, with sounds on the loopback device (each
// started effect recorded), a recording vibrator (a phone's), the player
// service of the fake player API and a scripted match. Time passes only
// through frame(): one tree iteration, in which the overlay is refreshed.
class HudTest : public zibble::test::PlayerServiceTest {
  protected:
    void SetUp() override {
        PlayerServiceTest::SetUp();
        tags = FeatureTags({"mobile", "android"});
        PlatformServices s;
        s.credentials = &creds;
        s.native = &plugins;
        s.web = &page;
        s.features = &tags;
        s.clipboard = &clipboard;
        s.vibrator = &vibrator;
        scope.reset();
        scope = std::make_unique<ScopedPlatformServices>(s);
        previous_main_ = SceneTree::set_main(&tree);
        tree.viewport().set_window_size(1280, 720);

        UiProfile::reset();
        UiProfile::loaded = true;
        UiShare::reset();
        HudBoard::collapsed = false;
        Hud::invite_panel = {};
        Haptics::reset([] { return int64_t{0}; });
        Sfx::set_muted(false);
        engine = std::make_unique<AudioEngine>(AudioOptions{"", true});
        set_app_audio(engine.get());
        Sfx::warm_up();
        tree.iteration(0.0);
        ASSERT_NE(Sfx::instance(), nullptr);
        Sfx::instance()->started.connect([this](const std::string& key, double db, double pitch) {
            sounds.push_back({key, db, pitch});
        });
        make();  // the player service
        view = std::make_shared<ScriptedView>();
        driver = tree.root()->add_child(std::make_unique<FrameDriver>());
    }
    void TearDown() override {
        if (hud) tree.root()->remove_child(hud);
        hud = nullptr;
        driver->hud = nullptr;
        if (Sfx* sfx = Sfx::instance()) tree.root()->remove_child(sfx);
        set_app_audio(nullptr);
        engine.reset();
        UiShare::reset();
        UiProfile::reset();
        HudBoard::collapsed = false;
        Hud::invite_panel = {};
        Haptics::reset();
        SceneTree::set_main(previous_main_);
        PlayerServiceTest::TearDown();
    }

    // Adds the overlay to the tree and binds it to the scripted view.
    Hud& start(std::shared_ptr<WorldView> v = nullptr) {
        if (!hud) hud = tree.root()->add_child(std::make_unique<Hud>());
        driver->hud = hud;
        hud->bind(v ? v : view);
        return *hud;
    }
    // A local snake "Me" (id 1), alive.
    SnakeView& local(double mass = 10.0) {
        view->local_id = 1;
        return view->add(1, "Me", mass, 2);
    }
    void frame(double dt = 1.0 / 60) { tree.iteration(dt); }
    // Frames of `dt` until `seconds` have passed.
    void run(double seconds, double dt = 1.0 / 60) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i)
            frame(dt);
    }
    void press_key(Key k) {
        InputEvent e = InputEvent::key_event(k, PhysicalKey::Unknown, true);
        tree.dispatch_input(e);
    }
    void click(Vec2 at) {
        InputEvent down = InputEvent::mouse_button(MouseButton::Left, true, {at.x, at.y});
        tree.dispatch_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::Left, false, {at.x, at.y});
        tree.dispatch_input(up);
    }
    // Lays the overlay out as drawing does every frame.
    void draw_layout() {
        const ScreenPoint v = tree.viewport().visible_size();
        hud->status_area()->parent_control()->layout({v.x, v.y});
    }
    // Clicks the centre of a control, as laid out and drawn on screen.
    void click(const controls::Control* c) {
        draw_layout();
        click(c->global_rect().center());
    }
    int played(const std::string& key) const {
        int n = 0;
        for (const auto& s : sounds)
            n += s.key == key;
        return n;
    }
    // The texts of the banners on show, oldest first (as the feed stacks them).
    std::vector<std::string> banners() const {
        std::vector<std::string> out;
        const HudFeed& feed = *hud->feed();
        for (std::size_t i = 0; i < feed.child_count(); ++i) {
            auto* panel = dynamic_cast<controls::PanelContainer*>(feed.child(i));
            for (int b = 0; b < HudFeed::POOL; ++b)
                if (feed.banner(b).panel == panel && panel->visible())
                    out.push_back(feed.banner(b).label->text());
        }
        return out;
    }
    bool has_banner(const std::string& text) const {
        for (const auto& b : banners())
            if (b == text) return true;
        return false;
    }

    struct Played {
        std::string key;
        double db, pitch;
    };

    SceneTree tree;
    std::unique_ptr<AudioEngine> engine;
    LocalClipboard clipboard;
    FakeVibrator vibrator;
    std::shared_ptr<ScriptedView> view;
    FrameDriver* driver = nullptr;
    Hud* hud = nullptr;
    std::vector<Played> sounds;

  private:
    SceneTree* previous_main_ = nullptr;
};

}  // namespace zibble::ui::test
