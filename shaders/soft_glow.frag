// A soft, pulsing radial glow in glow_color filling its quad.
uniform vec4 glow_color;
uniform float strength;
uniform float pulse_speed;
uniform float pulse_amount;
uniform float core;
uniform float scale_pulse;
uniform float time;

in vec2 v_local;
in vec4 v_color;
out vec4 o_color;

void main() {
    float w = sin(time * pulse_speed);
    float scale = 1.0 + scale_pulse * w;
    float d = length(v_local * 2.0) / scale;
    float g = 1.0 - smoothstep(0.0, 1.0, d);
    float c = 1.0 - smoothstep(0.0, 0.3, d);
    float a = clamp(strength * (1.0 + pulse_amount * w) * (g * g + core * c), 0.0, 1.0);
    a *= v_color.a;
    o_color = vec4(glow_color.rgb * a, a);
}
