#include "snake_common.glsl"

const float GLOW = 1.9;       // body glow in radii
const float HEAD_GLOW = 2.5;  // around the head

void main() {
    SnakeVertex s;
    if (!snake_vertex(s)) {
        snake_hide();
        return;
    }
    bool head = s.head;
    s.head = false;  // the head's glow is a larger disc
    snake_place(s, head ? HEAD_GLOW : GLOW, 1.0);
    vec2 t2 = snake_param(s.slot, 2);
    vec2 t3 = snake_param(s.slot, 3);
    vec2 t8 = snake_param(s.slot, 8);
    vec2 t9 = snake_param(s.slot, 9);
    vec3 first = vec3(t2, t3.x);
    vec3 second = vec3(t8, t9.x);
    // Two powers alternate in bands running down the body.
    bool use_second = t9.y > 0.5 && fract(float(s.index) / 8.0 - time * 0.8) > 0.5;
    v_color = vec4(use_second ? second : first, t3.y > 0.5 ? 1.0 : 0.0);
    v_misc = vec4(s.opacity * u_modulate.a, head ? 1.0 : 0.0, 0.0, 0.0);
}
