/*
 * Builds pictures from signed-distance closures and rasterises them onto a float canvas. The shape
 * functions return lambdas that hold copies of their arguments, so the combining functions can
 * nest them freely and a shape stays usable after the code that built it has returned.
 * Painter::fill samples a shape at each pixel centre, turns the distance into coverage and blends
 * the paint over what earlier fills left, so call order is layer order. The frame set by set_frame
 * affects only later fills. rgba8 undoes the premultiplication for save_png.
 */
#include "art/painter.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zibble::art {

namespace {

float len(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// p relative to c and turned by -angle (into the shape's own frame).
P local(P p, P c, float angle) {
    float dx = p.x - c.x, dy = p.y - c.y;
    if (angle == 0.0f) return {dx, dy};
    float cs = std::cos(angle), sn = std::sin(angle);
    return {dx * cs + dy * sn, -dx * sn + dy * cs};
}

}  // namespace

Rgba Rgba::hex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

// t is not clamped: 0 gives this colour, 1 gives o, and alpha is blended along with the rest.
Rgba Rgba::mixed(const Rgba& o, float t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

Shape circle(P c, float r) {
    return [=](P p) { return len(p.x - c.x, p.y - c.y) - r; };
}

Shape ellipse(P c, float rx, float ry, float angle) {
    return [=](P p) {
        P q = local(p, c, angle);
        float k0 = len(q.x / rx, q.y / ry);
        float k1 = len(q.x / (rx * rx), q.y / (ry * ry));
        // At the centre k0 and k1 are both zero and the quotient below would be 0/0, so the depth
        // to the nearer edge is returned.
        if (k1 <= 1e-6f) return -std::min(rx, ry);
        // An estimate of the distance that is exact when rx equals ry: k0 = len/r and k1 = len/r²
        // reduce to len - r.
        return k0 * (k0 - 1.0f) / k1;
    };
}

Shape rounded_box(P c, float hx, float hy, float radius, float angle) {
    return [=](P p) {
        P q = local(p, c, angle);
        // A radius larger than a half side is cut to it, so a 20 by 5 half size with radius 18
        // gets round ends of radius 5.
        float r = std::min({radius, hx, hy});
        float dx = std::fabs(q.x) - hx + r, dy = std::fabs(q.y) - hy + r;
        return len(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - r;
    };
}

Shape polygon(std::vector<P> v) {
    return [v = std::move(v)](P p) {
        const size_t n = v.size();
        if (n < 3) return 1e9f;
        // d holds the squared distance to the nearest edge, so one square root at the end is
        // enough.
        float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
        float s = 1.0f;
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
            float wx = p.x - v[i].x, wy = p.y - v[i].y;
            float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
            float bx = wx - ex * t, by = wy - ey * t;
            d = std::min(d, bx * bx + by * by);
            bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = ex * wy> ey * wx;
            // Flips the sign for each edge crossed by a horizontal ray from p. An odd count means
            // inside, which is why either winding works.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Shape capsule(P a, P b, float r) {
    return [=](P p) {
        float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
        float l2 = bx * bx + by * by;
        // When a equals b there is no direction to project on, and the capsule becomes a circle.
        float t = l2 > 0 ? std::clamp((px * bx + py * by) / l2, 0.0f, 1.0f) : 0.0f;
        return len(px - bx * t, py - by * t) - r;
    };
}

Shape star(P c, float outer, float inner, int points, float angle) {
    std::vector<P> v;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate, so five points give ten vertices 36 degrees apart.
        float a = angle + static_cast<float>(i) * 3.14159265f / static_cast<float>(points);
        float r = i % 2 == 0 ? outer : inner;
        v.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return polygon(std::move(v));
}

Shape ring(P c, float r, float width) {
    return [=](P p) { return std::fabs(len(p.x - c.x, p.y - c.y) - r) - width * 0.5f; };
}

Shape unite(Shape a, Shape b) {
    return [=](P p) { return std::min(a(p), b(p)); };
}

Shape unite(std::vector<Shape> shapes) {
    return [s = std::move(shapes)](P p) {
        // The huge start value means an empty list covers nothing.
        float d = 1e9f;
        for (const Shape& x : s)
            d = std::min(d, x(p));
        return d;
    };
}

Shape intersect(Shape a, Shape b) {
    return [=](P p) { return std::max(a(p), b(p)); };
}

Shape subtract(Shape a, Shape b) {
    return [=](P p) { return std::max(a(p), -b(p)); };
}

Shape grow(Shape s, float by) {
    return [=](P p) { return s(p) - by; };
}

Shape moved(Shape s, float dx, float dy) {
    return [=](P p) { return s({p.x - dx, p.y - dy}); };
}

Shape crescent(Shape s, float dx, float dy) {
    return subtract(s, moved(s, dx, dy));
}

Paint solid(Rgba c) {
    return [=](P) { return c; };
}

Paint vertical(Rgba top, Rgba bottom, float y0, float y1) {
    return [=](P p) {
        // y0 and y1 must differ, as their difference is the divisor. Beyond them the end colours
        // continue.
        float t = std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f);
        return top.mixed(bottom, t);
    };
}

Painter::Painter(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}

void Painter::fill(const Shape& s, const Paint& paint) {
    const float cx = w_ * 0.5f, cy = h_ * 0.5f;
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            // Maps the pixel centre back into design units, the inverse of the frame. At scale 1
            // and shift 10, canvas row 110 samples design y 100.
            P p{(x + 0.5f - cx) / scale_ + cx, (y + 0.5f - cy) / scale_ + cy - shift_};
            // Multiplying by the scale turns the distance back into canvas pixels, which keeps the
            // edge one pixel wide at any scale. A pixel centre exactly on the edge gets half
            // cover.
            float cover = std::clamp(0.5f - s(p) * scale_, 0.0f, 1.0f);
            if (cover <= 0.0f) continue;
            Rgba c = paint(p);
            float a = c.a * cover;
            float* d = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            d[0] = c.r * a + d[0] * (1 - a);
            d[1] = c.g * a + d[1] * (1 - a);
            d[2] = c.b * a + d[2] * (1 - a);
            d[3] = a + d[3] * (1 - a);
        }
    }
}

void Painter::outlined(const Shape& s, const Paint& p, float width, Rgba outline) {
    fill(grow(s, width), outline);
    fill(s, p);
}

std::vector<uint8_t> Painter::rgba8() const {
    std::vector<uint8_t> out(px_.size());
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (size_t i = 0; i < px_.size(); i += 4) {
        float a = px_[i + 3];
        // A fully transparent pixel has no colour to recover, so it becomes zero instead of
        // dividing by zero.
        float k = a > 1e-6f ? 1.0f / a : 0.0f;
        out[i] = byte(px_[i] * k);
        out[i + 1] = byte(px_[i + 1] * k);
        out[i + 2] = byte(px_[i + 2] * k);
        out[i + 3] = byte(a);
    }
    return out;
}

bool Painter::save_png(const std::string& path) const {
    std::vector<uint8_t> bytes = rgba8();
    // The temporary file sits beside the target, so the rename stays in one directory and a failed
    // write leaves an existing image untouched.
    std::string tmp = path + ".tmp";
    if (!stbi_write_png(tmp.c_str(), w_, h_, 4, bytes.data(), w_ * 4)) return false;
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace zibble::art
