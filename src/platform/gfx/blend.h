#pragma once

namespace zibble::gfx {

// How a draw is composited over what is already there.
//  Mix            straight colour: the usual alpha blending.
//  Premultiplied  the source holds premultiplied colour (sprites, atlases).
//  Add            additive: the source, weighted by its alpha, is added.
//  Opaque         no blending; the source replaces the target.
enum class BlendMode { Mix, Premultiplied, Add, Opaque };

// Sets the GL blend state for a draw whose fragment shader outputs straight
// colour (Mix, Add) or premultiplied colour (Premultiplied).
void apply_blend(BlendMode mode);

}  // namespace zibble::gfx
