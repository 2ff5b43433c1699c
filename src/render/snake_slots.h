#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/game_config.h"
#include "core/vec2.h"
#include "platform/gfx/node2d.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"
#include "render/id_map.h"
#include "view/world_view.h"

namespace zibble {

class FxLayer;

// One pooled snake on screen: its nodes, its parameter record's index and
// what the renderer remembers of the snake between frames.
struct SnakeSlot {
    enum State : int { FREE = 0, ALIVE = 1, POPPING = 2 };

    int index = 0;
    int64_t id = -1;
    State state = FREE;
    double pop = 0.0;
    int64_t seen = -1;

    std::shared_ptr<gfx::InstancedQuadMesh> mesh;
    gfx::Node2D* group = nullptr;
    gfx::QuadMeshNode* power_layer = nullptr;
    gfx::QuadMeshNode* outline_layer = nullptr;
    gfx::QuadMeshNode* fill_layer = nullptr;
    gfx::MaterialQuad* streak = nullptr;
    gfx::MaterialQuad* bubble = nullptr;
    gfx::ParticlesNode* puff = nullptr;

    std::shared_ptr<const SnakeView> sv;
    std::vector<Vec2> pop_body;
    int shown = -1;
    bool drawn = false;
    int skin = 0;
    double radius = 16.0;
    int count = 0;
    Vec2 head_pos;

    PowerUp power = PowerUp::NONE;
    bool power_on = false;
    double power_age = 0.0, power_left = 0.0, power_dur = 0.001;
    PowerUp power2 = PowerUp::NONE;
    double power2_age = 0.0, power2_left = 0.0, power2_dur = 0.001;
    double side1 = 0.0, side2 = 1.0;
    int hits = 0;

    double dent_t = -1.0, dent_seg = 0.0;
    Vec2 dent_dir{1.0f, 0.0f};
    double jab_t = -1.0;
    int jab_side = 1;

    double boost = 0.0;
    bool shielded = false;
    double chomp = 1.0;
    double age = 0.0;
    bool is_local = false, on_screen = false, fresh = false;
    double cull_until = 0.0;
    bool bubble_is_shield = false;
};

// What the snakes step reads of the renderer's frame.
struct SlotFrame {
    int64_t frame = 0;  // renderer frames so far, this one included
    double delta = 0.0;
    double time = 0.0;  // the renderer's clock
    Vec2 center;        // view centre, world units
    Vec2 half{360.0f, 640.0f};
    bool first_frame = false;  // the first frame after bind
    bool quality_high = true;
};

// Every snake drawn from a pooled slot. A slot owns one instanced mesh of
// unit quads (one per body point, plus one for the head) that three shaders
// draw: power glow, outline and fill. Instances carry no positions: the
// shaders read the body points and each slot's 24-float parameter record from
// one two-channel float texture, refilled and uploaded once per frame.
//
// Texture layout, 320 texels wide: body rows first (row k = the k-th snake
// drawn this frame, head first, x in red and y in green), then the parameter
// region from row `param_row0`: the parameter array laid out row after row,
// two floats per texel, slot i's record at region texels i × 12 .. i × 12 + 11
// (a record may straddle two rows).
class SnakeSlots {
  public:
    static constexpr int BODY_W = 320;
    static constexpr int SLOT_STRIDE = 12;
    static constexpr int PSTRIDE = 24;
    static constexpr int PARAM_ROW_FLOATS = 640;
    static constexpr double POP_TIME = 0.34;
    static constexpr double CHOMP_TIME = 0.17;
    static constexpr double DENT_TIME = 0.75;
    static constexpr double JAB_TIME = 0.22;
    static constexpr double CULL_CLOSE_SPEED = 1800.0;
    static constexpr double CULL_MAX_WAIT = 0.25;
    static constexpr int INITIAL_POOL = 40;
    static constexpr int INITIAL_BODY_ROWS = 4;

    SnakeSlots();
    ~SnakeSlots();
    SnakeSlots(const SnakeSlots&) = delete;
    SnakeSlots& operator=(const SnakeSlots&) = delete;

    // Makes the materials and the first 40 slots with 4 body rows.
    void setup(gfx::Node2D* snakes_parent, FxLayer* fx);
    void apply_quality(bool high);
    // The renderer's clock, for the shaders' animations.
    void set_time(double time);

