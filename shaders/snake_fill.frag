// The body as a chain of shaded discs in the skin's colours, and the head
// sprite. Premultiplied output.
uniform sampler2D sphere_lut;
uniform sampler2D head_atlas;
uniform float lut_extent;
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
    if (v_kind == 2) discard;
    float opacity = v_misc.x;
    float flash = v_misc.y;
    float boost = v_misc.z;
    float pop = v_misc.w;
    if (v_kind == 1) {
        vec4 t = texture(head_atlas, v_head_uv);
        vec3 c = mix(t.rgb, vec3(t.a), flash * 0.6 + pop * 0.3);
        o_color = vec4(c, t.a) * opacity;
        return;
    }
    vec3 base = v_color.rgb;
    vec3 col;
    float cover;
    if (quality_high) {
        vec4 lut = texture(sphere_lut, v_local / (2.0 * lut_extent) + 0.5);
        cover = lut.a;
        col = base * (lut.r / 0.8) + vec3(lut.g * 0.55);
        float band = 0.5 + 0.5 * sin(v_index * 0.9 - time * 18.0);
        col += vec3(boost * 0.22 * band);
    } else {
        float d = length(v_local);
        float aa = max(fwidth(d), 1e-4);
        cover = clamp((1.0 - d) / aa + 0.5, 0.0, 1.0);
        col = base * (1.0 - 0.22 * smoothstep(0.5, 1.0, d));
        col += vec3(boost * 0.15);
    }
    col = mix(col, vec3(1.0), clamp(flash + pop * 0.35, 0.0, 1.0));
    float a = cover * opacity;
    o_color = vec4(clamp(col, 0.0, 1.0) * a, a);
}
