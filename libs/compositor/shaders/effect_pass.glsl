#ifndef MORVANE_EFFECT_PASS_GLSL
#define MORVANE_EFFECT_PASS_GLSL
// The inputs every single-texture effect program shares.
layout(set = 0, binding = 0) uniform texture2D input_tex;
layout(set = 0, binding = 1) uniform sampler pass_sampler;
layout(std140, set = 0, binding = 2) uniform EffectUniforms {
    vec4 texel_size;  // 1 / width, 1 / height of the canvas
    vec4 params;      // the effect's first value
} fx;

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

vec4 sample_input(vec2 uv) { return texture(sampler2D(input_tex, pass_sampler), uv); }
#endif
