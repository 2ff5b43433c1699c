#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/gfx/gl.h"

namespace zibble::gfx::test {

// A hidden SDL window with a current OpenGL ES 3.0 context for pixel tests
// (headless under SDL_VIDEODRIVER=offscreen). Tests draw into render targets.
// The context is made once and kept until the process exits: closing it
// unloads the driver, whose own leftovers then cannot be told apart from ours.
class GlTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (context_ || !failure_.empty()) return;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            failure_ = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            failure_ = SDL_GetError();
            return;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) failure_ = SDL_GetError();
    }
    void SetUp() override {
        ASSERT_TRUE(context_) << "no GLES 3.0 context: " << failure_;
        SDL_GL_MakeCurrent(window_, context_);
    }
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    static inline SDL_Window* window_ = nullptr;
    static inline SDL_GLContext context_ = nullptr;
    static inline std::string failure_;
};

}  // namespace zibble::gfx::test
