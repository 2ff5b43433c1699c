/*
 * Shows an emote in one of three ways: frames from a sprite sheet, a still icon, or an item image
 * moved by code. resolve() chooses among them from the record whenever the id or the still flag
 * changes. The sheet itself is loaded later, by process() or on_draw(), and the item image takes
 * over if the sheet can't be used. One clock drives the frames, the coded motion and the sparkles,
 * while the separate factor k_ scales the picture for the pop.
 */
#include "ui/widgets/ui_emote_player.h"

#include <algorithm>
#include <cmath>

#include "platform/res/resources.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_draw.h"

namespace zibble::ui {
namespace {

constexpr float PI = 3.14159265358979323846f;
const Color SPARKLE_COLORS[] = {Color::rgb(0xffd23f), Color::rgb(0xffffff), Color::rgb(0xff8ac8),
                                Color::rgb(0x8fd8ff)};

// A remainder that stays non-negative for a positive m, unlike std::fmod: -0.5 with a period of 2
// gives 1.5. The cycles in motion() therefore also hold for a negative clock.
float fmodf_pos(double a, double m) {
    return static_cast<float>(a - m * std::floor(a / m));
}

}  // namespace

UiEmotePlayer::UiEmotePlayer() : Control("UiEmotePlayer") {
    mouse_filter = controls::MouseFilter::Ignore;
}

std::unique_ptr<UiEmotePlayer> UiEmotePlayer::make(int64_t raw, float px, bool still) {
    auto p = std::make_unique<UiEmotePlayer>();
    p->custom_minimum_size = {px, px};
    // Set before the id so that the last resolve() knows both, whichever of the two calls triggers
    // it.
    p->set_still(still);
    p->set_emote_id(raw);
    return p;
}

void UiEmotePlayer::set_emote_id(int64_t raw) {
    // resolved_ matters for the first call, which must resolve even if the id equals the starting
    // value. Setting the same id again later leaves the animation running where it is.
    if (raw == emote_id_ && resolved_) return;
    emote_id_ = raw;
    resolve();
}

void UiEmotePlayer::set_still(bool s) {
    if (s == still_) return;
    still_ = s;
    resolve();
}

void UiEmotePlayer::resolve() {
    resolved_ = true;
    record_ = UiEmotes::emote(emote_id_);
    // Everything from the previous emote is dropped first, or its picture could still be drawn for
    // the new one.
    sheet_path_.clear();
    sheet_.reset();
    icon_.reset();
    item_.reset();
    if (!record_.sheet.empty()) {
        if (still_)
            icon_ = UiEmotes::try_icon(emote_id_);
        else if (res::exists(record_.sheet))
            sheet_path_ = record_.sheet;
    }
    // The last condition covers a still player whose icon is not there yet: it stays empty and
    // process() asks again, where otherwise the item image would show first. The item serves
    // emotes with no sheet, or a moving player whose sheet file does not exist.
    if (sheet_path_.empty() && !icon_ && !(still_ && !record_.sheet.empty()))
        item_ = UiAssets::item(record_.item.empty() ? "star" : record_.item);
    t_ = 0.0;
}

void UiEmotePlayer::on_enter_tree() {
    mouse_filter = controls::MouseFilter::Ignore;
    // Covers a player that was created without an id or still flag being set.
    if (!resolved_) resolve();
}

void UiEmotePlayer::pop(double delay) {
    // An earlier pop is stopped first, or two tweens would write k_ at the same time.
    if (pop_tween_) pop_tween_->kill();
    pop_tween_.reset();
    // Zero from the start, so the picture stays hidden during the delay. Outside the tree no tween
    // is made, and full size is set at once so that the emote isn't left invisible.
    k_ = 0.0f;
    if (!is_inside_tree()) {
        k_ = 1.0f;
        return;
    }
    pop_tween_ = create_tween();
    pop_tween_->set_process(TweenProcess::Always);
    if (delay > 0.0) pop_tween_->tween_interval(delay);
    // The elastic curve swings past 1 before settling there, which gives the pop its spring.
    pop_tween_
        ->tween_property<float>([this] { return k_; }, [this](const float& v) { k_ = v; }, 1.0f,
                                0.7)
        .set_trans(Trans::Elastic)
        .set_ease(Ease::Out);
}

void UiEmotePlayer::play_sound(double volume_db) {
    UiEmotes::play_sound(emote_id_, volume_db);
}

void UiEmotePlayer::process(double delta) {
    // Off screen nothing is loaded and the clock stands still, so the animation resumes where it
    // stopped.
    if (!on_screen() || !resolved_) return;
    // Asks again on every visible tick until the icon is available.
    if (still_ && !icon_ && !record_.sheet.empty()) {
        icon_ = UiEmotes::try_icon(emote_id_);
        return;
    }
    if (!playing) return;
    if (!sheet_path_.empty() && !sheet_) {
        sheet_ = UiAssets::tex(sheet_path_);
        if (!sheet_) {
            // A sheet that cannot be read shows the item image instead.
            sheet_path_.clear();
            item_ = UiAssets::item(record_.item.empty() ? "star" : record_.item);
        }
    }
    t_ += delta * speed;
}

int UiEmotePlayer::frame() const {
    // At least one frame, so the remainder below never divides by 0. With 12 frames at 10 a
    // second, a clock of 1.35 s gives step 13 and so frame 1; a negative clock gives frame 0.
    const int frames = std::max(record_.frames, 1);
    const double f = std::floor(t_ * record_.fps);
    return static_cast<int>(std::fmod(std::max(f, 0.0), frames));
}

// Frames are read row by row. With 4 columns of 128 by 128 cells, frame 6 is column 2 of row 1, at
// (256, 128).
Rect2 UiEmotePlayer::frame_cell(int f) const {
    const int cols = std::max(record_.cols, 1);
    return {static_cast<float>((f % cols) * record_.frame_w),
            static_cast<float>((f / cols) * record_.frame_h), static_cast<float>(record_.frame_w),
            static_cast<float>(record_.frame_h)};
}

// Fits the frame inside a square of side s and keeps its proportions: with s 80, a 200 by 100
// frame becomes 80 by 40 and a 100 by 200 one 40 by 80.
Vec2 UiEmotePlayer::fitted(float s, int frame_w, int frame_h) {
    const double a = static_cast<double>(frame_w) / std::max(frame_h, 1);
    if (a < 1.0) return {static_cast<float>(s * a), s};
    if (a > 1.0) return {s, static_cast<float>(s / a)};
    return {s, s};
}

// Computes the pose from the time alone, with no memory between frames. Offsets are shares of s,
// so a motion looks the same at any size; negative y is up and rotation is in radians.
UiEmotePlayer::Pose UiEmotePlayer::motion(const std::string& anim, double td, float s) {
    const float t = static_cast<float>(td);
    Pose p;
    if (anim == "chomp") {
        // h swings between 0 and 1: at 0 the image is raised by 6% of s at normal size, at 1 it is
        // back down and squashed to 1.18 by 0.78.
        const float h = std::fabs(std::sin(9 * t));
        p.offset.y = -0.06f * s * (1 - h);
        p.rotation = 0.12f * std::sin(4.5f * t);
        p.scale = {1 + 0.18f * h, 1 - 0.22f * h};
    } else if (anim == "wobble") {
        p.rotation = 0.35f * std::sin(14 * t) * (0.6f + 0.4f * std::fabs(std::sin(2 * t)));
        p.scale = {1 + 0.08f * std::sin(28 * t), 1 - 0.08f * std::sin(28 * t)};
    } else if (anim == "droop") {
        // Sinks, tilts and flattens steadily for 2 s, then snaps back to the start.
        const float q = fmodf_pos(td, 2.0) / 2.0f;
        p.offset.y = 0.12f * s * q;
        p.rotation = -0.25f * q + 0.03f * std::sin(6 * t);
        p.scale = {1 + 0.1f * q, 1 - 0.15f * q};
    } else if (anim == "laugh") {
        const float b = std::fabs(std::sin(10 * t));
        p.offset.y = -0.1f * s * b;
        p.rotation = 0.25f * std::sin(5 * t);
        p.scale = {1 - 0.06f * b, 1 + 0.08f * b};
    } else if (anim == "dance") {
        p.offset = {0.12f * s * std::sin(4 * t), -0.08f * s * std::fabs(std::sin(8 * t))};
        p.rotation = 0.3f * std::sin(8 * t);
    } else if (anim == "flip") {
        p.offset.y = -0.1f * s * std::fabs(std::sin(3.5f * t));
        // The cosine goes through 0 to -1, so the image narrows, shows mirrored and widens again,
        // like a card turning over.
        p.scale = {std::cos(7 * t), 1};
    } else if (anim == "pump") {
        // Only the positive half of the sine counts, so the image rests for half of each cycle.
        const float q = std::max(std::sin(6 * t), 0.0f);
        p.offset.y = -0.08f * s * q;
        p.rotation = 0.08f * std::sin(3 * t);
        p.scale = {1 + 0.18f * q, 1 + 0.18f * q};
    } else if (anim == "shake") {
        // Shakes hard for 0.6 s, then only tilts gently for 0.6 s.
        const bool on = fmodf_pos(td, 1.2) < 0.6f;
        p.offset.x = on ? 0.04f * s * std::sin(70 * t) : 0.0f;
        p.rotation = on ? 0.12f * std::sin(55 * t) : 0.05f * std::sin(3 * t);
    } else if (anim == "zoom") {
        const float q = fmodf_pos(td, 1.4) / 1.4f;
        // Smoothstep: slow at both ends and fast in the middle. The image crosses from -0.3 s to
        // +0.3 s in 1.4 s, then starts over from the left.
        const float e = q * q * (3 - 2 * q);
        p.offset.x = -0.3f * s + 0.6f * s * e;
        p.rotation = 0.2f;
        p.scale = {1 + 0.25f * std::sin(PI * q), 1};
    } else if (anim == "boing") {
        // The bounces shrink within each 1.5 s cycle, to about a tenth of their strength by its
        // end. The image is flattest when b is 0, as if it were landing.
        const float b = std::fabs(std::sin(6 * t)) * std::exp(-1.5f * fmodf_pos(td, 1.5));
        p.offset.y = -0.25f * s * b;
        p.scale = {1 + 0.15f * (1 - b), 1 - 0.15f * (1 - b)};
    } else {  // "bounce" and every name not known
        p.offset.y = -0.1f * s * std::fabs(std::sin(5 * t));
    }
    return p;
}

void UiEmotePlayer::on_draw(Canvas& c) {
    const float s = std::min(size().x, size().y);
    if (s < 4.0f || !resolved_) return;
    const Vec2 ctr = size() * 0.5f;
    // The tweened factor may swing below 0, which would turn the picture inside out.
    const float k = std::max(k_, 0.0f);
    if (shadow) {
        with_transform(c, ctr + Vec2(0, 0.42f * s), 0.0f, {1.0f, 0.28f}, [&] {
            c.draw_circle({0, 0}, 0.3f * s * k, Color(0.04f, 0.08f, 0.3f, 0.16f));
        });
    }
    if (icon_) {
        const float side = 0.98f * s * k;
        c.draw_texture_rect(*icon_, Rect2(ctr - Vec2(side, side) * 0.5f, {side, side}));
    } else {
        bool drew = false;
        // process() does not load the sheet while playing is false, so a paused player gets its
        // frame here.
        if (!sheet_path_.empty() && !sheet_) sheet_ = UiAssets::tex(sheet_path_);
        if (sheet_) {
            const Rect2 cell = frame_cell(frame());
            // A cell outside the sheet is no frame: the item image stands in.
            if (cell.right() <= sheet_->width() && cell.bottom() <= sheet_->height()) {
                const Vec2 sz = fitted(s, record_.frame_w, record_.frame_h) * k;
                c.draw_texture_rect(*sheet_, Rect2(ctr - sz * 0.5f, sz), Color::white(), cell);
                drew = true;
            } else if (!item_) {
                // Loaded once and kept. drew is still false, so the item is drawn in this same
                // call.
                item_ = UiAssets::item(record_.item.empty() ? "star" : record_.item);
            }
        }
        if (!drew && item_) {
            const float sz = 0.72f * s;
            const std::string& anim = record_.anim;
            const Pose pose = motion(anim, t_, s);
            // Three speed lines trail to the left of the image. They are drawn before it and
            // outside its transform, so they stay level while it tilts.
            if (anim == "zoom") {
                for (int i = 0; i < 3; ++i) {
                    const float xi = pose.offset.x - sz * (0.45f + 0.18f * i);
                    const float yi = -0.18f * sz + 0.18f * sz * i;
                    c.draw_line(ctr + Vec2(xi, yi), ctr + Vec2(xi - 0.35f * sz, yi),
                                Color(1, 1, 1, 0.8f * k), 6.0f);
                }
            }
            // Multiplying both the offset and the scale by k makes the movement grow together with
            // the picture during a pop.
            with_transform(c, ctr + pose.offset * k, pose.rotation, pose.scale * k,
                           [&] { c.draw_texture_rect(*item_, Rect2(-sz / 2, -sz / 2, sz, sz)); });
        }
    }
    // Sparkles wait until the pop has passed 30%, and a still player has none.
    if (sparkles && k > 0.3f && !still_) {
        const float t = static_cast<float>(t_);
        for (int i = 0; i < 5; ++i) {
            // The five start evenly spaced, but each circles a little faster than the one before,
            // so the spacing keeps changing. The orbit is flattened to 75% of its height.
            const float a = t * (1.2f + 0.15f * i) + 2.0f * PI * i / 5.0f;
            const float r = s * (0.42f + 0.05f * std::sin(3 * t + i));
            const Vec2 pos = ctr + Vec2(std::cos(a), 0.75f * std::sin(a)) * (r * k);
            // w runs from 0 to 1 and sets both size and opacity, so a sparkle fades out completely
            // as it shrinks.
            const float w = 0.5f + 0.5f * std::sin(7 * t + 1.7f * i);
            const float q = 0.028f * s * (0.6f + 0.8f * w) * k;
            const Color col = SPARKLE_COLORS[i % 4].with_alpha(0.9f * w);
            // Two thin crossed diamonds make a four-pointed star. At s 190 with w and k at 1, q is
            // about 7.4 and each point reaches some 16 pixels from the middle.
            const Vec2 tall[] = {pos + Vec2(0, -2.2f * q), pos + Vec2(0.6f * q, 0),
                                 pos + Vec2(0, 2.2f * q), pos + Vec2(-0.6f * q, 0)};
            const Vec2 wide[] = {pos + Vec2(-2.2f * q, 0), pos + Vec2(0, 0.6f * q),
                                 pos + Vec2(2.2f * q, 0), pos + Vec2(0, -0.6f * q)};
            c.draw_polygon(tall, col);
            c.draw_polygon(wide, col);
        }
    }
}

}  // namespace zibble::ui
