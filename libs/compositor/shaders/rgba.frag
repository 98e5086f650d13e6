#version 450
// Bitmaps, held premultiplied so that filtering never pulls in the colour of transparent texels;
// the output is premultiplied too. The fx variant adds the chroma key and the mask.
#include "blocks.glsl"
#include "grade.glsl"
#ifdef EFFECTS_BINDING
#include "mask.glsl"
#endif

layout(set = 0, binding = 0) uniform texture2D tex;
layout(set = 0, binding = 1) uniform sampler samp;

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec2 v_local;
layout(location = 0) out vec4 o_color;

void main() {
    vec4 s = texture(sampler2D(tex, samp), v_uv);
    float opacity = placement.trans_opacity.z;
#ifdef EFFECTS_BINDING
    if (effects.chroma.w > 0.5) {
        vec3 straight = s.a > 0.0001 ? s.rgb / s.a : vec3(0.0);
        s *= chroma_alpha(straight, effects.chroma.rgb, effects.chroma_params.x, effects.chroma_params.y);
    }
    if (s.a > 0.0) {
        s = vec4(apply_color_grade(s.rgb / s.a, placement.grade_adj0, placement.grade_adj1) * s.a, s.a);
    }
    if (effects.mask.w > 0.5) {
        s *= mask_alpha(v_local, effects.half_ext.xy, effects.mask.x, effects.mask.y, effects.mask.z);
    }
    o_color = s * opacity;
#else
    float alpha = s.a * opacity;
    if (alpha <= 0.0) {
        o_color = vec4(0.0);
        return;
    }
    vec3 straight = s.a > 0.0 ? s.rgb / s.a : s.rgb;
    o_color = vec4(apply_color_grade(straight, placement.grade_adj0, placement.grade_adj1) * alpha, alpha);
#endif
}
