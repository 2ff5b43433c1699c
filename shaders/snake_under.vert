#include "snake_common.glsl"

uniform vec4 outline_color;

const float OUTLINE = 1.16;  // body discs in radii
const float HEAD_OUTLINE = 1.1;

void main() {
    SnakeVertex s;
    if (!snake_vertex(s)) {
        snake_hide();
        return;
    }
    snake_place(s, OUTLINE, HEAD_OUTLINE);
    v_color = outline_color;
    v_misc = vec4(s.opacity * u_modulate.a, 0.0, 0.0, max(s.mode, 0.0));
}
