#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/node2d.h"
#include "render/edge_indicators.h"
#include "render/food_layer.h"
#include "render/fx_layer.h"
#include "render/overlay_layer.h"
#include "render/render_assets.h"
#include "render/render_events.h"
#include "render/snake_slots.h"
#include "render/world_camera.h"
#include "view/world_view.h"

namespace zibble {

// Draws a world view: the arena floor, pellets and pickups, snakes, effects,
// the world overlay and the screen-edge arrows, through one camera that
// follows the local snake and zooms with its size.
//
// The game screen adds it to the tree, binds it to the match's view, hands
// its camera to the steering input, reads the visible world rectangle before
// each view update and calls render(delta) after it. The view's signals are
// only queued while the view updates; render acts on them.
//
// Children in drawing order: PickupGlows, Food, Pickups, FloorFx, Flyers,
// Snakes (one group "Snake%d" per slot), Fx, Overlay, then the camera holding
// the floor quad (drawn beneath everything). The edge arrows are a screen
// layer of their own at order 5.
class WorldRenderer : public gfx::Node2D {
  public:
    static constexpr double START_ZOOM = WorldCamera::START_ZOOM;
    static constexpr double SPECTATE_DELAY = WorldCamera::SPECTATE_DELAY;

    WorldRenderer();
    ~WorldRenderer() override;

    // Attaches to a view (or to none) and forgets everything of the last one.
    // The camera's place, zoom and shake and the clocks carry over.
    void bind(std::shared_ptr<WorldView> view);
    // Draws one frame of `delta` seconds (clamped to 0..0.1 for every clock).
    void render(double delta);
    // The world camera; its position includes the shake, its zoom is the renderer's.
    gfx::CameraNode* get_camera() const { return camera_node_; }
    // The world rectangle on screen (shake included); before the first frame
    // the rectangle from (-360, -640) of size 720 by 1280.
    WorldRect get_visible_world_rect() const;
    // Camera shake: trauma grows by `amount` (kept within 0..1).
    void shake(double amount) { camera_.shake(amount); }
    // Reads the quality tier and hands it to the layers (done at construction).
    void apply_quality();
    void apply_quality(bool high);

    // The "BENCH_R " timing line is printed once a second of frame time.
    bool profile = false;
    // Where timing lines go (standard output by default).
    std::function<void(const std::string&)> bench_output;

    // --- state, for the game screen's tools, tests and benchmarks ---
    const std::shared_ptr<WorldView>& view() const { return view_; }
    bool constructed() const { return constructed_; }
    int64_t frame() const { return frame_; }
    double time() const { return time_; }
    bool quality_high() const { return quality_high_; }
    double arena_radius_shown() const { return arena_eased_; }
    const WorldCamera& camera_state() const { return camera_; }
    SnakeSlots& slots() { return slots_; }
    FxLayer& fx() { return fx_; }
    FoodLayer& food() { return food_; }
    OverlayLayer& overlay() { return overlay_; }
    EdgeIndicators& edges() { return edges_; }
    RenderEvents& events() { return events_; }
    gfx::MaterialQuad* floor() const { return floor_; }
    gfx::MaterialQuad* leader_glow() const { return leader_glow_; }
    gfx::Node2D* group(const std::string& name) const;

  protected:
    void on_ready() override;

  private:
    void construct();
    void update_overlay(double delta);
    void update_edges(double raw_delta);
    void update_floor();
    void set_shader_time();
    void account_timing(const int64_t (&t)[9]);

    std::shared_ptr<WorldView> view_;
    bool constructed_ = false;
    bool first_frame_ = false;
    bool quality_high_ = true;
    int64_t frame_ = 0;
    double time_ = 0.0;
    double arena_eased_ = -1.0;
    double arena_set_ = -1.0;
    gfx::Vec2 floor_scale_set_{-1.0f, -1.0f};
    Vec2 viewport_{1280.0f, 720.0f};

    WorldCamera camera_;
    gfx::CameraNode* camera_node_ = nullptr;
    gfx::MaterialQuad* floor_ = nullptr;
    gfx::MaterialQuad* leader_glow_ = nullptr;
    std::shared_ptr<gfx::Material> floor_mat_;
    gfx::Node2D* pickup_glows_ = nullptr;
    gfx::Node2D* food_group_ = nullptr;
    gfx::Node2D* pickups_group_ = nullptr;
    gfx::Node2D* floor_fx_ = nullptr;
    gfx::Node2D* flyers_group_ = nullptr;
    gfx::Node2D* snakes_group_ = nullptr;
    gfx::Node2D* fx_group_ = nullptr;
    gfx::Node2D* overlay_group_ = nullptr;

    SnakeSlots slots_;
    FxLayer fx_;
    FoodLayer food_;
    OverlayLayer overlay_;
    EdgeIndicators edges_;
    RenderEvents events_;
    RenderAssets::TexturePtr crown_, target_, hunter_;
    std::vector<RenderAssets::TexturePtr> heads_;  // every skin's head, in skin order

    // The timing window.
    double sums_[9] = {};
    double max_total_ = 0.0;
    int frames_ = 0;
    double window_ = 0.0;
};

}  // namespace zibble
