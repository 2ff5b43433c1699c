// A soft glow around body and head in the power's colour, beneath the outline.
uniform bool quality_high;
uniform float time;

in vec2 v_local;
in vec2 v_head_uv;
in vec4 v_color;
in vec4 v_misc;
in float v_index;
flat in int v_kind;
out vec4 o_color;

void main() {
    if (v_kind == 2 || v_color.a <= 0.0) discard;
    float ext = v_misc.y > 0.5 ? 2.5 : 1.9;
    float d = length(v_local) / ext;
    float g = 1.0 - smoothstep(0.45, 1.0, d);
    float pulse = 0.8 + 0.2 * sin(time * 6.0 - v_index * 0.45);
    float a = g * g * (quality_high ? 0.6 : 0.45) * pulse * v_misc.x;
    o_color = vec4(v_color.rgb * a, a);
}
