/*
 * Draws the interface's icons from lines, discs, arcs and polygons instead of images, so they stay
 * sharp at any size. on_draw() builds a Pen for the control's centre and shorter side, and each
 * case of its switch describes a shape in units of that side. Outlines are painted first and fills
 * over them, so the order of calls within a case decides what stays visible. The outline width is
 * not scaled with the icon. Spinning icons are turned through the canvas transform, which is
 * restored after the switch.
 */
#include "ui/kit/ui_icon.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace zibble::ui {
namespace {

constexpr float PI = 3.14159265358979323846f;

// Draws in icon units: points and widths in multiples of the size s around
// the centre c; the outline width stays in interface units.
class Pen {
  public:
    // Keeps references to the canvas and the icon, so a Pen must not outlive the on_draw() call
    // that makes it.
    Pen(Canvas& canvas, const UiIcon& icon, Vec2 c, float s)
        : cv_(canvas), icon_(icon), c_(c), s_(s), ow_(icon.outline_width) {}

    // In a 64 by 64 control the centre is (32, 32) and s is 64, so (0.5, -0.5) lands on (64, 0),
    // the top right corner.
    Vec2 at(Vec2 p) const { return c_ + p * s_; }
    float len(float units) const { return units * s_; }

    // The outline shows outline_width wide outside the fill, corners round.
    void polygon(std::initializer_list<Vec2> pts, const Color& fill, Vec2 offset = {}) {
        std::vector<Vec2> path;
        for (Vec2 p : pts)
            path.push_back(at(p + offset));
        if (ow_ > 0.0f) {
            // The stroke is centred on the path, so an outline of 3 is drawn 6 wide; the fill,
            // painted last, covers the inner 3. The circles fill the gaps at the corners.
            cv_.draw_polyline(path, icon_.outline, 2.0f * ow_, true);
            for (Vec2 p : path)
                cv_.draw_circle(p, ow_, icon_.outline);
        }
        cv_.draw_polygon(path, fill);
    }
    // A rounded box whose border straddles its edge.
    void rounded_rect(Vec2 pos, Vec2 size, float radius) {
        Rect2 r(at(pos), size * s_);
        const float rad = std::floor(len(radius));
        if (ow_ > 0.0f) {
            // Growing by half the outline moves the border outwards: with an outline of 4 the box
            // gains 2 on each side.
            r = r.grown(ow_ * 0.5f);
            cv_.draw_rounded_rect(r, CornerRadii(rad), icon_.color);
            cv_.draw_rounded_rect_border(r, CornerRadii(rad), std::floor(ow_), icon_.outline);
        } else {
            cv_.draw_rounded_rect(r, CornerRadii(rad), icon_.color);
        }
    }
    // Draws the fill stroke only; a caller that wants an outline paints a wider stroke beforehand.
    void line(Vec2 a, Vec2 b, float width, const Color& col) {
        cv_.draw_line(at(a), at(b), col, len(width));
    }
    void stroke_line(Vec2 a, Vec2 b, float width) {
        cv_.draw_line(at(a), at(b), icon_.outline, len(width) + ow_);
        cv_.draw_line(at(a), at(b), icon_.color, len(width));
    }
    // `extra` is added after scaling, so it is in interface units, while `width` is in icon units.
    void arc(Vec2 centre, float radius, float a0, float a1, float width, const Color& col,
             float extra = 0.0f) {
        cv_.draw_arc(at(centre), len(radius), a0, a1, len(width) + extra, col);
    }
    void stroke_arc(Vec2 centre, float radius, float a0, float a1, float width) {
        // The wider stroke shows half the outline width on each side: width 0.1 at size 64 is 6.4,
        // and with an outline of 4 the lower stroke is 10.4, leaving 2 visible either side.
        arc(centre, radius, a0, a1, width, icon_.outline, ow_);
        arc(centre, radius, a0, a1, width, icon_.color);
    }
    void polyline(std::initializer_list<Vec2> pts, float width, const Color& col, float extra) {
        std::vector<Vec2> path;
        for (Vec2 p : pts)
            path.push_back(at(p));
        cv_.draw_polyline(path, col, len(width) + extra);
    }
    // `extra` widens the radius, not the diameter, so half the outline width here matches a stroke
    // widened by the whole of it.
    void disc(Vec2 p, float radius_units, const Color& col, float extra = 0.0f) {
        cv_.draw_circle(at(p), len(radius_units) + extra, col);
    }
    float ow() const { return ow_; }
    Canvas& canvas() { return cv_; }

