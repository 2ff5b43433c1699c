/*
 * Draws into an off-screen target, reads it back as an Image and compares single pixels. render
 * hands a Canvas to a callback, while render_tree lets a FrameRenderer draw a SceneTree; both
 * create, clear and bind the target before drawing and unbind it before reading. Both need a
 * current GL context, such as the one GlTest provides.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/engine/scene_tree.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/image.h"
#include "platform/gfx/render_target.h"

namespace zibble::gfx::test {

struct Rgba {
    int r, g, b, a;
};

inline Rgba pixel(const Image& img, int x, int y) {
    // The packed value has red in the top byte and alpha in the lowest: 0xff800040 becomes 255,
    // 128, 0, 64.
    uint32_t v = img.get_rgba8(x, y);
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 255),
            static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
}

inline ::testing::AssertionResult near_pixel(const Image& img, int x, int y, Rgba want,
                                             int tol = 2) {
    // The tolerance holds for each channel on its own, so one channel too far off fails the pixel.
    Rgba got = pixel(img, x, y);
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
        std::abs(got.b - want.b) <= tol && std::abs(got.a - want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", " << got.b
           << ", " << got.a << "), expected (" << want.r << ", " << want.g << ", " << want.b << ", "
           << want.a << ")";
}

// Renders `draw` into a fresh target cleared to `background` and reads it back.
template <typename F>
Image render(int w, int h, const Color& background, F&& draw, bool straight = true) {
    auto rt = RenderTarget::create(w, h);
    EXPECT_TRUE(rt);
    // EXPECT_TRUE records the failure but does not return, so this keeps the null target from
    // being used.
    if (!rt) return Image();
    rt->clear(background);
    rt->bind();
    Canvas canvas;
    canvas.begin(rt->size());
    draw(canvas);
    // Comes before unbind, so that whatever the canvas still holds lands in this target.
    canvas.end();
    rt->unbind();
    return rt->read_image(straight);
}

// Draws a scene tree as the app does, into a fresh target of w by h pixels
// cleared to `background`, and reads it back.
inline Image render_tree(FrameRenderer& renderer, SceneTree& tree, int w, int h,
                         const Color& background) {
    auto rt = RenderTarget::create(w, h);
    EXPECT_TRUE(rt);
    if (!rt) return Image();
    rt->clear(background);
    rt->bind();
    renderer.render(tree, rt->size());
    rt->unbind();
    return rt->read_image();
}

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

}  // namespace zibble::gfx::test
