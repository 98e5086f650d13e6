#version 450
// Darkens towards the corners; distance is measured in texture space so the falloff follows the
// canvas's aspect, with the corners at 1.
#include "effect_pass.glsl"

void main() {
    vec4 s = sample_input(v_uv);
    float amount = clamp(fx.params.x, 0.0, 1.0);
    float dist = length(v_uv - vec2(0.5)) * 1.41421356;
    float factor = 1.0 - amount * smoothstep(0.35, 1.0, dist);
    o_color = vec4(s.rgb * factor, s.a);
}
