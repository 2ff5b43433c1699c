/*
 * Holds pixels as tightly packed four-byte RGBA rows and does all its work on the CPU, with stb
 * doing the PNG reading and writing. Bad sizes and failed decodes end in an empty image or no
 * value, and the pixel accessors check their coordinates, so later steps can rely on the buffer
 * being exactly width times height times 4 bytes. Copies go through one clipping routine, and
 * resizing runs two one-dimensional filter passes that share the same weight builder.
 */
#include "platform/gfx/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/gfx/resources.h"

namespace zibble::gfx {

namespace {

// Larger images are refused rather than trusted to fit in memory.
constexpr int kMaxSide = 16384;

uint8_t to_byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The sinc of x windowed by the sinc of x / 3, which reaches zero at a distance of 3. The early
// return near zero avoids dividing 0 by 0, where the limit is 1.
double lanczos3(double x) {
    x = std::fabs(x);
    if (x < 1e-8) return 1.0;
    if (x >= 3.0) return 0.0;
    const double pi = 3.14159265358979323846;
    double px = pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// The weights for one output sample; weight k belongs to source sample first + k. That index may
// lie outside the source, so whoever applies the taps has to clamp it.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

// Filter taps for resampling `src` samples to `dst` samples along one axis.
std::vector<Tap> make_taps(int src, int dst) {
    std::vector<Tap> taps(static_cast<size_t>(dst));
    double scale = static_cast<double>(src) / dst;
    // When shrinking, the filter is stretched over more source samples so that fine detail is
    // averaged instead of aliasing. Going from 4 to 2 samples gives a scale of 2 and a support of
    // 6.
    double support = scale > 1.0 ? 3.0 * scale : 3.0;
    double filter_scale = scale > 1.0 ? 1.0 / scale : 1.0;
    for (int i = 0; i < dst; ++i) {
        // Samples sit at pixel centres, hence the halves. In the 4 to 2 case, output 0 is centred
        // at 1.0 and its taps run from -5 to 7.
        double center = (i + 0.5) * scale;
        int lo = static_cast<int>(std::floor(center - support));
        int hi = static_cast<int>(std::ceil(center + support));
        Tap& t = taps[static_cast<size_t>(i)];
        t.first = lo;
        double sum = 0.0;
        for (int s = lo; s <= hi; ++s) {
            double w = lanczos3((s + 0.5 - center) * filter_scale);
            t.weights.push_back(static_cast<float>(w));
            sum += w;
        }
        // Dividing by the sum makes the weights add up to 1, so a flat colour keeps its value
        // after resampling.
        if (sum != 0.0)
            for (float& w : t.weights)
                w = static_cast<float>(w / sum);
    }
    return taps;
}

// Callback for stb's PNG writer; it appends, so the output stays whole even if it arrives in
// several pieces.
void write_to_vector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

// A refused size leaves the image empty rather than throwing, so callers check empty(). The casts
// to size_t keep the byte count from overflowing int.
Image::Image(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * height * 4, 0);
}

std::optional<Image> Image::decode(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    int w = 0, h = 0, channels = 0;
    // Reads only the header, so an oversized image is turned down before its pixels are decoded.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
        return std::nullopt;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
    // The final 4 asks for RGBA whatever the file holds, which makes the decoded block the same
    // size as the image's own buffer.
    stbi_uc* px =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!px) return std::nullopt;
    Image img(w, h);
    std::memcpy(img.pixels_.data(), px, img.pixels_.size());
    stbi_image_free(px);
    return img;
}

std::optional<Image> Image::load(std::string_view path) {
    auto bytes = read_resource(path);
    if (!bytes) return std::nullopt;
    return decode(*bytes);
}

std::vector<uint8_t> Image::encode_png() const {
    std::vector<uint8_t> out;
    if (empty()) return out;
    if (!stbi_write_png_to_func(write_to_vector, &out, width_, height_, 4, pixels_.data(),
                                width_ * 4))
        out.clear();
    return out;
}

bool Image::save_png(const std::string& path) const {
    std::vector<uint8_t> png = encode_png();
    if (png.empty()) return false;
    // The temporary file sits beside the target, so the rename stays within one directory and a
    // failed write leaves the old file as it was.
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Closing flushes buffered data and can fail by itself, so its result counts too. It stands
    // first in the condition so that the file is closed even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

Color Image::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::transparent();
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color::from_rgba8(p[0], p[1], p[2], p[3]);
}

// Packs red into the top byte and alpha into the lowest, whatever the machine's byte order: opaque
// red is 0xFF0000FF.
uint32_t Image::get_rgba8(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void Image::set_pixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
}

void Image::fill(const Color& c) {
    uint8_t v[4] = {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4)
        std::memcpy(&pixels_[i], v, 4);
}

// Works in place and keeps no record of having run; a second call would multiply the colour by
// alpha again.
void Image::premultiply() {
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        unsigned a = pixels_[i + 3];
        // Adding 127 rounds to the nearest value instead of down: 255 at alpha 128 gives 32767 /
        // 255, which is 128.
        for (int k = 0; k < 3; ++k)
            pixels_[i + k] = static_cast<uint8_t>((pixels_[i + k] * a + 127) / 255);
    }
}

