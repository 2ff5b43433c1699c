#pragma once

#include <memory>

#include "platform/gfx/gl.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"

namespace zibble::gfx {

// An off-screen RGBA8 framebuffer: draw into it with a Canvas between `bind`
// and `unbind`, then read it back as an image (for PNG files) or sample its
// colour texture. Its content is premultiplied colour, as the canvas writes it.
class RenderTarget {
  public:
    // Nothing when the size is not positive or the driver refuses the framebuffer.
    static std::unique_ptr<RenderTarget> create(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

    // Makes this the drawing target (remembering the previous one) and sets the viewport.
    void bind();
    // Returns to the target that was bound before `bind`.
    void unbind();
    void clear(const Color& c);

    // The pixels, top row first. `straight` converts the premultiplied content
    // back to straight colour, as image files expect.
    Image read_image(bool straight = true);

    GLuint texture_id() const { return color_; }

  private:
    RenderTarget() = default;
    int width_ = 0, height_ = 0;
    GLuint fbo_ = 0, color_ = 0;
    GLint previous_ = 0;
    GLint previous_viewport_[4] = {0, 0, 0, 0};
};

}  // namespace zibble::gfx
