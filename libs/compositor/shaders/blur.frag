#version 450
// One axis of a box blur of up to 16 texels each side; BLUR_AXIS 0 is x, 1 is y. Premultiplied
// channels are averaged alike, so edges with transparency keep no dark fringe.
#include "effect_pass.glsl"

const int MAX_TAPS = 16;

void main() {
    float r = max(fx.params.x, 0.0);
    if (r <= 0.0) {
        o_color = sample_input(v_uv);
        return;
    }
    int taps = int(min(r, float(MAX_TAPS)));
#if BLUR_AXIS == 0
    vec2 texel = vec2(fx.texel_size.x, 0.0);
#else
    vec2 texel = vec2(0.0, fx.texel_size.y);
#endif
    vec4 sum = vec4(0.0);
    for (int i = -taps; i <= taps; ++i) {
        sum += sample_input(v_uv + texel * float(i));
    }
    o_color = sum / float(2 * taps + 1);
}
