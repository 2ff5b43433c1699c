#pragma once

#include <gtest/gtest.h>

#include "platform/gfx/gl_fixture.h"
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

}  // namespace zibble::test
