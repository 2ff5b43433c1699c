// A soft golden glow filling the quad, centred on the leader's head.
in vec2 v_local;
in vec4 v_color;
out vec4 o_color;

void main() {
    float d = length(v_local) * 2.0;
    float g = 1.0 - smoothstep(0.0, 1.0, d);
    float a = g * g * 0.5 * v_color.a;
    o_color = vec4(vec3(1.0, 0.84, 0.3) * a, a);
}
