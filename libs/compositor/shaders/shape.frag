#version 450
// Parametric shapes as signed-distance fields with a fixed one-pixel ramp: the quad maps 1:1
// to canvas pixels, so no screen-space derivatives are needed.
#include "blocks.glsl"
#include "grade.glsl"
#include "sdf.glsl"

layout(location = 1) in vec2 v_local;
layout(location = 0) out vec4 o_color;

const float AA = 1.0;

void main() {
    vec2 half_ext = sdf.geo.xy;
    int kind = nearest_id(sdf.geo.z);
    float radius = clamp(sdf.geo.w, 0.0, min(half_ext.x, half_ext.y));
    float d;
    if (kind == 0) {
        d = sd_round_box(v_local, half_ext, radius);
    } else if (kind == 1) {
        d = sd_ellipse(v_local, half_ext);
    } else if (kind == 2) {
        d = sd_star(v_local, half_ext, sdf.star.x, sdf.star.y, radius);
    } else if (kind == 3) {
        d = sd_capsule(v_local, half_ext);
    } else if (kind == 4) {
        d = sd_arrow(v_local, half_ext);
    } else {
        d = sd_heart(v_local, half_ext);
    }
    float sw = sdf.trans_opacity.w;
    float fill = coverage(d, AA) * sdf.fill.a;
    float stroke = sw > 0.0 ? coverage(abs(d) - sw / 2.0, AA) * sdf.stroke_color.a : 0.0;
    float a = stroke + fill * (1.0 - stroke);
    if (a <= 0.0) {
        o_color = vec4(0.0);
        return;
    }
    vec3 rgb = (sdf.stroke_color.rgb * stroke + sdf.fill.rgb * fill * (1.0 - stroke)) / a;
    o_color = vec4(apply_color_grade(rgb, sdf.grade_adj0, sdf.grade_adj1), a * sdf.trans_opacity.z);
}
