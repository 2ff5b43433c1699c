/*
 * Turns a blend mode into GL blend state, which stays in force until the next change, so it has to
 * be set before the draw it is meant for.
 */
#include "platform/gfx/blend.h"

#include "platform/gfx/gl.h"

namespace zibble::gfx {

void apply_blend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Mix:
            glEnable(GL_BLEND);
            // Alpha accumulates as coverage so off-screen images keep a usable alpha.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Premultiplied:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Add:
            glEnable(GL_BLEND);
            // Colour gains the source times its alpha; the zero and one factors leave the target's
            // alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
    }
}

}  // namespace zibble::gfx
