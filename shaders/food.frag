// A pellet's sprite from the food atlas (premultiplied); at the high tier
// with a soft shadow below it and a pulsing shine on golden pellets.
uniform sampler2D atlas;
uniform bool quality_high;
uniform float time;

in vec2 v_uv;
in vec4 v_cell;
in float v_golden;
in vec4 v_color;
out vec4 o_color;

void main() {
    vec4 t = texture(atlas, v_uv);
    if (quality_high) {
        vec2 off = (v_cell.zw - v_cell.xy) * vec2(0.02, 0.045);
        vec2 suv = clamp(v_uv - off, v_cell.xy, v_cell.zw);
        float s = texture(atlas, suv).a * 0.28;
        t += vec4(vec3(0.06, 0.1, 0.3) * s, s) * (1.0 - t.a);
        if (v_golden > 0.5) t.rgb += vec3(t.a * 0.18 * (0.5 + 0.5 * sin(time * 5.0)));
    }
    o_color = t * v_color.a;
}
