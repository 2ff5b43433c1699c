// Speed lines behind the head: dashes along the heading (the quad's x,
// -0.5 at the back) that run backward, fading toward both ends.
uniform vec4 streak_color;
uniform float time;

in vec2 v_local;
in vec4 v_color;
out vec4 o_color;

void main() {
    float a = 0.0;
    for (int i = 0; i < 5; ++i) {
        float fi = float(i);
        float y = -0.34 + fi * 0.17;
        float across = 1.0 - smoothstep(0.012, 0.03, abs(v_local.y - y));
        float run = fract(v_local.x * 2.2 + time * (3.0 + fi * 0.37) + fi * 0.31);
        float dash = smoothstep(0.0, 0.15, run) * (1.0 - smoothstep(0.45, 0.6, run));
        a = max(a, across * dash);
    }
    float ends = smoothstep(-0.5, -0.15, v_local.x) * (1.0 - smoothstep(0.3, 0.5, v_local.x));
    a *= ends * 0.75 * v_color.a * streak_color.a;
    o_color = vec4(streak_color.rgb * a, a);
}
