#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/color.h"
#include "platform/gfx/math2d.h"

namespace zibble::gfx {

// An 8-bit RGBA image in memory, rows top to bottom. Whether it holds straight
// or premultiplied colour is the owner's knowledge; `premultiply` converts.
class Image {
  public:
    Image() = default;
    Image(int width, int height);  // transparent black

    // PNG (or any format stb_image reads) from bytes; nothing on failure.
    static std::optional<Image> decode(std::span<const uint8_t> bytes);
    // From a resource path (see resources.h); nothing when missing or unreadable.
    static std::optional<Image> load(std::string_view path);

    // PNG bytes; empty on failure.
    std::vector<uint8_t> encode_png() const;
    // Writes PNG to a file through a temporary file and a rename; false on failure.
    bool save_png(const std::string& path) const;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }
    size_t byte_size() const { return pixels_.size(); }

    // Out-of-range reads answer transparent black; out-of-range writes are ignored.
    Color get_pixel(int x, int y) const;
    void set_pixel(int x, int y, const Color& c);
    uint32_t get_rgba8(int x, int y) const;
    void fill(const Color& c);

    void premultiply();
    void flip_vertical();
    // Copies src's rectangle into this image at dst (clipped on both sides).
    void blit(const Image& src, int dst_x, int dst_y);
    void blit_rect(const Image& src, int sx, int sy, int sw, int sh, int dst_x, int dst_y);
    // A copy of a region (clipped to the image; empty when nothing is left).
    Image region(int x, int y, int w, int h) const;
    // Lanczos-3 resampling to a new size. Resize premultiplied images so
    // transparent texels do not bleed colour.
    Image resized(int new_width, int new_height) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace zibble::gfx
