#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/color.h"
#include "core/game_config.h"
#include "core/vec2.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/node2d.h"
#include "platform/gfx/texture.h"

namespace zibble {

class TextNode;
class WorldView;

// Safe-area insets in screen units: left, top, right, bottom.
struct ScreenInsets {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// Arrows at the screen's edge pointing at what the player cannot see: the
// leader, the local player's nemesis and the nearest power-up pickups. Each
// sits where the line from the screen centre to its target leaves the
// screen, clear of the safe-area insets and of the two thumb zones at the
// bottom corners, and fades in and out. Laid out in screen pixels on a screen
// layer of its own (order 5).
class EdgeIndicators {
  public:
    static constexpr const char* FONT_PATH = "assets/fonts/LilitaOne-Regular.ttf";
    static constexpr double MARGIN = 44.0;
    static constexpr int MAX_PICKUPS = 3;
    static constexpr double PICKUP_RANGE = 2.5;
    static constexpr double FADE = 7.0;
    static constexpr double THUMB_L_W = 330.0, THUMB_L_H = 300.0;
    static constexpr double THUMB_R_W = 280.0, THUMB_R_H = 280.0;
    static constexpr Color GOLD = Color::rgb(0xffcf33);
    static constexpr Color RED = Color::rgb(0xff4d5e);
    enum Kind : int { LEADER = 0, NEMESIS = 1, PICKUP = 2 };

    // Where the insets come from; zero insets when unset (the interface kit
    // installs the safe area of the device or page).
    using InsetsSource = std::function<ScreenInsets(Vec2 viewport)>;
    static void set_insets_source(InsetsSource source);

    EdgeIndicators();
    ~EdgeIndicators();
    EdgeIndicators(const EdgeIndicators&) = delete;
    EdgeIndicators& operator=(const EdgeIndicators&) = delete;

    void setup(Node* parent);
    // One frame: vp the viewport size, cam the camera centre (with shake),
    // ids -1 when there is no such target.
    void update(double delta, Vec2 vp, Vec2 cam, double zoom, int64_t leader_id, Vec2 leader_pos,
                const std::shared_ptr<gfx::Texture>& leader_head, int64_t nemesis_id,
                Vec2 nemesis_pos, WorldView* view);
    void clear();

    // Keeps an edge point out of the thumb zones, then within [lo, hi].
    static Vec2 keep_clear(Vec2 p, Vec2 lo, Vec2 hi, const ScreenInsets& in, Vec2 vp);
    // The distance label's metres for a world distance.
    static int metres(double dist);
    // A pickup's identity: where it lies.
    static int64_t pickup_key(Vec2 pos);

    // --- state, for tests ---
    struct Ind {
        gfx::Node2D* root = nullptr;
        gfx::Sprite2D* arrow = nullptr;
        gfx::Sprite2D* disc = nullptr;
        gfx::Sprite2D* icon = nullptr;
        gfx::Sprite2D* crown = nullptr;
        TextNode* label = nullptr;
        int kind = -1;
        int64_t key = -1;
        double alpha = 0.0;
        bool want = false;
        int meters = -1;
        double next_text = 0.0;
        std::shared_ptr<gfx::Texture> icon_tex;
    };
    const std::vector<Ind>& indicators() const { return inds_; }
    int visible_count() const { return visible_; }
    const ScreenInsets& insets() const { return insets_; }
    ScreenLayer* layer() const { return layer_; }

  private:
    Ind& acquire(int kind, int64_t key);
    void make_indicator();
    void assign(Ind& ind, int kind, int64_t key);
    void point(Ind& ind, Vec2 w, const std::shared_ptr<gfx::Texture>& icon);

    ScreenLayer* layer_ = nullptr;
    std::shared_ptr<gfx::Texture> target_tex_;
    std::array<std::shared_ptr<gfx::Texture>, GameConfig::POWER_KIND_COUNT> power_icons_{};
    std::vector<Ind> inds_;
    ScreenInsets insets_;
    Vec2 insets_vp_{-1.0f, -1.0f};
    double clock_ = 0.0;
    int visible_ = 0;
    std::vector<int> cand_;
    std::vector<double> cand_dist_;

    // This frame's geometry.
    Vec2 half_, cam_, lo_, hi_, vp_;
    double zoom_ = 1.0, diag_ = 1.0;
};

}  // namespace zibble