  private:
    Canvas& cv_;
    const UiIcon& icon_;
    Vec2 c_;
    float s_;
    float ow_;
};

void speaker(Pen& p, const Color& fill) {
    p.polygon({{-0.4f, -0.13f},
               {-0.2f, -0.13f},
               {0.04f, -0.36f},
               {0.04f, 0.36f},
               {-0.2f, 0.13f},
               {-0.4f, 0.13f}},
              fill);
}

// The names describe the colour returned: `light` for a fill with luminance below 0.5, `dark` for
// the rest, so the mark contrasts with the fill.
Color on_light(const Color& fill, const Color& dark, const Color& light) {
    return fill.luminance() < 0.5f ? light : dark;
}

}  // namespace

UiIcon::UiIcon() : Control("UiIcon") {
    // Lets a button with an icon on top of it still receive the pointer.
    mouse_filter = controls::MouseFilter::Ignore;
}

std::unique_ptr<UiIcon> UiIcon::make(Kind kind, float size, Color color, float outline_width) {
    auto icon = std::make_unique<UiIcon>();
    icon->kind = kind;
    icon->color = color;
    icon->outline_width = outline_width;
    icon->custom_minimum_size = {size, size};
    return icon;
}

UiIcon* UiIcon::attach_center(controls::Control* parent, Kind kind, float size, Color color,
                              float outline_width, Vec2 offset) {
    if (!parent) return nullptr;
    // The parent owns the icon; the returned pointer is only borrowed.
    auto* icon = parent->add_child(make(kind, size, color, outline_width));
    // With all anchors at the parent's middle, the offsets alone set the box: size 40 and no
    // offset give -20 to 20 both ways, and the icon stays centred when the parent is resized.
    icon->anchor_left = icon->anchor_right = icon->anchor_top = icon->anchor_bottom = 0.5f;
    icon->offset_left = offset.x - size * 0.5f;
    icon->offset_right = offset.x + size * 0.5f;
    icon->offset_top = offset.y - size * 0.5f;
    icon->offset_bottom = offset.y + size * 0.5f;
    return icon;
}

