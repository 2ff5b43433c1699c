// An eaten pellet on its way into a mouth: the atlas sprite of cell
// v_custom.x filling the quad, times the alpha v_custom.y.
uniform sampler2D atlas;
uniform vec2 atlas_size;
uniform float cell_px;
uniform float pad_px;
uniform float sprite_px;
uniform int atlas_cols;

in vec2 v_uv;
in vec4 v_custom;
in vec4 v_color;
out vec4 o_color;

void main() {
    int cell = int(v_custom.x + 0.5);
    vec2 origin = vec2(float(cell % atlas_cols), float(cell / atlas_cols)) * cell_px + pad_px;
    vec4 t = texture(atlas, (origin + v_uv * sprite_px) / atlas_size);
    o_color = t * (v_custom.y * v_color.a);
}
