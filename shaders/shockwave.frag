// A shockwave ring at the quad's edge, `thick` of its radius wide, brighter
// at its outer edge, faded by the node's alpha.
uniform float thick;

in vec2 v_local;
in vec4 v_color;
out vec4 o_color;

void main() {
    float d = length(v_local * 2.0);
    float aa = max(fwidth(d), 1e-4);
    float outer = clamp((1.0 - d) / aa + 0.5, 0.0, 1.0);
    float inner = smoothstep(1.0 - thick, 1.0 - thick * 0.3, d);
    float a = outer * inner * v_color.a;
    vec3 c = mix(vec3(1.0, 0.62, 0.25), vec3(1.0, 0.97, 0.85), smoothstep(0.5, 1.0, inner));
    o_color = vec4(c * a, a);
}
