/*
 * Draws marks over the snakes (power badges, gloves, markers, names, magnet rings) from node pools
 * that are refilled frame by frame, plus amount popups that run on their own clock. A frame is
 * begin(), the draw calls, then end(). A draw call takes the next free slot of its pool, or two
 * for gloves, and end() hides the slots the last frame used and this one did not. Popups stay
 * outside that cycle: floater() starts or merges one and update_floaters() ages it. The scene tree
 * owns the nodes and the pools keep plain pointers. Until setup() has run, the draw calls return
 * early.
 */
#include "render/overlay_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/palette.h"
#include "render/render_assets.h"
#include "render/render_math.h"
#include "render/text_node.h"

namespace zibble {

namespace {

using rmath::smoothstep;

gfx::TextStyle text_style(float size, Color color, float outline, Color shadow,
                          gfx::Vec2 shadow_offset) {
    gfx::TextStyle s;
    s.size = size;
    s.color = color;
    s.outline_size = outline;
    s.outline_color = Palette::UI_OUTLINE;
    s.shadow_color = shadow;
    s.shadow_offset = shadow_offset;
    s.shadow_outline_size = 0.0f;
    return s;
}

// A kind with an empty icon path falls back to the star, so a badge still gets a picture.
const std::shared_ptr<gfx::Texture>& power_icon(PowerUp kind) {
    const std::string_view path = GameConfig::power_icon(kind);
    return RenderAssets::sprite(path.empty() ? "assets/items/star.png" : path);
}

gfx::Vec2 at(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

gfx::Vec2 uniform(double s) {
    return {static_cast<float>(s), static_cast<float>(s)};
}

}  // namespace

OverlayLayer::OverlayLayer() = default;
OverlayLayer::~OverlayLayer() = default;

// Runs once: a second call returns early, and a null `top` leaves the layer not ready, so a later
// call can still set it up. Font, styles and textures come before the floaters because make_text()
// reads font_ as it builds a node.
void OverlayLayer::setup(gfx::Node2D* top, gfx::Node2D* floor_fx) {
    if (ready_ || !top) return;
    auto group = [&](const char* name) {
        return top->add_child(std::make_unique<gfx::Node2D>(name));
    };
    labels_group_ = group("Labels");
    markers_group_ = group("Markers");
    badges_group_ = group("Badges");
    text_group_ = group("BadgeText");
    floor_ = floor_fx ? floor_fx : top;
    font_ = gfx::Font::load_or_default(FONT_PATH);
    name_style_ = text_style(26, Color::white(), 9, {0.05f, 0.1f, 0.3f, 0.35f}, {0, 3});
    pip_style_ = text_style(44, Color::white(), 12, Color::transparent(), {0, 0});
    float_style_ = text_style(64, Color::rgb(0xffd23f), 16, {0.05f, 0.1f, 0.3f, 0.4f}, {0, 5});
    glove_tex_ = RenderAssets::sprite(GLOVE_ICON);
    // One material serves all magnet rings, so a single set_time() animates them together. Badges
    // can't share like this, since frac, flash and colour differ from one to the next.
    ring_mat_ = std::make_shared<gfx::Material>(gfx::ShaderLibrary::shared().get("magnet_rings"),
                                                gfx::BlendMode::Premultiplied);
    ring_mat_->set("ring_color", GameConfig::power_color(PowerUp::MAGNET));
    for (auto& f : floaters_) {
        f.node = make_text(text_group_, float_style_, "Floater");
        f.node->set_visible(false);
    }
    ready_ = true;
}

TextNode* OverlayLayer::make_text(gfx::Node2D* parent, const gfx::TextStyle& style,
                                  const char* name) {
    auto t = std::make_unique<TextNode>(name);
    t->set_font(font_);
    t->set_style(style);
    return parent->add_child(std::move(t));
}

void OverlayLayer::set_time(double time) {
    if (ring_mat_) ring_mat_->set("time", static_cast<float>(time));
}

void OverlayLayer::prewarm(int badges, int markers, int labels, int rings) {
    if (!ready_) return;
    begin(1.0);
    for (int i = 0; i < badges; ++i)
        badge({}, 20.0, 0.0, PowerUp::SHIELD, 1.0, 1.0, 5.0, 0.0, 0.0, -1);
    for (int i = 0; i < 2; ++i)
        gloves({}, 0.0, 20.0, 0.0, 0.0);
    for (int i = 0; i < markers; ++i)
        marker(RenderAssets::sprite("assets/items/crown.png"), {}, 10.0, 0.0);
    for (int i = 0; i < labels; ++i)
        label(" ", {});
    for (int i = 0; i < rings; ++i)
        magnet({}, 10.0);
    end();
    // An empty frame uses no slots, so its end() hides all the nodes the dummy frame showed. They
    // stay in the pools.
    begin(1.0);
    end();
}

// --- the frame -------------------------------------------------------------------------

void OverlayLayer::begin(double p_zoom) {
    // The floor keeps the divisions by zoom in label() and place_floater() finite.
    zoom = std::max(p_zoom, 0.05);
    used_ = Counts{};
}

// Slots below `last` are still visible from the previous frame, so visibility is touched just for
// slots that come into use. This relies on new nodes starting hidden and on end() hiding what
// drops out.
void OverlayLayer::show(gfx::Node2D* n, int index, int last) {
    if (index >= last) n->set_visible(true);
}

void OverlayLayer::end() {
    // With 5 badges last frame and 3 now, slots 3 and 4 are hidden.
    for (int i = used_.badges; i < last_.badges; ++i) {
        Badge& b = badges_[static_cast<size_t>(i)];
        b.quad->set_visible(false);
        b.icon->set_visible(false);
        // badge() switches the number and pip when hits crosses between negative and non-negative.
        // Setting hits back to -1 here makes the slot's next use see that crossing; without it a
        // reused badge would keep its number hidden.
        if (b.hits >= 0) {
            b.number->set_visible(false);
            b.mat->set("pip", 0.0f);
            b.hits = -1;
        }
    }
    for (int i = used_.gloves; i < last_.gloves; ++i)
        gloves_[static_cast<size_t>(i)]->set_visible(false);
    for (int i = used_.markers; i < last_.markers; ++i)
        markers_[static_cast<size_t>(i)]->set_visible(false);
    for (int i = used_.labels; i < last_.labels; ++i)
        labels_[static_cast<size_t>(i)]->set_visible(false);
    for (int i = used_.rings; i < last_.rings; ++i)
        rings_[static_cast<size_t>(i)]->set_visible(false);
    last_ = used_;
}

// Slots go by call order, not by snake, so a badge may serve another snake next frame. The values
// cached in Badge describe what its own nodes were last sent, which keeps the change checks in
// badge() right.
OverlayLayer::Badge& OverlayLayer::next_badge() {
    const int i = used_.badges++;
    if (i >= static_cast<int>(badges_.size())) {
        Badge b;
        b.mat = std::make_shared<gfx::Material>(gfx::ShaderLibrary::shared().get("badge"),
                                                gfx::BlendMode::Premultiplied);
        // badge() sends tail_shift, pip and flash on a change, so a new material needs definite
        // starting values.
        b.mat->set("frac", 1.0f);
        b.mat->set("tail_shift", 0.0f);
        b.mat->set("pip", 0.0f);
        b.mat->set("flash", 0.0f);
        b.mat->set("power_color", Color::white());
        auto quad = std::make_unique<gfx::MaterialQuad>(b.mat, "Badge");
        quad->set_visible(false);
        b.quad = badges_group_->add_child(std::move(quad));
        auto icon = std::make_unique<gfx::Sprite2D>(nullptr, "BadgeIcon");
        icon->set_visible(false);
        b.icon = badges_group_->add_child(std::move(icon));
        b.number = make_text(text_group_, pip_style_, "BadgeHits");
        b.number->set_visible(false);
        badges_.push_back(std::move(b));
        made_.badges = static_cast<int>(badges_.size());
    }
    Badge& b = badges_[static_cast<size_t>(i)];
    // The number is left out here, as its visibility depends on hits and is settled in badge().
    if (i >= last_.badges) {
        b.quad->set_visible(true);
        b.icon->set_visible(true);
    }
    return b;
}

void OverlayLayer::badge(Vec2 head, double r, double lift, PowerUp power, double frac, double age,
                         double left, double time, double side, int hits) {
    if (!ready_) return;
    Badge& b = next_badge();
    const double big = std::max(std::clamp(0.95 * r, 19.0, 30.0), px(27.0));
    // The badge pops in over the first 0.35 of its age, then holds full size.
    const double pop = age >= 0.35 ? 1.0 : rmath::ease_out_back(age / 0.35, 0.05);
    const double rr = big * pop;
    // The sideways offset uses the full size, not the popping one, so the badge grows in place
    // instead of sliding out.
    const double dx = side * big * 1.16;
    const double cx = head.x + dx;
    const double cy =
        head.y - 1.42 * r - lift - 1.6 * rr + std::sin(3.0 * time + 0.01 * head.x) * px(1.5);
    // The quad is 0.45 rr taller than wide and shifted down by half of that, 0.225 rr, which puts
    // the extra height below the icon.
    b.quad->position = at(cx, cy + 0.225 * rr);
    b.quad->scale = at(2.5 * rr, 2.95 * rr);
    b.mat->set("frac", static_cast<float>(std::clamp(frac, 0.0, 1.0)));
    // The tail is shifted back toward the head, in steps of 0.01 so tiny changes don't resend the
    // uniform. At full size with side 1, it is -1.16 * 0.92 = -1.0672, rounded to -1.07.
    const double shift = std::round(-dx / rr * 0.92 / 0.01) * 0.01;
    if (shift != b.tail) {
        b.tail = shift;
        b.mat->set("tail_shift", static_cast<float>(shift));
    }
    if (hits != b.hits) {
        if ((hits >= 0) != (b.hits >= 0)) {
            b.mat->set("pip", hits >= 0 ? 1.0f : 0.0f);
            b.number->set_visible(hits >= 0);
        }
        b.hits = hits;
        if (hits >= 0) b.number->set_text(std::to_string(hits));
    }
    if (hits >= 0) {
        // 44 is the font size of pip_style_, so the digits come out at 0.62 rr; change both
        // together.
        b.number->scale = uniform(rr * 0.62 / 44.0);
        b.number->position = at(cx + 0.8 * rr, cy - 0.77 * rr);
    }
    if (static_cast<int>(power) != b.power) {
        b.power = static_cast<int>(power);
        b.mat->set("power_color", GameConfig::power_color(power));
        b.icon->texture = power_icon(power);
    }
    // Blinks six times per unit of time while less than 1.6 is left: at time 1.05, 6.3 leaves 0.3
    // and it is lit; at 1.1, 6.6 leaves 0.6 and it is not.
    const double flash = left < 1.6 && std::fmod(6.0 * time, 1.0) < 0.5 ? 1.0 : 0.0;
    if (flash != b.flash) {
        b.flash = flash;
        b.mat->set("flash", static_cast<float>(flash));
    }
    b.icon->scale = uniform(1.28 * rr / 256.0);
    b.icon->position = at(cx, cy);
}

gfx::Sprite2D* OverlayLayer::next_glove() {
    const int i = used_.gloves++;
    if (i >= static_cast<int>(gloves_.size())) {
        for (int k = 0; k < 2; ++k) {  // made two at a time
            auto g = std::make_unique<gfx::Sprite2D>(glove_tex_, "Glove");
            g->set_visible(false);
            gloves_.push_back(markers_group_->add_child(std::move(g)));
        }
        made_.gloves = static_cast<int>(gloves_.size());
    }
    gfx::Sprite2D* g = gloves_[static_cast<size_t>(i)];
    show(g, i, last_.gloves);
    return g;
}

// Forward is (cos, sin) and the side axis is that turned a quarter. At angle 0 with no jab, the
// gloves sit 0.3 r ahead and 1.75 r to either side; a jab of 1 moves one to 1.5 r ahead and
// enlarges it by a fifth.
void OverlayLayer::gloves(Vec2 head, double angle, double r, double jab_l, double jab_r) {
    if (!ready_) return;
    const double fx = std::cos(angle), fy = std::sin(angle);
    const double rx = -fy, ry = fx;
    const double g = r * 1.65 / 256.0;
    for (int sign : {-1, 1}) {
        const double j = sign < 0 ? jab_l : jab_r;
        gfx::Sprite2D* s = next_glove();
        const double side = sign * 1.75 * r, ahead = r * (0.3 + 1.2 * j);
        s->position = at(head.x + rx * side + fx * ahead, head.y + ry * side + fy * ahead);
        s->rotation = static_cast<float>(angle);
        // The negative y scale mirrors one glove, so a single texture serves both hands.
        s->scale = at(g * (1.0 + 0.2 * j), sign * g * (1.0 + 0.2 * j));
    }
}

gfx::Sprite2D* OverlayLayer::next_marker() {
    const int i = used_.markers++;
    if (i >= static_cast<int>(markers_.size())) {
        auto m = std::make_unique<gfx::Sprite2D>(nullptr, "Marker");
        m->set_visible(false);
        markers_.push_back(markers_group_->add_child(std::move(m)));
        made_.markers = static_cast<int>(markers_.size());
    }
    gfx::Sprite2D* m = markers_[static_cast<size_t>(i)];
    show(m, i, last_.markers);
    return m;
}

void OverlayLayer::marker(const std::shared_ptr<gfx::Texture>& tex, Vec2 pos, double width,
                          double rot) {
    if (!ready_) return;
    gfx::Sprite2D* m = next_marker();
    if (m->texture != tex) m->texture = tex;
    // Width is meant for textures 256 pixels wide: a width of 64 gives a scale of 0.25.
    m->scale = uniform(width / 256.0);
    m->rotation = static_cast<float>(rot);
    m->position = gfx::to_draw(pos);
}

TextNode* OverlayLayer::next_label() {
    const int i = used_.labels++;
    if (i >= static_cast<int>(labels_.size())) {
        TextNode* t = make_text(labels_group_, name_style_, "Name");
        t->set_visible(false);
        labels_.push_back(t);
        made_.labels = static_cast<int>(labels_.size());
    }
    TextNode* t = labels_[static_cast<size_t>(i)];
    show(t, i, last_.labels);
    return t;
}

void OverlayLayer::label(std::string_view text, Vec2 pos) {
    if (!ready_) return;
    TextNode* t = next_label();
    t->set_text(text);
    // Dividing by zoom cancels the camera scale, so names keep their screen size: 0.9 at zoom 1,
    // 0.45 at zoom 2.
    const auto s = static_cast<float>(0.9 / zoom);
    if (std::fabs(t->scale.x - s) > 0.0005f) t->scale = {s, s};
    t->position = gfx::to_draw(pos);
}

gfx::MaterialQuad* OverlayLayer::next_ring() {
    const int i = used_.rings++;
    if (i >= static_cast<int>(rings_.size())) {
        auto q = std::make_unique<gfx::MaterialQuad>(ring_mat_, "MagnetRing");
        q->set_visible(false);
        rings_.push_back(floor_->add_child(std::move(q)));
        made_.rings = static_cast<int>(rings_.size());
    }
    gfx::MaterialQuad* q = rings_[static_cast<size_t>(i)];
    show(q, i, last_.rings);
    return q;
}

void OverlayLayer::magnet(Vec2 head, double pull_radius) {
    if (!ready_) return;
    gfx::MaterialQuad* q = next_ring();
    q->position = gfx::to_draw(head);
    // The scale is the diameter, so a pull radius of 150 gives 300.
    q->scale = uniform(2.0 * pull_radius);
}

// --- floaters ----------------------------------------------------------------------------

void OverlayLayer::floater(int amount, Vec2 pos) {
    if (!ready_) return;
    // Just the newest popup can absorb an amount, and only while it is running, young and near. A
    // finished one has a negative t and fails the test.
    if (last_floater_ >= 0) {
        Floater& f = floaters_[static_cast<size_t>(last_floater_)];
        if (f.t >= 0.0 && f.t < FLOAT_MERGE_AGE && f.pos.distance_to(pos) < px(FLOAT_MERGE_DIST)) {
            // A flood of amounts saturates the sum instead of overflowing it.
            f.sum = static_cast<int>(
                std::min<int64_t>(int64_t{f.sum} + amount, std::numeric_limits<int>::max()));
            // Restarts the popup a quarter into its 0.16 pop, so the new sum bumps without
            // shrinking to the start. It also renews the time left for further merges, while the
            // position stays that of the first amount.
            f.t = 0.04;
            f.node->set_text("+" + std::to_string(f.sum));
            place_floater(f);
            return;
        }
    }
    const int i = next_floater_;
    next_floater_ = (next_floater_ + 1) % FLOATERS;
    Floater& f = floaters_[static_cast<size_t>(i)];
    // Slots are reused in turn, even when still running. A running slot is already counted, and
    // counting it twice would keep floaters_running_ from returning to zero.
    if (f.t < 0.0) ++floaters_running_;
    f.t = 0.0;
    f.pos = pos;
    f.sum = amount;
    last_floater_ = i;
    f.node->set_text("+" + std::to_string(amount));
    f.node->set_visible(true);
    place_floater(f);
}

void OverlayLayer::place_floater(Floater& f) {
    const double t = f.t;
    const double pop = rmath::ease_out_back(std::min(t / 0.16, 1.0), 0.05);
    f.node->scale = uniform(0.62 / zoom * pop);
    const double u = 1.0 - t / FLOAT_TIME;
    // The rise slows toward the end: px(30) at the start, px(101.25) at half of FLOAT_TIME and
    // px(125) at the end.
    const double rise = px(30.0) + px(95.0) * (1.0 - u * u);
    f.node->position = at(f.pos.x, f.pos.y - rise);
    // Opaque until t reaches 0.57, half faded at 0.76 and gone by 0.95.
    f.node->modulate.a = static_cast<float>(1.0 - smoothstep(0.57, 0.95, t));
}

// A negative t marks a free slot, and floaters_running_ counts the others, so an idle frame skips
// the loop.
void OverlayLayer::update_floaters(double delta) {
    if (floaters_running_ == 0) return;
    for (Floater& f : floaters_) {
        if (f.t < 0.0) continue;
        f.t += delta;
        if (f.t >= FLOAT_TIME) {
            f.t = -1.0;
            --floaters_running_;
            f.node->set_visible(false);
        } else {
            place_floater(f);
        }
    }
}

// Shows the digits at a hundredth of their size, so their glyphs are drawn before play needs them.
// Call it again with done set to hide them. A running popup, or a badge with hits on show, is left
// alone.
void OverlayLayer::warm(Vec2 at_pos, bool done) {
    if (!ready_) return;
    Floater& f = floaters_[0];
    if (f.t < 0.0) {
        f.node->set_text("+0123456789");
        // A popup that has run its course leaves the node faded out, so alpha is restored for the
        // text to be drawn.
        f.node->modulate.a = 1.0f;
        f.node->scale = {0.01f, 0.01f};
        f.node->position = gfx::to_draw(at_pos);
        f.node->set_visible(!done);
    }
    if (!badges_.empty() && badges_[0].hits < 0) {
        TextNode* n = badges_[0].number;
        n->set_text("0123456789");
        n->scale = {0.01f, 0.01f};
        n->position = gfx::to_draw(at_pos);
        n->set_visible(!done);
    }
}

}  // namespace zibble
