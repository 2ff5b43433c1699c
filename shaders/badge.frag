// A power badge: a white, outlined disc with a tail pointing down toward the
// head (its tip moved sideways by tail_shift), a timer ring in power_color
// showing `frac` of its circle from the top, clockwise, a small backing disc
// at the upper right for the punch-hit number when `pip` is 1, and a lit
// state when `flash` is 1. The quad is 2.5 by 2.95 badge radii, the disc's
// centre 0.225 radii above the quad's centre.
uniform float frac;
uniform float tail_shift;
uniform float pip;
uniform vec4 power_color;
uniform float flash;

in vec2 v_local;
in vec4 v_color;
out vec4 o_color;

const vec3 OUTLINE = vec3(0.105, 0.165, 0.478);

float tri_sd(vec2 p, vec2 a, vec2 b, vec2 c) {
    vec2 e0 = b - a, e1 = c - b, e2 = a - c;
    vec2 v0 = p - a, v1 = p - b, v2 = p - c;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}

vec4 over(vec4 top, vec4 below) {
    return top + below * (1.0 - top.a);
}

void main() {
    vec2 p = vec2(v_local.x * 2.5, v_local.y * 2.95 + 0.225);
    float aa = max(fwidth(p.y), 1e-4) * 1.2;
    float disc = length(p) - 1.0;
    float tail = tri_sd(p, vec2(-0.42, 0.72), vec2(0.42, 0.72), vec2(tail_shift * 0.9, 1.62));
    float shape = min(disc, tail);
    vec4 col = vec4(OUTLINE, 1.0) * clamp(-shape / aa + 0.5, 0.0, 1.0);
    vec3 face = flash > 0.5 ? mix(vec3(1.0), power_color.rgb, 0.45) : vec3(1.0);
    float inner = min(disc + 0.13, tail + 0.13);
    col = over(vec4(face, 1.0) * clamp(-inner / aa + 0.5, 0.0, 1.0), col);
    // Timer ring between 0.66 and 0.86 radii.
    float d = length(p);
    float band = clamp((0.86 - d) / aa + 0.5, 0.0, 1.0) * clamp((d - 0.66) / aa + 0.5, 0.0, 1.0);
    float ang = atan(p.x, -p.y) / 6.2831853;  // 0 at the top, growing clockwise
    ang = ang < 0.0 ? ang + 1.0 : ang;
    vec3 ring = ang <= frac ? power_color.rgb : vec3(0.86, 0.89, 0.95);
    col = over(vec4(ring, 1.0) * band, col);
    if (pip > 0.5) {
        float pd = length(p - vec2(0.8, -0.77));
        col = over(vec4(OUTLINE, 1.0) * clamp((0.44 - pd) / aa + 0.5, 0.0, 1.0), col);
        col = over(vec4(power_color.rgb, 1.0) * clamp((0.34 - pd) / aa + 0.5, 0.0, 1.0), col);
    }
    o_color = col * v_color.a;
}
