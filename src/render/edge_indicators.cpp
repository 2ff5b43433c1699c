/*
 * Keeps arrows at the edge of the screen that point to a leader, a nemesis and the nearest pickups
 * while they are out of view. setup builds a pool of hidden indicators; each update clears their
 * want flags, lets acquire find one per target by kind and key, and has point place it or withdraw
 * it when the target is on screen. A last pass fades every indicator towards its want flag and
 * frees those that reach zero. point reads the camera, zoom and safe rectangle that update has
 * just stored, so it belongs inside that layout step.
 */
#include "render/edge_indicators.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/palette.h"
#include "render/render_assets.h"
#include "render/render_math.h"
#include "render/text_node.h"
#include "view/world_view.h"

namespace zibble {

namespace {

// One source for all instances, constructed at first use and empty until set_insets_source fills
// it.
EdgeIndicators::InsetsSource& insets_source() {
    static EdgeIndicators::InsetsSource source;
    return source;
}

gfx::Vec2 uniform(double s) {
    return {static_cast<float>(s), static_cast<float>(s)};
}

// Whole units of a coordinate for a key, without undefined conversions.
int64_t whole(float v) {
    if (!std::isfinite(v)) return 0;
    // The bound also keeps pickup_key in range: 1e12 times 7919 is about 7.9e15, far below the
    // int64_t limit.
    return static_cast<int64_t>(std::clamp(static_cast<double>(v), -1e12, 1e12));
}

}  // namespace

// An instance asks the source only when its viewport size changes, so a source set later shows no
// effect before the next resize.
void EdgeIndicators::set_insets_source(InsetsSource source) {
    insets_source() = std::move(source);
}

EdgeIndicators::EdgeIndicators() {
    cand_.reserve(32);
    cand_dist_.reserve(32);
}

EdgeIndicators::~EdgeIndicators() = default;

void EdgeIndicators::setup(Node* parent) {
    if (layer_ || !parent) return;
    layer_ = parent->add_child(std::make_unique<ScreenLayer>("EdgeIndicators", 5));
    target_tex_ = RenderAssets::sprite("assets/items/target.png");
    for (int k = 1; k < GameConfig::POWER_KIND_COUNT; ++k) {
        const std::string_view p = GameConfig::power_icon(static_cast<PowerUp>(k));
        power_icons_[static_cast<size_t>(k)] =
            RenderAssets::sprite(p.empty() ? "assets/items/star.png" : p);
    }
    // Slot 0 is the fallback that update uses for a kind outside the known range.
    power_icons_[0] = RenderAssets::sprite("assets/items/star.png");
    inds_.reserve(2 + MAX_PICKUPS + 4);
    for (int i = 0; i < 2 + MAX_PICKUPS; ++i)
        make_indicator();
}

// Arrow, disc, icon, crown and label are children of one root, so point moves and scales them
// together and the fade sets a single alpha.
void EdgeIndicators::make_indicator() {
    Ind ind;
    auto root = std::make_unique<gfx::Node2D>("Indicator");
    root->set_visible(false);
    root->modulate.a = 0.0f;
    ind.root = layer_->add_child(std::move(root));
    auto sprite = [&](const std::shared_ptr<gfx::Texture>& tex, const char* name) {
        return ind.root->add_child(std::make_unique<gfx::Sprite2D>(tex, name));
    };
    ind.arrow = sprite(RenderAssets::arrow_white(), "Arrow");
    ind.arrow->scale = {0.95f, 0.95f};
    ind.disc = sprite(RenderAssets::badge_disc(), "Disc");
    ind.disc->scale = uniform(54.0 / 64.0);
    ind.icon = sprite(nullptr, "Icon");
    ind.crown = sprite(RenderAssets::sprite("assets/items/crown.png"), "Crown");
    ind.crown->scale = uniform(34.0 / 256.0);
    ind.crown->position = {0.0f, -31.0f};
    ind.crown->rotation = -0.15f;
    ind.crown->set_visible(false);
    auto label = std::make_unique<TextNode>("Distance");
    label->set_font(gfx::Font::load_or_default(FONT_PATH));
    gfx::TextStyle style;
    style.size = 18.0f;
    style.color = Color::white();
    style.outline_size = 6.0f;
    style.outline_color = Palette::UI_OUTLINE;
    label->set_style(style);
    label->position = {0.0f, 36.0f};  // the centre of an 80 by 22 box at (-40, 25)
    label->set_visible(false);
    ind.label = ind.root->add_child(std::move(label));
    inds_.push_back(std::move(ind));
}

// Drops everything at once, without a fade; the nodes stay in the pool for later targets.
void EdgeIndicators::clear() {
    for (Ind& ind : inds_) {
        ind.want = false;
        ind.alpha = 0.0;
        ind.kind = -1;
        ind.key = -1;
        ind.root->modulate.a = 0.0f;
        ind.root->set_visible(false);
    }
    visible_ = 0;
}

// A tenth of the world distance, rounded down in steps that widen with it: 478 gives 47 and then
// 45, 1234 gives 123 and then 120, 7380 gives 738 and then 700.
int EdgeIndicators::metres(double dist) {
    int m = static_cast<int>(std::clamp(std::trunc(dist / 10.0), 0.0, 2e9));
    if (m < 100)
        m -= m % 5;
    else if (m < 500)
        m -= m % 10;
    else
        m -= m % 50;
    return m;
}

// A pickup is known by its position alone: (120.7, 45.2) gives 120 * 7919 + 45 = 950325. One that
// moves to another whole unit therefore counts as a new target.
int64_t EdgeIndicators::pickup_key(Vec2 pos) {
    return whole(pos.x) * 7919 + whole(pos.y);
}

// Pushes a point out of the two bottom corner boxes: sideways when it sits on the bottom edge,
// otherwise up. The final clamp has the last word and needs lo <= hi, which update checks before
// it lays anything out.
Vec2 EdgeIndicators::keep_clear(Vec2 p, Vec2 lo, Vec2 hi, const ScreenInsets& in, Vec2 vp) {
    const double bottom = vp.y - in.bottom;
    if (p.x < in.left + THUMB_L_W && p.y > bottom - THUMB_L_H) {
        if (p.y >= hi.y - 1.0f)
            p.x = static_cast<float>(in.left + THUMB_L_W);
        else
            p.y = static_cast<float>(bottom - THUMB_L_H);
    }
    const double right = vp.x - in.right;
    if (p.x > right - THUMB_R_W && p.y > bottom - THUMB_R_H) {
        if (p.y >= hi.y - 1.0f)
            p.x = static_cast<float>(right - THUMB_R_W);
        else
            p.y = static_cast<float>(bottom - THUMB_R_H);
    }
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void EdgeIndicators::update(double delta, Vec2 vp, Vec2 cam, double zoom, int64_t leader_id,
                            Vec2 leader_pos, const std::shared_ptr<gfx::Texture>& leader_head,
                            int64_t nemesis_id, Vec2 nemesis_pos, WorldView* view) {
    if (!layer_) return;
    clock_ += delta;
    if (vp != insets_vp_) {
        insets_ = insets_source() ? insets_source()(vp) : ScreenInsets{};
        insets_vp_ = vp;
    }
    const int pickups =
        view ? std::min(view->pickup_count, static_cast<int>(view->pickup_pos.size())) : 0;
    // visible_ still counts indicators that are fading, so they finish their fade even when no
    // target is left.
    if (visible_ == 0 && leader_id < 0 && nemesis_id < 0 && pickups <= 0) return;

    for (Ind& ind : inds_)
        ind.want = false;
    half_ = vp * 0.5f;
    cam_ = cam;
    zoom_ = zoom;
    vp_ = vp;
    lo_ = Vec2::of(insets_.left + MARGIN, insets_.top + MARGIN);
    hi_ = Vec2::of(vp.x - insets_.right - MARGIN, vp.y - insets_.bottom - MARGIN);
    // A minimised window (or one too small for the margins) lays nothing out:
    // the arrows only fade.
    const bool layout = zoom > 0.0 && std::isfinite(zoom) && lo_.x <= hi_.x && lo_.y <= hi_.y;
    if (layout) {
        // The screen's diagonal in world units: 1600 by 1200 at zoom 2 gives 2000 / 2 = 1000.
        diag_ = vp.length() / zoom;
        if (leader_id >= 0) point(acquire(LEADER, leader_id), leader_pos, leader_head);
        if (nemesis_id >= 0) point(acquire(NEMESIS, nemesis_id), nemesis_pos, nullptr);
        cand_.clear();
        cand_dist_.clear();
        for (int i = 0; i < pickups; ++i) {
            const Vec2 w = view->pickup_pos[static_cast<size_t>(i)];
            const double ox = (w.x - cam.x) * zoom, oy = (w.y - cam.y) * zoom;
            if (std::fabs(ox) <= half_.x - MARGIN && std::fabs(oy) <= half_.y - MARGIN) continue;
            const double dist = cam.distance_to(w);
            // Written as a negation so that a NaN distance is dropped too.
            if (!(dist <= PICKUP_RANGE * diag_)) continue;
            // Insertion by distance; an equal distance goes after the earlier one.
            size_t at = cand_.size();
            while (at > 0 && cand_dist_[at - 1] > dist)
                --at;
            cand_.insert(cand_.begin() + static_cast<std::ptrdiff_t>(at), i);
            cand_dist_.insert(cand_dist_.begin() + static_cast<std::ptrdiff_t>(at), dist);
        }
        const size_t shown = std::min(cand_.size(), static_cast<size_t>(MAX_PICKUPS));
        for (size_t c = 0; c < shown; ++c) {
            const auto i = static_cast<size_t>(cand_[c]);
            const Vec2 w = view->pickup_pos[i];
            const int kind = i < view->pickup_kind.size() ? view->pickup_kind[i] : 0;
            Ind& ind = acquire(PICKUP, pickup_key(w));
            // For a pickup, meters holds the kind whose colour the arrow has, not a distance;
            // assign sets it to -1, so a reused indicator is coloured afresh.
            if (ind.meters != kind) {
                ind.meters = kind;
                ind.arrow->self_modulate = GameConfig::power_color(static_cast<PowerUp>(kind));
            }
            const bool known = kind > 0 && kind < GameConfig::POWER_KIND_COUNT;
            point(ind, w, power_icons_[known ? static_cast<size_t>(kind) : 0]);
        }
    }

    visible_ = 0;
    for (Ind& ind : inds_) {
        const double before = ind.alpha;
        if (ind.want) {
            ind.alpha = std::min(ind.alpha + FADE * delta, 1.0);
        } else if (ind.alpha > 0.0) {
            // The indicator keeps its kind and key until the fade ends, so a target that returns
            // before then carries on from the current alpha.
            ind.alpha = std::max(ind.alpha - FADE * delta, 0.0);
            if (ind.alpha <= 0.0) {
                ind.alpha = 0.0;
                ind.root->set_visible(false);
                ind.kind = -1;
                ind.key = -1;
            }
        }
        if (ind.alpha > 0.0) ++visible_;
        if (ind.alpha != before) ind.root->modulate.a = static_cast<float>(ind.alpha);
    }
}

// Looks first for the indicator that already serves this target, then for a free one, and grows
// the pool only when neither exists.
EdgeIndicators::Ind& EdgeIndicators::acquire(int kind, int64_t key) {
    for (Ind& ind : inds_) {
        if (ind.kind == kind && ind.key == key && (ind.want || ind.alpha > 0.0)) {
            ind.want = true;
            return ind;
        }
    }
    for (Ind& ind : inds_) {
        if (!ind.want && ind.alpha <= 0.0) {
            assign(ind, kind, key);
            return ind;
        }
    }
    // Growing inds_ may move its elements, so a reference from an earlier acquire must not be used
    // after this.
    make_indicator();
    assign(inds_.back(), kind, key);
    return inds_.back();
}

void EdgeIndicators::assign(Ind& ind, int kind, int64_t key) {
    ind.kind = kind;
    ind.key = key;
    ind.want = true;
    // Neither a distance nor a kind in the table, so the first comparison with meters finds a
    // difference; next_text at zero likewise lets the leader's label be written without delay.
    ind.meters = -1;
    ind.next_text = 0.0;
    ind.alpha = 0.0;
    ind.root->modulate.a = 0.0f;
    ind.crown->set_visible(kind == LEADER);
    ind.label->set_visible(kind == LEADER);
    if (kind == LEADER) {
        ind.arrow->self_modulate = GOLD;
    } else if (kind == NEMESIS) {
        ind.arrow->self_modulate = RED;
        ind.icon_tex = target_tex_;
        ind.icon->texture = target_tex_;
        if (target_tex_) ind.icon->scale = uniform(44.0 / std::max(target_tex_->width(), 1));
    }
}

void EdgeIndicators::point(Ind& ind, Vec2 w, const std::shared_ptr<gfx::Texture>& icon) {
    const double dx = (w.x - cam_.x) * zoom_, dy = (w.y - cam_.y) * zoom_;
    // The indicator is not moved here, so it fades out where it last stood.
    if (std::fabs(dx) < half_.x - MARGIN * 0.5 && std::fabs(dy) < half_.y - MARGIN * 0.5) {
        ind.want = false;  // on screen
        return;
    }
    if (!ind.root->visible()) {
        ind.root->modulate.a = static_cast<float>(ind.alpha);
        ind.root->set_visible(true);
    }
    // Where the line from the centre along d leaves the safe rectangle.
    double t = 1e30;
    // t is the share of d that reaches the nearest border. With half_ (400, 300), hi_ (750, 550)
    // and d (700, 100), it is min(350 / 700, 250 / 100) = 0.5, which gives the point (750, 350).
    // Offsets near zero are left out, as dividing by them would give no useful crossing.
    if (dx > 0.001) t = std::min(t, (hi_.x - half_.x) / dx);
    if (dx < -0.001) t = std::min(t, (lo_.x - half_.x) / dx);
    if (dy > 0.001) t = std::min(t, (hi_.y - half_.y) / dy);
    if (dy < -0.001) t = std::min(t, (lo_.y - half_.y) / dy);
    if (t > 1e29) t = 0.0;
    Vec2 p = Vec2::of(half_.x + dx * t, half_.y + dy * t);
    p = keep_clear(p, lo_, hi_, insets_, vp_);
    const double len = std::sqrt(dx * dx + dy * dy);
    const Vec2 u = Vec2::of(dx / len, dy / len);
    const double dist = cam_.distance_to(w);
    // 0 up to half a diagonal away, 1 from two and a half on. With diag_ 1000, a target at 1500
    // gives 0.5 and a scale of 0.86 before the pickup factor and the pulse.
    const double far = std::clamp((dist - 0.5 * diag_) / (2.0 * diag_), 0.0, 1.0);
    // The kind shifts the phase, so indicators of different kinds do not swell in step.
    const double pulse = 1.0 + 0.06 * std::sin(5.0 * clock_ + ind.kind);
    const double scale = rmath::lerp(1.0, 0.72, far) * (ind.kind == PICKUP ? 0.82 : 1.0) * pulse;
    ind.root->position = gfx::to_draw(p);
    ind.root->scale = uniform(scale);
    // Taken from the direction to the target, not from p, so the arrow still points the right way
    // after keep_clear has shifted it.
    ind.arrow->rotation = static_cast<float>(std::atan2(u.y, u.x));
    ind.arrow->position = gfx::to_draw(u * 36.0f);
    // The label is looked at once per 0.33 of clock_ at most, and its text is set only when the
    // rounded figure changes.
    if (ind.kind == LEADER && clock_ >= ind.next_text) {
        ind.next_text = clock_ + 0.33;
        const int m = metres(dist);
        if (m != ind.meters) {
            ind.meters = m;
            ind.label->set_text(std::to_string(m) + "m");
        }
    }
    // A null icon leaves the current one in place; the nemesis relies on this, as assign has
    // already given it its texture. The scale brings any icon to a width of 44: a 256 wide texture
    // gets 44 / 256, about 0.17.
    if (icon && icon != ind.icon_tex) {
        ind.icon_tex = icon;
        ind.icon->texture = icon;
        ind.icon->scale = uniform(44.0 / std::max(icon->width(), 1));
    }
}

}  // namespace zibble
