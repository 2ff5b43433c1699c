// A comic impact star filling its quad: yellow spikes with a white heart
// and a dark outline, faded by the node's alpha.
in vec2 v_local;
in vec4 v_color;
out vec4 o_color;

float star_radius(float a) {
    float k = pow(abs(cos(a * 4.0)), 5.0);
    return mix(0.52, 0.98, k);
}

void main() {
    vec2 p = v_local * 2.0;
    float d = length(p);
    float a = atan(p.y, p.x);
    float r = star_radius(a);
    float aa = max(fwidth(d), 1e-4);
    float outer = clamp((r - d) / aa + 0.5, 0.0, 1.0);
    float fill = clamp((r - 0.09 - d) / aa + 0.5, 0.0, 1.0);
    float heart = clamp((r * 0.55 - d) / aa + 0.5, 0.0, 1.0);
    vec3 c = mix(vec3(0.105, 0.165, 0.478), vec3(1.0, 0.82, 0.25), fill);
    c = mix(c, vec3(1.0, 0.98, 0.9), heart);
    float alpha = outer * v_color.a;
    o_color = vec4(c * alpha, alpha);
}
