// A translucent bubble in `tint` filling its quad, with a stronger rim and a
// highlight. The shield sets 0.16 and 0.7; the spawn bubble 0.1 and 0.6.
uniform vec4 tint;
uniform float fill_alpha;
uniform float rim_alpha;

in vec2 v_local;
in vec4 v_color;
out vec4 o_color;

void main() {
    vec2 p = v_local * 2.0;
    float d = length(p);
    float aa = max(fwidth(d), 1e-4);
    float inside = clamp((1.0 - d) / aa + 0.5, 0.0, 1.0);
    float rim = smoothstep(0.72, 0.97, d) * rim_alpha;
    float shine = (1.0 - smoothstep(0.0, 0.22, length(p - vec2(-0.42, -0.45)))) * 0.55;
    float a = clamp(fill_alpha + rim, 0.0, 1.0);
    vec3 c = mix(tint.rgb, vec3(1.0), shine);
    a = max(a, shine) * inside * v_color.a;
    o_color = vec4(c * a, a);
}
