#include "snake_common.glsl"

uniform sampler2D skin_lut;
uniform float lut_extent;

void main() {
    SnakeVertex s;
    if (!snake_vertex(s)) {
        snake_hide();
        return;
    }
    snake_place(s, lut_extent, 1.0);
    vec2 t1 = snake_param(s.slot, 1);  // boost, mode
    vec2 t4 = snake_param(s.slot, 4);  // skin, flash
    v_color = texelFetch(skin_lut, ivec2(s.index, int(t4.x + 0.5)), 0);
    v_misc = vec4(s.opacity * u_modulate.a, t4.y, t1.x, max(s.mode, 0.0));
}
