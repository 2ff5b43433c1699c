#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "core/color.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/gfx/pixel_helpers.h"
#include "platform/gfx/resources.h"

namespace zibble::test {

// A GL context and the project's own resources (shaders/, assets/) for the
// renderer's tests.
class RenderTest : public gfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        gfx::set_resource_root(ZIBBLE_SOURCE_DIR);
    }
};

// A pixel's red, green and blue within `tol` of a wanted colour (alpha is
// not compared: targets hold whatever blending left there).
inline ::testing::AssertionResult near_rgb(gfx::test::Rgba got, gfx::test::Rgba want, int tol) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
        std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got.r << ", " << got.g << ", " << got.b << ") is not within " << tol << " of ("
           << want.r << ", " << want.g << ", " << want.b << ")";
}

inline gfx::test::Rgba rgb_of(const Color& c) {
    auto ch = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

}  // namespace zibble::test
