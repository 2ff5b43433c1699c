#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/gfx/gl.h"
#include "platform/gfx/image.h"

namespace zibble::gfx {

enum class TextureFilter {
    Nearest,
    Linear,
    LinearMipmap,  // trilinear; needs mipmaps (made when the texture is built with them)
};

// Anything a shader can sample: the GL name and the size in texels.
class TextureBase {
  public:
    TextureBase() = default;
    TextureBase(const TextureBase&) = delete;
    TextureBase& operator=(const TextureBase&) = delete;
    virtual ~TextureBase();

    GLuint id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

  protected:
    GLuint id_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// An RGBA8 texture made from an image. It remembers whether its colour is
// premultiplied, which decides how sprites drawn from it are blended.
class Texture : public TextureBase {
  public:
    struct Options {
        bool premultiplied = false;
        bool mipmaps = false;
        TextureFilter filter = TextureFilter::Linear;
        bool repeat = false;
    };

    static std::shared_ptr<Texture> create(const Image& image, const Options& options);
    // An image from a resource path, premultiplied and mipmapped when asked;
    // nothing when it is missing (the caller decides what stands in).
    static std::shared_ptr<Texture> load(std::string_view path, const Options& options);
    // A 1 by 1 opaque white texture, shared.
    static std::shared_ptr<Texture> white();

    // Replaces the content; the size may change. Mipmaps are made again.
    void update(const Image& image);
    void set_filter(TextureFilter filter);

    bool premultiplied() const { return options_.premultiplied; }
    bool has_mipmaps() const { return options_.mipmaps; }

  private:
    void apply_sampling();
    Options options_;
};

// Float data texture for shaders that place instances themselves: two (RG32F)
// or four (RGBA32F) 32-bit channels per texel, nearest filtering, no mipmaps.
// Shaders read it with texelFetch; linear filtering of float textures returns
// zeros on some drivers, so it is never offered.
class DataTexture : public TextureBase {
  public:
    static std::shared_ptr<DataTexture> create(int width, int height, int channels = 2);

    int channels() const { return channels_; }
    size_t float_count() const { return static_cast<size_t>(width_) * height_ * channels_; }
    // Uploads the whole texture; shorter data is padded with zeros, longer is cut.
    void upload(std::span<const float> data);
    // Uploads rows [first_row, first_row + rows) from data laid out row after row.
    void upload_rows(int first_row, int rows, std::span<const float> data);

  private:
    int channels_ = 2;
    std::vector<float> pad_;
};

}  // namespace zibble::gfx
