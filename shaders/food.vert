// Pellet i is placed from the pellet data texture (64 texels a row): its
// position in texel (i mod 64, i / 64), its value in the value rows from
// val_row0, two values a texel (R for even i, G for odd). Its food and size
// follow the same rules as on the CPU side, so a flyer takes it over as it was.
#include "food_look.glsl"

uniform sampler2D pos_tex;
uniform int val_row0;
uniform int tex_w;
uniform vec3 draw_size;
uniform int food_cells;
uniform int star_cell;
uniform vec2 atlas_size;
uniform float cell_px;
uniform float sprite_px;
uniform int atlas_cols;

out vec2 v_uv;
out vec4 v_cell;  // the cell's rectangle in the atlas (uv)
out float v_golden;
out vec4 v_color;

void main() {
    int i = gl_InstanceID;
    vec2 p = texelFetch(pos_tex, ivec2(i % tex_w, i / tex_w), 0).xy;
    int k = i / 2;
    vec2 vv = texelFetch(pos_tex, ivec2(k % tex_w, val_row0 + k / tex_w), 0).xy;
    float value = (i % 2 == 0) ? vv.x : vv.y;
    int cell = food_cell(p, value, food_cells, star_cell);
    float size = food_size(value, draw_size);
    uint h = food_hash(p);
    float tilt = (float((h >> 8u) & 255u) / 255.0 - 0.5) * 0.7;
    // The quad covers the sprite's whole cell: the sprite shows `size` across.
    float side = size * cell_px / sprite_px;
    vec2 cs = vec2(cos(tilt), sin(tilt));
    vec2 l = a_pos * side;
    vec2 q = vec2(l.x * cs.x - l.y * cs.y, l.x * cs.y + l.y * cs.x);
    vec3 m = u_model * vec3(p + q, 1.0);
    vec3 c = u_view * vec3(m.xy, 1.0);
    gl_Position = vec4(c.xy, 0.0, 1.0);
    vec2 origin = vec2(float(cell % atlas_cols), float(cell / atlas_cols)) * cell_px;
    v_uv = (origin + (a_pos + 0.5) * cell_px) / atlas_size;
    v_cell = vec4(origin / atlas_size, (origin + vec2(cell_px)) / atlas_size);
    v_golden = cell == star_cell ? 1.0 : 0.0;
    v_color = u_modulate;
}
