#version 450
// A copy of the source at each pixel; the pipeline decides whether it blends or replaces.
layout(set = 0, binding = 0) uniform texture2D source_tex;
layout(set = 0, binding = 1) uniform sampler pass_sampler;

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

void main() { o_color = texture(sampler2D(source_tex, pass_sampler), v_uv); }
