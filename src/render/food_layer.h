#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/game_config.h"
#include "core/vec2.h"
#include "platform/gfx/node2d.h"
#include "platform/gfx/texture.h"
#include "render/id_map.h"

namespace zibble {

struct SnakeSlot;
class WorldView;

// What lies on the floor to be eaten or picked up: the pellets (one
// instanced draw placed from a float data texture), the eaten-pellet flyers
// (a second instanced draw of at most 96) and the power-up pickups with their
// glows (pooled quads). It mirrors the view's pellet and pickup arrays.
//
// Pellet data texture, 64 texels a row, two float channels: rows 0 .. rows - 1
// hold pellet k's position in texel k; the value rows from `val_row0` = rows
// hold two values a texel (pellet 2k in R, 2k + 1 in G).
class FoodLayer {
  public:
    static constexpr int TEX_W = 64;
    static constexpr int FLY_MAX = 96;
    static constexpr int FLY_STRIDE = 12;
    static constexpr double FLY_TIME = 0.16;
    static constexpr double UPLOAD_INTERVAL = 0.033;
    static constexpr double PICKUP_DISC_FACTOR = 3.3;
    static constexpr int INITIAL_CAPACITY = 4096;
    static constexpr double PICKUP_POP_TIME = 0.45;
    static constexpr double PICKUP_POP_MIN = 0.02;
    // The pickup kinds with their own materials, in this order.
    static constexpr std::array<PowerUp, 4> KINDS = {PowerUp::SHIELD, PowerUp::MAGNET,
                                                     PowerUp::SPEED, PowerUp::PUNCH};

    FoodLayer();
    ~FoodLayer();
    FoodLayer(const FoodLayer&) = delete;
    FoodLayer& operator=(const FoodLayer&) = delete;

    void setup(gfx::Node2D* food_parent, gfx::Node2D* fly_parent, gfx::Node2D* glow_parent,
               gfx::Node2D* pick_parent);
    void apply_quality(bool high);
    // Back to the state after setup, keeping the capacity and the pooled quads.
    void reset();

    void update_pellets(WorldView& view, double delta);
    // False, and nothing started, when FLY_MAX flyers are in flight.
    bool spawn_flyer(Vec2 pos, double value, int64_t eater_id, Vec2 mouth);
    void update_flyers(double delta, const IdMap<SnakeSlot*>& slots);
    void update_pickups(WorldView& view, double delta);
    // The renderer's clock, for the shaders' animations.
    void set_time(double time);

    // Eater ids of the flyers that landed in the last update_flyers, once per flyer.
    std::vector<int64_t> arrived;

    // The most texels the driver allows on a side (GL_MAX_TEXTURE_SIZE by
    // default); the capacity never needs a taller texture.
    void set_texture_limit(int texels) { max_side_ = texels; }

    // --- state, for tests ---
    int capacity() const { return cap_; }
    int rows() const { return rows_; }
    int value_rows() const { return vrows_; }
    int64_t uploaded_version() const { return version_; }
    int shown() const { return shown_; }
    int uploads() const { return uploads_; }
    const std::shared_ptr<gfx::DataTexture>& texture() const { return tex_; }
    const std::vector<float>& texture_data() const { return data_; }
    int flyers() const { return fly_n_; }
    Vec2 flyer_target(int i) const { return fly_to_[static_cast<size_t>(i)]; }
    int pickups_in_use() const { return pick_used_; }
    int pickups_popping() const { return popping_; }
    double pickup_age(int i) const { return pick_age_[static_cast<size_t>(i)]; }
    const gfx::MaterialQuad* pickup_disc(int i) const { return discs_[static_cast<size_t>(i)]; }
    const gfx::MaterialQuad* pickup_glow(int i) const { return glows_[static_cast<size_t>(i)]; }
    double disc_world() const { return disc_world_; }
    double glow_world() const { return glow_world_; }
    const gfx::QuadMeshNode* pellets_node() const { return pellets_; }
    const gfx::QuadMeshNode* flyers_node() const { return flyers_node_; }

  private:
    void grow(int n);
    void ensure_pickup_nodes(int n);
    void place_pickup(int i, double scale);
    int kind_slot(int32_t kind) const;

    gfx::Node2D* glow_parent_ = nullptr;
    gfx::Node2D* pick_parent_ = nullptr;
    bool ready_ = false;
    bool quality_high_ = true;
    int max_side_ = 0;  // 0: ask the driver

    // Pellets.
    gfx::QuadMeshNode* pellets_ = nullptr;
    std::shared_ptr<gfx::InstancedQuadMesh> pellet_mesh_;
    std::shared_ptr<gfx::Material> pellet_mat_;
    std::shared_ptr<gfx::DataTexture> tex_;
    std::vector<float> data_;
    int cap_ = 0, rows_ = 0, vrows_ = 0;
    int64_t version_ = -1;
    double since_ = 1.0;
    int shown_ = 0;
    int uploads_ = 0;

    // Flyers.
    gfx::QuadMeshNode* flyers_node_ = nullptr;
    std::shared_ptr<gfx::InstancedQuadMesh> fly_mesh_;
    std::shared_ptr<gfx::Material> fly_mat_;
    std::array<Vec2, FLY_MAX> fly_from_{}, fly_to_{};
    std::array<double, FLY_MAX> fly_t_{}, fly_size_{}, fly_rot_{};
    std::array<int, FLY_MAX> fly_cell_{};
    std::array<int64_t, FLY_MAX> fly_eater_{};
    int fly_n_ = 0;
    bool fly_cleared_ = true;

    // Pickups.
    std::vector<gfx::MaterialQuad*> discs_, glows_;
    std::vector<Vec2> pick_base_;
    std::vector<int32_t> pick_kind_;
    std::vector<double> pick_age_;
    std::vector<Vec2> old_base_;
    std::vector<double> old_age_;
    int pick_used_ = 0;
    int64_t pick_version_ = -1;
    int popping_ = 0;
    std::array<std::shared_ptr<gfx::Material>, 4> pick_mats_{}, glow_mats_{};
    double disc_world_ = 0.0, glow_world_ = 0.0;
};

}  // namespace zibble