void Image::flip_vertical() {
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in; with an odd height the middle row stays where it is.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = &pixels_[static_cast<size_t>(y) * row];
        uint8_t* b = &pixels_[static_cast<size_t>(height_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

void Image::blit(const Image& src, int dst_x, int dst_y) {
    blit_rect(src, 0, 0, src.width_, src.height_, dst_x, dst_y);
}

void Image::blit_rect(const Image& src, int sx, int sy, int sw, int sh, int dst_x, int dst_y) {
    // Clip the source rectangle to the source, then to the destination.
    if (sx < 0) {
        dst_x -= sx;
        sw += sx;
        sx = 0;
    }
    if (sy < 0) {
        dst_y -= sy;
        sh += sy;
        sy = 0;
    }
    sw = std::min(sw, src.width_ - sx);
    sh = std::min(sh, src.height_ - sy);
    // Here sx grows by as much as sw shrinks, so the right edge found above still lies within the
    // source.
    if (dst_x < 0) {
        sx -= dst_x;
        sw += dst_x;
        dst_x = 0;
    }
    if (dst_y < 0) {
        sy -= dst_y;
        sh += dst_y;
        dst_y = 0;
    }
    sw = std::min(sw, width_ - dst_x);
    sh = std::min(sh, height_ - dst_y);
    // Clipping can push the sizes below zero, so this test must come before any row address is
    // formed.
    if (sw <= 0 || sh <= 0) return;
    for (int y = 0; y < sh; ++y) {
        const uint8_t* s = &src.pixels_[(static_cast<size_t>(sy + y) * src.width_ + sx) * 4];
        uint8_t* d = &pixels_[(static_cast<size_t>(dst_y + y) * width_ + dst_x) * 4];
        std::memmove(d, s, static_cast<size_t>(sw) * 4);
    }
}

// The result can be smaller than asked, and its top-left pixel is the clipped corner: x -2 with w
// 5 gives columns 0 to 2.
Image Image::region(int x, int y, int w, int h) const {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    if (x1 <= x0 || y1 <= y0) return Image();
    Image out(x1 - x0, y1 - y0);
    out.blit_rect(*this, x0, y0, x1 - x0, y1 - y0, 0, 0);
    return out;
}

Image Image::resized(int new_width, int new_height) const {
    if (empty() || new_width <= 0 || new_height <= 0 || new_width > kMaxSide ||
        new_height > kMaxSide)
        return Image();
    if (new_width == width_ && new_height == height_) return *this;

    // Horizontal pass into floats, then vertical pass into bytes.
    std::vector<Tap> hx = make_taps(width_, new_width);
    std::vector<Tap> vy = make_taps(height_, new_height);
    // Has the new width but still the old height. Staying in floats keeps the filter's negative
    // and overshooting values until the second pass, so rounding happens once.
    std::vector<float> mid(static_cast<size_t>(new_width) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = &pixels_[static_cast<size_t>(y) * width_ * 4];
        for (int x = 0; x < new_width; ++x) {
            const Tap& t = hx[static_cast<size_t>(x)];
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                // Taps beyond the border repeat the edge pixel, so the weights still add up to 1
                // there.
                int sx = std::clamp(t.first + static_cast<int>(k), 0, width_ - 1);
                const uint8_t* p = row + static_cast<size_t>(sx) * 4;
                for (int c = 0; c < 4; ++c)
                    acc[c] += t.weights[k] * p[c];
            }
            float* m = &mid[(static_cast<size_t>(y) * new_width + x) * 4];
            for (int c = 0; c < 4; ++c)
                m[c] = acc[c];
        }
    }
    Image out(new_width, new_height);
    for (int y = 0; y < new_height; ++y) {
        const Tap& t = vy[static_cast<size_t>(y)];
        for (int x = 0; x < new_width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                int sy = std::clamp(t.first + static_cast<int>(k), 0, height_ - 1);
                const float* m = &mid[(static_cast<size_t>(sy) * new_width + x) * 4];
                for (int c = 0; c < 4; ++c)
                    acc[c] += t.weights[k] * m[c];
            }
            uint8_t* d = &out.pixels_[(static_cast<size_t>(y) * new_width + x) * 4];
            for (int c = 0; c < 4; ++c)
                d[c] = static_cast<uint8_t>(std::clamp(std::lround(acc[c]), 0L, 255L));
        }
    }
    return out;
}

}  // namespace zibble::gfx
