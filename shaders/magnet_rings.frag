// Magnet pull rings in ring_color: a faint edge at the quad's border (the
// pull radius) and rings sweeping inward from it.
uniform vec4 ring_color;
uniform float time;

in vec2 v_local;
in vec4 v_color;
out vec4 o_color;

void main() {
    float d = length(v_local * 2.0);
    float aa = max(fwidth(d), 1e-4);
    float edge = clamp((0.012 - abs(d - 0.985)) / aa + 0.5, 0.0, 1.0) * 0.55;
    float a = edge;
    for (int k = 0; k < 3; ++k) {
        float r = 1.0 - fract(time * 0.55 + float(k) / 3.0);
        float ring = clamp((0.008 - abs(d - r)) / aa + 0.5, 0.0, 1.0);
        a = max(a, ring * 0.45 * smoothstep(0.15, 0.5, r));
    }
    a *= clamp((1.0 - d) / aa + 0.5, 0.0, 1.0) * v_color.a;
    o_color = vec4(ring_color.rgb * a, a);
}
