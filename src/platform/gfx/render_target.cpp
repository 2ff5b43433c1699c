/*
 * Wraps a framebuffer with one colour texture, for drawing off screen and reading the pixels back.
 * `bind` and `unbind` work as a pair through the binding and viewport saved in the object, while
 * `clear` and `read_image` save and restore the framebuffer binding themselves and can be called
 * outside that pair. Everything that touches GL, the destructor included, needs the context
 * current.
 */
#include "platform/gfx/render_target.h"

#include <algorithm>
#include <cmath>

namespace zibble::gfx {

std::unique_ptr<RenderTarget> RenderTarget::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_size);
    // Oversized requests are turned down before anything is allocated; a limit that reads as 0
    // skips the test.
    if (max_size > 0 && (width > max_size || height > max_size)) return nullptr;
    auto rt = std::unique_ptr<RenderTarget>(new RenderTarget());
    rt->width_ = width;
    rt->height_ = height;
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    glGenTextures(1, &rt->color_);
    glBindTexture(GL_TEXTURE_2D, rt->color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &rt->fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt->color_, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
    // Dropping `rt` here runs the destructor, which deletes the texture and framebuffer already
    // made.
    if (!ok) return nullptr;
    return rt;
}

RenderTarget::~RenderTarget() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
}

void RenderTarget::bind() {
    // There is one saved slot per target, so `bind` must not be repeated on it before `unbind`;
    // different targets can nest if unbound in reverse order.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
    glGetIntegerv(GL_VIEWPORT, previous_viewport_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

void RenderTarget::unbind() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_));
    glViewport(previous_viewport_[0], previous_viewport_[1], previous_viewport_[2],
               previous_viewport_[3]);
}

void RenderTarget::clear(const Color& c) {
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // The content is premultiplied, so white at alpha 0.5 clears to 0.5 in all four channels.
    Color p = c.premultiplied();
    glClearColor(p.r, p.g, p.b, p.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
}

Image RenderTarget::read_image(bool straight) {
    Image img(width_, height_);
    if (img.empty()) return img;
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // Rows of four-byte pixels are already multiples of four, so this alignment adds no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
    img.flip_vertical();  // GL rows come bottom-up
    if (straight) {
        uint8_t* p = img.data();
        for (size_t i = 0; i < img.byte_size(); i += 4) {
            unsigned a = p[i + 3];
            // Alpha 0 would divide by zero, and at 255 both forms are equal.
            if (a == 0 || a == 255) continue;
            // Adding half of alpha rounds to nearest: 64 stored at alpha 128 gives (16320 + 64) /
            // 128 = 128. The cap covers channels larger than their alpha.
            for (int k = 0; k < 3; ++k)
                p[i + k] = static_cast<uint8_t>(std::min(255u, (p[i + k] * 255u + a / 2) / a));
        }
    }
    return img;
}

}  // namespace zibble::gfx
