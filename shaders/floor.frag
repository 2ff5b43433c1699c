// The arena floor in world coordinates: a pale tiled floor inside the circle
// of arena_radius around the origin, a bright wall line at its edge, deep
// striped ground beyond, and a vignette of strength `vignette`.
uniform float arena_radius;
uniform float vignette;
uniform vec2 u_viewport;

in vec2 v_world;
out vec4 o_color;

void main() {
    vec2 p = v_world;
    float r = length(p);
    float aa = max(fwidth(r), 1e-3);

    // Inside: soft dots on a staggered grid.
    vec2 cell = vec2(72.0, 62.35);
    vec2 g = p / cell;
    float row = floor(g.y);
    g.x += mod(row, 2.0) * 0.5;
    vec2 f = (fract(g) - 0.5) * cell;
    float dd = length(f) - 9.0;
    float dot_m = 1.0 - clamp(dd / max(fwidth(dd), 1e-3) + 0.5, 0.0, 1.0);
    vec3 inside = mix(vec3(0.79, 0.89, 1.0), vec3(0.71, 0.84, 0.99), dot_m);
    inside *= 1.0 - 0.06 * smoothstep(0.55, 1.0, r / max(arena_radius, 1.0));

    // Outside: dark diagonal stripes.
    float s = fract((p.x + p.y) / 90.0);
    vec3 outside = mix(vec3(0.12, 0.15, 0.36), vec3(0.15, 0.19, 0.42), step(0.5, s));

    float edge = r - arena_radius;
    vec3 col = mix(inside, outside, clamp(edge / aa + 0.5, 0.0, 1.0));
    // The wall: a bright line with a dark band outside it.
    float wall = 1.0 - clamp((abs(edge - 2.0) - 7.0) / aa + 0.5, 0.0, 1.0);
    float shade = 1.0 - clamp((abs(edge - 16.0) - 7.0) / aa + 0.5, 0.0, 1.0);
    col = mix(col, vec3(0.07, 0.09, 0.25), shade * 0.8);
    col = mix(col, vec3(1.0, 0.42, 0.55), wall);

    vec2 q = gl_FragCoord.xy / max(u_viewport, vec2(1.0)) * 2.0 - 1.0;
    col *= 1.0 - vignette * dot(q, q);
    o_color = vec4(col, 1.0);
}
