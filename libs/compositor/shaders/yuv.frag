#version 450
// Decoded video: I420 (three planes) or NV12 (luma plus interleaved chroma), converted with the
// frame's matrix and range. The fx variant adds the chroma key and the mask.
#include "blocks.glsl"
#include "grade.glsl"
#ifdef EFFECTS_BINDING
#include "mask.glsl"
#endif

layout(set = 0, binding = 0) uniform texture2D y_tex;
layout(set = 0, binding = 1) uniform texture2D u_tex;
layout(set = 0, binding = 2) uniform texture2D v_tex;
layout(set = 0, binding = 3) uniform sampler samp;

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec2 v_local;
layout(location = 0) out vec4 o_color;

// Non-constant-luminance conversion of samples in 0..1.
vec3 yuv_to_rgb(float ys, float cbs, float crs, vec4 coeffs) {
    float y;
    float cb;
    float cr;
    if (coeffs.z > 0.5) {
        y = ys;
        cb = cbs - 128.0 / 255.0;
        cr = crs - 128.0 / 255.0;
    } else {
        y = (ys - 16.0 / 255.0) * (255.0 / 219.0);
        cb = (cbs - 128.0 / 255.0) * (255.0 / 224.0);
        cr = (crs - 128.0 / 255.0) * (255.0 / 224.0);
    }
    float kr = coeffs.x;
    float kb = coeffs.y;
    float kg = 1.0 - kr - kb;
    float r = y + 2.0 * (1.0 - kr) * cr;
    float b = y + 2.0 * (1.0 - kb) * cb;
    float g = y - (2.0 * (1.0 - kr) * kr / kg) * cr - (2.0 * (1.0 - kb) * kb / kg) * cb;
    return clamp(vec3(r, g, b), 0.0, 1.0);
}

void main() {
    float ys = texture(sampler2D(y_tex, samp), v_uv).r;
    float cbs;
    float crs;
    if (placement.coeffs.w > 0.5) {
        vec2 uv = texture(sampler2D(u_tex, samp), v_uv).rg;
        cbs = uv.x;
        crs = uv.y;
    } else {
        cbs = texture(sampler2D(u_tex, samp), v_uv).r;
        crs = texture(sampler2D(v_tex, samp), v_uv).r;
    }
    vec3 rgb = yuv_to_rgb(ys, cbs, crs, placement.coeffs);
    float alpha = placement.trans_opacity.z;
#ifdef EFFECTS_BINDING
    // The key is tested on the source colour, before the grade.
    if (effects.chroma.w > 0.5) {
        alpha *= chroma_alpha(rgb, effects.chroma.rgb, effects.chroma_params.x, effects.chroma_params.y);
    }
#endif
    rgb = apply_color_grade(rgb, placement.grade_adj0, placement.grade_adj1);
#ifdef EFFECTS_BINDING
    if (effects.mask.w > 0.5) {
        alpha *= mask_alpha(v_local, effects.half_ext.xy, effects.mask.x, effects.mask.y, effects.mask.z);
    }
#endif
    o_color = vec4(rgb, alpha);
}
