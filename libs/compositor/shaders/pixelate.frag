#version 450
// Every pixel takes the colour at the centre of its square cell.
#include "effect_pass.glsl"

void main() {
    float cell = max(fx.params.x, 1.0);
    vec2 dims = vec2(1.0 / fx.texel_size.x, 1.0 / fx.texel_size.y);
    vec2 p = floor(v_uv * dims / cell) * cell + vec2(cell * 0.5);
    o_color = sample_input(p / dims);
}
