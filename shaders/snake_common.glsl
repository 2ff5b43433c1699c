// Vertex code shared by the three snake programs (power glow, outline, fill).
//
// A slot's mesh has one instance per body point plus one: instance i < n
// draws body point n - 1 - i (the tail first, so nearer points overlap
// farther ones) and instance n draws the head. Nothing is stored per
// instance but the slot index (i_custom.x): the body points and the slot's
// 24-float record come from body_tex (two floats per texel):
//   rows 0 .. param_row0 - 1: one row per snake drawn, its points head first;
//   from param_row0: the records, slot s at region texels s * 12 .. s * 12 + 11.
// Record floats: 0 points, 1 radius, 2 boost, 3 mode (-1 dent, > 0 pop
// progress), 4-6 power colour, 7 power shown, 8 skin, 9 flash, 10 row,
// 11 heading, 12-13 head scales, 14 opacity, 15 unused, 16-18 second power's
// colour, 19 second power shown, 20 dent point, 21 dent depth, 22-23 dent
// direction.

uniform sampler2D body_tex;
uniform int param_row0;
uniform bool quality_high;
uniform vec2 head_atlas_size;
uniform float head_cell;
uniform float head_pad;
uniform int head_cols;
uniform float time;

const int SNAKE_BODY_W = 320;
const float SNAKE_HEAD_SIZE = 3.4;  // head sprite side in radii

out vec2 v_local;             // the point in the quad, in radii from its centre
out vec2 v_head_uv;           // head atlas coordinates
out vec4 v_color;             // per program: skin, power or outline colour
out vec4 v_misc;              // opacity, flash, boost, pop progress
out float v_index;            // body point index (0 at the head)
flat out int v_kind;          // 0 body, 1 head, 2 hidden

vec2 snake_param(int slot, int texel) {
    int j = slot * 12 + texel;
    return texelFetch(body_tex, ivec2(j % SNAKE_BODY_W, param_row0 + j / SNAKE_BODY_W), 0).xy;
}

// What every program needs of its instance.
struct SnakeVertex {
    int slot;
    int count;
    int index;  // body point index
    bool head;
    float radius;
    float mode;
    float heading;
    vec2 head_scale;
    float opacity;
    vec2 center;  // world position of the point, dent applied
};

bool snake_vertex(out SnakeVertex s) {
    s.slot = int(i_custom.x + 0.5);
    vec2 t0 = snake_param(s.slot, 0);
    s.count = int(t0.x + 0.5);
    s.radius = t0.y;
    int inst = gl_InstanceID;
    if (s.count <= 0 || inst > s.count) return false;
    s.head = inst == s.count;
    s.index = s.head ? 0 : s.count - 1 - inst;
    vec2 t1 = snake_param(s.slot, 1);
    vec2 t5 = snake_param(s.slot, 5);
    vec2 t6 = snake_param(s.slot, 6);
    vec2 t7 = snake_param(s.slot, 7);
    s.mode = t1.y;
    s.heading = t5.y;
    s.head_scale = t6;
    s.opacity = t7.x;
    int row = int(t5.x + 0.5);
    vec2 p = texelFetch(body_tex, ivec2(s.index, row), 0).xy;
    if (s.mode < -0.5) {
        // A punch dent: the points near the hit bend away from it.
        vec2 d0 = snake_param(s.slot, 10);
        vec2 d1 = snake_param(s.slot, 11);
        float k = (float(s.index) - d0.x) / 2.6;
        p += d1 * (d0.y * s.radius * 0.9 * exp(-k * k));
    }
    s.center = p;
    return true;
}

// Places the quad: a disc of `body_ext` radii around a body point, or the
// head sprite (`head_ext` times its size), turned so its chin leads.
void snake_place(SnakeVertex s, float body_ext, float head_ext) {
    vec2 q;
    if (s.head) {
        float a = s.heading - 1.5707963;
        vec2 size = vec2(SNAKE_HEAD_SIZE * head_ext) * s.head_scale;
        vec2 c = vec2(cos(a), sin(a));
        vec2 l = a_pos * size;
        q = vec2(l.x * c.x - l.y * c.y, l.x * c.y + l.y * c.x) * s.radius;
        v_local = a_pos * size;
        int cell = int(snake_param(s.slot, 4).x + 0.5);
        vec2 origin = vec2(float(cell % head_cols), float(cell / head_cols)) * head_cell +
                      vec2(head_pad);
        float side = head_cell - 2.0 * head_pad;
        // The sprite fills the quad: a larger head_ext shows it larger (the
        // outline draws its silhouette so, beneath the fill's).
        v_head_uv = (origin + (a_pos + 0.5) * side) / head_atlas_size;
        v_kind = 1;
    } else {
        float pop = s.mode > 0.0 ? s.mode : 0.0;
        float ext = body_ext * (1.0 + 0.35 * pop);
        q = a_pos * (2.0 * ext * s.radius);
        v_local = a_pos * 2.0 * body_ext;  // a popping disc grows with its quad
        v_head_uv = vec2(0.0);
        v_kind = 0;
    }
    v_index = float(s.index);
    vec3 m = u_model * vec3(s.center + q, 1.0);
    vec3 c = u_view * vec3(m.xy, 1.0);
    gl_Position = vec4(c.xy, 0.0, 1.0);
}

void snake_hide() {
    v_local = vec2(0.0);
    v_head_uv = vec2(0.0);
    v_color = vec4(0.0);
    v_misc = vec4(0.0);
    v_index = 0.0;
    v_kind = 2;
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // outside the clip volume
}