void UiIcon::on_draw(Canvas& canvas) {
    const Vec2 c = size() * 0.5f;
    // The shorter side sets the scale, so an icon in a 100 by 40 control is drawn at 40,
    // undistorted and centred.
    const float s = std::min(size().x, size().y);
    if (s <= 0.0f) return;
    Pen p(canvas, *this, c, s);
    const Color fill = color;
    const Color white = Color::white();

    // DICE and GEAR turn about the centre; the drawing transform is put back after.
    const bool turned = (kind == Kind::DICE || kind == Kind::GEAR) && spin != 0.0f;
    const gfx::Transform2D model = canvas.model();
    if (turned) {
        // Read from right to left: move the centre to the origin, turn, move it back. `spin` is in
        // degrees, so 90 becomes PI / 2.
        const gfx::Transform2D about = gfx::Transform2D::translation(c) *
                                       gfx::Transform2D::rotation(spin * PI / 180.0f) *
                                       gfx::Transform2D::translation(-c);
        // Multiplying on the right applies the turn in the control's own space, before the
        // transform already on the canvas.
        canvas.set_model(model * about);
    }

    switch (kind) {
        case Kind::ARROW_LEFT:
            p.polygon({{-0.34f, 0}, {0.22f, -0.36f}, {0.22f, 0.36f}}, fill);
            break;
        case Kind::ARROW_RIGHT:
            p.polygon({{0.34f, 0}, {-0.22f, -0.36f}, {-0.22f, 0.36f}}, fill);
            break;
        case Kind::PLAY:
            p.polygon({{0.38f, 0}, {-0.26f, -0.4f}, {-0.26f, 0.4f}}, fill);
            break;
        case Kind::PAUSE:
            p.rounded_rect({-0.26f, -0.31f}, {0.2f, 0.62f}, 0.06f);
            p.rounded_rect({0.06f, -0.31f}, {0.2f, 0.62f}, 0.06f);
            break;
        case Kind::DICE:
            p.rounded_rect({-0.36f, -0.36f}, {0.72f, 0.72f}, 0.14f);
            for (Vec2 pip : {Vec2{-0.18f, -0.18f}, Vec2{0.18f, 0.18f}, Vec2{0, 0},
                             Vec2{0.18f, -0.18f}, Vec2{-0.18f, 0.18f}})
                p.disc(pip, 0.075f, outline);
            break;
        case Kind::SOUND_ON:
            speaker(p, fill);
            // Both waves reach 0.85 radians, about 49 degrees, above and below the horizontal.
            for (float r : {0.2f, 0.36f})
                p.stroke_arc({0.06f, 0}, r, -0.85f, 0.85f, 0.1f);
            break;
        case Kind::SOUND_OFF: {
            speaker(p, fill);
            const Vec2 a0{0.18f, -0.16f}, a1{0.46f, 0.16f}, b0{0.46f, -0.16f}, b1{0.18f, 0.16f};
            // Both outlines go down before either fill; otherwise the second outline would cut
            // across the first stroke.
            canvas.draw_line(p.at(a0), p.at(a1), outline, p.len(0.1f) + p.ow());
            canvas.draw_line(p.at(b0), p.at(b1), outline, p.len(0.1f) + p.ow());
            p.line(a0, a1, 0.1f, fill);
            p.line(b0, b1, 0.1f, fill);
            break;
        }
        case Kind::COPY:
            // The back sheet comes first, so the front one covers it where they overlap.
            p.rounded_rect({-0.12f, -0.38f}, {0.48f, 0.56f}, 0.08f);
            p.rounded_rect({-0.36f, -0.18f}, {0.48f, 0.56f}, 0.08f);
            break;
        case Kind::BACKSPACE: {
            p.polygon({{-0.44f, 0}, {-0.18f, -0.3f}, {0.42f, -0.3f}, {0.42f, 0.3f}, {-0.18f, 0.3f}},
                      fill);
            const Color x = on_light(fill, outline, white);
            p.line({0.02f, -0.13f}, {0.26f, 0.13f}, 0.09f, x);
            p.line({0.02f, 0.13f}, {0.26f, -0.13f}, 0.09f, x);
            break;
        }
        case Kind::CLOSE: {
            const float k = 0.28f;
            // Ends 0 and 1 make one stroke, 2 and 3 the other, which is why the loops step by two.
            const Vec2 ends[4] = {{-k, -k}, {k, k}, {k, -k}, {-k, k}};
            const float wide = p.len(0.16f) + p.ow();
            for (int i = 0; i < 4; i += 2)
                canvas.draw_line(p.at(ends[i]), p.at(ends[i + 1]), outline, wide);
            // Discs of half the stroke's width round off the ends; the fill below does the same
            // with 0.08 for its 0.16 stroke.
            for (Vec2 e : ends)
                canvas.draw_circle(p.at(e), wide * 0.5f, outline);
            for (int i = 0; i < 4; i += 2)
                p.line(ends[i], ends[i + 1], 0.16f, fill);
            for (Vec2 e : ends)
                p.disc(e, 0.08f, fill);
            break;
        }
        case Kind::HOME:
            p.polygon({{0, -0.42f},
                       {0.42f, -0.04f},
                       {0.3f, -0.04f},
                       {0.3f, 0.38f},
                       {-0.3f, 0.38f},
                       {-0.3f, -0.04f},
                       {-0.42f, -0.04f}},
                      fill);
            break;
        case Kind::REPLAY: {
            // From -27 to 279 degrees the arc sweeps 306 and leaves a gap of 54 for the arrow
            // head.
            const float a0 = -0.15f * PI, a1 = 1.55f * PI;
            p.stroke_arc({0, 0}, 0.3f, a0, a1, 0.14f);
            // The arc's starting point, around which the head is placed; changing the radius or a0
            // moves the head along.
            const Vec2 t{0.3f * std::cos(a0), 0.3f * std::sin(a0)};
            p.polygon({t + Vec2{-0.16f, -0.06f}, t + Vec2{0.14f, -0.12f}, t + Vec2{0.04f, 0.18f}},
                      fill);
            break;
        }
        case Kind::GEAR: {
            std::vector<Vec2> pts;
            for (int i = 0; i < 32; ++i) {
                // The 32 points lie 11.25 degrees apart, starting half a step before zero. In each
                // group of four, two points are on the outer radius and two on the inner, which
                // makes eight teeth.
                const float a = 2.0f * PI * i / 32.0f - 2.0f * PI / 64.0f;
                const float r = (i % 4 == 1 || i % 4 == 2) ? 0.44f : 0.33f;
                // Already converted to canvas positions, so the path goes straight to the canvas;
                // the Pen's polygon() would scale it a second time and takes only a fixed list.
                pts.push_back(p.at({r * std::cos(a), r * std::sin(a)}));
            }
            if (p.ow() > 0.0f) {
                canvas.draw_polyline(pts, outline, 2.0f * p.ow(), true);
                for (Vec2 q : pts)
                    canvas.draw_circle(q, p.ow(), outline);
            }
            canvas.draw_polygon(pts, fill);
            // The larger disc leaves a ring of half the outline width around the hub drawn over
            // it.
            p.disc({0, 0}, 0.14f, outline, p.ow() * 0.5f);
            p.disc({0, 0}, 0.14f, on_light(fill, Color::from_rgba8(0xdb, 0xe8, 0xff), white));
            break;
        }
        case Kind::ARROW_DOWN:
            p.polygon({{0, 0.34f}, {-0.36f, -0.22f}, {0.36f, -0.22f}}, fill);
            break;
        case Kind::SHARE: {
            // The open tray, outlined as a stroke.
            const std::initializer_list<Vec2> tray = {{-0.14f, -0.06f}, {-0.32f, -0.06f},
                                                      {-0.32f, 0.38f},  {0.32f, 0.38f},
                                                      {0.32f, -0.06f},  {0.14f, -0.06f}};
            p.polyline(tray, 0.1f, outline, p.ow());
            p.polyline(tray, 0.1f, fill, 0.0f);
            canvas.draw_line(p.at({0, 0.18f}), p.at({0, -0.34f}), outline, p.len(0.1f) + p.ow());
            p.polygon({{0, -0.44f}, {-0.18f, -0.24f}, {0.18f, -0.24f}}, fill);
            // Painted after the arrow head, so the fill runs over the outline along the head's
            // base and joins shaft and head.
            p.line({0, 0.18f}, {0, -0.34f}, 0.1f, fill);
            break;
        }
        case Kind::PEOPLE:
            for (int i = 0; i < 2; ++i) {
                const float off = i == 0 ? -0.18f : 0.18f;
                // The left figure is drawn first and 15% darker, so it reads as standing behind
                // the right one, which overlaps it.
                const Color fig = i == 0 ? fill.darkened(0.15f) : fill;
                p.disc({off, -0.16f}, 0.15f, outline, p.ow() * 0.5f);
                p.disc({off, -0.16f}, 0.15f, fig);
                p.polygon(
                    {{-0.22f, 0.36f}, {-0.2f, 0.12f}, {0, 0.02f}, {0.2f, 0.12f}, {0.22f, 0.36f}},
                    fig, {off, 0});
            }
            break;
    }
    // Every case has to reach this line: returning from inside the switch would leave the turn on
    // the canvas for whatever is drawn next.
    if (turned) canvas.set_model(model);
}

}  // namespace zibble::ui
