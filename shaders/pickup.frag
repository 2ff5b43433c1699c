// A power-up token: a white disc with the power's icon, a ring in
// ring_color and a dark outline reaching 0.675 of the quad's half-width; at
// the high tier, rays turning around it.
uniform vec4 ring_color;
uniform sampler2D icon_tex;
uniform float world_size;  // the quad's side in world units
uniform bool rays;
uniform float time;

in vec2 v_local;
in vec4 v_color;
out vec4 o_color;

vec4 over(vec4 top, vec4 below) {
    return top + below * (1.0 - top.a);
}

void main() {
    vec2 p = v_local * 2.0;
    float d = length(p);
    float aa = max(fwidth(d), 1e-4);
    float token = clamp((0.675 - d) / aa + 0.5, 0.0, 1.0);
    float ring_in = clamp((d - 0.5) / aa + 0.5, 0.0, 1.0);
    float ring_out = clamp((0.64 - d) / aa + 0.5, 0.0, 1.0);
    vec4 col = vec4(0.105, 0.165, 0.478, 1.0) * token;  // outline
    col = over(vec4(ring_color.rgb, 1.0) * ring_in * ring_out, col);
    float disc = clamp((0.5 - d) / aa + 0.5, 0.0, 1.0);
    col = over(vec4(1.0) * disc, col);
    vec2 iuv = p / 0.84 + 0.5;
    if (all(greaterThanEqual(iuv, vec2(0.0))) && all(lessThanEqual(iuv, vec2(1.0))))
        col = over(texture(icon_tex, iuv) * disc, col);
    if (rays && d > 0.62) {
        float a = atan(p.y, p.x) + time * 0.8;
        float beam = smoothstep(0.55, 0.95, 0.5 + 0.5 * cos(a * 8.0));
        float fade = (1.0 - smoothstep(0.7, 1.0, d)) * smoothstep(0.62, 0.72, d);
        float ra = beam * fade * 0.55;
        col = over(col, vec4(ring_color.rgb, 1.0) * ra);
    }
    o_color = col * v_color.a;
}