    // The snakes step: slots follow the view's snake list.
    void update(WorldView& view, const SlotFrame& frame);
    // The upload step: the only transfer of snake data to the GPU in a frame.
    void upload();

    void ensure_slots(int n);
    void ensure_body_rows(int rows);
    SnakeSlot& alloc(int64_t id, const SlotFrame& frame);
    void release(SnakeSlot& slot);
    void release_all();
    void start_pop(SnakeSlot& slot);
    // Restarts the chomp of the snake's slot unless one is in its first 55 %.
    void chomp(int64_t id);

    SnakeSlot* find(int64_t id) const { return map_.get(id); }
    const IdMap<SnakeSlot*>& map() const { return map_; }

    // --- results of the snakes step ---
    int64_t leader_id() const { return leader_; }
    SnakeSlot* local_slot() const { return local_; }
    int drawn_count() const { return drawn_n_; }
    SnakeSlot* drawn(int row) const { return drawn_[static_cast<size_t>(row)]; }
    int alive_slots() const { return alive_n_; }
    int popping_slots() const { return popping_n_; }
    int capacity() const { return static_cast<int>(slots_.size()); }
    SnakeSlot& slot(int index) { return *slots_[static_cast<size_t>(index)]; }
    const std::vector<int>& free_list() const { return free_; }
    int body_rows() const { return body_rows_; }
    int param_rows() const { return param_rows_; }
    const std::shared_ptr<gfx::DataTexture>& texture() const { return tex_; }
    // Slot i's parameter record (24 floats).
    const float* record(int index) const { return &params_[static_cast<size_t>(index) * PSTRIDE]; }
    // The data last uploaded: body rows then the parameter rows.
    const std::vector<float>& upload_data() const { return upload_; }

    // The dent's depth curve at t seconds after the punch.
    static double dent_curve(double t);

    gfx::Material& fill_material() { return *fill_mat_; }
    gfx::Material& outline_material() { return *outline_mat_; }
    gfx::Material& power_material() { return *power_mat_; }

  private:
    void make_slot(int index);
    void rebuild_texture();
    void update_slot(SnakeSlot& s, const std::shared_ptr<const SnakeView>& sv, bool is_local,
                     const SlotFrame& f);
    void update_powers(SnakeSlot& s, const SnakeView& sv, double delta);
    void write_record(SnakeSlot& s, const SnakeView& sv, int row, const Vec2& prev_head,
                      const SlotFrame& f);
    void place_extras(SnakeSlot& s, const SnakeView& sv, const SlotFrame& f);
    void draw_pop(SnakeSlot& s);
    int take_row(const Vec2* points, int n);
    void set_visible_count(SnakeSlot& s, int n);
    void give_back_puff(SnakeSlot& s);
    void resort();
    float* rec(const SnakeSlot& s) { return &params_[static_cast<size_t>(s.index) * PSTRIDE]; }

    gfx::Node2D* parent_ = nullptr;
    FxLayer* fx_ = nullptr;
    bool quality_high_ = true;
    std::vector<std::unique_ptr<SnakeSlot>> slots_;
    std::vector<int> free_;
    IdMap<SnakeSlot*> map_;
    int alive_n_ = 0, popping_n_ = 0;
    std::vector<SnakeSlot*> drawn_;
    int drawn_n_ = 0;
    std::vector<SnakeSlot*> order_;  // scratch for the draw order
    bool order_dirty_ = false;
    SnakeSlot* local_ = nullptr;
    int64_t leader_ = -1;

    int body_rows_ = 0;
    int param_rows_ = 0;
    std::vector<float> upload_;  // body rows × 640 floats, then the parameter rows
    std::vector<float> params_;  // parameter rows × 640 floats
    std::shared_ptr<gfx::DataTexture> tex_;

    std::shared_ptr<gfx::Material> fill_mat_, outline_mat_, power_mat_;
    std::shared_ptr<gfx::Material> streak_mat_, shield_mat_, spawn_mat_;
    std::vector<Vec2> pop_points_;  // scratch: sampled pop body
    std::vector<Color> pop_colors_;
};

}  // namespace zibble
