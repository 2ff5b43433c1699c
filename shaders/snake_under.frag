// A dark edge around body and head, drawn beneath the fill: larger discs,
// and the head's silhouette from its sprite shown a little larger.
uniform sampler2D head_atlas;

in vec2 v_local;
in vec2 v_head_uv;
in vec4 v_color;
in vec4 v_misc;
in float v_index;
flat in int v_kind;
out vec4 o_color;

const float OUTLINE = 1.16;

void main() {
    if (v_kind == 2) discard;
    float cover;
    if (v_kind == 1) {
        cover = smoothstep(0.15, 0.55, texture(head_atlas, v_head_uv).a);
    } else {
        float d = length(v_local);
        float aa = max(fwidth(d), 1e-4);
        cover = clamp((OUTLINE - d) / aa + 0.5, 0.0, 1.0);
    }
    float a = cover * v_misc.x * v_color.a;
    o_color = vec4(v_color.rgb * a, a);
}
