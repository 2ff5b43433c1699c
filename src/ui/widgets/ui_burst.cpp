/*
 * Plays a one-off celebration and then removes itself. spawn() hands a configured burst to its
 * parent, and the add methods attach extras and lengthen its life where needed. process() advances
 * one clock, places the emote and ends the burst; on_draw() derives the title, rays, cloud and
 * confetti from that same clock. The fade is counted back from the end of life, so a longer life
 * also moves the fade later.
 */
#include "ui/widgets/ui_burst.h"

#include <algorithm>
#include <cmath>

#include "core/rng.h"
#include "platform/sys/clock.h"
#include "ui/kit/ui_draw.h"
#include "ui/kit/ui_theme.h"
#include "ui/widgets/ui_emote_player.h"

namespace zibble::ui {
namespace {
constexpr float PI = 3.14159265358979323846f;
const Color CONFETTI_COLORS[] = {Color::rgb(0xffd23f), Color::rgb(0xff4d5e), Color::rgb(0x3b82ff),
                                 Color::rgb(0x38d27a), Color::rgb(0xa65cff), Color::rgb(0xffffff)};
}  // namespace

UiBurst::UiBurst() : Control("UiBurst") {
    mouse_filter = controls::MouseFilter::Ignore;
    set_anchors_preset(controls::LayoutPreset::FullRect);
}

// Returns null when there is no parent, so check the result before adding extras. The parent owns
// the burst; the returned pointer is only borrowed and must not be used after the burst has freed
// itself.
UiBurst* UiBurst::spawn(Node* parent, const std::string& text, const std::string& sub, Color fill,
                        Color inner, bool rays, int size) {
    if (!parent) return nullptr;
    auto b = std::make_unique<UiBurst>();
    b->text = text;
    b->sub = sub;
    b->fill = fill;
    b->inner_outline = inner;
    b->font_size = size;
    // on_draw() looks at ray_a's alpha alone to decide on the wheel, so this also turns off the
    // round glow behind the title.
    if (!rays) b->ray_a = b->ray_b = Color::transparent();
    return parent->add_child(std::move(b));
}

void UiBurst::add_emote(int64_t raw) {
    // Taking the larger value means an extra can lengthen the burst but not cut it short.
    life = std::max(life, 2.4);
    if (!emote_) {
        auto p = UiEmotePlayer::make(raw, 190);
        p->sparkles = true;
        p->set_rect(Rect2(0, 0, 190, 190));
        emote_ = add_child(std::move(p));
        // Must come after add_child(): outside the tree, pop() skips the animation and shows the
        // emote at full size.
        emote_->pop(0.12);
    } else {
        // A second call swaps the emote in the existing player, without another pop.
        emote_->set_emote_id(raw);
    }
    add_confetti();
}

void UiBurst::add_cloud(std::shared_ptr<gfx::Texture> image) {
    // A null image draws no cloud, though the life is still raised.
    cloud_ = std::move(image);
    life = std::max(life, 2.2);
}

void UiBurst::add_confetti() {
    life = std::max(life, 2.4);
    // Pieces already made are kept, so calling this again, or after add_emote(), does not double
    // them.
    if (!confetti_.empty()) return;
    // Setting the lowest bit keeps the seed from being 0.
    Rng rng(monotonic_usec() | 1);
    for (int i = 0; i < 60; ++i) {
        Confetti c;
        c.u = static_cast<float>(rng.randf_range(-0.5, 0.5));
        c.vx = static_cast<float>(rng.randf_range(-260, 260));
        // Negative is upward. With the fall of 900 t² used in on_draw(), a piece launched at -900
        // peaks after 0.5 s, 225 pixels above its start.
        c.vy = static_cast<float>(rng.randf_range(-900, -380));
        c.spin = static_cast<float>(rng.randf_range(-9, 9));
        c.w = static_cast<float>(rng.randf_range(10, 18));
        c.color = CONFETTI_COLORS[i % 6];
        confetti_.push_back(c);
    }
}

// A wide burst puts the title near the middle and a tall or square one higher up: 1280 by 720
// gives (640, 338.4), 720 by 1280 gives (360, 460.8).
Vec2 UiBurst::centre() const {
    const float W = size().x, H = size().y;
    return {W * 0.5f, (W > H ? 0.47f : 0.36f) * H};
}

// Stays 0 until the last 0.4 s, then rises to 1. With a life of 1.9 it is 0.5 at 1.7 s.
float UiBurst::fade() const {
    return std::clamp(static_cast<float>((t_ - (life - 0.4)) / 0.4), 0.0f, 1.0f);
}

float UiBurst::title_scale() const {
    const float appear = std::clamp(static_cast<float>(t_ / 0.35), 0.0f, 1.0f);
    const float x = appear - 1.0f;
    // A cubic with overshoot: it starts at 0, passes 1 to peak at about 1.1 near 0.2 s, and
    // settles at 1 by 0.35 s. The floor of 0.01 keeps the title's transform from having a scale of
    // zero.
    const float s = std::max(1.0f + 2.70158f * x * x * x + 1.70158f * x * x, 0.01f);
    return s * (1.0f + 0.15f * fade());
}

float UiBurst::lift() const {
    return 60.0f * fade();
}

float UiBurst::fade_opacity() const {
    return 1.0f - fade();
}

void UiBurst::process(double delta) {
    if (done_) return;
    t_ += delta;
    if (t_ >= life) {
        // done_ keeps process() from asking for the removal twice and on_draw() from painting once
        // the life is over.
        done_ = true;
        queue_free();
        return;
    }
    if (emote_) {
        const Vec2 c = centre();
        const float fs = static_cast<float>(font_size);
        const bool landscape = size().x > size().y;
        // Left of the title in landscape, above it in portrait, and recomputed each tick because
        // it follows the title's lift. At font size 120 the offset is (-484, -120) or (-95, -266)
        // before lifting.
        const Vec2 at = landscape ? c + Vec2(-2.45f * fs - 190.0f, -120.0f - lift())
                                  : c + Vec2(-95.0f, -0.7f * fs - 182.0f - lift());
        emote_->set_rect(Rect2(at, {190, 190}));
        emote_->opacity = fade_opacity();
    }
}

void UiBurst::on_draw(Canvas& c) {
    if (done_) return;
    const float t = static_cast<float>(t_);
    const float scale = title_scale();
    const float op = fade_opacity();
    const Vec2 ctr = centre() - Vec2(0, lift());
    Vec2 shake;
    // A short jolt after the title has popped in. It starts at 12 pixels and dies away to 0, so it
    // ends without a jump.
    if (t > 0.25f && t < 0.55f) {
        const float m = (0.55f - t) * 40.0f;
        shake = {m * std::sin(90.0f * t), 0.5f * m * std::cos(70.0f * t)};
    }
    if (ray_a.a > 0.0f) {
        const float R = 420.0f * scale;
        for (int i = 0; i < 14; ++i) {
            // Each ray covers half of its fourteenth of the circle, leaving gaps as wide as the
            // rays while the wheel turns at 0.9 radians a second.
            const float a = 0.9f * t + 2.0f * PI * i / 14.0f;
            const float b = a + PI / 14.0f;
            const Vec2 tri[] = {ctr, ctr + Vec2::from_angle(a) * R, ctr + Vec2::from_angle(b) * R};
            const Color col = (i % 2 == 0 ? ray_a : ray_b);
            c.draw_polygon(tri, col.with_alpha(col.a * 0.38f * op));
        }
        c.draw_circle(ctr, 150.0f * scale, Color(1, 0.95f, 0.7f, 0.35f * op));
    }
    if (cloud_) {
        // The scale goes into the size here, as the transform below is given {1, 1}. The cloud
        // takes half the title's shake and so seems to lie deeper.
        const float cw = font_size * 4.9f * scale * (1.0f + 0.04f * std::sin(7.0f * t));
        with_transform(
            c, ctr + shake * 0.5f - Vec2(0, 0.02f * cw), 0.05f * std::sin(2.3f * t), {1, 1}, [&] {
                c.draw_texture_rect(*cloud_, Rect2(-cw / 2, -cw / 2, cw, cw), Color(1, 1, 1, op));
            });
    }
    with_transform(c, ctr + shake, 0.04f * std::sin(3.0f * t), {scale, scale}, [&] {
        const float fs = static_cast<float>(font_size);
        const float w = text_width(text, fs);
        const Vec2 p(-w / 2, 0.32f * fs);
        const Color shadow(0.04f, 0.07f, 0.3f, 0.4f * op);
        // The widest outline goes first, since each later layer covers the middle of the one
        // before and leaves only a rim showing. The darkened copy 6 lower gives the letters an
        // edge.
        draw_text(c, text, p + Vec2(0, 12), fs, shadow, 44, shadow);
        draw_text(c, text, p, fs, UiTheme::NAVY.with_alpha(op), 40, UiTheme::NAVY.with_alpha(op));
        draw_text(c, text, p, fs, inner_outline.with_alpha(op), 22, inner_outline.with_alpha(op));
        draw_text(c, text, p + Vec2(0, 6), fs, fill.darkened(0.3f).with_alpha(op));
        draw_text(c, text, p, fs, fill.with_alpha(op));
        if (!sub.empty()) {
            const float sfs = std::floor(0.36f * fs);
            const float sw = text_width(sub, sfs);
            draw_text(c, sub, {-sw / 2, 0.32f * fs + 1.5f * sfs}, sfs, Color(1, 1, 1, op), 14,
                      UiTheme::NAVY.with_alpha(op));
        }
    });
    const float W = size().x, H = size().y;
    for (const Confetti& p : confetti_) {
        // The position comes from the launch values and the clock alone, so no piece is updated
        // between frames. u spreads the start over 30% of the width, half to each side.
        const Vec2 pos(W * 0.5f + 0.3f * W * p.u + p.vx * t,
                       centre().y + p.vy * t + 900.0f * t * t);
        if (pos.y > H + 40.0f) continue;
        // Squeezing the height between 10% and 100% looks like a tumbling scrap of paper. The
        // piece's width serves as a phase offset, so they don't all turn in step.
        const float squash = 0.55f + 0.45f * std::sin(9.0f * t + p.w);
        with_transform(c, pos, p.spin * t, {1.0f, squash}, [&] {
            c.draw_rect(Rect2(-p.w / 2, -0.3f * p.w, p.w, 0.6f * p.w), p.color.with_alpha(op));
        });
    }
}

}  // namespace zibble::ui
