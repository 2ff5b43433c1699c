/*
 * Creates, fills and configures GL textures, each object owning one GL name that its destructor
 * deletes. Texture turns images into RGBA8 storage through update(), which creation and later
 * replacement share; DataTexture allocates float storage once and fills it by rows. Uploads and
 * sampling settings act on whatever is bound to GL_TEXTURE_2D, so the methods bind their own name
 * first and leave it bound. A GL context must be current throughout, destruction included.
 */
#include "platform/gfx/texture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gfx/resources.h"

namespace zibble::gfx {

TextureBase::~TextureBase() {
    if (id_) glDeleteTextures(1, &id_);
}

std::shared_ptr<Texture> Texture::create(const Image& image, const Options& options) {
    auto tex = std::shared_ptr<Texture>(new Texture());
    tex->options_ = options;
    // A mipmap filter on a texture without its mip levels makes it incomplete, and it would sample
    // as black.
    if (options.filter == TextureFilter::LinearMipmap) tex->options_.mipmaps = true;
    glGenTextures(1, &tex->id_);
    tex->update(image);
    return tex;
}

std::shared_ptr<Texture> Texture::load(std::string_view path, const Options& options) {
    auto img = Image::load(path);
    if (!img) return nullptr;
    // Done here because create() and update() upload pixels as given: their callers must pass
    // colours that already match the premultiplied option.
    if (options.premultiplied) img->premultiply();
    return create(*img, options);
}

std::shared_ptr<Texture> Texture::white() {
    // The weak pointer shares the texture while someone holds it and lets it go with its last
    // user; the next call then makes a new one.
    static std::weak_ptr<Texture> cached;
    if (auto t = cached.lock()) return t;
    Image img(1, 1);
    img.fill(Color::white());
    auto t = create(img, Options{true, false, TextureFilter::Nearest, false});
    cached = t;
    return t;
}

void Texture::update(const Image& image) {
    Image blank;
    const Image* src = &image;
    // An empty image becomes a single texel, so the texture stays valid and reports a size of 1 by
    // 1.
    if (image.empty()) {
        blank = Image(1, 1);
        src = &blank;
    }
    width_ = src->width();
    height_ = src->height();
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Respecifying the storage allows a new size under the same GL name, so ids held elsewhere
    // stay valid.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 src->data());
    if (options_.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    apply_sampling();
}

void Texture::set_filter(TextureFilter filter) {
    options_.filter = filter;
    // Levels are made once on demand. Switching back to another filter keeps the mipmaps option,
    // so update() goes on rebuilding them.
    if (filter == TextureFilter::LinearMipmap && !options_.mipmaps) {
        options_.mipmaps = true;
        glBindTexture(GL_TEXTURE_2D, id_);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glBindTexture(GL_TEXTURE_2D, id_);
    apply_sampling();
}

// The texture must already be bound. Magnification has no mipmap modes, so LinearMipmap changes
// just the minifying filter.
void Texture::apply_sampling() {
    GLint min = GL_LINEAR, mag = GL_LINEAR;
    switch (options_.filter) {
        case TextureFilter::Nearest:
            min = mag = GL_NEAREST;
            break;
        case TextureFilter::Linear:
            break;
        case TextureFilter::LinearMipmap:
            min = GL_LINEAR_MIPMAP_LINEAR;
            break;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    GLint wrap = options_.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

std::shared_ptr<DataTexture> DataTexture::create(int width, int height, int channels) {
    if (width <= 0 || height <= 0 || (channels != 2 && channels != 4)) return nullptr;
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    // A limit of 0 means the query gave no answer, and the check is skipped.
    if (max_size > 0 && (width > max_size || height > max_size)) {
        gfx_warn("data texture of " + std::to_string(width) + "x" + std::to_string(height) +
                 " exceeds the GL limit");
        return nullptr;
    }
    auto tex = std::shared_ptr<DataTexture>(new DataTexture());
    tex->width_ = width;
    tex->height_ = height;
    tex->channels_ = channels;
    glGenTextures(1, &tex->id_);
    glBindTexture(GL_TEXTURE_2D, tex->id_);
    GLenum internal = channels == 2 ? GL_RG32F : GL_RGBA32F;
    GLenum format = channels == 2 ? GL_RG : GL_RGBA;
    // The null pointer allocates storage without filling it; upload before sampling.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, format, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

void DataTexture::upload(std::span<const float> data) {
    upload_rows(0, height_, data);
}

void DataTexture::upload_rows(int first_row, int rows, std::span<const float> data) {
    if (first_row < 0 || rows <= 0 || first_row >= height_) return;
    // Rows past the bottom are dropped: at height 8, five rows from row 6 become two.
    rows = std::min(rows, height_ - first_row);
    const size_t need = static_cast<size_t>(width_) * rows * channels_;
    const float* src = data.data();
    // At width 4 with 2 channels, two rows need 16 floats; 10 given floats are followed by 6
    // zeros. Without the padding GL would read past the end of the data. pad_ is a member so its
    // memory is reused.
    if (data.size() < need) {
        pad_.assign(need, 0.0f);
        if (!data.empty()) std::memcpy(pad_.data(), data.data(), data.size() * sizeof(float));
        src = pad_.data();
    }
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first_row, width_, rows, channels_ == 2 ? GL_RG : GL_RGBA,
                    GL_FLOAT, src);
}

}  // namespace zibble::gfx
