#version 450
// Grades the composited canvas as stored (premultiplied colours are not divided by alpha).
#include "grade.glsl"

layout(set = 0, binding = 0) uniform texture2D input_tex;
layout(set = 0, binding = 1) uniform sampler pass_sampler;
layout(std140, set = 0, binding = 2) uniform GradeUniforms {
    vec4 grade0;  // exposure, brightness, contrast, saturation
    vec4 grade1;  // temperature, tint
} g;

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

void main() {
    vec4 s = texture(sampler2D(input_tex, pass_sampler), v_uv);
    o_color = vec4(grade_colour(s.rgb, g.grade0.x, g.grade0.y, g.grade0.z, g.grade0.w, g.grade1.x, g.grade1.y), s.a);
}
