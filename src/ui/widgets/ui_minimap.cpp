/*
 * Turns the world view and the leaderboard into a small set of markers and paints them on a round
 * map. update_from copies positions, colours and the local heading out of the view, so on_draw
 * works from those copies alone and never touches the view. map_point and on_draw derive the same
 * scale from reference_ and arena_, which keeps the markers in line with the arena disc. t_
 * advances with process, while drawn_t_, the time at which the pulses are painted, moves on only
 * in steps.
 */
#include "ui/widgets/ui_minimap.h"

#include <algorithm>
#include <cmath>

#include "core/palette.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_theme.h"
#include "view/world_view.h"

namespace zibble::ui {

UiMinimap::UiMinimap() : Control("UiMinimap") {
    mouse_filter = controls::MouseFilter::Ignore;
}

// Zero lets the next update_from take its arena radius as the new scale, however small; until then
// the scale rests on arena_.
void UiMinimap::reset_scale() {
    reference_ = 0.0;
}

void UiMinimap::update_from(WorldView& view, const std::vector<LeaderboardEntry>& board) {
    arena_ = std::max(view.arena_radius, 1.0);
    // The reference only grows here: after radii of 2000 and then 1200 it stays 2000, and the
    // arena disc is drawn at 0.6 of the map's radius.
    reference_ = std::max(reference_, arena_);
    rivals_.clear();
    pickups_.clear();
    leader_.reset();
    nemesis_.reset();
    local_.reset();
    leader_local_ = false;
    for (std::size_t i = 0; i < board.size(); ++i) {
        auto s = view.get_snake(board[i].id);
        // Only index 0 can become the leader, so when that snake is missing or dead the map shows
        // no leader instead of promoting the next entry.
        if (!s || !s->alive) continue;
        if (i == 0) {
            leader_ = gfx::to_draw(s->head);
            leader_local_ = board[i].id == view.local_id;
        } else if (board[i].id != view.local_id && rivals_.size() < MAX_DOTS) {
            rivals_.push_back({gfx::to_draw(s->head), Palette::skin(s->skin).a});
        }
    }
    // The count is bounded by both arrays as well, so the loop can't run past the shorter one.
    const int n =
        std::min({view.pickup_count, MAX_PICKUPS,
                  static_cast<int>(std::min(view.pickup_pos.size(), view.pickup_kind.size()))});
    for (int i = 0; i < n; ++i)
        pickups_.push_back({gfx::to_draw(view.pickup_pos[i]),
                            UiAssets::power_color(static_cast<PowerUp>(view.pickup_kind[i]))});
    if (view.local_nemesis_id >= 0) {
        if (auto s = view.get_snake(view.local_nemesis_id); s && s->alive)
            nemesis_ = gfx::to_draw(s->head);
    }
    // heading_ keeps its old value when the local snake is absent; on_draw reads it only when
    // local_ is set.
    if (view.local_id >= 0) {
        if (auto s = view.get_snake(view.local_id); s && s->alive) {
            local_ = gfx::to_draw(s->head);
            heading_ = s->angle;
        }
    }
    drawn_t_ = t_;
    ++redraws_;
}

Vec2 UiMinimap::map_point(Vec2 world) const {
    const Vec2 c = size() * 0.5f;
    const float R = std::min(size().x, size().y) * 0.5f - 6.0f;
    if (!std::isfinite(world.x) || !std::isfinite(world.y)) return c;
    const float k = R / static_cast<float>(std::max({reference_, arena_, 1.0}));
    Vec2 d = world * k;
    const float len = d.length();
    // Points too far out are pulled back along their own direction to 4 pixels inside the rim. In
    // a 168 pixel square R is 78; with a reference of 2000 the point (1000, 0) lands 39 pixels
    // right of the centre, and (2000, 0) is moved from 78 to 74. The len test avoids a division by
    // zero when R is below 4.
    if (len > R - 4.0f && len > 0.0f) d = d * ((R - 4.0f) / len);
    return c + d;
}

void UiMinimap::process(double delta) {
    t_ += delta;
    since_redraw_ += delta;
    // Only the leader and nemesis rings pulse, so without them the drawn time stands still between
    // updates.
    if ((leader_ || nemesis_) && since_redraw_ >= 1.0 / PULSE_FPS) {
        since_redraw_ = 0.0;
        drawn_t_ = t_;
        ++redraws_;
    }
}

namespace {

void crown(Canvas& c, Vec2 q, float d) {
    const float a = 8.0f * d, b = 6.0f * d;
    const Vec2 pts[] = {q + Vec2(-a, 0.6f * b), q + Vec2(-a, -0.5f * b), q + Vec2(-0.45f * a, 0),
                        q + Vec2(0, -b),        q + Vec2(0.45f * a, 0),  q + Vec2(a, -0.5f * b),
                        q + Vec2(a, 0.6f * b)};
    // The outline goes first, so the gold fill covers its inner half and leaves a navy edge.
    c.draw_polyline(pts, UiTheme::NAVY, 3.0f, true);
    c.draw_polygon(pts, UiTheme::GOLD);
}

}  // namespace

void UiMinimap::on_draw(Canvas& c) {
    const Vec2 C = size() * 0.5f;
    const float R = std::min(size().x, size().y) * 0.5f - 6.0f;
    if (R <= 4.0f) return;
    const float k = R / static_cast<float>(std::max({reference_, arena_, 1.0}));
    const float d = std::clamp(R / 78.0f, 0.7f, 1.2f);
    const float t = static_cast<float>(drawn_t_);

    c.draw_circle(C + Vec2(0, 5), R + 6.0f, Color(0.04f, 0.08f, 0.3f, 0.25f));
    c.draw_circle(C, R + 6.0f, Color(1, 1, 1, 0.85f));
    c.draw_circle(C, R, Color(0.07f, 0.13f, 0.45f, 0.72f));
    const float ar = static_cast<float>(arena_) * k;
    c.draw_circle(C, ar, Color(0.55f, 0.8f, 1.0f, 0.22f));
    c.draw_arc(C, ar, 0.0f, gfx::kTau, 2.5f, Color(1, 1, 1, 0.55f));

    for (const Dot& p : pickups_) {
        const Vec2 m = map_point(p.pos);
        c.draw_circle(m, 3.6f * d, Color::white());
        c.draw_circle(m, 2.6f * d, p.color);
    }
    // Later markers cover earlier ones. The nemesis can also be among the rivals, and its red dot
    // then hides the one in its skin colour.
    for (const Dot& r : rivals_) {
        const Vec2 m = map_point(r.pos);
        c.draw_circle(m, 6.0f * d, UiTheme::NAVY);
        c.draw_circle(m, 4.5f * d, r.color);
    }
    if (nemesis_) {
        const Vec2 m = map_point(*nemesis_);
        const float q = 0.5f + 0.5f * std::sin(8.0f * t);
        c.draw_arc(m, (9.0f + 3.0f * q) * d, 0.0f, gfx::kTau, 2.5f, Color(1.0f, 0.25f, 0.3f, 0.9f));
        c.draw_circle(m, 6.0f * d, Color::rgb(0xff2b40));
        c.draw_circle(m, 2.5f * d, Color::white());
    }
    if (local_) {
        const Vec2 m = map_point(*local_);
        const Vec2 u = Vec2::from_angle(static_cast<float>(heading_));
        const Vec2 v(-u.y, u.x);
        c.draw_circle(m, 8.5f * d, UiTheme::NAVY);
        // The navy arrow reaches 3 * d further at the tip than the white one drawn over it, which
        // leaves a border.
        const Vec2 back[] = {m + u * (14.0f * d), m + v * (6.0f * d), m - v * (6.0f * d)};
        c.draw_polygon(back, UiTheme::NAVY);
        c.draw_circle(m, 6.0f * d, Color::white());
        const Vec2 front[] = {m + u * (11.0f * d), m + v * (4.0f * d), m - v * (4.0f * d)};
        c.draw_polygon(front, Color::white());
    }
    if (leader_) {
        const Vec2 m = map_point(*leader_);
        const float q = 0.5f + 0.5f * std::sin(6.0f * t);
        c.draw_arc(m, (10.0f + 4.0f * q) * d, 0.0f, gfx::kTau, 3.0f,
                   UiTheme::GOLD.with_alpha(0.55f + 0.4f * q));
        // The leader is painted after the arrow, so the gold dot is left out when the local snake
        // leads; it would cover the arrow's body.
        if (!leader_local_) {
            c.draw_circle(m, 7.0f * d, UiTheme::NAVY);
            c.draw_circle(m, 5.5f * d, UiTheme::GOLD);
        }
        crown(c, m + Vec2(0, -15.0f * d), d);
    }
}

}  // namespace zibble::ui
