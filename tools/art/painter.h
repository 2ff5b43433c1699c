#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zibble::art {

// A colour with straight components in 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    static Rgba hex(uint32_t rgb, float alpha = 1.0f);
    Rgba with_alpha(float alpha) const { return {r, g, b, alpha}; }
    Rgba mixed(const Rgba& o, float t) const;
    Rgba lighter(float t) const { return mixed({1, 1, 1, a}, t); }
    Rgba darker(float t) const { return mixed({0, 0, 0, a}, t); }
};

struct P {
    float x = 0, y = 0;
};

// A shape as a signed distance in pixels: negative inside, positive outside.
using Shape = std::function<float(P)>;

// --- primitive shapes ---------------------------------------------------------
Shape circle(P c, float r);
Shape ellipse(P c, float rx, float ry, float angle = 0.0f);
// A rectangle of half size (hx, hy) around c with rounded corners, turned by angle.
Shape rounded_box(P c, float hx, float hy, float radius, float angle = 0.0f);
// A closed polygon, either winding.
Shape polygon(std::vector<P> points);
// A segment from a to b with round ends of radius r.
Shape capsule(P a, P b, float r);
// A star with `points` tips between radii inner and outer, the first tip at angle.
Shape star(P c, float outer, float inner, int points, float angle = -1.5707964f);
// A circle's outline of the given width.
Shape ring(P c, float r, float width);

// --- combinations ---------------------------------------------------------------
Shape unite(Shape a, Shape b);
Shape unite(std::vector<Shape> shapes);
Shape intersect(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape grow(Shape s, float by);
Shape moved(Shape s, float dx, float dy);
// The rim of a shape that its copy shifted by (dx, dy) does not cover: a
// crescent on the side opposite to the shift (shading and highlights).
Shape crescent(Shape s, float dx, float dy);

// Colour at a point, for gradients.
using Paint = std::function<Rgba(P)>;
Paint solid(Rgba c);
// From `top` at y0 to `bottom` at y1.
Paint vertical(Rgba top, Rgba bottom, float y0, float y1);

// An RGBA canvas drawn shape by shape, each composited over what is there
// with a one-pixel antialiased edge. Held as premultiplied floats.
class Painter {
  public:
    Painter(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }
    // Shapes are given in design units: the design is drawn scaled by `scale`
    // around the canvas centre and moved down by `shift` design units, so a
    // drawing can keep its coordinates and still fit with its outline.
    void set_frame(float scale, float shift) {
        scale_ = scale;
        shift_ = shift;
    }

    void fill(const Shape& s, const Paint& p);
    void fill(const Shape& s, Rgba c) { fill(s, solid(c)); }
    // The outline colour under the shape, grown by `width`, then the shape.
    void outlined(const Shape& s, const Paint& p, float width, Rgba outline);
    void outlined(const Shape& s, Rgba c, float width, Rgba outline) {
        outlined(s, solid(c), width, outline);
    }

    // Straight-alpha 8-bit RGBA, rows top to bottom.
    std::vector<uint8_t> rgba8() const;
    // Writes a PNG through a temporary file and a rename; false on failure.
    bool save_png(const std::string& path) const;

  private:
    int w_, h_;
    float scale_ = 1.0f, shift_ = 0.0f;
    std::vector<float> px_;  // premultiplied
};

}  // namespace zibble::art
