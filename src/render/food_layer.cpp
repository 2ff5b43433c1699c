/*
 * Mirrors the view's pellet and pickup arrays on the GPU, rebuilding each when the view's version
 * number differs from the stored one. setup has to come first, since the update calls return at
 * once until it has run. Pellets go from the view through a CPU buffer into a float texture;
 * flyers are moved on the CPU every frame and report their landings through arrived. Pickups carry
 * their age across list changes, so a pop-in is not replayed when another pickup comes or goes.
 * reset puts the stored versions back to -1, which lets the next updates rebuild without waiting.
 */
#include "render/food_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/gfx/gl.h"
#include "render/render_assets.h"
#include "render/render_math.h"
#include "render/snake_slots.h"
#include "view/world_view.h"

namespace zibble {

namespace {

using rmath::smoothstep;

// Each call makes a separate material, which lets the pickup kinds keep different colours and
// icons while sharing one shader.
std::shared_ptr<gfx::Material> material(const char* shader) {
    return std::make_shared<gfx::Material>(gfx::ShaderLibrary::shared().get(shader),
                                           gfx::BlendMode::Premultiplied);
}

gfx::TextureRef as_ref(const std::shared_ptr<gfx::Texture>& t) {
    return std::static_pointer_cast<gfx::TextureBase>(t);
}

// Rounds up, for a >= 0 and b > 0: at 64 a row, 64 pellets need 1 row, 65 need 2 and 0 need none.
int ceil_div(int a, int b) {
    return (a + b - 1) / b;
}

}  // namespace

FoodLayer::FoodLayer() {
    arrived.reserve(FLY_MAX);
}

FoodLayer::~FoodLayer() = default;

void FoodLayer::setup(gfx::Node2D* food_parent, gfx::Node2D* fly_parent, gfx::Node2D* glow_parent,
                      gfx::Node2D* pick_parent) {
    // A second call would add every node again, so it does nothing.
    if (ready_) return;
    glow_parent_ = glow_parent;
    pick_parent_ = pick_parent;
    const auto& sizes = GameConfig::PELLET_DRAW_SIZE;

    pellet_mat_ = material("food");
    RenderAssets::apply_atlas_uniforms(*pellet_mat_);
    pellet_mat_->set_vec3("draw_size", static_cast<float>(sizes[0]), static_cast<float>(sizes[1]),
                          static_cast<float>(sizes[2]));
    pellet_mat_->set("tex_w", TEX_W);
    pellet_mat_->set("food_cells", static_cast<int>(RenderAssets::FOOD_NAMES.size()));
    pellet_mat_->set("star_cell", RenderAssets::STAR_CELL);
    pellet_mat_->set("quality_high", quality_high_);
    pellet_mesh_ = std::make_shared<gfx::InstancedQuadMesh>(0);
    auto pellets = std::make_unique<gfx::QuadMeshNode>("Pellets");
    pellets->mesh = pellet_mesh_;
    pellets->material = pellet_mat_;
    // The parent takes ownership of the node; the layer keeps a plain pointer, which is valid as
    // long as the parent keeps the child.
    pellets_ = food_parent->add_child(std::move(pellets));
    ready_ = true;
    // grow writes to both the pellet material and the mesh, so they must exist by now.
    grow(INITIAL_CAPACITY);

    fly_mat_ = material("food_fly");
    RenderAssets::apply_atlas_uniforms(*fly_mat_);
    fly_mesh_ = std::make_shared<gfx::InstancedQuadMesh>(FLY_MAX);
    // One huge fixed rectangle serves as the bounds, so they need no update while flyers move.
    fly_mesh_->set_bounds({-1e6f, -1e6f, 2e6f, 2e6f});
    fly_mesh_->set_visible_count(0);
    auto flyers = std::make_unique<gfx::QuadMeshNode>("Flyers");
    flyers->mesh = fly_mesh_;
    flyers->material = fly_mat_;
    flyers_node_ = fly_parent->add_child(std::move(flyers));

    const double disc_d = PICKUP_DISC_FACTOR * sizes[0];
    // The quad must be larger than the disc drawn inside it: a disc 67.5 units across needs a quad
    // of 100.
    disc_world_ = disc_d / 0.675;  // the token reaches 0.5 + 0.14 + 0.035 of the half-width
    glow_world_ = 3.2 * disc_d;
    for (size_t k = 0; k < KINDS.size(); ++k) {
        const PowerUp kind = KINDS[k];
        const Color c = GameConfig::power_color(kind);
        const std::string_view icon = GameConfig::power_icon(kind);
        auto& pm = pick_mats_[k];
        pm = material("pickup");
        pm->set("ring_color", c);
        pm->set("icon_tex",
                as_ref(RenderAssets::sprite(icon.empty() ? "assets/items/star.png" : icon)));
        pm->set("world_size", static_cast<float>(disc_world_));
        pm->set("rays", quality_high_);
        auto& gm = glow_mats_[k];
        gm = material("soft_glow");
        gm->set("glow_color", c);
        gm->set("strength", 0.42f);
        gm->set("pulse_speed", 3.0f);
        gm->set("pulse_amount", 0.25f);
        gm->set("core", 0.15f);
        gm->set("scale_pulse", 0.15f);
    }
}

void FoodLayer::apply_quality(bool high) {
    quality_high_ = high;
    // Before setup the choice is just stored; setup and update_pickups read it later.
    if (!ready_) return;
    pellet_mat_->set("quality_high", high);
    for (auto& m : pick_mats_)
        if (m) m->set("rays", high);
    for (int i = 0; i < pick_used_; ++i)
        glows_[static_cast<size_t>(i)]->set_visible(high);
}

void FoodLayer::set_time(double time) {
    if (!ready_) return;
    const auto t = static_cast<float>(time);
    pellet_mat_->set("time", t);
    for (auto& m : pick_mats_)
        m->set("time", t);
    for (auto& m : glow_mats_)
        m->set("time", t);
}

void FoodLayer::reset() {
    // With -1 the next update_pellets skips the upload interval.
    version_ = -1;
    fly_n_ = 0;
    fly_cleared_ = true;
    if (fly_mesh_) fly_mesh_->set_visible_count(0);
    shown_ = 0;
    if (pellet_mesh_) pellet_mesh_->set_visible_count(0);
    for (auto* d : discs_)
        d->set_visible(false);
    for (auto* g : glows_)
        g->set_visible(false);
    // With no pickups in use, the next update_pickups finds no old ages to carry over, so every
    // pickup pops in afresh.
    pick_used_ = 0;
    popping_ = 0;
    pick_version_ = -1;
    arrived.clear();
}

// --- pellets -----------------------------------------------------------------------

void FoodLayer::grow(int n) {
    // Capacity never shrinks. Growing replaces the texture and empties the CPU buffer, so the
    // caller has to fill and upload it again.
    if (n <= cap_) return;
    if (max_side_ <= 0) {
        GLint side = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
        max_side_ = side > 0 ? side : 2048;
    }
    // The count may come from any server: the texture never outgrows what the
    // driver allows (3 rows per 128 pellets); beyond that the first pellets draw.
    auto height = [](int cap) { return ceil_div(cap, TEX_W) + ceil_div(cap, 2 * TEX_W); };
    // Doubles from 4096 while the next size still fits. With a limit of 2048 texels, 65536 pellets
    // take 1024 + 512 = 1536 rows, and the next step would take 3072, so growth stops at 65536.
    int cap = std::max(cap_, INITIAL_CAPACITY);
    while (cap < n && height(cap * 2) <= max_side_)
        cap *= 2;
    if (cap <= cap_) return;  // at the limit already
    auto tex = gfx::DataTexture::create(TEX_W, height(cap), 2);
    // On failure nothing has been changed yet, so the old texture, buffer and capacity still
    // belong together.
    if (!tex) return;
    cap_ = cap;
    rows_ = ceil_div(cap_, TEX_W);
    vrows_ = ceil_div(cap_, 2 * TEX_W);
    tex_ = std::move(tex);
    data_.assign(static_cast<size_t>(rows_ + vrows_) * TEX_W * 2, 0.0f);
    pellet_mat_->set("pos_tex", std::static_pointer_cast<gfx::TextureBase>(tex_));
    pellet_mat_->set("val_row0", rows_);
    pellet_mesh_->set_instance_count(cap_);
    pellet_mesh_->set_bounds({-1e6f, -1e6f, 2e6f, 2e6f});
    pellet_mesh_->set_visible_count(0);
    shown_ = 0;
    version_ = -1;
}

void FoodLayer::update_pellets(WorldView& view, double delta) {
    if (!ready_) return;
    since_ += delta;
    if (view.pellets_version == version_) return;
    // A change that comes too early is not lost: version_ stays behind, so a later frame picks it
    // up once 0.033 s have passed since the last upload.
    if (since_ < UPLOAD_INTERVAL && version_ != -1) return;
    since_ = 0.0;
    const auto& pos = view.pellet_pos();
    const auto& val = view.pellet_value();
    // The count is trusted no further than the position array reaches, and a negative count
    // becomes 0.
    const int n = std::clamp(std::min(view.pellet_count, static_cast<int>(pos.size())), 0, 1 << 30);
    grow(n);
    // Must follow grow, which sets version_ to -1 when it enlarges the texture; set earlier, the
    // same pellets would be uploaded again next frame.
    version_ = view.pellets_version;
    const int drawn = std::min(n, cap_);
    // Taken after grow, since grow may reallocate the buffer.
    float* p = data_.data();
    const size_t pos_floats = static_cast<size_t>(rows_) * TEX_W * 2;
    static_assert(sizeof(Vec2) == 2 * sizeof(float));
    if (drawn > 0) std::memcpy(p, pos.data(), static_cast<size_t>(drawn) * sizeof(Vec2));
    // Clears the unused end of the position rows, so pellets from a longer list do not linger in
    // the texture.
    std::fill(p + static_cast<size_t>(drawn) * 2, p + pos_floats, 0.0f);
    // Pellets without a matching value get 0 from the fill below. Values are packed two to a
    // texel: pellet 130 has its position in row 2, texel 2, and its value in value row 1, texel 1,
    // channel R.
    const int nv = std::min(drawn, static_cast<int>(val.size()));
    float* v = p + pos_floats;
    if (nv > 0) std::memcpy(v, val.data(), static_cast<size_t>(nv) * sizeof(float));
    std::fill(v + nv, p + data_.size(), 0.0f);
    if (tex_) tex_->upload(data_);
    ++uploads_;
    if (drawn != shown_) {
        shown_ = drawn;
        pellet_mesh_->set_visible_count(drawn);
    }
}

// --- flyers -----------------------------------------------------------------------

bool FoodLayer::spawn_flyer(Vec2 pos, double value, int64_t eater_id, Vec2 mouth) {
    if (!ready_ || fly_n_ >= FLY_MAX) return false;
    const auto i = static_cast<size_t>(fly_n_++);
    const uint32_t h = RenderAssets::food_hash(pos);
    fly_from_[i] = pos;
    fly_to_[i] = mouth;
    fly_t_[i] = 0.0;
    fly_size_[i] = RenderAssets::pellet_size(value) * 1.08;
    // One byte of the position hash gives a starting tilt between -0.35 and 0.35 radians.
    fly_rot_[i] = (static_cast<double>((h >> 8) & 255u) / 255.0 - 0.5) * 0.7;
    fly_cell_[i] = RenderAssets::food_cell(pos, value);
    fly_eater_[i] = eater_id;
    return true;
}

// Works in two passes: the first advances time and removes landed flyers, the second writes the
// instances, so that indices 0 to fly_n_ - 1 are final when they reach the mesh.
void FoodLayer::update_flyers(double delta, const IdMap<SnakeSlot*>& slots) {
    arrived.clear();
    if (!ready_) return;
    if (fly_n_ == 0) {
        if (!fly_cleared_) {
            fly_mesh_->set_visible_count(0);
            fly_cleared_ = true;
        }
        return;
    }
    for (int k = 0; k < fly_n_;) {
        const auto i = static_cast<size_t>(k);
        const double t = fly_t_[i] + delta / FLY_TIME;
        // Follows the moving head; once the eater has no slot, the flyer heads for the last known
        // point.
        if (const SnakeSlot* s = slots.get(fly_eater_[i])) fly_to_[i] = s->head_pos;
        if (t >= 1.0) {
            // The id is reported even if the eater is gone, so readers of arrived must expect ids
            // without a slot.
            arrived.push_back(fly_eater_[i]);
            // The last flyer takes this place and is treated next.
            const auto last = static_cast<size_t>(--fly_n_);
            fly_from_[i] = fly_from_[last];
            fly_to_[i] = fly_to_[last];
            fly_t_[i] = fly_t_[last];
            fly_size_[i] = fly_size_[last];
            fly_rot_[i] = fly_rot_[last];
            fly_cell_[i] = fly_cell_[last];
            fly_eater_[i] = fly_eater_[last];
            continue;
        }
        fly_t_[i] = t;
        ++k;
    }
    for (int k = 0; k < fly_n_; ++k) {
        const auto i = static_cast<size_t>(k);
        const double t = fly_t_[i];
        // Squaring t makes the flight start slowly and speed up, while the sine bends it sideways
        // and is 0 at both ends. Halfway through a flight of 100 units along x, e is 0.25 and arc
        // 0.18, which puts the flyer at (25, 18) from its start.
        const double e = t * t;
        const Vec2 d = fly_to_[i] - fly_from_[i];
        const double arc = 0.18 * std::sin(rmath::kPi * t);
        const gfx::Vec2 at{static_cast<float>(fly_from_[i].x + d.x * e - d.y * arc),
                           static_cast<float>(fly_from_[i].y + d.y * e + d.x * arc)};
        // Shrinks to 28 % of the starting size by the time of landing.
        const auto scale = static_cast<float>(fly_size_[i] * (1.0 - 0.72 * e));
        const auto rot = static_cast<float>(fly_rot_[i] + 2.5 * t);
        fly_mesh_->set_instance_transform(k, gfx::Transform2D::make(at, rot, {scale, scale}));
        // The second value stays 1 for three quarters of the flight, then falls smoothly to 0.
        fly_mesh_->set_instance_custom(k, static_cast<float>(fly_cell_[i]),
                                       static_cast<float>(1.0 - smoothstep(0.75, 1.0, t)), 0.0f,
                                       0.0f);
    }
    fly_mesh_->set_visible_count(fly_n_);
    fly_cleared_ = fly_n_ == 0;
}

// --- pickups ---------------------------------------------------------------------------

int FoodLayer::kind_slot(int32_t kind) const {
    for (size_t k = 0; k < KINDS.size(); ++k)
        if (static_cast<int32_t>(KINDS[k]) == kind) return static_cast<int>(k);
    return 0;  // a kind without materials takes the first kind's
}

void FoodLayer::ensure_pickup_nodes(int n) {
    // The pool only grows. Discs, glows and the per-pickup arrays are extended together, so one
    // index is valid in all of them.
    while (static_cast<int>(discs_.size()) < n) {
        auto disc = std::make_unique<gfx::MaterialQuad>(pick_mats_[0], "Pickup");
        disc->set_visible(false);
        discs_.push_back(pick_parent_->add_child(std::move(disc)));
        auto glow = std::make_unique<gfx::MaterialQuad>(glow_mats_[0], "PickupGlow");
        glow->set_visible(false);
        glows_.push_back(glow_parent_->add_child(std::move(glow)));
        pick_base_.emplace_back();
        pick_kind_.push_back(0);
        pick_age_.push_back(0.0);
    }
}

void FoodLayer::place_pickup(int i, double scale) {
    const auto k = static_cast<size_t>(i);
    const Vec2 base = pick_base_[k];
    const auto side = static_cast<float>(disc_world_ * scale);
    discs_[k]->position = {base.x, base.y - 6.0f};
    discs_[k]->scale = {side, side};
    // When the pop overshoots full size, the disc follows but the glow is held at its normal size.
    const auto g = static_cast<float>(glow_world_ * std::min(scale, 1.0));
    glows_[k]->position = {base.x, base.y + 6.0f};
    glows_[k]->scale = {g, 0.82f * g};
}

void FoodLayer::update_pickups(WorldView& view, double delta) {
    if (!ready_) return;
    if (view.pickups_version != pick_version_) {
        pick_version_ = view.pickups_version;
        const int n = std::clamp(
            std::min(view.pickup_count, static_cast<int>(view.pickup_pos.size())), 0, 1 << 20);
        // The old positions and ages must be copied before the loop below overwrites them in
        // place.
        old_base_.assign(pick_base_.begin(), pick_base_.begin() + pick_used_);
        old_age_.assign(pick_age_.begin(), pick_age_.begin() + pick_used_);
        popping_ = 0;
        ensure_pickup_nodes(n);
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<size_t>(i);
            pick_base_[k] = view.pickup_pos[k];
            pick_kind_[k] = k < view.pickup_kind.size() ? view.pickup_kind[k] : 0;
            double age = 0.0;
            for (size_t j = 0; j < old_base_.size(); ++j) {
                // A pickup less than one unit from an old one counts as the same and keeps its
                // age, even if its index changed. Without a match the age stays 0 and the pop
                // starts.
                if (old_base_[j].distance_squared_to(pick_base_[k]) < 1.0) {
                    age = old_age_[j];
                    break;
                }
            }
            pick_age_[k] = age;
            if (age < PICKUP_POP_TIME) ++popping_;
            const int ks = kind_slot(pick_kind_[k]);
            discs_[k]->material = pick_mats_[static_cast<size_t>(ks)];
            discs_[k]->set_visible(true);
            // For a pickup still popping this size is provisional: popping_ is above 0, so the
            // loop at the end of this call places it again by its age.
            place_pickup(i, age >= PICKUP_POP_TIME ? 1.0 : PICKUP_POP_MIN);
            glows_[k]->material = glow_mats_[static_cast<size_t>(ks)];
            glows_[k]->set_visible(quality_high_);
        }
        for (size_t k = static_cast<size_t>(n); k < discs_.size(); ++k) {
            discs_[k]->set_visible(false);
            glows_[k]->set_visible(false);
        }
        pick_used_ = n;
    }
    // Once every pop has finished, a frame without a list change costs nothing more.
    if (popping_ == 0) return;
    popping_ = 0;
    for (int i = 0; i < pick_used_; ++i) {
        double& age = pick_age_[static_cast<size_t>(i)];
        if (age >= PICKUP_POP_TIME) continue;
        age += delta;
        if (age < PICKUP_POP_TIME) {
            ++popping_;
            place_pickup(i, rmath::ease_out_back(age / PICKUP_POP_TIME, PICKUP_POP_MIN));
        } else {
            // Ends exactly at full size, whatever the last time step was.
            place_pickup(i, 1.0);
        }
    }
}

}  // namespace zibble
