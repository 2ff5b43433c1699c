// What the renderer feeds its overlay, its leader glow, its edge arrows and
// its floor every frame, from the slots drawn this frame.
#include <algorithm>
#include <cmath>

#include "core/palette.h"
#include "render/render_math.h"
#include "render/world_renderer.h"

namespace zibble {

namespace {

bool has_power(const SnakeSlot& s, PowerUp kind) {
    return s.power == kind || s.power2 == kind;
}

}  // namespace

void WorldRenderer::update_overlay(double delta) {
    WorldView& view = *view_;
    const double t = time_;
    overlay_.begin(camera_.zoom());
    const int64_t nemesis = view.local_nemesis_id;
    const auto& hunters = view.hunters;
    int labels = 0;
    for (int row = 0; row < slots_.drawn_count(); ++row) {
        const SnakeSlot& s = *slots_.drawn(row);
        // Popping slots can hold drawn rows too, but get no markers, badges or labels.
        if (s.state != SnakeSlot::ALIVE || !s.sv) continue;
        const double r = s.radius;
        const Vec2 h = s.head_pos;
        // Only the first power is tested, so a second one is shown only beside a first.
        const bool powered = s.power != PowerUp::NONE;
        // The magnet ring comes before the on_screen test because it reaches far beyond the head
        // and can be in view when the snake is not.
        if (powered && has_power(s, PowerUp::MAGNET))
            overlay_.magnet(h, r + GameConfig::MAGNET_RANGE + GameConfig::MAGNET_POWER_RANGE);
        if (!s.on_screen) continue;
        if (powered && has_power(s, PowerUp::PUNCH)) {
            double jab = 0.0;
            if (s.jab_t >= 0.0) {
                // The jab rises to full within the first quarter of its 0.22 s, holds until half
                // time and eases back to 0 at the end: at 0.055 s jt is 0.25 and the jab is 1. A
                // negative jab_t means no jab is running.
                const double jt = s.jab_t / SnakeSlots::JAB_TIME;
                jab = std::min(4.0 * jt, 1.0) * (1.0 - rmath::smoothstep(0.5, 1.0, jt));
            }
            overlay_.gloves(h, s.sv->angle, r, s.jab_side < 0 ? jab : 0.0,
                            s.jab_side > 0 ? jab : 0.0);
        }
        const bool leader = s.id == slots_.leader_id();
        const bool is_nemesis = s.id == nemesis;
        const bool hunter =
            !hunters.empty() && std::find(hunters.begin(), hunters.end(), s.id) != hunters.end();
        const double mw = std::max(1.45 * r, overlay_.px(36.0));
        const int m = (leader ? 1 : 0) + (is_nemesis ? 1 : 0) + (hunter ? 1 : 0);
        if (m > 0) {
            const double top = h.y - 1.3 * r - 0.3 * mw;
            // Centres the row of m markers, spaced 1.24 mw apart, over the head. With three, x0 is
            // 1.24 mw to the left, the second sits on the head's x and the third 1.24 mw to the
            // right; with one, x0 is the head's own x.
            const double x0 = h.x - (m - 1) * 0.62 * mw;
            int i = 0;
            if (leader) {
                overlay_.marker(crown_, Vec2::of(x0, top - 0.05 * mw), 1.08 * mw, -0.12);
                ++i;
            }
            if (is_nemesis) {
                overlay_.marker(target_, Vec2::of(x0 + i * 1.24 * mw, top),
                                0.95 * mw * (1.0 + 0.1 * std::sin(7.0 * t)), 0.0);
                ++i;
            }
            if (hunter)
                overlay_.marker(hunter_, Vec2::of(x0 + i * 1.24 * mw, top), 0.9 * mw,
                                0.14 * std::sin(6.0 * t));
        }
        if (powered) {
            // Badges move up only when a marker already takes the place above the head.
            const double lift = m > 0 ? 0.85 * mw : 0.0;
            overlay_.badge(h, r, lift, s.power, s.power_left / s.power_dur, s.power_age,
                           s.power_left, t, s.side1, s.power == PowerUp::PUNCH ? s.hits : -1);
            if (s.power2 != PowerUp::NONE)
                overlay_.badge(h, r, lift, s.power2, s.power2_left / s.power2_dur, s.power2_age,
                               s.power2_left, t, s.side2, s.power2 == PowerUp::PUNCH ? s.hits : -1);
        }
        // Places go in row order, so snakes after the first MAX_LABELS that qualify stay without a
        // name.
        if (!s.is_local && labels < RenderEvents::MAX_LABELS) {
            if (!s.sv->name.empty())
                overlay_.label(s.sv->name, Vec2::of(h.x, h.y + 1.55 * r + overlay_.px(16.0)));
            ++labels;  // an empty name uses up its place too
        }
    }
    overlay_.end();
    overlay_.update_floaters(delta);
}

void WorldRenderer::update_edges(double raw_delta) {
    WorldView& view = *view_;
    const SnakeSlot* leader = slots_.find(slots_.leader_id());
    if (leader && leader->state != SnakeSlot::ALIVE) leader = nullptr;
    if (leader && leader->drawn && leader->on_screen) {
        const auto w = static_cast<float>(7.0 * leader->radius);
        leader_glow_->position = gfx::to_draw(leader->head_pos);
        leader_glow_->scale = {w, w};
        leader_glow_->set_visible(true);
    } else {
        leader_glow_->set_visible(false);
    }
    const SnakeSlot* local = slots_.local_slot();
    int64_t leader_id = -1;
    Vec2 leader_pos;
    RenderAssets::TexturePtr leader_head;
    // The arrow and the glow exclude each other: the glow needs the leader on screen, the arrow
    // needs it off screen. Without a local snake, or when the local snake leads, the id stays -1.
    if (leader && local && leader != local && !leader->on_screen) {
        leader_id = leader->id;
        leader_pos = leader->head_pos;
        leader_head = heads_[static_cast<size_t>(Palette::wrap_skin(leader->skin))];
    }
    int64_t nemesis_id = -1;
    Vec2 nemesis_pos;
    if (view.local_nemesis_id >= 0 && local) {
        const SnakeSlot* n = slots_.find(view.local_nemesis_id);
        // The nemesis must have a living slot, since its position is read from there.
        if (n && n->state == SnakeSlot::ALIVE && !n->on_screen) {
            nemesis_id = n->id;
            nemesis_pos = n->head_pos;
        }
    }
    // The arrows get the unclamped delta: after a stall of 0.5 s they advance by 0.5 s, while the
    // other layers advance by 0.1 s.
    edges_.update(std::isfinite(raw_delta) ? raw_delta : 0.0, viewport_, camera_.center(),
                  camera_.zoom(), leader_id, leader_pos, leader_head, nemesis_id, nemesis_pos,
                  &view);
}

void WorldRenderer::update_floor() {
    const Vec2 h = camera_.half_extent();
    // 2.3 half-extents are 1.15 times the full view, for example 828 units for a view 720 wide.
    // The spare 54 on each side cover the small changes of scale that are skipped below.
    const gfx::Vec2 scale{2.3f * h.x, 2.3f * h.y};
    if (std::fabs(scale.x - floor_scale_set_.x) > 0.5f ||
        std::fabs(scale.y - floor_scale_set_.y) > 0.5f) {
        floor_scale_set_ = scale;
        floor_->scale = scale;
    }
    // The material is written on the first frame and then only after a drift of more than 0.5.
    // Measuring from the last written radius, not the last frame's, keeps a slow easing from going
    // unnoticed.
    if (arena_set_ < 0.0 || std::fabs(arena_eased_ - arena_set_) > 0.5) {
        arena_set_ = arena_eased_;
        floor_mat_->set("arena_radius", static_cast<float>(arena_eased_));
    }
}

}  // namespace zibble
