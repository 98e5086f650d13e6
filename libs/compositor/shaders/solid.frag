#version 450
#include "blocks.glsl"
#include "grade.glsl"

layout(location = 0) out vec4 o_color;

void main() {
    o_color = vec4(apply_color_grade(solid.color.rgb, solid.grade_adj0, solid.grade_adj1),
                   solid.color.a * solid.trans_opacity.z);
}
