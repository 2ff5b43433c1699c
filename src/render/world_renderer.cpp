/*
 * Builds the layers once, attaches them to a view and runs the steps of each frame in a fixed
 * order. The camera goes first because its centre and half-extent feed the slots, the events and
 * the floor; the slots follow, so that events, flyers, overlay and edge arrows find this frame's
 * snakes. Until construct has run and bind has supplied a view, render returns at once.
 */
#include "render/world_renderer.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "core/palette.h"
#include "platform/engine/scene_tree.h"
#include "platform/sys/clock.h"
#include "platform/sys/run_flags.h"
#include "render/render_math.h"
#include "render/render_quality.h"

namespace zibble {

WorldRenderer::WorldRenderer() : Node2D("WorldRenderer") {}

WorldRenderer::~WorldRenderer() {
    // The view is shared and may outlive the renderer, so it is disconnected before the event
    // queue goes away.
    events_.disconnect();
}

void WorldRenderer::on_ready() {
    construct();
}

gfx::Node2D* WorldRenderer::group(const std::string& name) const {
    return dynamic_cast<gfx::Node2D*>(find_child(name));
}

void WorldRenderer::construct() {
    // A second run would add every layer again.
    if (constructed_) return;
    profile = bench_requested();

    // The scene's own camera when it has one, else a new one.
    for (size_t i = 0; i < child_count() && !camera_node_; ++i)
        camera_node_ = dynamic_cast<gfx::CameraNode*>(child(i));
    if (!camera_node_) camera_node_ = add_child(std::make_unique<gfx::CameraNode>("Camera2D"));
    camera_node_->zoom = static_cast<float>(START_ZOOM);
    camera_node_->make_current();

    floor_mat_ = std::make_shared<gfx::Material>(gfx::ShaderLibrary::shared().get("floor"),
                                                 gfx::BlendMode::Premultiplied);
    auto layer = [&](const char* name) { return add_child(std::make_unique<gfx::Node2D>(name)); };
    pickup_glows_ = layer("PickupGlows");
    food_group_ = layer("Food");
    pickups_group_ = layer("Pickups");
    floor_fx_ = layer("FloorFx");
    flyers_group_ = layer("Flyers");
    snakes_group_ = layer("Snakes");
    fx_group_ = layer("Fx");
    overlay_group_ = layer("Overlay");
    // A camera found in the scene stands before the new layers, so it is moved to the end to give
    // the same child order in both cases.
    move_child(camera_node_, child_count() - 1);
    floor_ = camera_node_->add_child(std::make_unique<gfx::MaterialQuad>(floor_mat_, "Floor"));
    floor_->z_index = -100;
    // The floor follows the camera as its child. Its z is absolute, which keeps it beneath the
    // layers although the camera is the last child.
    floor_->z_as_relative = false;

    food_.setup(food_group_, flyers_group_, pickup_glows_, pickups_group_);
    fx_.setup(fx_group_, floor_fx_);
    overlay_.setup(overlay_group_, floor_fx_);
    overlay_.prewarm(8, 6, RenderEvents::MAX_LABELS, 3);
    for (int k = 1; k < GameConfig::POWER_KIND_COUNT; ++k) {
        const std::string_view icon = GameConfig::power_icon(static_cast<PowerUp>(k));
        if (!icon.empty()) RenderAssets::sprite(icon);
    }
    edges_.setup(this);

    auto glow_mat = std::make_shared<gfx::Material>(gfx::ShaderLibrary::shared().get("leader_glow"),
                                                    gfx::BlendMode::Premultiplied);
    leader_glow_ =
        overlay_group_->add_child(std::make_unique<gfx::MaterialQuad>(glow_mat, "LeaderGlow"));
    leader_glow_->set_visible(false);
    // The overlay has already added its own nodes, so the glow is moved to the front of the list
    // to be drawn beneath them.
    overlay_group_->move_child(leader_glow_, 0);

    slots_.setup(snakes_group_, &fx_);
    // The index in heads_ is the skin's index; update_edges relies on this when it looks up the
    // leader's head.
    heads_.clear();
    for (int i = 0; i < Palette::skin_count(); ++i)
        heads_.push_back(RenderAssets::head(Palette::skin(i).head));
    crown_ = RenderAssets::item("crown");
    target_ = RenderAssets::item("target");
    hunter_ = RenderAssets::item("hunter");

    constructed_ = true;
    apply_quality();
}

void WorldRenderer::apply_quality() {
    apply_quality(RenderQuality::is_high());
}

void WorldRenderer::apply_quality(bool high) {
    quality_high_ = high;
    slots_.apply_quality(high);
    if (floor_mat_) floor_mat_->set("vignette", high ? 0.1f : 0.0f);
    food_.apply_quality(high);
    fx_.apply_quality(high);
}

void WorldRenderer::bind(std::shared_ptr<WorldView> view) {
    // Disconnecting comes first, while view_ still holds the old view: replacing the pointer below
    // may drop the last reference to it.
    events_.disconnect();
    slots_.release_all();
    // Before construct the layers have not been given their nodes, so there is nothing in them to
    // reset.
    if (constructed_) {
        food_.reset();
        fx_.clear();
        edges_.clear();
    }
    events_.clear();
    view_ = std::move(view);
    camera_.reset_follow();
    // -1 marks the radius as unset, so the next frame takes the new arena's radius at once instead
    // of easing from the old one.
    arena_eased_ = -1.0;
    first_frame_ = true;
    if (view_) events_.connect(*view_);
}

WorldRect WorldRenderer::get_visible_world_rect() const {
    const Vec2 c = camera_.center(), h = camera_.half_extent();
    return WorldRect(c - h, h * 2.0f);
}

void WorldRenderer::set_shader_time() {
    slots_.set_time(time_);
    food_.set_time(time_);
    overlay_.set_time(time_);
}

void WorldRenderer::render(double delta) {
    if (!view_ || !constructed_) return;
    WorldView& view = *view_;
    int64_t t[9];
    t[0] = static_cast<int64_t>(monotonic_usec());
    const double raw_delta = delta;
    // std::clamp lets a NaN through, and one NaN added to time_ would stay there for good; a delta
    // that is not finite therefore counts as 0.
    delta = std::isfinite(delta) ? std::clamp(delta, 0.0, 0.1) : 0.0;
    time_ += delta;
    ++frame_;

    if (arena_eased_ == -1.0) arena_eased_ = view.arena_radius;
    arena_eased_ += (view.arena_radius - arena_eased_) * rmath::approach(4.0, delta);

    // Outside a tree the last known viewport stays in use, 1280 by 720 at first.
    if (const SceneTree* tree = this->tree()) {
        ScreenPoint vis = tree->viewport().visible_size();
        viewport_ = {vis.x, vis.y};
    }

    camera_.update(view, delta, time_, viewport_);
    const auto zoom = static_cast<float>(camera_.zoom());
    // The comparison is with the zoom last written to the node, so changes too small to write add
    // up until they pass the threshold.
    if (std::fabs(camera_node_->zoom - zoom) > 0.0004f) camera_node_->zoom = zoom;
    camera_node_->position = gfx::to_draw(camera_.center());
    t[1] = static_cast<int64_t>(monotonic_usec());

    SlotFrame f;
    f.frame = frame_;
    f.delta = delta;
    f.time = time_;
    f.center = camera_.center();
    f.half = camera_.half_extent();
    f.first_frame = first_frame_;
    f.quality_high = quality_high_;
    slots_.update(view, f);
    t[2] = static_cast<int64_t>(monotonic_usec());

    // The upload follows the slot update that refills the data. A chomp started further down, when
    // a flyer arrives, reaches the shaders with the next frame's upload.
    slots_.upload();
    t[3] = static_cast<int64_t>(monotonic_usec());

    RenderEvents::Context ctx;
    ctx.view = &view;
    ctx.slots = &slots_;
    ctx.fx = &fx_;
    ctx.food = &food_;
    ctx.overlay = &overlay_;
    ctx.camera = &camera_;
    ctx.center = f.center;
    ctx.half = f.half;
    ctx.time = time_;
    events_.process(ctx);
    t[4] = static_cast<int64_t>(monotonic_usec());

    food_.update_pellets(view, delta);
    food_.update_pickups(view, delta);
    food_.update_flyers(delta, slots_.map());
    for (int64_t eater : food_.arrived)
        slots_.chomp(eater);
    fx_.update(delta);
    // The layers are warmed in frames 1 to 3, the last call being flagged. bind leaves frame_
    // alone, so a new view does not repeat this.
    if (frame_ <= 3) {
        fx_.warm(f.center, frame_ == 3);
        overlay_.warm(f.center, frame_ == 3);
    }
    set_shader_time();
    t[5] = static_cast<int64_t>(monotonic_usec());

    update_overlay(delta);
    t[6] = static_cast<int64_t>(monotonic_usec());

    update_edges(raw_delta);
    t[7] = static_cast<int64_t>(monotonic_usec());

    update_floor();
    first_frame_ = false;
    t[8] = static_cast<int64_t>(monotonic_usec());

    if (profile) {
        account_timing(t);
        // The window counts clamped time, so after long stalls a line still covers at least ten
        // frames.
        window_ += delta;
        if (window_ >= 1.0 - 1e-9) {  // ten frames of 0.1 s sum to just below 1
            const double n = std::max(frames_, 1);
            char line[320];
            std::snprintf(line, sizeof line,
                          "BENCH_R total=%.2f max=%.2f cam=%.2f snk=%.2f upl=%.2f ev=%.2f "
                          "food=%.2f ovl=%.2f edge=%.2f flr=%.2f drawn=%d slots=%d q=%s",
                          sums_[0] / n, max_total_, sums_[1] / n, sums_[2] / n, sums_[3] / n,
                          sums_[4] / n, sums_[5] / n, sums_[6] / n, sums_[7] / n, sums_[8] / n,
                          slots_.drawn_count(), slots_.alive_slots(),
                          quality_high_ ? "high" : "low");
            if (bench_output) {
                bench_output(line);
            } else {
                std::printf("%s\n", line);
                std::fflush(stdout);
            }
            for (double& s : sums_)
                s = 0.0;
            max_total_ = 0.0;
            frames_ = 0;
            window_ = 0.0;
        }
    }
}

void WorldRenderer::account_timing(const int64_t (&t)[9]) {
    // Microseconds become milliseconds here. Entry 0 holds the whole frame and entries 1 to 8 the
    // gaps between neighbouring stamps, so the eight steps add up to the total.
    const double total = static_cast<double>(t[8] - t[0]) / 1000.0;
    sums_[0] += total;
    for (int i = 1; i <= 8; ++i)
        sums_[i] += static_cast<double>(t[i] - t[i - 1]) / 1000.0;
    max_total_ = std::max(max_total_, total);
    ++frames_;
}

}  // namespace zibble
