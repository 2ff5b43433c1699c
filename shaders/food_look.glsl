// The pellet look shared with the CPU side (RenderAssets): which food a
// pellet shows and how large it is drawn. Keep both sides identical.

// floor(v) as a 32-bit pattern; 0 when it is not a number or out of range.
uint food_floor_bits(float v) {
    float f = floor(v);
    if (!(f >= -2147483648.0 && f <= 2147483520.0)) return 0u;
    return uint(int(f));
}

uint food_hash(vec2 p) {
    uint qx = food_floor_bits(p.x);
    uint qy = food_floor_bits(p.y);
    uint h = (qx * 2246822519u) ^ (qy * 3266489917u);
    h ^= h >> 15u;
    h *= 2654435761u;
    h ^= h >> 13u;
    h *= 2246822519u;
    h ^= h >> 16u;
    return h;
}

bool food_is_golden(float value) {
    return abs(value - 5.0) < 0.01;
}

// Atlas cell 0..food_cells; the star for a golden value.
int food_cell(vec2 p, float value, int food_cells, int star_cell) {
    if (food_is_golden(value)) return star_cell;
    return int(food_hash(p) % uint(food_cells));
}

// draw_size: the drawn sizes of values 1, 2 and the golden 5.
float food_size(float value, vec3 draw_size) {
    if (isnan(value)) value = 0.0;
    if (food_is_golden(value)) return draw_size.z;
    if (value <= 1.0) return mix(0.62 * draw_size.x, draw_size.x, clamp(value, 0.0, 1.0));
    if (value <= 2.0) return mix(draw_size.x, draw_size.y, value - 1.0);
    return mix(draw_size.y, 0.95 * draw_size.z, clamp((value - 2.0) / 4.0, 0.0, 1.0));
}
