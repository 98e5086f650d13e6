#version 450
// Mixes the outgoing and incoming layers by the clamped progress: a cross-fade, or with WIPE a
// hard-edged wipe in which the incoming layer enters from the left.
layout(set = 0, binding = 0) uniform texture2D outgoing_tex;
layout(set = 0, binding = 1) uniform texture2D incoming_tex;
layout(set = 0, binding = 2) uniform sampler pass_sampler;
layout(std140, set = 0, binding = 3) uniform TransitionUniforms {
    vec4 texel_size;
    vec4 params;  // progress
} tr;

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

void main() {
    float t = clamp(tr.params.x, 0.0, 1.0);
    vec4 outgoing = texture(sampler2D(outgoing_tex, pass_sampler), v_uv);
    vec4 incoming = texture(sampler2D(incoming_tex, pass_sampler), v_uv);
#ifdef WIPE
    o_color = v_uv.x <= t ? incoming : outgoing;
#else
    o_color = outgoing * (1.0 - t) + incoming * t;
#endif
}
